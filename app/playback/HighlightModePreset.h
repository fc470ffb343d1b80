#pragma once

// The look of the stage's highlight mode: the highlighted fixtures plainly
// lit, every other fixture of the project dark, without touching presets,
// cues or the overrides. One detached preset of the project ("Highlight Mode
// Preset", found or made by the stage) whose content is rewritten whenever
// the highlighted set changes; it mixes above every other preset (80).
//
//   auto preset = Preset::makeOf<HighlightModePreset>();
//   preset->setName("Highlight Mode Preset");
//   detachedPresets->addPreset(preset);
//   preset->setTracksSelectedFixtures(true);   // follows the stage's selection
//   preset->setHighlightedFixtures({spot});     // or set by hand
//
// Turning tracking on always writes the look (with nothing selected every
// fixture goes dark); later changes write only when the set really changes.
// While tracking, the preset observes the overrides notifier's changes and
// takes the stage's fixture selection at each selection change (overrides
// and beam-selection changes are ignored). Content rewrites register no undo.
// Rewriting the content of a preset that belongs to no document is a
// programming error.
//
// Threads: main thread only (the notifier publishes there).

#include "app/playback/PresetVariants.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace tarnovel {

class Fixture;

// The changes the overrides notifier (the aggregators) publishes to its
// observers, on the main thread.
enum class OverridesChange : std::uint8_t { overridesChanged, fixtureSelectionChanged, beamSelectionChanged };

// The observer side of the shared overrides notifier (the aggregators).
// Without it nobody is told of selection changes.
class OverridesObservances {
 public:
  virtual ~OverridesObservances() = default;
  virtual std::uint64_t addObserver(std::function<void(OverridesChange)> observer) = 0;
  virtual void removeObserver(std::uint64_t observanceID) = 0;
};

// The fixtures selected on the main window's stage (the stage view
// controller); none when there is no main window controller. Without the
// service nothing is selected.
class StageFixtureSelection {
 public:
  virtual ~StageFixtureSelection() = default;
  virtual std::optional<std::set<std::shared_ptr<Fixture>>> selectedFixtures() const = 0;
};

class HighlightModePreset final : public DetachedPreset {
 public:
  using Fixtures = std::set<std::shared_ptr<Fixture>>;  // by identity

  ~HighlightModePreset() override;

  MixerSourcePriority mixerSourcePriority() const override { return {80, 0}; }
  std::string_view archivedClassName() const override { return "Tarnovel.HighlightModePreset"; }

  bool tracksSelectedFixtures() const { return tracksSelectedFixtures_; }
  void setTracksSelectedFixtures(bool tracks);

  const Fixtures& highlightedFixtures() const { return highlightedFixtures_; }
  void setHighlightedFixtures(Fixtures fixtures);

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override {
    return std::make_shared<HighlightModePreset>();
  }

 private:
  void selectionDidChange();
  // Writes the content for the current set when it differs from `previous`.
  void updateContent(const Fixtures& previous);
  void writeContent();

  bool tracksSelectedFixtures_ = false;
  Fixtures highlightedFixtures_;
  std::optional<std::uint64_t> overridesObservanceID_;
};

}  // namespace tarnovel
