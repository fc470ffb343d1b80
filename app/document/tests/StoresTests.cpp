#include "app/document/tests/support/DocumentTestSupport.h"

#include "app/document/Document.h"
#include "app/document/UserMovementPathsStore.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::Notification;
using platform::PropertyValue;

namespace {

class StoresTest : public ::testing::Test {
 protected:
  platform::UndoManager& undo() { return *document->undoManager(); }
  DocumentTestEnvironment environment;
  std::shared_ptr<Document> document = Document::make();
};

// Archives what `write` puts under the root keys and reads it back through `read`.
template <class Write, class Read>
auto archiveRoundTrip(Write&& write, Read&& read) {
  platform::KeyedArchiver archiver;
  write(archiver);
  auto data = archiver.finishEncoding();
  EXPECT_TRUE(data.has_value());
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(*data);
  EXPECT_TRUE(unarchiver.has_value());
  return unarchiver->read(read);
}

}  // namespace

// ---- Bindings

namespace {

class BindingsStoreTest : public StoresTest {
 protected:
  BindingsStoreTest() {
    document->setBindings(BindingsStore::makeNew(document));
    bindings = document->bindings().get();
    dmx = std::static_pointer_cast<TestBindingsCategory>(bindings->dmxCategory());
    midi = std::static_pointer_cast<TestBindingsCategory>(bindings->midiCategory());
  }
  BindingsStore* bindings = nullptr;
  std::shared_ptr<TestBindingsCategory> dmx;
  std::shared_ptr<TestBindingsCategory> midi;
};

}  // namespace

TEST_F(BindingsStoreTest, CategoriesByIdentifierInTheirFixedOrder) {
  EXPECT_EQ(bindings->categoryWithID("ZQKeyBindingsCategory"), bindings->keyCategory());
  EXPECT_EQ(bindings->categoryWithID("ZQDMXBindingsCategory"), bindings->dmxCategory());
  EXPECT_EQ(bindings->categoryWithID(""), nullptr);
  EXPECT_EQ(bindings->categoryWithID("zqkeybindingscategory"), nullptr);
  for (const auto& category : bindings->categories()) EXPECT_EQ(category->document(), document);
  EXPECT_EQ(bindings->keyCategory()->identifier(), "ZQKeyBindingsCategory");
}

TEST_F(BindingsStoreTest, SearchesCoverEveryConfigurationOrOnlyTheCurrentOnes) {
  auto preset = StandInPreset::make();
  const ActionParameters forPreset{{"presetUUID", PropertyValue(*preset->uuid())}};
  auto notCurrent = dmx->addConfiguration();
  auto hidden = notCurrent->add(forPreset);
  auto inMIDI = midi->currentConfiguration();
  auto viaMIDI = std::static_pointer_cast<TestBindingsConfiguration>(inMIDI)->add(forPreset);
  auto viaDMX =
      std::static_pointer_cast<TestBindingsConfiguration>(dmx->currentConfiguration())->add(forPreset);
  auto other = std::static_pointer_cast<TestBindingsConfiguration>(dmx->currentConfiguration())
                   ->add({{"sequenceUUID", PropertyValue(platform::UUID::random())}});

  EXPECT_EQ(bindings->findBindingsReferencingPreset(*preset),
            (BindingsStore::Bindings{viaDMX, hidden, viaMIDI}));  // DMX first
  EXPECT_EQ(bindings->bindingsMatchingActionParameters(forPreset),
            (BindingsStore::Bindings{viaDMX, viaMIDI}));
  EXPECT_EQ(bindings->bindingsMatchingActionParameters({}).size(), 3u);  // every current binding
  EXPECT_EQ(bindings->bindingWithUUID(hidden->uuid()), hidden);
  EXPECT_EQ(bindings->bindingWithUUID(platform::UUID::random()), nullptr);

  const auto frame = platform::UUID::random();
  auto forFrame = notCurrent->add({{"groupUUID", PropertyValue(frame)}});
  EXPECT_EQ(bindings->bindingsForGroup(frame), BindingsStore::Bindings{forFrame});
}

