#pragma once

// What the shared support asks of the screens above it: the names the open
// project gives its custom features and the external-control tables. The
// main window shell installs the application's implementation when it
// starts; until then (and in tests that install none) custom features have
// no name, action types no display name, and nothing is applicable.
//
//   AppInterface::install(std::make_shared<MyAppInterface>());
//   if (const AppInterface* app = AppInterface::installed()) ...
//
// Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tarnovel {

class Fixture;

class AppInterface {
 public:
  virtual ~AppInterface() = default;

  // The name the open project gives a custom feature ("custom..."), none
  // when it has no such feature or no project is open.
  virtual std::optional<std::string> localizedNameForFeatureInCurrentSession(
      std::string_view featureKey) const = 0;
  // The localised name of an external-control action type, none for an
  // unknown type.
  virtual std::optional<std::string> displayNameForActionType(std::string_view actionType) const = 0;
  // Whether actions of a type can be bound to triggers of a type.
  virtual bool actionTypeIsApplicableForTriggerType(std::string_view actionType,
                                                    std::int64_t triggerType) const = 0;
  // Whether a fixture property can be driven by triggers of a type; false
  // for a text that names no property.
  virtual bool fixturePropertyIsApplicableForTriggerType(std::string_view fixtureProperty,
                                                         std::int64_t triggerType) const = 0;

  // The colour slider kinds (raw values of the colour sliders' kinds) that
  // every one of the fixtures supports; CMY fixtures count only when
  // allowed. None until the colour editing installs its answer.
  virtual std::set<std::int64_t> colorSlidersSupportedByFixtures(
      const std::set<std::shared_ptr<Fixture>>& fixtures, bool allowCMYFixtures) const {
    (void)fixtures;
    (void)allowCMYFixtures;
    return {};
  }

  // Null uninstalls.
  static void install(std::shared_ptr<const AppInterface> app);
  static const AppInterface* installed();
};

}  // namespace tarnovel
