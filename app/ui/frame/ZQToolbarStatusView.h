#pragma once

// The status strip in the middle of the main window's toolbar: a strip with
// rounded corners showing an optional icon, one line of status text, and at
// its right end either a clear button or an update button. A full-width
// bezel button behind everything makes the whole strip clickable (clicks on
// the text and the icon reach it) and can pulse to draw attention. The
// toolbar's status controller decides what it shows and fills the text
// fields; it switches between the two fields to animate a change of text.
//
//   auto* status = new ZQToolbarStatusView(QSize(360, 24));
//   status->textField1()->setText("Editing “Warm Wash”");
//   status->setIconImage(Image::named("Toolbar/View"));
//   status->setShowsUpdateButton(true);          // pops in with a spring
//   status->bezelButton()->setPulsates(true);    // the bezel breathes
//
// Main thread only.

#include "app/ui/controls/ZQButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

namespace tarnovel {

inline constexpr const char* kRevealAnimationKey = "RevealAnim";
inline constexpr const char* kPulseAnimationKey = "PulseAnimation";

class ZQToolbarStatusViewBezelButton final : public ZQButton {
 public:
  explicit ZQToolbarStatusViewBezelButton(QWidget* parent = nullptr);

  bool pulsates() const { return pulsates_; }
  void setPulsates(bool pulsates);
  // An invalid colour means the button's own: white at 0.1 while its window
  // is key or main, 0.05 otherwise.
  void setBackgroundColor(QColor color) override;
  bool hasSelfAssignedBackgroundColor() const { return hasSelfAssignedBackgroundColor_; }
  // Recomputes the button's own colour (nothing for a colour set from outside).
  void updateBackgroundColor();
  void noteWindowActiveStateChanged() override;
  QPainterPath focusRingMask() const override;

 protected:
  bool event(QEvent* event) override;

 private:
  bool isWindowActive() const;
  void updatePulse();

  bool pulsates_ = false;
  bool hasSelfAssignedBackgroundColor_ = false;
};

class ZQToolbarStatusViewIconButton final : public ZQButton {
 public:
  explicit ZQToolbarStatusViewIconButton(QWidget* parent = nullptr);
  // The icon never takes the mouse: clicks reach the bezel below.
  platform::ui::View* hitTest(QPointF point) override;
  void mouseDown(const platform::ui::Event& event) override;
};

// A status line; the mouse goes through it to the bezel.
class ZQToolbarStatusTextField final : public QLabel {
 public:
  explicit ZQToolbarStatusTextField(QWidget* parent = nullptr);
};

class ZQToolbarStatusView final : public platform::ui::View {
 public:
  static constexpr double kCornerRadius = 6;
  static constexpr double kRevealDuration = 0.4;

  explicit ZQToolbarStatusView(QSize size, QWidget* parent = nullptr);

  ZQToolbarStatusViewBezelButton* bezelButton() const { return bezelButton_; }
  ZQToolbarStatusViewIconButton* iconButton() const { return iconButton_; }
  QWidget* textFieldsContainer() const { return textFieldsContainer_; }
  ZQToolbarStatusTextField* textField1() const { return textField1_; }
  ZQToolbarStatusTextField* textField2() const { return textField2_; }
  ZQButton* clearButton() const { return clearButton_; }
  ZQButton* updateButton() const { return updateButton_; }

  QColor backgroundColor() const { return backgroundColor_; }
  // Passed on to the bezel (invalid: the bezel's own colour).
  void setBackgroundColor(QColor color);
  platform::ui::Image iconImage() const;
  // None hides the icon; the text then starts 8 points from the left.
  void setIconImage(platform::ui::Image image);
  bool showsClearButton() const { return showsClearButton_; }
  void setShowsClearButton(bool shows);
  // Animated: the update button grows from its centre with a small
  // overshoot and fades in, or shrinks and fades and then hides.
  bool showsUpdateButton() const { return showsUpdateButton_; }
  void setShowsUpdateButton(bool shows);

  void setNeedsLayout();
  // Places the parts for the strip's width (runs at the end of the turn
  // after setNeedsLayout, and on resizes).
  void layout();
  // How many layout passes ran (for tests).
  int layoutPasses() const { return layoutPasses_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<ZQToolbarStatusViewBezelButton> bezelButton_;
  QPointer<ZQToolbarStatusViewIconButton> iconButton_;
  QPointer<QWidget> textFieldsContainer_;
  QPointer<ZQToolbarStatusTextField> textField1_;
  QPointer<ZQToolbarStatusTextField> textField2_;
  QPointer<ZQButton> clearButton_;
  QPointer<ZQButton> updateButton_;
  QColor backgroundColor_;
  bool showsClearButton_ = false;
  bool showsUpdateButton_ = false;
  bool layoutPending_ = false;
  int layoutPasses_ = 0;
};

}  // namespace tarnovel
