#include "TarnovelBase/ZQUndoSupportHelper.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using platform::ObservableClass;
using platform::ObservableObject;
using platform::PropertyValue;
using platform::UndoManager;

namespace tarnovel::platform {
void PrintTo(const PropertyValue& value, std::ostream* out) {
  *out << value.description();
}
}  // namespace tarnovel::platform

namespace {

// A small model class with two keys observed for undo ("name", "comment") and
// one that is not ("level").
class Lamp : public ObservableObject, public ZQUndoSupportingObject {
 public:
  const std::string& name() const { return name_; }
  void setName(std::string name) { changeProperty("name", name_, std::move(name)); }
  const std::optional<std::string>& comment() const { return comment_; }
  void setComment(std::optional<std::string> comment) {
    changeProperty("comment", comment_, std::move(comment));
  }
  double level() const { return level_; }
  void setLevel(double level) { changeProperty("level", level_, level); }

  static const ObservableClass& staticClass() {
    static const ObservableClass description = ObservableClass::describe<Lamp>("Lamp")
                                                   .property("name", &Lamp::name, &Lamp::setName)
                                                   .property("comment", &Lamp::comment, &Lamp::setComment)
                                                   .property("level", &Lamp::level, &Lamp::setLevel);
    return description;
  }
  const ObservableClass& observableClass() const override { return staticClass(); }

  UndoManager* undoManager() const override { return undoManager_; }
  std::vector<std::string> keysToObserveForUndo() const override { return {"name", "comment"}; }
  // The object names comment changes itself; the class names the rest.
  std::optional<std::string> localizedUndoActionNameForKey(std::string_view keyPath) const override {
    if (keyPath == "comment") return "UndoAction-EditComment";
    return std::nullopt;
  }
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override {
    if (keyPath == "name") return "UndoAction-Rename";
    return std::nullopt;
  }

  UndoManager* undoManager_ = nullptr;

 private:
  std::string name_ = "A";
  std::optional<std::string> comment_;
  double level_ = 0;
};

// Observes a key path through another object ("lamp.name").
class Button : public ObservableObject, public ZQUndoSupportingObject {
 public:
  std::shared_ptr<Lamp> lamp() const { return lamp_; }
  void setLamp(std::shared_ptr<Lamp> lamp) { changeProperty("lamp", lamp_, std::move(lamp)); }

  static const ObservableClass& staticClass() {
    static const ObservableClass description =
        ObservableClass::describe<Button>("Button").property("lamp", &Button::lamp, &Button::setLamp);
    return description;
  }
  const ObservableClass& observableClass() const override { return staticClass(); }
  UndoManager* undoManager() const override { return undoManager_; }
  std::vector<std::string> keysToObserveForUndo() const override { return {"lamp.name"}; }

  UndoManager* undoManager_ = nullptr;

 private:
  std::shared_ptr<Lamp> lamp_;
};

class ZQUndoSupportHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lamp->undoManager_ = &undo;
    helper.startObservingObject(*lamp);
    helper.setChangeCallback([this](ObservableObject& object, const std::string& keyPath) {
      callbacks.push_back((&object == lamp.get() ? "" : "other:") + keyPath);
    });
  }
  // The end of an event-loop turn.
  void endTurn() { undo.eventLoopTurnDidEnd(); }

  platform::NotificationCenter center;
  UndoManager undo{center};
  std::shared_ptr<Lamp> lamp = std::make_shared<Lamp>();
  ZQUndoSupportHelper helper;
  std::vector<std::string> callbacks;
};

}  // namespace

