#pragma once

// The light-theme box, button cell and tab button, for light windows and
// panels:
// - ZQLightBox: a 1-point separator line (grey by its style) across the
//   middle of its bounds;
// - ZQLightButtonCell: flat bezels (small square, round rect), unbordered
//   content tinted in the accent colour (or, when the state toggles the
//   content colour, accent while on and mid grey while off);
// - ZQLightTabButton with ZQLightTabButtonCell: a tab whose selected state
//   is an accent-filled rounded plate (light grey in an inactive window)
//   and whose hover shows a faint plate.
//
//   auto* tab = new ZQLightTabButton();
//   tab->cell().setTitle("Fixtures");
//   tab->cell().setState(1);                 // selected
//
// Main thread only.

#include "app/ui/controls/ZQButtonCell.h"
#include "platform/notify/NotificationCenter.h"

#include <atomic>
#include <vector>

namespace tarnovel {

// A box; only the separator type draws differently from a plain box.
class ZQLightBox : public QWidget {
 public:
  enum BoxType : std::int32_t { primary = 0, separator = 2, custom = 4 };
  enum Style : std::int32_t { styleDefault = 0, styleMedium = 1, styleStrong = 2 };

  explicit ZQLightBox(QWidget* parent = nullptr);
  BoxType boxType() const { return boxType_; }
  void setBoxType(BoxType type);
  std::int32_t style() const { return style_; }
  void setStyle(std::int32_t style);
  // The separator line, and its colour.
  QRectF separatorLineRect() const;
  QColor lineColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BoxType boxType_ = primary;
  std::int32_t style_ = styleDefault;
};

class ZQLightButtonCell : public ZQButtonCell {
 public:
  bool stateTogglesContentColor() const { return stateTogglesContentColor_.load(); }
  void setStateTogglesContentColor(bool value) { stateTogglesContentColor_.store(value); }

  // The tints of an unbordered cell's content, in the order they are laid
  // on (none: drawn as it is).
  std::vector<QColor> contentTints() const;
  QColor bezelFillColor() const;

  platform::ui::BackgroundStyle interiorBackgroundStyle() const override { return backgroundStyle(); }
  void drawBezelWithFrame(QPainter& painter, const QRectF& frame) override;
  void drawWithFrame(QPainter& painter, const QRectF& frame) override;
  ZQCellTitle attributedTitle() const override;
  void drawImage(QPainter& painter, const platform::ui::Image& image, const QRectF& frame) override;

 private:
  bool onDarkBackground() const;
  std::atomic<bool> stateTogglesContentColor_{false};
};

class ZQLightTabButtonCell : public ZQBaseButtonCell {
 public:
  ZQLightTabButtonCell();
  static double cornerRadius() { return 6; }
  // The plate under a selected tab (invalid when not selected).
  QColor selectedPlateColor() const;
  // The hover plate (invalid when none shows).
  QColor hoverPlateColor() const;

  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  void drawWithFrame(QPainter& painter, const QRectF& frame) override;
  void drawBezelWithFrame(QPainter& painter, const QRectF& frame) override;
  ZQCellTitle attributedTitle() const override;
};

class ZQLightTabButton : public ZQCellButton {
 public:
  explicit ZQLightTabButton(QWidget* parent = nullptr);
  ZQLightTabButtonCell& tabCell() const { return static_cast<ZQLightTabButtonCell&>(cell()); }
  void windowKeyOrMainStateChanged();

 protected:
  bool event(QEvent* event) override;

 private:
  void observeWindow();
  QPointer<QWidget> observedWindow_;
  std::vector<platform::NotificationObserver> windowObservers_;
};

}  // namespace tarnovel
