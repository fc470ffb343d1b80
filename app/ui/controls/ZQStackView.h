#pragma once

// A row or a column of views with thin separator lines between them,
// optionally centred in the stack; and a view that gives up its height
// while hidden, so that the views below it move up.
//
//   auto* stack = new ZQStackView();
//   stack->setOrientation(ZQStackView::vertical);
//   stack->setViews({colourPane, intensityPane, shutterPane});   // separators between them
//   stack->setUsesCenterAlignment(true);                         // equal room before and after
//
// The stack lays its views out with a box layout: the leading spacer, the
// views and separators in turn, the trailing spacer. With centre alignment
// the two spacers share the room left over equally; without it they take
// none and the views span the stack. Orientation and the separator
// switches take effect with the next setViews. Views that leave the stack
// go back to their caller (no parent).
//
// Main thread only.

#include "platform/ui/View.h"

#include <QtGui/QColor>

#include <cstddef>
#include <vector>

class QBoxLayout;

namespace tarnovel {

// A separator line of a stack: 1 point thick along the stack's axis.
class ZQStackSeparatorView : public QWidget {
 public:
  explicit ZQStackSeparatorView(QColor color, Qt::Orientation stackOrientation, QWidget* parent = nullptr);
  QColor color() const { return color_; }
  QSize sizeHint() const override { return {1, 1}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

class ZQStackView : public platform::ui::View {
 public:
  enum Orientation : std::int32_t { horizontal = 0, vertical = 1 };

  explicit ZQStackView(QWidget* parent = nullptr);

  const std::vector<QWidget*>& views() const { return views_; }
  void setViews(std::vector<QWidget*> views);
  void addView(QWidget* view);
  // An index past the end or no view is reported; the request goes on
  // where it can (a missing view is not inserted, the index is limited).
  void insertView(QWidget* view, std::size_t index);
  void removeView(QWidget* view);

  Orientation orientation() const { return orientation_; }
  void setOrientation(Orientation orientation) { orientation_ = orientation; }
  bool hasSeparators() const { return hasSeparators_; }
  void setHasSeparators(bool value) { hasSeparators_ = value; }
  bool hasSeparatorAfterLastView() const { return hasSeparatorAfterLastView_; }
  void setHasSeparatorAfterLastView(bool value) { hasSeparatorAfterLastView_ = value; }
  // New separators take it; existing ones keep theirs.
  QColor separatorColor() const { return separatorColor_; }
  void setSeparatorColor(QColor color) { separatorColor_ = color; }
  bool usesCenterAlignment() const { return usesCenterAlignment_; }
  void setUsesCenterAlignment(bool value);

  const std::vector<ZQStackSeparatorView*>& separators() const { return separators_; }
  QWidget* leadingSpacer() const { return leadingSpacer_; }
  QWidget* trailingSpacer() const { return trailingSpacer_; }
  // The layout's widgets in order: the chain from the leading to the trailing spacer.
  std::vector<QWidget*> arrangedChain() const;
  // How many times the layout was built (for what watches it).
  int layoutUpdates() const { return layoutUpdates_; }

 private:
  void updateLayout();

  std::vector<QWidget*> views_;
  std::vector<ZQStackSeparatorView*> separators_;
  Orientation orientation_ = horizontal;
  bool hasSeparators_ = true;
  bool hasSeparatorAfterLastView_ = false;
  QColor separatorColor_ = QColor::fromRgbF(0.7f, 0.7f, 0.7f, 1.0f);
  bool usesCenterAlignment_ = false;
  QWidget* leadingSpacer_ = nullptr;
  QWidget* trailingSpacer_ = nullptr;
  QBoxLayout* layout_ = nullptr;
  int layoutUpdates_ = 0;
};

// A stack whose own area lets the mouse through; the views in it stay clickable.
class ZQMouseAgnosticStackView : public ZQStackView {
 public:
  using ZQStackView::ZQStackView;
  platform::ui::View* hitTest(QPointF point) override;
};

// Takes no room while hidden; its height comes back when it shows again.
class ZQVerticallyCollapsibleView : public QWidget {
 public:
  // The height it has when shown.
  explicit ZQVerticallyCollapsibleView(int expandedHeight, QWidget* parent = nullptr);
  int expandedHeight() const { return expandedHeight_; }
  void setVisible(bool visible) override;

 private:
  int expandedHeight_;
};

}  // namespace tarnovel