TEST_F(ZQUndoSupportHelperTest, UndoAndRedoOfObservedKeysWithTheirActionNames) {
  lamp->setName("B");
  undo.setActionName("Command");  // a command may rename the step after the change
  endTurn();
  lamp->setComment("note");
  endTurn();
  lamp->setLevel(0.5);  // not observed for undo
  endTurn();
  lamp->setName("C");
  endTurn();
  EXPECT_EQ(undo.undoCount(), 3u);
  EXPECT_EQ(undo.undoActionName(), "UndoAction-Rename");  // the class's name

  // Each undo leaves a redo under the name of the step it undid.
  const std::vector<std::tuple<std::string, std::optional<std::string>, std::string>> undone{
      {"B", "note", "UndoAction-Rename"},
      {"B", std::nullopt, "UndoAction-EditComment"},  // the object's own name; back to no value
      {"A", std::nullopt, "Command"},
  };
  for (const auto& [name, comment, redoName] : undone) {
    undo.undo();
    EXPECT_EQ(lamp->name(), name);
    EXPECT_EQ(lamp->comment(), comment);
    EXPECT_EQ(undo.redoActionName(), redoName);
  }
  EXPECT_FALSE(undo.canUndo());

  for (const auto& expected : {"Command", "UndoAction-EditComment", "UndoAction-Rename"}) {
    undo.redo();
    EXPECT_EQ(undo.undoActionName(), expected);
  }
  EXPECT_EQ(lamp->name(), "C");
  EXPECT_EQ(lamp->comment(), "note");
  EXPECT_EQ(lamp->level(), 0.5);
  EXPECT_FALSE(undo.canRedo());

  // The callback saw every change of an observed key, undo and redo included.
  EXPECT_EQ(callbacks, (std::vector<std::string>{"name", "comment", "name", "name", "comment", "name", "name",
                                                 "comment", "name"}));
}

TEST_F(ZQUndoSupportHelperTest, NoUndoForEqualValuesDisabledRegistrationOrNoManagerButAlwaysTheCallback) {
  lamp->setName("A");  // equal to the current value
  endTurn();
  undo.disableUndoRegistration();
  lamp->setName("B");
  undo.enableUndoRegistration();
  endTurn();
  lamp->undoManager_ = nullptr;
  lamp->setName("C");
  EXPECT_FALSE(undo.canUndo());
  EXPECT_EQ(callbacks, (std::vector<std::string>{"name", "name", "name"}));

  // Another context is not the helper's.
  platform::KeyValueChange change;
  change.oldValue = "x";
  change.newValue = "y";
  lamp->undoManager_ = &undo;
  static const char otherContext[] = "kUndoPropertiesObsCtx";  // same text, other identity
  helper.observeValueForKeyPath("name", *lamp, change, otherContext);
  EXPECT_FALSE(undo.canUndo());
  EXPECT_EQ(callbacks.size(), 3u);
}

TEST_F(ZQUndoSupportHelperTest, StoppingEndsTheObservationAndGoneObjectsAreNotTouched) {
  auto second = std::make_shared<Lamp>();
  second->undoManager_ = &undo;
  std::vector<std::shared_ptr<Lamp>> lamps{second};
  helper.startObservingObjects(lamps);
  second->setName("S");
  endTurn();
  EXPECT_EQ(undo.undoCount(), 1u);

  EXPECT_EQ(callbacks, (std::vector<std::string>{"other:name"}));
  helper.stopObservingObjects(lamps);
  helper.stopObservingObject(*second);  // not observed any more: nothing happens
  second->setName("T");
  endTurn();
  EXPECT_EQ(undo.undoCount(), 1u);

  // The history holds its objects weakly; undoing a change of a gone object does nothing.
  std::weak_ptr<Lamp> weak = second;
  lamps.clear();
  second.reset();
  EXPECT_TRUE(weak.expired());
  undo.undo();
  EXPECT_FALSE(undo.canRedo());
}

TEST_F(ZQUndoSupportHelperTest, KeyPathsAreUndoneAlongThePath) {
  helper.setChangeCallback(nullptr);
  auto button = std::make_shared<Button>();
  button->undoManager_ = &undo;
  button->setLamp(lamp);
  helper.startObservingObject(*button);
  lamp->setName("Through");
  endTurn();
  // Both the lamp's own observation and the button's path registered an undo.
  undo.undo();
  EXPECT_EQ(lamp->name(), "A");
  // Replacing the lamp changes the path's value too.
  auto other = std::make_shared<Lamp>();
  other->setName("Other");
  button->setLamp(other);
  endTurn();
  undo.undo();
  EXPECT_EQ(button->lamp(), other);  // "lamp" itself is not observed for undo...
  EXPECT_EQ(other->name(), "A");     // ...so the name is set back along the new path
  helper.stopObservingObject(*button);
}