TEST_F(BindingsStoreTest, TheProjectFormKeepsTheThreeCategories) {
  midi->addConfiguration();
  auto read = archiveRoundTrip(
      [&](platform::KeyedArchiver& coder) { bindings->encode(coder); },
      [&](platform::KeyedUnarchiver& coder) { return BindingsStore::decode(coder, document); });
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)->midiCategory()->configurations().size(), 2u);
  EXPECT_EQ((*read)->keyCategory()->identifier(), "ZQKeyBindingsCategory");
  EXPECT_EQ((*read)->dmxCategory()->document(), document);

  // A file without a category gets a new one of that identifier.
  auto partial = archiveRoundTrip(
      [&](platform::KeyedArchiver& coder) {
        coder.encodeObject(bindings->dmxCategory(), "DMXBindingsCategory");
      },
      [&](platform::KeyedUnarchiver& coder) { return BindingsStore::decode(coder, document); });
  ASSERT_TRUE(partial);
  EXPECT_EQ((*partial)->midiCategory()->identifier(), "ZQMIDIBindingsCategory");
  EXPECT_EQ((*partial)->midiCategory()->configurations().size(), 1u);
}

// ---- Effect templates, fade curves, merge modes

TEST_F(StoresTest, EffectTemplatesAddAndRemoveWithUndoAndNotifications) {
  auto& templates = *document->effectTemplates();
  int posts = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "documentEffectTemplatesDidChange", document, [&](const Notification&) { ++posts; });
  std::vector<std::shared_ptr<EffectTemplateInterface>> made;
  for (const char* name : {"A", "B", "C"}) {
    made.push_back(std::make_shared<TestEffectTemplate>(name));
    templates.addEffectTemplate(made.back());
    endEvent(undo());
  }
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("UndoAction-AddEffectTemplate"));
  templates.removeEffectTemplate(made[0]);
  endEvent(undo());
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("UndoAction-RemoveEffectTemplate"));
  undo().undo();
  // Undoing the removal appends: the first template comes back last.
  EXPECT_EQ(templates.allEffectTemplates(),
            (std::vector<std::shared_ptr<EffectTemplateInterface>>{made[1], made[2], made[0]}));

  // Removing a template that is not there still registers an undo and posts.
  const int before = posts;
  auto stranger = std::make_shared<TestEffectTemplate>("X");
  templates.removeEffectTemplate(stranger);
  endEvent(undo());
  EXPECT_EQ(posts, before + 1);
  undo().undo();
  EXPECT_EQ(templates.allEffectTemplates().back(), stranger);

  auto read = archiveRoundTrip(
      [&](platform::KeyedArchiver& coder) { templates.encodeTemplates(coder, "effectTemplates"); },
      [&](platform::KeyedUnarchiver& coder) {
        return DocumentEffectTemplatesStore::decodeTemplates(coder, "effectTemplates");
      });
  ASSERT_TRUE(read && *read);
  ASSERT_EQ((*read)->size(), 4u);
  EXPECT_EQ(std::static_pointer_cast<TestEffectTemplate>((**read)[0])->name, "B");
}

TEST_F(StoresTest, FadeCurvesSetWithUndoAndTravelAsAPropertyList) {
  auto& store = *document->fadeCurves();
  const std::vector<Curve> curves{FadeCurveItem::linearCurve(), Curve::sine()};
  store.setCurves(curves);
  endEvent(undo());
  undo().undo();
  EXPECT_TRUE(store.curves().empty());
  undo().redo();
  EXPECT_EQ(store.curves(), curves);

  auto data = FadeCurvesStore::propertyListOfCurves(curves);
  ASSERT_TRUE(data);
  EXPECT_EQ(FadeCurvesStore::curvesFromPropertyList(*data), curves);

  // Without its document the store keeps the list but registers nothing.
  auto orphan = std::make_shared<FadeCurvesStore>();
  orphan->setDocument(Document::make());  // gone at once
  orphan->setCurves(curves);
  EXPECT_EQ(orphan->curves(), curves);
}

TEST_F(StoresTest, MergeModesResetTheOutputOnEveryEffectiveChange) {
  auto& settings = *document->featureSettingsStore();
  settings.setMixingMode(MergeMode::standard, Feature::intensity);
  endEvent(undo());
  EXPECT_EQ(environment.session->resets, 0);
  EXPECT_FALSE(undo().canUndo());

  settings.setMixingMode(MergeMode::htp, Feature::intensity);
  endEvent(undo());
  EXPECT_EQ(settings.mixingMode(Feature::intensity), MergeMode::htp);
  EXPECT_EQ(environment.session->resets, 1);
  undo().undo();
  EXPECT_EQ(settings.mixingMode(Feature::intensity), MergeMode::standard);
  EXPECT_TRUE(settings.mixingModesDict().empty());
  EXPECT_EQ(environment.session->resets, 2);
}

