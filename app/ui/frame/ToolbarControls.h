#pragma once

// Small controls of the main window's toolbar and of its text editing, each
// changing one or two behaviours of its base:
// - ZQMainWindowFieldEditor: the shortcuts the main window's text fields
//   list in the shortcuts overview while one of them is being edited: the
//   field's own, then "Done" for Return;
// - ZQToolbarClearEditedPresetButton: the button that clears the edited
//   preset: a dimmed image, and it pops in and out of its centre when shown
//   and hidden;
// - ZQToolbarFlexibleView: a toolbar item's view whose size is set through
//   viewSize, animated inside an animation group;
// - ZQToolbarPopUpButton: a pop-up button that leaves every key to the
//   window's own key handling;
// - ZQToolbarSearchField: a search field that keeps the vertical position
//   and height it had before the toolbar first moved it, drawn as a flat
//   translucent rounded field, announcing when editing begins.
//
//   auto* clear = new ZQToolbarClearEditedPresetButton();
//   clear->setButtonHidden(true);          // shrinks and fades in 0.15 s, then hides
//
// Main thread only.

#include "app/ui/controls/ZQButton.h"
#include "app/ui/controls/ZQCell.h"
#include "app/ui/controls/ZQSlider.h"
#include "platform/ui/View.h"

#include <QtCore/QSizeF>
#include <QtWidgets/QLineEdit>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

inline constexpr std::string_view kZQToolbarSearchFieldDidBeginEditingNotification =
    "ZQToolbarSearchFieldDidBeginEditingNotification";

// What the field being edited adds to the field editor's shortcuts.
class ZQFieldEditorDelegate {
 public:
  virtual ~ZQFieldEditorDelegate() = default;
  // None when the field lists no shortcuts of its own.
  virtual std::optional<std::vector<ZQShortcut>> fieldShortcuts() const { return std::nullopt; }
  virtual std::optional<std::string> shortcutsTitle() const { return std::nullopt; }
};

class ZQMainWindowFieldEditor final : public ZQShortcutsProvider {
 public:
  // Not owned; null while no field is being edited.
  void setDelegate(const ZQFieldEditorDelegate* delegate) { delegate_ = delegate; }
  const ZQFieldEditorDelegate* delegate() const { return delegate_; }

  std::optional<std::string> shortcutsTitle() const;
  // The delegate's shortcuts, then Return: "Done".
  std::vector<ZQShortcut> shortcuts() const override;

 private:
  const ZQFieldEditorDelegate* delegate_ = nullptr;
};

class ZQToolbarClearEditedPresetButton final : public ZQButton {
 public:
  static constexpr double kPopDuration = 0.15;
  static constexpr double kImageAlpha = 0.6;

  explicit ZQToolbarClearEditedPresetButton(QWidget* parent = nullptr);

  // Showing grows the button from its centre while it fades in; hiding
  // shrinks and fades it, and it hides when that ends. Without animations
  // the change is immediate.
  void setButtonHidden(bool hidden);
  bool isButtonHidden() const { return buttonHidden_; }

  void drawLayer(platform::ui::Layer& layer, QPainter& painter) override;

 private:
  bool buttonHidden_ = false;
};

// A scale to 1/1000 about the layer's centre, for a layer whose transform
// applies about its anchor point.
QTransform collapsedTransformForLayer(const platform::ui::Layer& layer);

// How a button pops in and out: the length of the animation, whether the
// scale springs (a small overshoot) and the timing of the fade each way.
struct ZQPopAnimationStyle {
  double duration = 0.15;
  bool springs = false;
  platform::ui::TimingFunction showingTiming = platform::ui::TimingFunction::linear();
  platform::ui::TimingFunction hidingTiming = platform::ui::TimingFunction::linear();
};
// Adds the pop of a button being shown (grows from its centre, fades in) or
// hidden (shrinks, fades out) to its layer under the key. A button being
// hidden stays visible until the animation ends and hides then, when
// `stillHidden` still says so; without animations it hides at once.
void addPopAnimation(ZQButton& button, bool hiding, const std::string& key, const ZQPopAnimationStyle& style,
                     std::function<bool()> stillHidden);

class ZQToolbarFlexibleView final : public platform::ui::View {
 public:
  // The size held starts as the creation size; viewSize starts empty.
  explicit ZQToolbarFlexibleView(QSize size, QWidget* parent = nullptr);

  QSizeF viewSize() const { return viewSize_; }
  // Nothing for the size already set; inside an animation group the held
  // size animates there (ease in, ease out), else it changes at once.
  void setViewSize(QSizeF size);
  // The width and height the view is held at now.
  QSizeF heldSize() const { return held_; }

  QSize sizeHint() const override;

 private:
  void hold(QSizeF size);

  QSizeF viewSize_{0, 0};
  QSizeF held_;
};

class ZQToolbarPopUpButton final : public ZQCellPopUpButton {
 public:
  explicit ZQToolbarPopUpButton(std::unique_ptr<ZQBasePopUpButtonCell> cell, QWidget* parent = nullptr);

 protected:
  // Keys go on to the window's own key handling.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};

class ZQToolbarSearchField final : public QLineEdit {
 public:
  static constexpr double kCornerRadius = 4;

  explicit ZQToolbarSearchField(QWidget* parent = nullptr);

  // The first change is applied as asked and records the y (the height)
  // the field had; every later one keeps that y (that height). Moves and
  // resizes made by layouts follow the same rule.
  void setFrameOrigin(QPointF origin);
  void setFrameSize(QSizeF size);
  double firstY() const { return firstY_; }
  double firstHeight() const { return firstHeight_; }

  // The field's rounded outline (the focus ring's shape).
  QPainterPath outline() const;

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  double firstY_ = std::numeric_limits<double>::quiet_NaN();
  double firstHeight_ = std::numeric_limits<double>::quiet_NaN();
  bool applyingFirstChange_ = false;
};

}  // namespace tarnovel
