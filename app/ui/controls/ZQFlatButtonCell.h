#pragma once

// Flat buttons of the dark screens: ZQFlatButtonCell draws a filled
// rectangle with chosen rounded corners and 1-point border lines on chosen
// edges, filled with the accent colour while on or pressed (grey in a
// window that is neither key nor main), with white content on dark or
// filled backgrounds and a blue tint for the window's default button.
// ZQFlatButtonMatrix lays such cells out in a grid, localises their titles
// and redraws when its window gains or loses key or main.
//
//   auto* modes = new ZQFlatButtonMatrix(1, 3);
//   modes->setTitles({"@{Stage}", "@{Patch}", "@{Live}"});
//   modes->awakeFromNib();                                  // titles localised
//   modes->cellAt(0, 0).setRoundedCornerMask(kZQFlatCornerTopLeft | kZQFlatCornerBottomLeft);
//   modes->onAction = [&](int row, int column) { switchTo(column); };
//
// Masks (as seen on screen): corners 1 bottom left, 2 bottom right, 4 top
// right, 8 top left; border lines 1 left, 2 top (the edge at minimum y of
// the control's flipped coordinates), 4 right, 8 bottom.
//
// Main thread only.

#include "app/ui/controls/ZQCell.h"
#include "platform/notify/NotificationCenter.h"

#include <vector>

namespace tarnovel {

inline constexpr std::uint64_t kZQFlatCornerBottomLeft = 1;
inline constexpr std::uint64_t kZQFlatCornerBottomRight = 2;
inline constexpr std::uint64_t kZQFlatCornerTopRight = 4;
inline constexpr std::uint64_t kZQFlatCornerTopLeft = 8;
inline constexpr std::uint64_t kZQFlatBorderLeft = 1;
inline constexpr std::uint64_t kZQFlatBorderMinY = 2;
inline constexpr std::uint64_t kZQFlatBorderRight = 4;
inline constexpr std::uint64_t kZQFlatBorderMaxY = 8;

class ZQFlatButtonCell : public ZQBaseButtonCell {
 public:
  ZQFlatButtonCell();

  std::uint64_t borderMask() const { return borderMask_; }
  void setBorderMask(std::uint64_t mask) { borderMask_ = mask; }
  std::uint64_t roundedCornerMask() const { return roundedCornerMask_; }
  void setRoundedCornerMask(std::uint64_t mask) { roundedCornerMask_ = mask; }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { cornerRadius_ = radius; }
  bool showsDefaultButtonState() const { return showsDefaultButtonState_; }
  void setShowsDefaultButtonState(bool value) { showsDefaultButtonState_ = value; }
  // Kept for stored flat cells; the drawing reads the border mask only.
  bool drawsTopBorder() const { return drawsTopBorder_; }
  void setDrawsTopBorder(bool value) { drawsTopBorder_ = value; }
  bool drawsBottomBorder() const { return drawsBottomBorder_; }
  void setDrawsBottomBorder(bool value) { drawsBottomBorder_ = value; }

  // Pressed, or on and showing it by its background.
  bool isLit() const;
  // The default button look applies (shown, the default and enabled).
  bool showsDefaultTint() const;
  // The outline the bezel is clipped to, in a flipped (y down) or unflipped space.
  QPainterPath outlinePath(const QRectF& frame, bool flipped) const;
  QColor fillColor() const;
  QColor borderColor() const;
  // The rectangles of the border lines (flipped coordinates).
  std::vector<QRectF> borderLineRects(const QRectF& frame) const;

  platform::ui::BackgroundStyle interiorBackgroundStyle() const override;
  void drawWithFrame(QPainter& painter, const QRectF& frame) override;
  void drawBezelWithFrame(QPainter& painter, const QRectF& frame) override;
  void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) override;
  ZQCellTitle attributedTitle() const override;
  QRectF imageRectForBounds(const QRectF& bounds) const override;
  QRectF titleRectForBounds(const QRectF& bounds) const override;
  void performClick() override;

 private:
  std::uint64_t borderMask_ = kZQFlatBorderMinY | kZQFlatBorderMaxY;
  std::uint64_t roundedCornerMask_ = 0;
  double cornerRadius_ = 0;
  bool showsDefaultButtonState_ = false;
  bool drawsTopBorder_ = false;
  bool drawsBottomBorder_ = false;
};

// A grid of flat cells acting as one control: a press lights the cell, a
// release on it clicks it (toggling a push-on/push-off cell; in radio mode
// the clicked cell is the one that is on).
class ZQFlatButtonMatrix : public QWidget {
 public:
  ZQFlatButtonMatrix(int rows, int columns, QWidget* parent = nullptr);
  ~ZQFlatButtonMatrix() override;

  int numberOfRows() const { return rows_; }
  int numberOfColumns() const { return columns_; }
  ZQFlatButtonCell& cellAt(int row, int column) const;
  // Row by row.
  void setTitles(const std::vector<QString>& titles);
  // One cell on at a time.
  bool isRadioMode() const { return radio_; }
  void setRadioMode(bool radio);
  QRectF cellFrame(int row, int column) const;
  // Localises the cells' titles ("@{Key}").
  void awakeFromNib();
  std::function<void(int row, int column)> onAction;
  // Redraws (the window's key or main state changed).
  void windowKeyOrMainStateChanged();
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::pair<int, int> cellAtPoint(QPointF point) const;
  void observeWindow();

  int rows_;
  int columns_;
  bool radio_ = false;
  std::vector<std::unique_ptr<ZQFlatButtonCell>> cells_;
  std::pair<int, int> pressed_{-1, -1};
  QPointer<QWidget> observedWindow_;
  std::vector<platform::NotificationObserver> windowObservers_;
};

}  // namespace tarnovel