TEST_F(StoresTest, MergeModesKeepTheirKeyedForm) {
  auto& settings = *document->featureSettingsStore();
  const Feature custom = Feature::custom("custom--dimmer--2");
  settings.setMixingMode(MergeMode::htp, Feature::color);
  settings.setMixingMode(MergeMode::htp, custom);
  auto tree = platform::encodeToValue(settings);
  ASSERT_TRUE(tree);
  EXPECT_EQ(*tree, *platform::readJSON(R"({"mixingModesDict": {"Color": 1, "custom--dimmer--2": 1}})"));

  auto damaged = platform::readJSON(R"({"mixingModesDict": {"Color": 1, "Unknown": 1, "Zoom": 0}})");
  platform::LogCapture log;
  // Decode through the store's own reader.
  struct Wrapped {
    std::shared_ptr<FeatureSettingsStore> store = std::make_shared<FeatureSettingsStore>();
    static Wrapped decode(platform::Decoder& decoder) {
      Wrapped wrapped;
      wrapped.store->decodeInto(decoder);
      return wrapped;
    }
  };
  auto wrapped = platform::decodeFromValue<Wrapped>(*damaged);
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(wrapped->store->mixingModesDict(),
            (std::map<Feature, MergeMode>{{Feature::color, MergeMode::htp}}));
  EXPECT_TRUE(log.contains("Unknown"));
}

TEST(FeatureOrdering, CustomNamesCompareByTheirNumbers) {
  EXPECT_TRUE(compareCustomFeatureNames(Feature::custom("custom--a--9"), Feature::custom("custom--a--10")));
  EXPECT_FALSE(compareCustomFeatureNames(Feature::custom("custom--a--10"), Feature::custom("custom--a--9")));
  EXPECT_FALSE(compareCustomFeatureNames(Feature::custom("custom--b"), Feature::custom("custom--b")));
}

TEST(FeatureOrderingDeathTest, StandardFeaturesAreAProgrammingError) {
  EXPECT_DEATH(compareCustomFeatureNames(Feature::intensity, Feature::custom("custom--x")),
               "This property must only be used with custom features!");
}

// ---- Movement paths

namespace {

MovementPath path(const std::string& name, double pan = 0) {
  return {MovementPath::Identifier::user(platform::UUID::random()),
          name,
          MovementPath::InterpolationMethod::linear,
          {{pan, 0.5}, {pan + 1, 0.5}}};
}

class MovementPathsTest : public StoresTest {
 protected:
  MovementPathsTest() {
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        "documentMovementPathsDidChange", document, [this](const Notification& note) {
          auto identifier = note.value<platform::AnyValue>("ZQMovementPathIdentifier");
          changes.emplace_back(
              *identifier->get<MovementPath::Identifier>(),
              static_cast<UserMovementPathsStore::ChangeType>(*note.value<std::int64_t>("ZQChangeType")));
        });
  }
  std::vector<std::string> names() {
    std::vector<std::string> result;
    for (const auto& stored : store.movementPaths()) result.push_back(stored.name);
    return result;
  }
  UserMovementPathsStore& store = *document->movementPaths();
  std::vector<std::pair<MovementPath::Identifier, UserMovementPathsStore::ChangeType>> changes;

 private:
  platform::NotificationObserver observer_;
};

using ChangeType = UserMovementPathsStore::ChangeType;

}  // namespace

TEST_F(MovementPathsTest, ADragIsOneUndoStepAndEveryChangeIsAnnounced) {
  auto figure = path("Figure");
  EXPECT_TRUE(store.setMovementPath(figure));
  endEvent(undo());
  store.endUndoCoalescing();  // the checkpoint after the insertion
  changes.clear();

  // Three updates of one drag, no checkpoint between them.
  for (double pan : {0.1, 0.2, 0.3}) {
    auto dragged = figure;
    dragged.keyPositions[0].panAngle = pan;
    EXPECT_TRUE(store.setMovementPath(dragged));
  }
  endEvent(undo());
  ASSERT_EQ(changes.size(), 3u);
  for (const auto& [identifier, type] : changes) {
    EXPECT_EQ(identifier, figure.identifier);
    EXPECT_EQ(type, ChangeType::modify);
  }
  changes.clear();
  undo().undo();
  EXPECT_EQ(store.movementPathWithIdentifier(figure.identifier), figure);  // back to before the drag
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].second, ChangeType::modify);

  // With a checkpoint after each update: one step each.
  store.endUndoCoalescing();
  for (double pan : {0.4, 0.5, 0.6}) {
    auto dragged = figure;
    dragged.keyPositions[0].panAngle = pan;
    store.setMovementPath(dragged);
    endEvent(undo());
    store.endUndoCoalescing();
  }
  undo().undo();
  EXPECT_EQ(store.movementPathWithIdentifier(figure.identifier)->keyPositions[0].panAngle, 0.5);
}

