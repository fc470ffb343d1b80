#include "TarnovelBase/PixelOrder.h"

#include "TarnovelBase/NumberDescription.h"
#include "platform/archive/ArchiveValue.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace tarnovel {

namespace {

// A number from 0 to bound - 1 from the system's random generator, without
// modulo bias: draws below 2^64 mod bound are thrown away.
std::uint64_t randomBelow(std::uint64_t bound) {
  const std::uint64_t threshold = (0 - bound) % bound;
  for (;;) {
    std::uint64_t draw = 0;
    arc4random_buf(&draw, sizeof draw);
    if (draw >= threshold) return draw % bound;
  }
}

std::string describe(const OrderedPixelRefs& refs) {
  std::string text = "{";
  bool firstStep = true;
  for (const auto& [position, step] : refs) {
    if (!firstStep) text += ", ";
    firstStep = false;
    text += shortestDescription(position) + ": {";
    bool firstRef = true;
    for (const EffectPixelRef& ref : step) {
      if (!firstRef) text += ", ";
      firstRef = false;
      text += ref.description();
    }
    text += "}";
  }
  return text + "}";
}

}  // namespace

PixelOrder::PixelOrder(ZQPixelOrderType type, std::int64_t blockSize, std::int64_t repeatInterval,
                       ZQPixelOrderOptions options, std::optional<OrderedPixelRefs> orderedPixelRefs,
                       double angle)
    : PixelOrder(AsStored{}, type, blockSize < 2 ? 1 : blockSize, repeatInterval, options,
                 std::move(orderedPixelRefs), angle) {
  if (type == ZQPixelOrderType{0}) platform::fatal("A pixel order needs a type; 0 is none.");
}

PixelOrder::PixelOrder(AsStored, ZQPixelOrderType type, std::int64_t blockSize, std::int64_t repeatInterval,
                       ZQPixelOrderOptions options, std::optional<OrderedPixelRefs> orderedPixelRefs,
                       double angle)
    : type_(type),
      angle_(angle),
      blockSize_(blockSize),
      repeatInterval_(repeatInterval),
      options_(options),
      orderedPixelRefs_(std::move(orderedPixelRefs)) {}

std::shared_ptr<const PixelOrder> PixelOrder::make(ZQPixelOrderType type, std::int64_t blockSize,
                                                   std::int64_t repeatInterval, ZQPixelOrderOptions options,
                                                   std::optional<OrderedPixelRefs> orderedPixelRefs,
                                                   double angle) {
  return std::make_shared<const PixelOrder>(type, blockSize, repeatInterval, options,
                                            std::move(orderedPixelRefs), angle);
}

std::shared_ptr<const PixelOrder> PixelOrder::makeDefault() {
  return make(ZQPixelOrderType::leftToRight, 1, 0, ZQPixelOrderOptions::none, std::nullopt, 0);
}

OrderedPixelRefs PixelOrder::randomOrderedPixelRefs(const PixelRefSet& refs) {
  std::vector<EffectPixelRef> list(refs.begin(), refs.end());
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    const std::size_t j = i + static_cast<std::size_t>(randomBelow(list.size() - i));
    std::swap(list[i], list[j]);
  }
  OrderedPixelRefs ordered;
  for (std::size_t k = 0; k < list.size(); ++k) ordered.emplace(static_cast<double>(k), PixelRefSet{list[k]});
  return ordered;
}

std::string PixelOrder::description() const {
  return fmt::format(
      "[PixelOrder category={:x}, index={:x}, blockSize={}, repeatInterval={}, orderedPixelRefs={}]",
      category(type_), index(type_), blockSize_, repeatInterval_,
      orderedPixelRefs_ ? describe(*orderedPixelRefs_) : std::string("nil"));
}

void PixelOrder::encode(platform::Encoder& encoder) const {
  platform::KeyedEncodingContainer container = encoder.container();
  container.encode("type", type_);
  if (type_ == ZQPixelOrderType::customDirection) container.encode("angle", angle_);
  if (blockSize_ >= 2) container.encode("blockSize", blockSize_);
  if (repeatInterval_ >= 1) container.encode("repeatInterval", repeatInterval_);
  if (options_ != ZQPixelOrderOptions::none) container.encode("options", options_);
  if (orderedPixelRefs_) {
    platform::UnkeyedEncodingContainer steps = container.nestedUnkeyedContainer("orderedPixelRefs");
    for (const auto& [position, refs] : *orderedPixelRefs_) {
      steps.encode(position);
      steps.encode(refs);
    }
  }
}

