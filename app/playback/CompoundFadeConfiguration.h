#pragma once

// The fade configurations of several objects edited together by the fade
// curve editor: all selected presets, all selected cues (one of their three
// configurations), or one sequence. One of them, the determinant, is the
// one whose items the editor shows; a change of any member is announced
// once by the compound, which the editor's views follow.
//
//   auto compound = CompoundFadeConfiguration::make({a, b, c}, /*determinant=*/1);
//   auto token = compound->addObserver([&](const CompoundFadeConfiguration::Change&) { reload(); });
//   // the editor stores each new list into every member in turn
//   if (*compound == *shown) closeEditor();   // the same fade button pressed again
//
// The members are held strongly and know nothing of the compound; the
// forwarding ends with the compound.
//
// Threads: main thread (members change only there).

#include "TarnovelBase/CollectionHelpers.h"
#include "platform/notify/ObservableObject.h"

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace tarnovel {

class FadeConfiguration;

class CompoundFadeConfiguration final : public Observable<std::monostate> {
 public:
  using Change = std::monostate;

  // An empty list or an index outside it is a programming error.
  static std::shared_ptr<CompoundFadeConfiguration> make(
      std::vector<std::shared_ptr<FadeConfiguration>> fadeConfigurations,
      std::int64_t determinantConfigurationIndex);

  CompoundFadeConfiguration(std::vector<std::shared_ptr<FadeConfiguration>> fadeConfigurations,
                            std::int64_t determinantConfigurationIndex);
  CompoundFadeConfiguration(const CompoundFadeConfiguration&) = delete;
  CompoundFadeConfiguration& operator=(const CompoundFadeConfiguration&) = delete;

  const std::vector<std::shared_ptr<FadeConfiguration>>& fadeConfigurations() const {
    return fadeConfigurations_;
  }
  std::int64_t determinantConfigurationIndex() const { return determinantConfigurationIndex_; }
  const FadeConfiguration& determinantConfiguration() const;

  // Equal lengths, equal item lists position by position, equal determinant
  // indexes; identity plays no part.
  friend bool operator==(const CompoundFadeConfiguration& a, const CompoundFadeConfiguration& b);

 private:
  std::vector<std::shared_ptr<FadeConfiguration>> fadeConfigurations_;
  std::int64_t determinantConfigurationIndex_;
  // One observation per member, before each store of its items.
  std::vector<platform::Observation> pipeline_;
};

}  // namespace tarnovel