TEST_F(MovementPathsTest, InsertRenameRemoveAndTheirUndo) {
  auto figure = path("Path 2");
  store.setMovementPath(figure);
  endEvent(undo());
  EXPECT_FALSE(store.setMovementPath(figure));  // equal: nothing registered or posted
  EXPECT_EQ(changes.size(), 1u);
  store.setMovementPath(path("path 10"));
  store.setMovementPath(path("Path 1"));
  endEvent(undo());
  EXPECT_EQ(names(), (std::vector<std::string>{"Path 1", "Path 2", "path 10"}));

  store.endUndoCoalescing();
  auto renamed = figure;
  renamed.name = "Zigzag";
  store.setMovementPath(renamed);
  endEvent(undo());
  EXPECT_EQ(changes.back().second, ChangeType::rename);
  EXPECT_EQ(names().back(), "Zigzag");  // sorted again

  changes.clear();
  store.removeMovementPath(figure.identifier);
  store.removeMovementPath(MovementPath::Identifier::builtin(10));  // not stored: nothing
  endEvent(undo());
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].second, ChangeType::remove);
  undo().undo();  // the removal
  EXPECT_EQ(changes.back().second, ChangeType::insert);
  undo().undo();  // the rename
  EXPECT_EQ(store.movementPathWithIdentifier(figure.identifier)->name, "Path 2");
  undo().undo();  // the two insertions
  EXPECT_EQ(names(), std::vector<std::string>{"Path 2"});
  undo().undo();
  EXPECT_TRUE(store.movementPaths().empty());
  EXPECT_EQ(changes.back().second, ChangeType::remove);
}

TEST_F(MovementPathsTest, ReadingKeepsTheFirstPathOfAnIdentifierAndUniqueNames) {
  auto first = path("First");
  auto twin = first;
  twin.name = "Twin";
  store.setMovementPaths({first, twin, path("Other")});
  EXPECT_EQ(store.movementPathWithIdentifier(first.identifier)->name, "First");
  EXPECT_EQ(store.movementPaths().size(), 2u);
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(undo().canUndo());

  struct Names : BuiltInMovementPathNames {
    std::vector<std::string> builtInMovementPathNames() const override { return {"Circle", "Figure 8"}; }
  };
  ScopedService<BuiltInMovementPathNames> builtIn(std::make_shared<Names>());
  EXPECT_EQ(store.uniqueName("circle"), "circle 2");
  EXPECT_EQ(store.uniqueName("Figure 8"), "Figure 9");
  EXPECT_EQ(store.uniqueName("first"), "first 2");
  EXPECT_EQ(store.uniqueName("New"), "New");
}

TEST_F(MovementPathsTest, WithoutItsDocumentTheStoreStillChangesButTellsNobody) {
  auto orphan = std::make_shared<UserMovementPathsStore>();
  EXPECT_TRUE(orphan->setMovementPath(path("Alone")));
  EXPECT_EQ(orphan->movementPaths().size(), 1u);
  EXPECT_TRUE(changes.empty());
}

TEST_F(MovementPathsTest, TheProjectFormKeepsEveryPath) {
  store.setMovementPaths({path("B", 1), path("A", 2)});
  auto read = archiveRoundTrip(
      [&](platform::KeyedArchiver& coder) { store.encodeMovementPaths(coder, "movementPaths"); },
      [&](platform::KeyedUnarchiver& coder) {
        return UserMovementPathsStore::decodeMovementPaths(coder, "movementPaths");
      });
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(**read, store.movementPaths());
}

TEST_F(MovementPathsTest, LookUpsFromAnotherThreadWhileTheMainThreadEdits) {
  auto figure = path("Figure");
  store.setMovementPath(figure);
  std::atomic<bool> done{false};
  std::atomic<int> found{0};
  std::thread mixing([&] {
    do
      if (auto looked = store.movementPathWithIdentifier(figure.identifier)) {
        EXPECT_EQ(looked->keyPositions.size(), 2u);
        ++found;
      }
    while (!done.load());
  });
  // Edits go on until the reader has looked up paths in between.
  for (int step = 0; step < 300 || found.load() < 20; ++step) {
    auto dragged = figure;
    dragged.keyPositions[1].tiltAngle = step;
    store.setMovementPath(dragged);
    if (step % 10 == 0) store.movementPaths();
  }
  done = true;
  mixing.join();
  EXPECT_GT(found.load(), 0);
}