PixelOrder PixelOrder::decode(platform::Decoder& decoder) {
  platform::KeyedDecodingContainer container = decoder.container();
  const auto type = container.decode<ZQPixelOrderType>("type");
  if (type == ZQPixelOrderType{0})
    container.fail(platform::CodingErrorKind::dataCorrupted, "A pixel order type of 0 is no type.");
  const auto options =
      container.decodeIfPresent<ZQPixelOrderOptions>("options").value_or(ZQPixelOrderOptions::none);
  const auto angle = container.decodeIfPresent<double>("angle").value_or(0);
  const auto blockSize = container.decodeIfPresent<std::int64_t>("blockSize").value_or(1);
  const auto repeatInterval = container.decodeIfPresent<std::int64_t>("repeatInterval").value_or(0);

  std::optional<OrderedPixelRefs> orderedPixelRefs;
  if (const platform::CodingValue* stored = container.dictionary().find("orderedPixelRefs");
      stored && !stored->isNull()) {
    platform::UnkeyedDecodingContainer steps = container.nestedUnkeyedContainer("orderedPixelRefs");
    if (steps.count() % 2 != 0)
      steps.fail(platform::CodingErrorKind::dataCorrupted,
                 "Expected positions and pixel refs alternating, but found an odd number of elements.");
    orderedPixelRefs.emplace();
    while (!steps.isAtEnd()) {
      const auto position = steps.decode<double>();
      // A NaN position has no place among the steps (and no order in a map).
      if (std::isnan(position))
        steps.fail(platform::CodingErrorKind::dataCorrupted, "A pixel order step position is NaN.");
      auto refs = steps.decode<std::vector<EffectPixelRef>>();
      orderedPixelRefs->insert_or_assign(position, PixelRefSet(refs.begin(), refs.end()));
    }
  }

  if (blockSize < 1 || repeatInterval < 0)
    platform::Logger::main().error(
        "*** WARNING: Read a pixel order with block size {} and repeat interval {}; kept as stored.",
        blockSize, repeatInterval);
  return PixelOrder(AsStored{}, type, blockSize, repeatInterval, options, std::move(orderedPixelRefs), angle);
}

// ---- ZQPixelOrder

namespace {
constexpr std::string_view kOrderedPixelRefsKey = "orderedPixelRefs";
constexpr std::string_view kLegacyPixelRefsKey = "pixelRefs";

std::optional<EffectPixelRef> pixelRefOf(const platform::ArchiveValue& value) {
  auto object = value.objectAs<ZQEffectPixelRef>();
  if (!object) return std::nullopt;
  return object->pxRef();
}

// The map of a dictionary from numbers to sets of ZQEffectPixelRef; none
// for any other arrangement.
std::optional<OrderedPixelRefs> orderedPixelRefsFrom(const platform::ArchiveValue& value) {
  const auto* entries = value.dictionaryValue();
  if (!entries) return std::nullopt;
  OrderedPixelRefs ordered;
  for (const auto& [key, step] : *entries) {
    double position = 0;
    if (const auto* real = std::get_if<double>(&key))
      position = *real;
    else if (const auto* integer = std::get_if<std::int64_t>(&key))
      position = static_cast<double>(*integer);
    else
      return std::nullopt;
    const auto* items = step.setValue();
    if (!items) return std::nullopt;
    PixelRefSet refs;
    for (const auto& item : *items) {
      auto ref = pixelRefOf(item);
      if (!ref) return std::nullopt;
      refs.insert(*ref);
    }
    // An integer key and a real key of one number are one step.
    ordered[position].merge(refs);
  }
  return ordered;
}

std::optional<OrderedPixelRefs> legacyPixelRefsFrom(const platform::ArchiveValue& value) {
  const auto* items = value.arrayValue();
  if (!items) return std::nullopt;
  OrderedPixelRefs ordered;
  for (std::size_t k = 0; k < items->size(); ++k) {
    auto ref = pixelRefOf((*items)[k]);
    if (!ref) return std::nullopt;
    ordered.emplace(static_cast<double>(k), PixelRefSet{*ref});
  }
  return ordered;
}
}  // namespace

std::shared_ptr<ZQPixelOrder> ZQPixelOrder::initWithPixelOrder(std::shared_ptr<const PixelOrder> pixelOrder) {
  if (!platform::softAssert(pixelOrder != nullptr, "No pixel order was given")) return nullptr;
  return std::shared_ptr<ZQPixelOrder>(new ZQPixelOrder(std::move(pixelOrder)));
}

