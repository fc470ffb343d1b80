#pragma once

// The validation collector. Building a DMX fixture spec with a collector in
// its creation context makes every creation step report the profile faults
// it meets (as ZQValidationError objects whose description is the localised
// text of a "FED-ValidationError-..." key) instead of silently working
// around them. A spec built for output has no collector, and then nothing is
// reported anywhere. A collector belongs to one construction, on one thread.
//
//   DMXFixtureSpecValidationHelper helper;
//   context.validationHelper = &helper;
//   ...
//   if (context.validationHelper)
//     context.validationHelper->addError(capability, "FED-ValidationError-MultipleSettings",
//                                        {capability->displayName()});
//   if (context.validationHelper) context.validationHelper->checkRange(setting->range(), capability);
//
// Producers that return their errors as values (the beam partitioning) make
// them with makeValidationError; several capabilities sharing one message
// use validationErrors.

#include "TarnovelBase/DMXRange.h"
#include "platform/strings/StringFormat.h"

#include <initializer_list>
#include <memory>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tarnovel {

class ZQCapability;
class ZQValidationError;

using ValidationErrors = std::vector<std::shared_ptr<ZQValidationError>>;
// Capabilities by object identity.
using CapabilitySet = std::unordered_set<std::shared_ptr<ZQCapability>>;

struct FixtureValidationResult {
  // In the order they were found.
  ValidationErrors errors;
  // The capabilities of the mode's master intensity groups and master colour
  // groups (added by the intensity and the colour spec while validating).
  CapabilitySet masterIntensityCapabilities;
  CapabilitySet masterColorCapabilities;
};

// The localised text of `key` filled with the arguments (printf style, the
// arguments each key takes are listed beside it in Localizable.strings),
// wrapped with the capability.
std::shared_ptr<ZQValidationError> makeValidationError(const std::shared_ptr<ZQCapability>& capability,
                                                       std::string_view key,
                                                       std::span<const platform::FormatArgument> arguments);
std::shared_ptr<ZQValidationError> makeValidationError(
    const std::shared_ptr<ZQCapability>& capability, std::string_view key,
    std::initializer_list<platform::FormatArgument> arguments = {});

// One error per capability of a list (any range of shared pointers to
// capabilities of some kind), all with the same description, in list order;
// none for an empty list.
template <std::ranges::input_range Capabilities>
ValidationErrors validationErrors(const Capabilities& capabilities, const std::string& description);

class DMXFixtureSpecValidationHelper {
 public:
  FixtureValidationResult result;

  // Appends the error for `capability` made from the localised text of
  // `key` filled with the arguments.
  void addError(const std::shared_ptr<ZQCapability>& capability, std::string_view key,
                std::initializer_list<platform::FormatArgument> arguments = {});
  void addError(const std::shared_ptr<ZQCapability>& capability, std::string_view key,
                std::span<const platform::FormatArgument> arguments);
  void addErrors(const ValidationErrors& errors);

  // Unless range.min < range.max, records "FED-ValidationError-InvalidRange"
  // for the capability, naming it by its display name or by `name`.
  void checkRange(DMXRange range, const std::shared_ptr<ZQCapability>& capability);
  void checkRange(DMXRange range, const std::shared_ptr<ZQCapability>& capability, const std::string& name);
};

// ---- Implementation of the template

namespace validation_detail {
std::shared_ptr<ZQValidationError> makeError(std::shared_ptr<ZQCapability> capability,
                                             const std::string& description);
}  // namespace validation_detail

template <std::ranges::input_range Capabilities>
ValidationErrors validationErrors(const Capabilities& capabilities, const std::string& description) {
  ValidationErrors errors;
  for (const auto& capability : capabilities)
    errors.push_back(validation_detail::makeError(std::shared_ptr<ZQCapability>(capability), description));
  return errors;
}

}  // namespace tarnovel
