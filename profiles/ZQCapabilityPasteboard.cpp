// The fixture editor's copy and paste of a capability.

#include "profiles/ZQCapability.h"

#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Log.h"

#include <fmt/format.h>

namespace tarnovel {

namespace {
// The platform's root-object key of a keyed archive.
constexpr std::string_view kRootKey = "root";
}  // namespace

std::string ZQCapability::pasteboardType() {
  return "org.tarnovel.tarnovel.capability";
}

std::optional<platform::Data> ZQCapability::pasteboardPropertyListForType(std::string_view type) const {
  if (type != pasteboardType()) return std::nullopt;
  platform::KeyedArchiver archiver;
  archiver.setClassName<ZQMutableSetting>("ZQSetting");
  archiver.setClassName<ZQMutableCapabilityCondition>("ZQCapabilityCondition");
  archiver.encodeObject(sharedSelf(), kRootKey);
  auto data = archiver.finishEncoding();
  if (!data) {
    platform::Logger::main().error("*** ERROR: A {} could not be copied: {}", capabilityClass().className(),
                                   data.error().debugDescription());
    return std::nullopt;
  }
  return std::move(*data);
}

ZQCapability::PasteboardReading ZQCapability::readingOptionsForType(std::string_view type) {
  return type == pasteboardType() ? PasteboardReading::asKeyedArchive : PasteboardReading::asData;
}

std::expected<ZQCapabilityPtr, platform::Error> ZQCapability::initWithPasteboardPropertyList(
    std::span<const std::uint8_t> data, std::string_view type) {
  if (type != pasteboardType())
    return std::unexpected(
        platform::makeArchiveError(platform::KeyedArchiveError::wrongType,
                                   fmt::format("Pasteboard data of type \"{}\" is no capability.", type)));
  // Pasted data comes from any application: read securely, capabilities only.
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
  if (!unarchiver) return std::unexpected(std::move(unarchiver.error()));
  prepareUnarchiverForCapabilities(*unarchiver);
  auto capability = unarchiver->decodeTopLevelObjectOfClass<ZQCapability>(kRootKey);
  unarchiver->finishDecoding();
  if (!capability) return std::unexpected(std::move(capability.error()));
  if (!*capability)
    return std::unexpected(platform::makeArchiveError(platform::KeyedArchiveError::corruptArchive,
                                                      "The pasteboard holds no capability."));
  return std::move(*capability);
}

}  // namespace tarnovel
