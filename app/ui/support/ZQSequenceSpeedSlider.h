#pragma once

// The speed slider of the sequence inspector: three tick marks, slowest on
// the left, fastest on the right, and the middle one where the normal speed
// 1 really lies. The slider's positions follow the translation function
// named by the user default "SequenceSpeedTranslationFunc" ("Log10" by
// default), so speed 1 of 0...4 is not halfway: with "Log10" it sits at
// log10(9 × 0.25 + 1) ≈ 0.512 of the way.
//
//   auto* container = new ZQSequenceInspectorSpeedSliderContainer();
//   auto* speed = new ZQSequenceSpeedSlider(container);     // tag 1
//   speed->setRange(0, 4);
//   container->setTaggedView(2, slowLabel);                 // under the left tick
//   container->setTaggedView(3, normalLabel);               // under the middle tick
//   container->setTaggedView(4, fastLabel);                 // under the right tick
//
// Main thread only.

#include <QtCore/QRectF>
#include <QtWidgets/QSlider>

#include <array>
#include <string>

namespace tarnovel {

class ZQSequenceSpeedSlider : public QSlider {
 public:
  explicit ZQSequenceSpeedSlider(QWidget* parent = nullptr);

  double minValue() const { return minValue_; }
  double maxValue() const { return maxValue_; }
  void setRange(double minValue, double maxValue);
  // The translation function's name (the user default's, read at each layout).
  std::string translationFunctionName() const;

  static constexpr int kNumberOfTickMarks = 3;
  // In the slider's coordinates: ticks 0 and 2 at the ends of the track,
  // tick 1 at the position of speed 1.
  QRectF rectOfTickMarkAtIndex(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF evenTickMarkRect(int index) const;
  double minValue_ = 0;
  double maxValue_ = 4;
};

// Lays out the slider (tag 1) across the container, 20 points in from each
// side, and the labels (tags 2, 3, 4): the end labels 15 points from the
// container's edges, the middle one centred under the middle tick.
class ZQSequenceInspectorSpeedSliderContainer : public QWidget {
 public:
  explicit ZQSequenceInspectorSpeedSliderContainer(QWidget* parent = nullptr);
  // Makes the view a child with the tag; a tag of 1 must be the slider.
  void setTaggedView(int tag, QWidget* view);
  QWidget* viewWithTag(int tag) const;
  void layoutSubviews();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace tarnovel
