#include "app/playback/HighlightModePreset.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/ServiceSlot.h"
#include "platform/log/Assert.h"

#include <utility>

namespace tarnovel {

namespace {

HighlightModePreset::Fixtures stageSelection() {
  auto stage = ServiceSlot<StageFixtureSelection>::current();
  if (!stage) return {};
  return stage->selectedFixtures().value_or(HighlightModePreset::Fixtures{});
}

}  // namespace

HighlightModePreset::~HighlightModePreset() {
  if (!overridesObservanceID_) return;
  if (auto observances = ServiceSlot<OverridesObservances>::current())
    observances->removeObserver(*overridesObservanceID_);
}

const platform::ObservableClass& HighlightModePreset::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<HighlightModePreset, DetachedPreset>(
          "Tarnovel.HighlightModePreset");
  return description;
}

void HighlightModePreset::setTracksSelectedFixtures(bool tracks) {
  if (tracks == tracksSelectedFixtures_) return;
  tracksSelectedFixtures_ = tracks;
  const Fixtures previous = highlightedFixtures_;
  if (tracks) {
    if (auto observances = ServiceSlot<OverridesObservances>::current()) {
      std::weak_ptr<HighlightModePreset> weakSelf =
          std::static_pointer_cast<HighlightModePreset>(shared_from_this());
      overridesObservanceID_ = observances->addObserver([weakSelf](OverridesChange change) {
        if (change != OverridesChange::fixtureSelectionChanged) return;
        if (auto self = weakSelf.lock()) self->selectionDidChange();
      });
    }
    highlightedFixtures_ = stageSelection();
    // Highlight mode goes on: the look is written even when the selection
    // is the set already in force (nothing selected must darken everything).
    writeContent();
    return;
  } else {
    if (!overridesObservanceID_) return;
    if (auto observances = ServiceSlot<OverridesObservances>::current())
      observances->removeObserver(*overridesObservanceID_);
    overridesObservanceID_.reset();
    highlightedFixtures_.clear();
  }
  updateContent(previous);
}

void HighlightModePreset::setHighlightedFixtures(Fixtures fixtures) {
  Fixtures previous = std::exchange(highlightedFixtures_, std::move(fixtures));
  updateContent(previous);
}

void HighlightModePreset::selectionDidChange() {
  Fixtures previous = std::exchange(highlightedFixtures_, stageSelection());
  updateContent(previous);
}

void HighlightModePreset::updateContent(const Fixtures& previous) {
  if (highlightedFixtures_ == previous) return;
  writeContent();
}

void HighlightModePreset::writeContent() {
  if (!document()) platform::fatal("The highlight mode preset belongs to no document.");
  auto store = fpStore();
  store->setDisablesUndo(true);
  for (const auto& [fixture, container] : containersByFixture()) {
    auto spec = fixture->spec();
    if (!spec || !container) continue;
    if (highlightedFixtures_.contains(fixture))
      spec->fillDefaultPayloads(*container);
    else
      spec->fillDarkPayloads(*container);
  }
  store->setDisablesUndo(false);
}

}  // namespace tarnovel
