#pragma once

// ZQBox: the rounded container of the dark screens. Its translucent
// background (drawn by its ZQBoxBackgroundView, kept behind the content)
// tells whether the content is enabled (white 10 %), disabled (5 %) or
// focused (20 %, whatever the enabled state).
//
//   auto* box = new ZQBox();
//   box->setEnabled(false);                  // the background only; the content decides for itself
//   box->setClipsToBounds(false);            // the background rounds its own corners
//
// While the box clips to its bounds its rounded outline shapes the content
// and the background has square corners; otherwise the background rounds
// its corners by the box's corner radius.
//
// Main thread only.

#include <QtWidgets/QWidget>

namespace tarnovel {

class ZQBoxBackgroundView : public QWidget {
 public:
  explicit ZQBoxBackgroundView(QWidget* parent = nullptr);
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool value);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool value);
  bool showsFocus() const { return showsFocus_; }
  void setShowsFocus(bool value);
  double backgroundCornerRadius() const { return backgroundCornerRadius_; }
  void setBackgroundCornerRadius(double radius);
  // Invalid while it draws no background.
  QColor backgroundColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool drawsBackground_ = false;
  bool enabled_ = true;
  bool showsFocus_ = false;
  double backgroundCornerRadius_ = 0;
};

class ZQBox : public QWidget {
 public:
  explicit ZQBox(QWidget* parent = nullptr);

  static double cornerRadius() { return 8; }
  ZQBoxBackgroundView* backgroundView() const { return background_; }
  bool drawsBackground() const { return background_->drawsBackground(); }
  void setDrawsBackground(bool value) { background_->setDrawsBackground(value); }
  bool showsFocus() const { return background_->showsFocus(); }
  void setShowsFocus(bool value) { background_->setShowsFocus(value); }
  // The background's, not the widget's: the content keeps its own state.
  bool isEnabled() const { return background_->isEnabled(); }
  void setEnabled(bool value) { background_->setEnabled(value); }
  bool isBackgroundHidden() const { return background_->isHidden(); }
  void setBackgroundHidden(bool hidden) { background_->setHidden(hidden); }
  // The corners the box rounds (Layer.h's corner bits, y down).
  unsigned roundedCorners() const { return roundedCorners_; }
  void setRoundedCorners(unsigned corners);
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips);
  // After building: the background's corners follow the clipping.
  void awakeFromNib();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  void updateClipping();

  ZQBoxBackgroundView* background_ = nullptr;
  unsigned roundedCorners_ = 15;
  bool clipsToBounds_ = true;
};

}  // namespace tarnovel