void ZQPixelOrder::encodeWithCoder(platform::KeyedArchiver& coder) const {
  const PixelOrder& order = *pixelOrder_;
  coder.encodeInt64(static_cast<std::int64_t>(order.type()), "type");
  coder.encodeInt64(order.blockSize(), "blockSize");
  coder.encodeInt64(order.repeatInterval(), "repeat");
  coder.encodeInt64(static_cast<std::int64_t>(order.options()), "options");
  if (!order.orderedPixelRefs()) {
    coder.encodeNil(kOrderedPixelRefsKey);
    return;
  }
  platform::ArchiveValue::Dictionary steps;
  for (const auto& [position, refs] : *order.orderedPixelRefs()) {
    platform::ArchiveValue::Array objects;
    objects.reserve(refs.size());
    for (const EffectPixelRef& ref : refs)
      objects.emplace_back(std::make_shared<const ZQEffectPixelRef>(ref));
    steps.emplace(position, platform::ArchiveValue::set(std::move(objects)));
  }
  coder.encodeValue(platform::ArchiveValue(std::move(steps)), kOrderedPixelRefsKey);
}

bool ZQPixelOrder::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::ValueClass;
  const std::int64_t type = coder.decodeInt64("type");
  const std::int64_t blockSize = coder.decodeInt64("blockSize");
  const std::int64_t repeatInterval = coder.decodeInt64("repeat");
  const std::int64_t options = coder.decodeInt64("options");
  if (type <= 0 || options < 0) return false;

  std::optional<OrderedPixelRefs> orderedPixelRefs;
  platform::ArchiveValue steps = coder.decodeValue(
      kOrderedPixelRefsKey,
      {ValueClass::dictionary, ValueClass::number, ValueClass::set, platform::classOf<ZQEffectPixelRef>()});
  if (!steps.isNull()) {
    orderedPixelRefs = orderedPixelRefsFrom(steps);
    if (!orderedPixelRefs) return false;
  } else {
    platform::ArchiveValue list =
        coder.decodeValue(kLegacyPixelRefsKey, {ValueClass::array, platform::classOf<ZQEffectPixelRef>()});
    if (!list.isNull()) {
      orderedPixelRefs = legacyPixelRefsFrom(list);
      if (!orderedPixelRefs) return false;
    }
  }

  pixelOrder_ = PixelOrder::make(static_cast<ZQPixelOrderType>(type), blockSize, repeatInterval,
                                 static_cast<ZQPixelOrderOptions>(options), std::move(orderedPixelRefs), 0);
  return true;
}

std::shared_ptr<platform::Archivable> ZQPixelOrder::makeForDecoding(platform::KeyedUnarchiver&) {
  return std::shared_ptr<ZQPixelOrder>(new ZQPixelOrder());
}

void registerPixelOrderArchivedClasses() {
  registerEffectPixelRefArchivedClasses();
  static std::once_flag once;
  const platform::ArchivableFactory make = &ZQPixelOrder::makeForDecoding;
  std::call_once(once, [&make] {
    platform::ClassRegistry::shared().registerClass<ZQPixelOrder>(
        std::string(ZQPixelOrder::archivedClassName), {.make = make});
  });
}

}  // namespace tarnovel

namespace tarnovel::platform {

void CodingTraits<std::shared_ptr<const tarnovel::PixelOrder>>::encode(
    Encoder& encoder, const std::shared_ptr<const tarnovel::PixelOrder>& order) {
  if (order)
    order->encode(encoder);
  else
    encoder.singleValueContainer().encodeNil();
}

std::shared_ptr<const tarnovel::PixelOrder> CodingTraits<std::shared_ptr<const tarnovel::PixelOrder>>::decode(
    Decoder& decoder) {
  if (decoder.value().isNull()) return nullptr;
  return std::make_shared<const tarnovel::PixelOrder>(tarnovel::PixelOrder::decode(decoder));
}

void CodingTraits<ZQPixelOrderType>::encode(Encoder& encoder, ZQPixelOrderType type) {
  RawValueCoding<ZQPixelOrderType>::encode(encoder, type);
}
ZQPixelOrderType CodingTraits<ZQPixelOrderType>::decode(Decoder& decoder) {
  return RawValueCoding<ZQPixelOrderType>::decode(decoder);
}
void CodingTraits<ZQPixelOrderOptions>::encode(Encoder& encoder, ZQPixelOrderOptions options) {
  RawValueCoding<ZQPixelOrderOptions>::encode(encoder, options);
}
ZQPixelOrderOptions CodingTraits<ZQPixelOrderOptions>::decode(Decoder& decoder) {
  return RawValueCoding<ZQPixelOrderOptions>::decode(decoder);
}
void CodingTraits<ZQPixelOrderGranularity>::encode(Encoder& encoder, ZQPixelOrderGranularity granularity) {
  RawValueCoding<ZQPixelOrderGranularity>::encode(encoder, granularity);
}
ZQPixelOrderGranularity CodingTraits<ZQPixelOrderGranularity>::decode(Decoder& decoder) {
  return RawValueCoding<ZQPixelOrderGranularity>::decode(decoder);
}

}  // namespace tarnovel::platform
