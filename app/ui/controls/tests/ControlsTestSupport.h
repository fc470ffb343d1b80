#pragma once

// What the controls' tests share: a responder that counts the actions it
// receives, a model object that registers its own undo, and a dark panel
// to put controls on for screenshots.

#include "platform/notify/ObservableObject.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"
#include "platform/undo/UndoManager.h"

#include <QtWidgets/QWidget>

#include <map>
#include <string>
#include <vector>

namespace tarnovel::test {

// Takes the listed actions and remembers who sent them, in order.
class ActionRecorder final : public platform::ui::Responder {
 public:
  explicit ActionRecorder(std::vector<std::string> actions) {
    for (std::string& action : actions)
      registerAction(action, [this, action](platform::ui::UserInterfaceItem* sender) {
        received.push_back(action);
        senders.push_back(sender);
      });
  }
  int count(const std::string& action) const {
    int n = 0;
    for (const auto& name : received) n += name == action;
    return n;
  }
  std::vector<std::string> received;
  std::vector<platform::ui::UserInterfaceItem*> senders;
};

// Settings of a view, each change undoable as the model's objects are.
class ViewSettings final : public platform::ObservableObject {
 public:
  explicit ViewSettings(platform::UndoManager* undo = nullptr) : undo_(undo) {}
  bool showGrid() const { return showGrid_; }
  void setShowGrid(bool value) {
    const bool old = showGrid_;
    changeProperty("showGrid", showGrid_, value);
    if (undo_ != nullptr) {
      undo_->registerUndo(this, [this, old] { setShowGrid(old); });
      undo_->setActionName("Show Grid");
    }
  }
  bool outputOn() const { return outputOn_; }
  void setOutputOn(bool value) { changeProperty("outputOn", outputOn_, value); }

  static const platform::ObservableClass& staticClass() {
    static const platform::ObservableClass description =
        platform::ObservableClass::describe<ViewSettings>("ViewSettings")
            .property("showGrid", &ViewSettings::showGrid, &ViewSettings::setShowGrid)
            .property("outputOn", &ViewSettings::outputOn, &ViewSettings::setOutputOn);
    return description;
  }
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  platform::UndoManager* undo_;
  bool showGrid_ = false;
  bool outputOn_ = false;
};

// A fader of a cue: its level, each change undoable.
class FaderModel final : public platform::ObservableObject {
 public:
  explicit FaderModel(platform::UndoManager* undo = nullptr) : undo_(undo) {}
  double level() const { return level_; }
  void setLevel(double value) {
    const double old = level_;
    changeProperty("level", level_, value);
    ++writes;
    if (undo_ != nullptr) {
      undo_->registerUndo(this, [this, old] { setLevel(old); });
      undo_->setActionName("Level");
    }
  }
  int writes = 0;

  static const platform::ObservableClass& staticClass() {
    static const platform::ObservableClass description =
        platform::ObservableClass::describe<FaderModel>("FaderModel")
            .property("level", &FaderModel::level, &FaderModel::setLevel);
    return description;
  }
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  platform::UndoManager* undo_;
  double level_ = 0;
};

class UndoDelegate final : public platform::ui::WindowDelegate {
 public:
  explicit UndoDelegate(platform::UndoManager& undo) : undo_(undo) {}
  platform::UndoManager* windowWillReturnUndoManager(platform::ui::Window&) override { return &undo_; }

 private:
  platform::UndoManager& undo_;
};

// A panel in the dark look, as the dark screens are.
inline QWidget* makeDarkPanel(QWidget* parent = nullptr) {
  auto* panel = new QWidget(parent);
  panel->setPalette(platform::ui::darkPalette());
  panel->setAutoFillBackground(true);
  return panel;
}

}  // namespace tarnovel::test
