#pragma once

// Small views used across the windows and controls:
// - views that let the mouse through: ZQMouseAgnosticView (itself and all
//   inside it), ZQMouseAgnosticView2 (its own area only; the views inside
//   it stay clickable), ZQMouseAgnosticTextField and ZQMouseAgnosticImageView;
// - ZQPlaceholderView, in which only ZQButtons can be clicked;
// - ZQPopoverContentView, the content of popovers: it passes the focus on to
//   its first key view, Return and Enter press the window's default button
//   (or close the popover), Escape closes the popover;
// - ZQGradientBox, whose horizontal separator is a line fading in and out;
// - ZQLimitedTextField, which takes no more than maxTextLength characters
//   (UTF-16 units) and beeps at more;
// - ZQVibrantTextField, a label in the controls' foreground colour.
//
//   auto* overlay = new ZQMouseAgnosticView(stage);   // draws, never takes a click
//   auto* name = new ZQLimitedTextField();
//   name->setMaxTextLength(32);
//
// Main thread only.

#include "platform/ui/Image.h"
#include "platform/ui/LayerView.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <atomic>
#include <cstdint>

namespace tarnovel {

// With a layer tree (LayerView) for what it shows.
class ZQMouseAgnosticView : public platform::ui::LayerView {
 public:
  explicit ZQMouseAgnosticView(QWidget* parent = nullptr);
  platform::ui::View* hitTest(QPointF point) override;
};

class ZQMouseAgnosticView2 : public platform::ui::View {
 public:
  explicit ZQMouseAgnosticView2(QWidget* parent = nullptr) : View(parent) {}
  platform::ui::View* hitTest(QPointF point) override;
};

class ZQMouseAgnosticTextField : public QLabel {
 public:
  explicit ZQMouseAgnosticTextField(const QString& text = {}, QWidget* parent = nullptr);
};

// An image fitted into the view (never enlarged) and centred.
class ZQMouseAgnosticImageView : public QWidget {
 public:
  explicit ZQMouseAgnosticImageView(QWidget* parent = nullptr);
  const platform::ui::Image& image() const { return image_; }
  void setImage(platform::ui::Image image);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  platform::ui::Image image_;
};

class ZQPlaceholderView : public platform::ui::View {
 public:
  explicit ZQPlaceholderView(QWidget* parent = nullptr) : View(parent) {}
  platform::ui::View* hitTest(QPointF point) override;

 protected:
  bool event(QEvent* event) override;

 private:
  // Everything inside but the buttons (and what holds them) lets the mouse through.
  void updateMouseTransparency();
};

class ZQPopoverContentView : public platform::ui::View {
 public:
  explicit ZQPopoverContentView(QWidget* parent = nullptr);
  bool acceptsFirstResponder() const override { return true; }
  void keyDown(const platform::ui::Event& event) override;
  bool performKeyEquivalent(const platform::ui::Event& event) override;

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  // Return, Enter and Escape; whether the key was one of them.
  bool handlePopoverKey(const platform::ui::Event& event);
};

class ZQGradientBox : public QFrame {
 public:
  enum class BoxType { primary, separator };
  explicit ZQGradientBox(BoxType type = BoxType::separator, QWidget* parent = nullptr);

  BoxType boxType() const { return type_; }
  void setBoxType(BoxType type);
  // The part of the width over which the line fades in and out (1: over
  // the whole width from the middle; 0 or less: a plain line).
  double relativeGradientWidth() const { return relativeGradientWidth_; }
  void setRelativeGradientWidth(double width);
  // The colour stops of the separator line, as drawn.
  QGradientStops gradientStops() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BoxType type_;
  double relativeGradientWidth_ = 1.0;
};

class ZQLimitedTextField : public QLineEdit {
 public:
  explicit ZQLimitedTextField(QWidget* parent = nullptr);
  // 0: no limit.
  std::uint64_t maxTextLength() const { return maxTextLength_.load(); }
  void setMaxTextLength(std::uint64_t length) { maxTextLength_ = length; }
  // Whether replacing `replacedLength` characters of a text of `currentLength`
  // with the replacement may stand (UTF-16 units).
  bool shouldChangeText(int currentLength, int replacedLength, const QString& replacement) const;

 private:
  std::atomic<std::uint64_t> maxTextLength_{0};
};

class ZQVibrantTextField : public QLabel {
 public:
  explicit ZQVibrantTextField(const QString& text = {}, QWidget* parent = nullptr);
};

// Whether a widget's window is being resized live.
bool zqIsDuringLiveReszing(const QWidget* widget);

}  // namespace tarnovel
