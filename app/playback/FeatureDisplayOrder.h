#pragma once

// How features and fixtures are listed and named for the user: the order in
// which the project presents features (the 21 standard ones in their fixed
// order, then the custom features of the output session by identifier, as
// the project's display order and hidden features say), the display order of
// any set of features, the name of a feature in the current output session,
// and the fixtures of a set of UUIDs. Fade item labels, feature menus and the
// design panes use them; none of them changes anything.
//
//   auto ordered = orderFeatureSetForDisplay(*document, {Feature::color, customFeature});
//   std::string name = sessionDisplayName(customFeature, /*extended=*/false);
//
// Threads: the order and the names on the main thread (they read the current
// session's names once per call); fixturesWithIDs wherever the store's map
// may be read.

#include "TarnovelBase/Feature.h"
#include "platform/core/UUID.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tarnovel {

class Document;
class Fixture;
class FixturesStore;

// The names the current output session gives its features. The output
// session installs it (ServiceSlot<SessionFeatureNames>) and answers from the
// session current at each call; without it there is no session.
class SessionFeatureNames {
 public:
  struct Info {
    std::string localizedName;
    // Custom features only: the name with its fixture type.
    std::optional<std::string> extendedLocalizedName;
  };
  virtual ~SessionFeatureNames() = default;
  // False between sessions.
  virtual bool hasSession() const = 0;
  // The session's custom features in the order of its custom feature infos.
  virtual std::vector<Feature> customFeatures() const = 0;
  // None for a feature the session does not hold.
  virtual std::optional<Info> featureInfo(const Feature& feature) const = 0;
};

// The 21 standard features in their fixed display order, then the custom
// features (standard ones among them are a programming error) ordered by
// identifier with digit runs by value, the project's display order first and
// its hidden features left out.
std::vector<Feature> displayOrderedFeatures(const Document& document,
                                            const std::vector<Feature>& customFeatures);

// The set in display order: the standard features and the session's known,
// visible custom features as displayOrderedFeatures lists them, then the
// rest in the set's own order. A set of one feature is returned as it is.
std::vector<Feature> orderFeatureSetForDisplay(const Document& document,
                                               const std::unordered_set<Feature>& features);

// The session's (extended) name of a custom feature, or the text of
// "GenericUnknownPlaceholder"; the session's name of a standard feature, or
// its own localised name.
std::string sessionDisplayName(const Feature& feature, bool extended);

// The store's fixtures with these UUIDs (UUIDs without one are skipped), in
// no meaningful order.
std::vector<std::shared_ptr<Fixture>> fixturesWithIDs(const FixturesStore& store,
                                                      const std::unordered_set<platform::UUID>& uuids);

}  // namespace tarnovel
