#pragma once

// The layout view of the base view. It lies over the stage and floats three
// panes on it: the preset list column at the top right, the context area at
// the bottom left and the shortcuts overview at the bottom right. The part
// of the stage no pane covers (the top left) is the preview: clicks and
// pinches there reach the stage.
//
//   auto* split = new BaseSplitView(services);          // in the base view
//   split->setPanes(presetColumn, contextArea, shortcuts);
//   split->setRightWidth(320, true);                     // animated, clamped, stored
//   split->setTopRightViewHidden(true, true);            // the column slides away
//
// The user drags the bars between the panes and the corner where they meet.
// The right column's width and the bottom row's height are stored in the
// user defaults ("ZQBaseSplitViewRightWidth", "ZQBaseSplitViewBottomHeight")
// and kept within bounds whatever is asked or stored: the right column at
// least 248 points wide and leaving 708 to the rest, the bottom row at least
// 208 high and leaving 300 above it.
//
// Rules are written with y up (the bottom row's height counts from the
// bottom edge); the view works in Qt's coordinates and mirrors them.
//
// Main thread only.

#include "platform/ui/View.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <array>
#include <functional>
#include <memory>
#include <string_view>

namespace tarnovel {

namespace platform::ui {
class TrackingSession;
}

class BaseViewMainWindow;
class BaseViewStage;

inline constexpr std::string_view kBaseSplitViewRightWidthDidChangeNotification =
    "baseSplitViewRightWidthDidChange";
inline constexpr std::string_view kBaseSplitViewBottomHeightDidChangeNotification =
    "baseSplitViewBottomHeightDidChange";
inline constexpr std::string_view kBaseSplitViewTopRightViewDidShowOrHideNotification =
    "baseSplitViewTopRightViewDidShowOrHide";
inline constexpr std::string_view kBaseSplitViewBottomRightViewDidShowOrHideNotification =
    "baseSplitViewBottomRightViewDidShowOrHide";

// The bars a drag moves.
enum BaseResizers : unsigned {
  kBaseResizerHorizontal = 1,  // the bottom row's height
  kBaseResizerVertical = 2,    // the right column's width
};

// What the split view asks of the base view controller.
class BaseSplitViewOwner {
 public:
  virtual ~BaseSplitViewOwner() = default;
  virtual bool wantsSlowAnimation() const = 0;
  // The uncovered region changed: the stage takes it as its visible area.
  virtual void splitViewLayoutDidChange(bool animated) = 0;
  virtual void splitViewWillStartLiveResize() = 0;
  virtual void splitViewDidEndLiveResize() = 0;
};

class BaseSplitView final : public platform::ui::View {
 public:
  // The floating panes: margin to the window's right and bottom edges, gap
  // between panes, corner radius.
  static constexpr double kEdgeMargin = 8;
  static constexpr double kPaneGap = 5;
  static constexpr double kPaneCornerRadius = 18;

  explicit BaseSplitView(QWidget* parent = nullptr);
  ~BaseSplitView() override;

  // The panes (children of the split view from then on); applies the stored
  // sizes without animation.
  void setPanes(QWidget* topRight, QWidget* bottomLeft, QWidget* bottomRight);
  QWidget* topRightView() const { return topRight_; }
  QWidget* bottomLeftView() const { return bottomLeft_; }
  QWidget* bottomRightView() const { return bottomRight_; }

  // Not owned; any may be null (the steps that need one are skipped).
  void setBaseViewController(BaseSplitViewOwner* owner) { owner_ = owner; }
  void setMainWindow(BaseViewMainWindow* mainWindow) { mainWindow_ = mainWindow; }
  void setStage(BaseViewStage* stage) { stage_ = stage; }

  double rightWidth() const { return rightWidth_; }
  double bottomHeight() const { return bottomHeight_; }
  // Clamp, store, lay out, persist and announce, also when unchanged.
  void setRightWidth(double width, bool animated);
  void setBottomHeight(double height, bool animated);

  bool isTopLeftViewHidden() const { return topLeftHidden_; }
  bool isTopRightViewHidden() const { return topRightHidden_; }
  bool isBottomRightViewHidden() const { return bottomRightHidden_; }
  void setTopLeftViewHidden(bool hidden, bool animated);
  void setTopRightViewHidden(bool hidden, bool animated);
  void setBottomRightViewHidden(bool hidden, bool animated);

  // The guided tour locks the horizontal bar, then calls layoutPanes.
  bool isHorizontalResizerLocked() const { return horizontalLocked_; }
  void setHorizontalResizerLocked(bool locked) { horizontalLocked_ = locked; }

  // The region no pane covers, in the split view's coordinates (y down).
  QRectF unobscuredRect() const { return unobscuredRect_; }
  // The same for other flags, without storing it.
  QRectF unobscuredRectFor(bool topLeftHidden, bool topRightHidden, bool bottomHidden) const;

  // Recomputes the grab areas of the bars.
  void layoutPanes();
  // The grab areas (y down; empty when that bar does not exist now).
  enum class Grab { horizontal0, horizontal1, vertical0, vertical1, corner };
  QRectF grabRect(Grab grab) const { return grabs_[static_cast<std::size_t>(grab)]; }
  // The resizers a mouse-down at the point would drag (0: none).
  unsigned resizersAt(QPointF point) const;

  // Drags the bars from the mouse-down until the mouse goes up, inside a
  // live-resize phase of the window; the context area's top bar calls it too.
  void trackResizing(const platform::ui::Event& mouseDown, unsigned resizers);
  bool isTrackingResize() const { return tracking_; }

  // View
  View* hitTest(QPointF point) override;
  void mouseDown(const platform::ui::Event& event) override;
  void cursorUpdate(const platform::ui::Event& event) override;
  void magnify(const platform::ui::Event& event) override;
  void zqLiveResizingDidBegin() override;
  void zqLiveResizingDidEnd() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct PaneFrames {
    QRectF topRight, bottomLeft, bottomRight;
  };
  double topInset() const;
  PaneFrames paneFrames() const;
  // Moves the panes to the layout's frames; the completions run when the
  // top-right and bottom-right panes arrive.
  void applyPaneFrames(bool animated, std::function<void()> topRightDone = {},
                       std::function<void()> bottomRightDone = {});
  void animateTo(QWidget* pane, QRectF frame, bool animated, std::function<void()> completion);
  void applyStoredSizesOnce();
  double animationDuration() const;
  void updateUnobscuredRect();
  void updateTrackingAreas();
  void announce(std::string_view name);
  QRectF flipped(QRectF rect) const;
  const QCursor& cursorFor(unsigned resizers) const;

  QPointer<QWidget> topRight_;
  QPointer<QWidget> bottomLeft_;
  QPointer<QWidget> bottomRight_;
  BaseSplitViewOwner* owner_ = nullptr;
  BaseViewMainWindow* mainWindow_ = nullptr;
  BaseViewStage* stage_ = nullptr;
  double rightWidth_ = 0;
  double bottomHeight_ = 0;
  bool topLeftHidden_ = false;
  bool topRightHidden_ = false;
  bool bottomHidden_ = false;  // nothing sets it; the rules keep it for the stage's geometry
  bool bottomRightHidden_ = false;
  bool horizontalLocked_ = false;
  bool tracking_ = false;
  bool storedSizesApplied_ = false;
  // The drag of the bars (kept after it ended, until the next one).
  std::shared_ptr<platform::ui::TrackingSession> resizeSession_;
  QRectF unobscuredRect_;
  std::array<QRectF, 5> grabs_{};
  // Pane frames as the layout last set them (the animations' targets).
  PaneFrames targets_;
};

}  // namespace tarnovel
