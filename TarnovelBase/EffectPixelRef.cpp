#include "TarnovelBase/EffectPixelRef.h"

#include "TarnovelBase/Hashing.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"

#include <fmt/format.h>

#include <limits>
#include <mutex>

namespace tarnovel {

namespace {
std::optional<std::uint16_t> beamGroupIndexFrom(std::int64_t number) {
  if (number < 0 || number > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  return static_cast<std::uint16_t>(number);
}
}  // namespace

std::string EffectPixelRef::description() const {
  if (!beamGroupIndex) return fixtureID.uuidString();
  return fmt::format("[{}.{}]", fixtureID.uuidString(), *beamGroupIndex);
}

void EffectPixelRef::encode(platform::Encoder& encoder) const {
  platform::KeyedEncodingContainer container = encoder.container();
  container.encode("fixtureID", fixtureID);
  container.encodeIfPresent("beamGroupIndex", beamGroupIndex);
}

EffectPixelRef EffectPixelRef::decode(platform::Decoder& decoder) {
  platform::KeyedDecodingContainer container = decoder.container();
  // Any integer is accepted, however large, and only 0...65535 names a beam group.
  std::optional<std::uint16_t> beamGroupIndex;
  if (const platform::CodingValue* stored = container.dictionary().find("beamGroupIndex");
      stored && stored->kind() == platform::CodingValue::Kind::integer) {
    if (auto number = stored->uint64Value(); number && *number <= std::numeric_limits<std::uint16_t>::max())
      beamGroupIndex = static_cast<std::uint16_t>(*number);
  } else if (auto number = container.decodeIfPresent<std::int64_t>("beamGroupIndex")) {
    beamGroupIndex = beamGroupIndexFrom(*number);
  }
  return EffectPixelRef(container.decode<platform::UUID>("fixtureID"), beamGroupIndex);
}

void ZQEffectPixelRef::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeUUID(pxRef_.fixtureID, "fixtureUUID");
  coder.encodeInt64(pxRef_.beamGroupIndex ? std::int64_t{*pxRef_.beamGroupIndex} : -1, "beamIndex");
}

bool ZQEffectPixelRef::initWithCoder(platform::KeyedUnarchiver& coder) {
  // A reference to no fixture means nothing; the object is not made, and
  // whatever holds it decides what that means.
  std::optional<platform::UUID> fixtureID =
      coder.decodeUUID("fixtureUUID", platform::OnRefusal::readAsMissing);
  if (!fixtureID) return false;
  pxRef_ = EffectPixelRef(*fixtureID, beamGroupIndexFrom(coder.decodeInt64("beamIndex")));
  return true;
}

std::shared_ptr<platform::Archivable> ZQEffectPixelRef::makeForDecoding(platform::KeyedUnarchiver&) {
  return std::shared_ptr<ZQEffectPixelRef>(new ZQEffectPixelRef());
}

void registerEffectPixelRefArchivedClasses() {
  static std::once_flag once;
  const platform::ArchivableFactory make = &ZQEffectPixelRef::makeForDecoding;
  std::call_once(once, [&make] {
    platform::ClassRegistry::shared().registerClass<ZQEffectPixelRef>(
        std::string(ZQEffectPixelRef::archivedClassName), {.make = make});
  });
}

}  // namespace tarnovel

std::size_t std::hash<tarnovel::EffectPixelRef>::operator()(
    const tarnovel::EffectPixelRef& ref) const noexcept {
  std::size_t seed = std::hash<tarnovel::platform::UUID>{}(ref.fixtureID);
  if (ref.beamGroupIndex) {
    tarnovel::hashCombine(seed, 1);
    tarnovel::hashCombine(seed, *ref.beamGroupIndex);
  } else {
    tarnovel::hashCombine(seed, 0);
  }
  return seed;
}
