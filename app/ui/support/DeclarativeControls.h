#pragma once

// Small building blocks of the declarative screens:
// - BubbleShape: the outline of a speech bubble (a rounded body with an
//   arrow on one edge) for callouts and value tags, or its focus ring;
// - CapturingSpinner: the turning ring shown while an external-control
//   trigger is being captured, closing into a checkmark on success;
// - HelpButtonView: the round help button with a click action;
// - LimitedTextField: a one-line text bound to a string of limited length.
//
//   QPainterPath tag = BubbleShape{kBubbleEdgeMaxY, BubbleShape::defaultBodyCornerRadius(), 2, 8, 14}
//                          .path(QRectF(0, 0, 80, 24));
//   auto* name = new LimitedTextField({[&] { return trigger.name(); }, [&](std::string s) {
//   trigger.setName(s); }},
//                                     32, Qt::AlignLeft, [&] { commit(); });
//
// Main thread only.

#include "app/ui/controls/ZQSmallViews.h"

#include <QtCore/QRectF>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>
#include <string>

class QPainter;

namespace tarnovel {

// The edges of a rectangle as the stored values name them.
enum BubbleEdge : int { kBubbleEdgeMinX = 0, kBubbleEdgeMinY = 1, kBubbleEdgeMaxX = 2, kBubbleEdgeMaxY = 3 };

struct BubbleShape {
  // Where the arrow points out; none: the body alone.
  std::optional<int> arrowEdge;
  double bodyCornerRadius = 13;
  double tipCornerRadius = 0;
  double arrowLength = 0;
  double arrowThickness = 0;
  // One point larger all round, for a focus ring around the bubble.
  bool isForFocusRing = false;

  static double defaultBodyCornerRadius() { return 13; }
  // The outline in the rectangle; the tip lies arrowLength outside it.
  QPainterPath path(const QRectF& rect) const;
  // Whether the arrow takes the whole edge (the body is too short for a straight base).
  bool usesCompactArrow(const QRectF& rect) const;
};

// The ring (three arcs, a gap of 0.07 of the circle after each unless the
// checkmark shows) and the checkmark, in a square of the rectangle, turned
// by `turns` of a full circle and scaled about the centre.
void paintCapturingSpinner(QPainter& painter, const QRectF& rect, bool showsCheckmark, double lineWidth,
                           double turns, double scale);

class CapturingSpinner : public QWidget {
 public:
  explicit CapturingSpinner(double lineWidth = 1.5, QWidget* parent = nullptr);
  ~CapturingSpinner() override;
  bool showsCheckmark() const { return showsCheckmark_; }
  void setShowsCheckmark(bool value);
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  double lineWidth_;
  bool showsCheckmark_ = false;
  bool visible_ = false;
  std::uint64_t appearedAt_ = 0;
};

class HelpButtonView : public QAbstractButton {
 public:
  explicit HelpButtonView(std::function<void()> onClicked, QWidget* parent = nullptr);
  // The latest action replaces the one before.
  void setOnClicked(std::function<void()> onClicked) { onClicked_ = std::move(onClicked); }
  QSize sizeHint() const override { return {21, 21}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> onClicked_;
};

class LimitedTextField : public ZQLimitedTextField {
 public:
  struct TextBinding {
    std::function<std::string()> get;
    std::function<void(std::string)> set;
  };
  // A limit of 0: any length.
  LimitedTextField(TextBinding text, std::uint64_t maxTextLength, Qt::Alignment alignment,
                   std::function<void()> onCommit, QWidget* parent = nullptr);
  // Shows the bound text again (it changed elsewhere).
  void reloadText();

 private:
  TextBinding text_;
  std::function<void()> onCommit_;
};

}  // namespace tarnovel
