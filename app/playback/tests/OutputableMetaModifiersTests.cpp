#include "app/playback/OutputableMetaModifiers.h"

#include "platform/notify/NotificationCenter.h"
#include "platform/undo/UndoManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnovel;

namespace {

using Event = MetaModifierChangeEvent;

class OutputableMetaModifiersTest : public ::testing::Test {
 protected:
  OutputableMetaModifiersTest() {
    undo.setGroupsByEvent(false);
    modifiers->setGetUndoManager([this] { return &undo; });
    modifiers->addObserver([this](const Event& event) { events.push_back(event); });
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kOutputableMetaModifiersDidChangeNotification), modifiers,
        [this](const platform::Notification& notification) {
          posted.push_back(notification.value<std::string>(kMetaModifierUserInfoKey).value_or("?"));
        });
  }
  // One user action: an undo group, then the checkpoint that ends it.
  template <class Body>
  void action(Body&& body) {
    undo.beginUndoGrouping();
    body();
    undo.endUndoGrouping();
    modifiers->endUndoCoalescing();
  }

  platform::UndoManager undo;
  std::shared_ptr<OutputableMetaModifiers> modifiers = OutputableMetaModifiers::make();
  std::vector<Event> events;
  std::vector<std::string> posted;
  platform::NotificationObserver observer;
};

TEST_F(OutputableMetaModifiersTest, ANewObjectIsNeutralEverywhere) {
  for (auto metaModifier : allMetaModifiers()) {
    EXPECT_EQ(modifiers->storedValue(metaModifier), std::nullopt);
    EXPECT_EQ(modifiers->value(metaModifier), MetaModifierSpec::forMetaModifier(metaModifier).neutralValue);
  }
  EXPECT_TRUE(modifiers->namedValues().empty());
}

TEST_F(OutputableMetaModifiersTest, TheNeutralValueRemovesTheEntryAndEqualValuesChangeNothing) {
  action([&] { modifiers->setValue(2.0, MetaModifier::speed); });
  events.clear();
  posted.clear();
  action([&] { modifiers->setValue(1.0, MetaModifier::speed); });
  EXPECT_EQ(modifiers->storedValue(MetaModifier::speed), std::nullopt);
  EXPECT_EQ(undo.undoCount(), 2u);
  EXPECT_EQ(posted, std::vector<std::string>{"speed"});
  EXPECT_EQ(events, (std::vector<Event>{{Event::Kind::willChange, MetaModifier::speed},
                                        {Event::Kind::didChange, MetaModifier::speed}}));
  // Neutral again, and an unchanged stored value: events, nothing else.
  action([&] { modifiers->setValue(std::nullopt, MetaModifier::speed); });
  action([&] { modifiers->setValue(0.3, MetaModifier::hue); });
  action([&] { modifiers->setValue(0.3, MetaModifier::hue); });
  EXPECT_EQ(undo.undoCount(), 3u);
  EXPECT_EQ(posted, (std::vector<std::string>{"speed", "hue"}));
  EXPECT_EQ(events.size(), 8u);
  EXPECT_EQ(undo.undoActionName(), MetaModifierSpec::forMetaModifier(MetaModifier::hue).localizedName);
}

TEST_F(OutputableMetaModifiersTest, ADragUndoesInOneStepToTheValueBeforeIt) {
  action([&] { modifiers->setValue(0.5, MetaModifier::intensity); });
  undo.beginUndoGrouping();
  for (double value : {0.6, 0.7, 0.8}) modifiers->setValue(value, MetaModifier::intensity);
  modifiers->setValue(0.1, MetaModifier::hue);
  undo.endUndoGrouping();
  EXPECT_EQ(undo.undoCount(), 2u);
  // The document's checkpoint runs when a group closes and around undo and redo.
  modifiers->endUndoCoalescing();
  undo.undo();
  modifiers->endUndoCoalescing();
  EXPECT_EQ(modifiers->value(MetaModifier::intensity), 0.5);
  EXPECT_EQ(modifiers->storedValue(MetaModifier::hue), std::nullopt);
  undo.redo();
  modifiers->endUndoCoalescing();
  EXPECT_EQ(modifiers->value(MetaModifier::intensity), 0.8);
  EXPECT_EQ(modifiers->value(MetaModifier::hue), 0.1);
  action([&] { modifiers->setValue(0.9, MetaModifier::intensity); });
  EXPECT_EQ(undo.undoCount(), 3u);
}

TEST_F(OutputableMetaModifiersTest, WithoutAnUndoManagerChangesAreStillAnnounced) {
  modifiers->setGetUndoManager({});
  modifiers->setValue(48.0, MetaModifier::beatMultiplier);
  EXPECT_EQ(undo.undoCount(), 0u);
  EXPECT_EQ(posted, std::vector<std::string>{"beatMultiplier"});
  EXPECT_EQ(modifiers->value(MetaModifier::beatMultiplier), 48.0);
}

TEST_F(OutputableMetaModifiersTest, BulkReplacementKeepsKnownValuesSilently) {
  modifiers->setValue(0.2, MetaModifier::fogAmount);
  events.clear();
  posted.clear();
  modifiers->setNamedValues({{"speed", 2.0}, {"warpFactor", 9.0}, {"hue", 0.0}, {"focus", NAN}});
  EXPECT_EQ(modifiers->value(MetaModifier::speed), 2.0);
  EXPECT_EQ(modifiers->storedValue(MetaModifier::hue), std::nullopt);
  EXPECT_EQ(modifiers->storedValue(MetaModifier::fogAmount), std::nullopt);
  EXPECT_TRUE(std::isnan(modifiers->value(MetaModifier::focus)));
  EXPECT_EQ(modifiers->namedValues().size(), 2u);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(posted.empty());
}

TEST_F(OutputableMetaModifiersTest, ObserversAreRemovedByTheirNumber) {
  int other = 0;
  auto first = modifiers->addObserver([&](const Event&) { ++other; });
  auto second = modifiers->addObserver([&](const Event&) { ++other; });
  EXPECT_EQ(second, first + 1);
  modifiers->removeObserver(first);
  modifiers->setValue(0.4, MetaModifier::timeOffset);
  EXPECT_EQ(other, 2);
}

}  // namespace
