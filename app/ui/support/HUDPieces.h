#pragma once

// Small views of the heads-up displays over the stage:
// - ZQHUDMothballButton: the round state dot of a feature HUD; lighter
//   under the mouse, a third larger with an x while pressed, grey when
//   mixed, half transparent when disabled;
// - ZQHUDTitleButton: the HUD's title, a menu button whose arrow shows only
//   when asked;
// - ZQCalibrationHUDDotsAnimationView: three accent dots pulsing one after
//   the other while the view is shown;
// - ZQCalibrationHUDPerspectiveButtonCell: the perspective buttons' cell,
//   light text on an accent (on) or translucent (off) plate.
//
//   auto* dot = new ZQHUDMothballButton();
//   dot->setState(1);                          // the feature is set in the HUD
//
// Main thread only (the dot pictures' cache may be read from any thread).

#include "app/ui/controls/ZQButton.h"
#include "app/ui/controls/ZQCell.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/LayerView.h"

#include <QtGui/QImage>

#include <array>
#include <memory>

namespace tarnovel {

class ZQHUDMothballButton : public ZQButton {
 public:
  explicit ZQHUDMothballButton(QWidget* parent = nullptr);

  // The dot's picture for a state, rollover and press; one per
  // combination for the whole process.
  static QImage mothballImageWithState(std::int64_t state, bool rollover, bool highlighted);
  static QImage makeMothballImageWithState(std::int64_t state, bool rollover, bool highlighted);

  const std::shared_ptr<platform::ui::Layer>& mothballLayer() const { return mothball_; }
  void setEnabled(bool enabled) override;
  void setHighlighted(bool highlighted) override;
  void setState(std::int64_t state) override;
  bool allowsVibrancy() const override { return false; }
  void mouseEntered(const platform::ui::Event& event) override;
  void mouseExited(const platform::ui::Event& event) override;
  void updateMothballImage();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  std::shared_ptr<platform::ui::Layer> mothball_;
  bool rolloverInside_ = false;
};

class ZQHUDTitleButton : public ZQButton {
 public:
  explicit ZQHUDTitleButton(QWidget* parent = nullptr);
  bool showsArrow() const { return showsArrow_; }
  void setShowsArrow(bool value);
  void updateLayer() override;

 private:
  bool showsArrow_ = false;
};

class ZQCalibrationHUDDotsAnimationView : public platform::ui::LayerView {
 public:
  explicit ZQCalibrationHUDDotsAnimationView(QWidget* parent = nullptr);
  const std::array<std::shared_ptr<platform::ui::Layer>, 3>& dots() const { return dots_; }
  static constexpr const char* kDotAnimationKey = "DotAnimation";
  void systemColorsDidChange();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void startPulse();
  std::array<std::shared_ptr<platform::ui::Layer>, 3> dots_;
};

class ZQCalibrationHUDPerspectiveButtonCell : public ZQBaseButtonCell {
 public:
  ZQCalibrationHUDPerspectiveButtonCell();
  static double cornerRadius() { return 8; }
  platform::ui::BackgroundStyle interiorBackgroundStyle() const override {
    return platform::ui::BackgroundStyle::emphasized;
  }
  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  void drawBezelWithFrame(QPainter& painter, const QRectF& frame) override;
  ZQCellTitle attributedTitle() const override;
  // The plate's fill, and the press overlay (invalid when not pressed).
  QColor plateColor() const;
  QColor pressColor() const;
};

}  // namespace tarnovel
