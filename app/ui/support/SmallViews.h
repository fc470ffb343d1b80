#pragma once

// Small views the screens share:
// - ZQFadeCurveButton: a fade-curve button whose colour follows its row's
//   selection (a darker accent on a selected row, a lighter one elsewhere);
// - ZQFontPanel: the application's font panel (one, made on first use);
// - ChannelBorderView: the outline of a DMX channel, an elongated hexagon;
// - HorizontalScrollView: a strip that scrolls sideways with two arrow
//   buttons at its right end instead of a scroller;
// - MouseAgnosticTextField: a label that lets every click through;
// - NonScrollingScrollView: passes the wheel on to what encloses it;
// - ScrollViewWithBorderFixForSequoia: a faint light background in the dark look;
// - EqualWidthButtons: a row layout giving its buttons the widest one's
//   width, spacers taking the room left.
//
//   auto* row = new EqualWidthButtons();
//   row->addWidget(cancel);
//   row->addSpacer();
//   row->addWidget(ok);
//
// Main thread only.

#include "app/ui/controls/ZQButton.h"
#include "platform/ui/TableView.h"

#include <QtGui/QPainterPath>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <optional>
#include <vector>

class QFontDialog;
class QToolButton;

namespace tarnovel {

class ZQFadeCurveButton : public ZQButton {
 public:
  explicit ZQFadeCurveButton(QWidget* parent = nullptr);
  platform::ui::BackgroundStyle backgroundStyle() const { return backgroundStyle_; }
  void setBackgroundStyle(platform::ui::BackgroundStyle style);
  // Recomputes the colour (the accent colour changed).
  void updateForegroundColor();
  static QColor foregroundColorForBackgroundStyle(platform::ui::BackgroundStyle style);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  platform::ui::BackgroundStyle backgroundStyle_ = platform::ui::BackgroundStyle::normal;
};

class ZQFontPanel {
 public:
  // The one panel; the first call prepares it (willLoadFontPanel).
  static QFontDialog* sharedFontPanel();
  // Times the preparation ran (once per run).
  static int preparations();

 private:
  static void willLoadFontPanel();
};

class ChannelBorderView : public QWidget {
 public:
  explicit ChannelBorderView(QWidget* parent = nullptr) : QWidget(parent) {}
  // The hexagon for a size: pointed ends a third of the height deep, corners
  // rounded by 2, half a point inside so the line covers whole pixels.
  static QPainterPath outlineForSize(QSizeF size);
  // Its corner points, in order from the top right.
  static std::vector<QPointF> cornerPointsForSize(QSizeF size);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class HorizontalScrollView : public QScrollArea {
 public:
  explicit HorizontalScrollView(QWidget* parent = nullptr);
  static constexpr int kArrowWidth = 24;
  // One arrow press scrolls this far.
  int horizontalLineScroll() const { return lineScroll_; }
  void setHorizontalLineScroll(int points) { lineScroll_ = points; }
  // Null until the content first outgrew the view.
  QToolButton* leftArrowButton() const { return left_; }
  QToolButton* rightArrowButton() const { return right_; }
  // The visible part of the content (the clip view).
  QRect clipRect() const;
  void tile();
  void scrollLeft();
  void scrollRight();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void installArrowButtons();
  void updateArrowButtons();
  QToolButton* left_ = nullptr;
  QToolButton* right_ = nullptr;
  int lineScroll_ = 10;
};

class MouseAgnosticTextField : public QLineEdit {
 public:
  explicit MouseAgnosticTextField(QWidget* parent = nullptr);
};

class NonScrollingScrollView : public QScrollArea {
 public:
  explicit NonScrollingScrollView(QWidget* parent = nullptr) : QScrollArea(parent) {}

 protected:
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;
};

class ScrollViewWithBorderFixForSequoia : public QScrollArea {
 public:
  explicit ScrollViewWithBorderFixForSequoia(QWidget* parent = nullptr) : QScrollArea(parent) {}
  // Invalid in the light look.
  QColor backgroundColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class EqualWidthButtons : public QLayout {
 public:
  explicit EqualWidthButtons(QWidget* parent = nullptr);
  ~EqualWidthButtons() override;
  // A flexible item taking a share of the room left.
  void addSpacer();
  // The space after each item (Qt's spacing when unset).
  void setSpacingAfter(int index, int points);

  // The widest fixed item's width and the tallest one's height.
  QSize cellSize() const;
  // QLayout
  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

 private:
  bool isFlexible(const QLayoutItem* item) const;
  int spacingAfter(std::size_t index) const;
  std::vector<QLayoutItem*> items_;
  std::vector<std::optional<int>> spacings_;
};

}  // namespace tarnovel
