#include "FixtureSpecs/DMXFixtureSpecValidationHelper.h"

#include "TarnovelBase/ZQValidationError.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQCapability.h"

namespace tarnovel {

namespace validation_detail {
std::shared_ptr<ZQValidationError> makeError(std::shared_ptr<ZQCapability> capability,
                                             const std::string& description) {
  return ZQValidationError::errorWithCapability(std::move(capability), description);
}
}  // namespace validation_detail

std::shared_ptr<ZQValidationError> makeValidationError(const std::shared_ptr<ZQCapability>& capability,
                                                       std::string_view key,
                                                       std::span<const platform::FormatArgument> arguments) {
  return ZQValidationError::errorWithCapability(
      capability, platform::formatString(platform::localizedString(key), arguments));
}

std::shared_ptr<ZQValidationError> makeValidationError(
    const std::shared_ptr<ZQCapability>& capability, std::string_view key,
    std::initializer_list<platform::FormatArgument> arguments) {
  return makeValidationError(capability, key,
                             std::span<const platform::FormatArgument>(arguments.begin(), arguments.size()));
}

void DMXFixtureSpecValidationHelper::addError(const std::shared_ptr<ZQCapability>& capability,
                                              std::string_view key,
                                              std::initializer_list<platform::FormatArgument> arguments) {
  result.errors.push_back(makeValidationError(capability, key, arguments));
}

void DMXFixtureSpecValidationHelper::addError(const std::shared_ptr<ZQCapability>& capability,
                                              std::string_view key,
                                              std::span<const platform::FormatArgument> arguments) {
  result.errors.push_back(makeValidationError(capability, key, arguments));
}

void DMXFixtureSpecValidationHelper::addErrors(const ValidationErrors& errors) {
  result.errors.insert(result.errors.end(), errors.begin(), errors.end());
}

void DMXFixtureSpecValidationHelper::checkRange(DMXRange range,
                                                const std::shared_ptr<ZQCapability>& capability) {
  if (range.min < range.max) return;
  addError(capability, "FED-ValidationError-InvalidRange",
           {capability ? capability->displayName() : std::string("?")});
}

void DMXFixtureSpecValidationHelper::checkRange(DMXRange range,
                                                const std::shared_ptr<ZQCapability>& capability,
                                                const std::string& name) {
  if (range.min < range.max) return;
  addError(capability, "FED-ValidationError-InvalidRange", {name});
}

}  // namespace tarnovel
