#include "TarnovelBase/WrappedCurve.h"

#include "platform/archive/CodableValues.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/core/Version.h"
#include "platform/log/Log.h"

#include <mutex>

namespace tarnovel {

namespace {
constexpr std::string_view kCurveDataKey = "curveData";
constexpr std::string_view kLegacyCurveKey = "curve";
constexpr std::string_view kCreatedBefore5_3 = "ZQDocumentCreatedBefore5_3";

bool decodingDataWrittenBefore5_3() {
  auto flag = platform::DecodingContext::number(kCreatedBefore5_3);
  return flag && *flag != 0;
}
}  // namespace

bool WrappedCurve::isEqual(const platform::Archivable* other) const {
  const auto* wrapped = dynamic_cast<const WrappedCurve*>(other);
  return wrapped && wrapped->curve_ == curve_;
}

void WrappedCurve::encodeWithCoder(platform::KeyedArchiver& coder) const {
  auto data = platform::encodeToPropertyList(curve_);
  if (!data) {
    platform::Logger::main().fault("*** Caught error while encoding Curve: {}", data.error().description());
    return;
  }
  coder.encodeData(*data, kCurveDataKey);
}

bool WrappedCurve::initWithCoder(platform::KeyedUnarchiver& coder) {
  // Data of another kind under the key reads as missing: this object is not
  // made, and whatever holds it is still read.
  auto data = coder.decodeData(kCurveDataKey, platform::OnRefusal::readAsMissing);
  if (!data) return false;

  if (decodingDataWrittenBefore5_3()) {
    auto inner = platform::KeyedUnarchiver::forReadingFrom(*data);
    if (!inner) return false;
    auto curve = inner->read([](platform::KeyedUnarchiver& legacy) {
      return platform::decodeDecodable<Curve>(legacy, kLegacyCurveKey);
    });
    inner->finishDecoding();
    if (!curve || !*curve) return false;
    curve_ = std::move(**curve);
    return true;
  }

  auto curve = platform::decodeFromPropertyList<Curve>(*data);
  if (!curve) {
    platform::Logger::main().fault("*** Caught error while decoding Curve: {}", curve.error().description());
    return false;
  }
  curve_ = std::move(*curve);
  return true;
}

const std::string& WrappedCurve::pasteboardType() {
  static const std::string type = std::string(platform::kReverseDomainIdentifier) + ".tarnovel.curve";
  return type;
}

std::optional<platform::Data> WrappedCurve::pasteboardPropertyListForType(std::string_view type) const {
  if (type != pasteboardType()) return std::nullopt;
  auto data = platform::KeyedArchiver::archivedData(std::make_shared<const WrappedCurve>(curve_));
  if (!data) return std::nullopt;
  return std::move(*data);
}

PasteboardReadingOptions WrappedCurve::readingOptionsForType(std::string_view type) {
  return type == pasteboardType() ? PasteboardReadingOptions::asKeyedArchive : PasteboardReadingOptions::none;
}

std::shared_ptr<WrappedCurve> WrappedCurve::initWithPasteboardPropertyList(std::span<const std::uint8_t>,
                                                                           std::string_view) {
  return nullptr;
}

std::shared_ptr<WrappedCurve> WrappedCurve::readFromPasteboardData(std::span<const std::uint8_t> data,
                                                                   std::string_view type) {
  if (readingOptionsForType(type) != PasteboardReadingOptions::asKeyedArchive) return nullptr;
  auto curve = platform::KeyedUnarchiver::unarchivedObjectOfClass<WrappedCurve>(data);
  return curve ? *curve : nullptr;
}

void registerCurveArchivedClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::ClassRegistry::shared().registerClass<WrappedCurve>(
        std::string(WrappedCurve::archivedClassName));
  });
}

}  // namespace tarnovel
