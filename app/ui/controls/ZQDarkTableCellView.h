#pragma once

// The cell views and image cells of the dark tables and outlines:
// - ZQDarkTableBaseCellView, the base of the application's cell views: its
//   subtree wears the dark look, its plain buttons turn black on selected
//   rows, it can follow the mouse, and its drag image stays readable on
//   any background (a trimmed label over a soft dark halo, spanning the row);
// - ZQDarkTableIconImageCell, drawing an icon that turns black (when a
//   template) on selected rows;
// - ZQFixtureImageCell with ZQFixtureImageView, drawing a fixture picture
//   so that a chosen part of it (its alignment rectangle) is centred and
//   fitted in a chosen part of the cell.
//
//   auto* cell = new PresetCellView();            // derives from ZQDarkTableBaseCellView
//   ZQFixtureImageCell picture;
//   picture.setImage(fixtureImageForType(2), QRectF(0, 24, 48, 24));   // the head: the upper half (y up)
//   picture.drawInteriorWithFrame(painter, frame, false);
//
// Main thread only.

#include "platform/notify/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableView.h"

#include <QtCore/QRectF>

#include <mutex>
#include <vector>

namespace tarnovel {

class ZQDarkTableBaseCellView : public platform::ui::TableCellView {
 public:
  explicit ZQDarkTableBaseCellView(QWidget* parent = nullptr);

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  virtual bool tracksMouseInside() const { return false; }
  bool isMouseInside() const { return mouseInside_; }
  bool isRenderingDragImage() const { return renderingDragImage_; }

  void setBackgroundStyle(platform::ui::BackgroundStyle style) override;
  std::vector<platform::ui::DraggingImageComponent> draggingImageComponents() override;

  void updateTrackingAreas();
  void mouseEntered(const platform::ui::Event& event) override;
  void mouseExited(const platform::ui::Event& event) override;
  void zqLiveResizingDidBegin() override;
  void zqLiveResizingDidEnd() override;

 protected:
  bool event(QEvent* event) override;

 private:
  bool mouseIsInside() const;

  bool enabled_ = true;
  bool mouseInside_ = false;
  bool renderingDragImage_ = false;
  int trackingArea_ = 0;
  QPointer<QWidget> observedWindow_;
  std::vector<platform::NotificationObserver> windowObservers_;
};

// The key of the trimmed label component of a drag image.
inline constexpr const char* kZQDraggingImageComponentLabelKey = "zqLabel";
// The key of the empty component that makes the drag image span the row.
inline constexpr const char* kZQDraggingImageComponentFrameKey = "frame";

class ZQDarkTableIconImageCell {
 public:
  const platform::ui::Image& image() const { return image_; }
  void setImage(platform::ui::Image image) { image_ = std::move(image); }
  platform::ui::BackgroundStyle backgroundStyle() const { return style_; }
  void setBackgroundStyle(platform::ui::BackgroundStyle style) { style_ = style; }
  // The image fitted (never enlarged) and centred; a template black on an emphasised row.
  void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) const;

 private:
  platform::ui::Image image_;
  platform::ui::BackgroundStyle style_ = platform::ui::BackgroundStyle::normal;
};

class ZQFixtureImageCell {
 public:
  const platform::ui::Image& image() const { return image_; }
  // The image and the part of it to centre and fit (y up from the image's
  // bottom, in points; empty: the whole image).
  void setImage(platform::ui::Image image, QRectF imageAlignmentRect = {});
  // The part of the cell to fit it into (empty: the whole frame).
  QRectF alignmentRect() const;
  void setAlignmentRect(QRectF rect);
  // Where the whole image is drawn for a frame (the view's coordinates; a
  // flipped view measures from the top).
  QRectF imageRectForFrame(const QRectF& frame, bool flipped) const;
  void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, bool flipped) const;

 private:
  platform::ui::Image image_;
  QRectF imageAlignmentRect_;
  mutable std::mutex lock_;
  QRectF alignmentRect_;
};

// A view drawing a fixture picture with a ZQFixtureImageCell; its alignment
// rectangle is its frame.
class ZQFixtureImageView : public QWidget {
 public:
  explicit ZQFixtureImageView(QWidget* parent = nullptr) : QWidget(parent) {}
  ZQFixtureImageCell& cell() { return cell_; }
  QRectF alignmentRectForFrame(const QRectF& frame) const { return frame; }
  QRectF frameForAlignmentRect(const QRectF& rect) const { return rect; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ZQFixtureImageCell cell_;
};

}  // namespace tarnovel
