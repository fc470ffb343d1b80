#include "app/ui/frame/BaseSplitView.h"

#include "app/ui/frame/BaseViewServices.h"
#include "app/ui/support/ZQCursors.h"
#include "platform/defaults/Defaults.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TrackingSession.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtGui/QResizeEvent>

#include <algorithm>
#include <cmath>

namespace tarnovel {

using platform::ui::AnimatableValue;
using platform::ui::AnimationEngine;
using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::TrackingSession;

namespace {

constexpr std::string_view kRightWidthKey = "ZQBaseSplitViewRightWidth";
constexpr std::string_view kBottomHeightKey = "ZQBaseSplitViewBottomHeight";

const QCursor& upDownCursor() {
  static const QCursor cursor(Qt::SizeVerCursor);
  return cursor;
}
const QCursor& leftRightCursor() {
  static const QCursor cursor(Qt::SizeHorCursor);
  return cursor;
}
const QCursor& arrowCursor() {
  static const QCursor cursor(Qt::ArrowCursor);
  return cursor;
}

}  // namespace

BaseSplitView::BaseSplitView(QWidget* parent) : View(parent) {
  setObjectName("ZQBaseSplitView");
  setAttribute(Qt::WA_TranslucentBackground);
  if (auto* defaults = platform::ui::uiServices().defaults)
    defaults->registerDefaults({{std::string(kRightWidthKey), std::int64_t{300}},
                                {std::string(kBottomHeightKey), std::int64_t{300}}});
  updateTrackingAreas();
}

BaseSplitView::~BaseSplitView() {
  auto& engine = AnimationEngine::shared();
  for (QWidget* pane : {topRight_.data(), bottomLeft_.data(), bottomRight_.data()})
    if (pane != nullptr) engine.cancelValueAnimations(pane);
}

void BaseSplitView::setPanes(QWidget* topRight, QWidget* bottomLeft, QWidget* bottomRight) {
  topRight_ = topRight;
  bottomLeft_ = bottomLeft;
  bottomRight_ = bottomRight;
  for (QWidget* pane : {topRight, bottomLeft, bottomRight})
    if (pane != nullptr) pane->setParent(this), pane->show();
  storedSizesApplied_ = false;
  applyStoredSizesOnce();
}

void BaseSplitView::applyStoredSizesOnce() {
  // Clamping against a view that has no size of its own yet (Qt's default
  // size) would store the smallest sizes over the user's: the stored ones
  // wait until the view has been given its size.
  if (storedSizesApplied_ || !testAttribute(Qt::WA_Resized) || width() <= 0 || height() <= 0) return;
  storedSizesApplied_ = true;
  auto* defaults = platform::ui::uiServices().defaults;
  setRightWidth(defaults != nullptr ? defaults->doubleForKey(kRightWidthKey) : 300, false);
  setBottomHeight(defaults != nullptr ? defaults->doubleForKey(kBottomHeightKey) : 300, false);
}

QRectF BaseSplitView::flipped(QRectF rect) const {
  return {rect.x(), height() - rect.y() - rect.height(), rect.width(), rect.height()};
}

void BaseSplitView::announce(std::string_view name) {
  if (auto* center = platform::ui::uiServices().notifications) center->post(std::string(name), this);
}

double BaseSplitView::animationDuration() const {
  return owner_ != nullptr && owner_->wantsSlowAnimation() ? 2.0 : 0.4;
}

double BaseSplitView::topInset() const {
  if (mainWindow_ == nullptr || mainWindow_->window() == nullptr) return 0;
  double inset = mainWindow_->toolbarHeight().value_or(0);
  if (mainWindow_->isFullScreen()) inset += kEdgeMargin;
  return inset;
}

// -- sizes

void BaseSplitView::setRightWidth(double value, bool animated) {
  const double w = width();
  double rightWidth = std::min(value, w - (700 + kEdgeMargin));
  if (!(rightWidth > kEdgeMargin + 240)) rightWidth = kEdgeMargin + 240;  // NaN too
  rightWidth_ = rightWidth;
  applyPaneFrames(animated);
  updateUnobscuredRect();
  if (owner_ != nullptr) owner_->splitViewLayoutDidChange(animated);
  updateTrackingAreas();
  layoutPanes();
  if (auto* defaults = platform::ui::uiServices().defaults) defaults->setDouble(kRightWidthKey, rightWidth_);
  announce(kBaseSplitViewRightWidthDidChangeNotification);
}

void BaseSplitView::setBottomHeight(double value, bool animated) {
  const double h = height();
  double bottomHeight = std::min(value, h - 300);
  if (!(bottomHeight > kEdgeMargin + 200)) bottomHeight = kEdgeMargin + 200;
  bottomHeight_ = bottomHeight;
  applyPaneFrames(animated);
  updateUnobscuredRect();
  if (owner_ != nullptr) owner_->splitViewLayoutDidChange(animated);
  updateTrackingAreas();
  layoutPanes();
  if (auto* defaults = platform::ui::uiServices().defaults)
    defaults->setDouble(kBottomHeightKey, bottomHeight_);
  announce(kBaseSplitViewBottomHeightDidChangeNotification);
}

// -- panes

BaseSplitView::PaneFrames BaseSplitView::paneFrames() const {
  const double w = width(), h = height(), rw = rightWidth_, bh = bottomHeight_, t = topInset();
  constexpr double g = kEdgeMargin, gap = kPaneGap;
  const bool tl = topLeftHidden_, tr = topRightHidden_, br = bottomRightHidden_;
  PaneFrames frames;
  const double bottomLeftTop = tl ? t : h - bh;
  const double bottomLeftHeight = tl ? h - t - g : bh - g;
  const double bottomLeftRight = ((tl && !tr) || !br) ? gap + rw : g;
  // The column starts below the toolbar and stops above the bottom row; it
  // reaches the bottom margin when the shortcuts pane is hidden, unless the
  // context area then spans the whole width below it (the two would overlap).
  const bool columnToBottom = br && bottomLeftRight != g;
  const double topRightBottom = columnToBottom ? g : bh + gap;
  frames.topRight = QRectF(tr ? w : w - rw, t, rw - g, std::max(0.0, h - t - topRightBottom));
  frames.bottomLeft =
      QRectF(g, bottomLeftTop, std::max(0.0, w - g - bottomLeftRight), std::max(0.0, bottomLeftHeight));
  const double bottomRightTop = tl && tr ? t : h - bh;
  const double bottomRightHeight = tl && tr ? h - t - g : bh - g;
  frames.bottomRight = QRectF(w - rw, bottomRightTop, rw - g, std::max(0.0, bottomRightHeight));
  return frames;
}

void BaseSplitView::animateTo(QWidget* pane, QRectF frame, bool animated, std::function<void()> completion) {
  if (pane == nullptr) {
    if (completion) completion();
    return;
  }
  auto& engine = AnimationEngine::shared();
  engine.cancelValueAnimations(pane);
  if (!animated || QRectF(pane->geometry()) == frame) {
    pane->setGeometry(frame.toRect());
    if (completion) completion();
    return;
  }
  QPointer<QWidget> guarded = pane;
  engine.animateValue(
      QRectF(pane->geometry()), frame, animationDuration(), platform::ui::TimingFunction::standard(),
      [guarded](const AnimatableValue& value) {
        if (guarded) guarded->setGeometry(std::get<QRectF>(value).toRect());
      },
      [completion = std::move(completion)](bool) {
        if (completion) completion();
      },
      pane);
}

void BaseSplitView::applyPaneFrames(bool animated, std::function<void()> topRightDone,
                                    std::function<void()> bottomRightDone) {
  targets_ = paneFrames();
  animateTo(topRight_, targets_.topRight, animated, std::move(topRightDone));
  animateTo(bottomLeft_, targets_.bottomLeft, animated, {});
  animateTo(bottomRight_, targets_.bottomRight, animated, std::move(bottomRightDone));
}

void BaseSplitView::setTopLeftViewHidden(bool hidden, bool animated) {
  if (hidden == topLeftHidden_) return;
  topLeftHidden_ = hidden;
  applyPaneFrames(animated);
  updateUnobscuredRect();
  if (owner_ != nullptr) owner_->splitViewLayoutDidChange(false);
  updateTrackingAreas();
  layoutPanes();
}

void BaseSplitView::setTopRightViewHidden(bool hidden, bool animated) {
  if (hidden == topRightHidden_) return;
  topRightHidden_ = hidden;
  updateUnobscuredRect();
  if (owner_ != nullptr) owner_->splitViewLayoutDidChange(animated);
  updateTrackingAreas();
  layoutPanes();
  // With the preview hidden the bottom row changes height too; that change
  // is not animated while the shortcuts pane shows.
  if (topLeftHidden_ && !bottomRightHidden_) animated = false;
  if (!hidden && topRight_ != nullptr) topRight_->show();
  applyPaneFrames(animated, [this] {
    if (topRightHidden_ && topRight_ != nullptr) topRight_->hide();
  });
  announce(kBaseSplitViewTopRightViewDidShowOrHideNotification);
}

void BaseSplitView::setBottomRightViewHidden(bool hidden, bool animated) {
  if (hidden == bottomRightHidden_) return;
  bottomRightHidden_ = hidden;
  layoutPanes();
  if (!hidden && bottomRight_ != nullptr) bottomRight_->show();
  if (topLeftHidden_ && !topRightHidden_) animated = false;
  applyPaneFrames(animated, {}, [this, hidden] {
    if (hidden && bottomRightHidden_ && bottomRight_ != nullptr) bottomRight_->hide();
  });
  announce(kBaseSplitViewBottomRightViewDidShowOrHideNotification);
}

// -- uncovered region and grab areas

QRectF BaseSplitView::unobscuredRectFor(bool topLeftHidden, bool topRightHidden, bool bottomHidden) const {
  if (topLeftHidden) return {};
  platform::ui::Window* window = mainWindow_ != nullptr ? mainWindow_->window() : nullptr;
  QWidget* content = window != nullptr ? window->contentView() : nullptr;
  if (content == nullptr) return {};
  QRectF rect(QPointF(), QSizeF(content->size()));
  if (auto toolbar = mainWindow_->toolbarHeight()) rect.setTop(rect.top() + *toolbar);
  if (!topRightHidden) rect.setWidth(rect.width() - rightWidth_);
  if (!bottomHidden) rect.setHeight(rect.height() - bottomHeight_);
  if (rect.width() < 0 || rect.height() < 0) return {};
  return rect;
}

void BaseSplitView::updateUnobscuredRect() {
  unobscuredRect_ = unobscuredRectFor(topLeftHidden_, topRightHidden_, bottomHidden_);
}

void BaseSplitView::layoutPanes() {
  const double w = width(), h = height(), rw = rightWidth_, bh = bottomHeight_, t = topInset();
  const bool tl = topLeftHidden_, tr = topRightHidden_, br = bottomRightHidden_;
  // With y up, as the rules are written; mirrored at the end.
  std::array<QRectF, 5> up{};
  auto& [h0, h1, v0, v1, corner] = up;
  if (!horizontalLocked_) {
    h0 = !tl ? QRectF(8, bh - 3, w - 5 - rw, 6) : QRectF(w - rw, bh, rw - 8, 5);
    if (!tl) h1 = QRectF(w - rw, bh, rw - 8, 5);
  }
  if (tl) {
    if (!(tr && br)) v0 = QRectF(w - rw - 5, 8, 5, h - t);
  } else if (!tr && !br) {
    v0 = QRectF(w - rw - 3, bh + 5, 6, h - bh - 5 - t);
  } else if (!tr && br) {
    v0 = QRectF(w - rw - 3, bh, 6, h - bh - t);
  }
  if (!tl && !br) v1 = QRectF(w - rw - 5, 8, 5, bh - 8);
  if (!horizontalLocked_ && ((!tl && (!tr || !br)) || (tl && !tr && !br)))
    corner = QRectF(w - rw - 5, bh, 5, 5);
  for (std::size_t i = 0; i < up.size(); ++i) grabs_[i] = up[i].isEmpty() ? QRectF() : flipped(up[i]);
  updateTrackingAreas();
}

void BaseSplitView::updateTrackingAreas() {
  removeAllTrackingAreas();
  if (zqIsDuringLiveReszing()) return;
  for (const QRectF& grab : grabs_)
    if (!grab.isEmpty()) addTrackingArea(grab, TrackingArea::cursorUpdate);
}

unsigned BaseSplitView::resizersAt(QPointF point) const {
  const auto in = [&](Grab grab) { return grabRect(grab).contains(point); };
  if (in(Grab::corner)) return kBaseResizerHorizontal | kBaseResizerVertical;
  if (in(Grab::horizontal0) || in(Grab::horizontal1)) return kBaseResizerHorizontal;
  if (in(Grab::vertical0) || in(Grab::vertical1)) return kBaseResizerVertical;
  return 0;
}

const QCursor& BaseSplitView::cursorFor(unsigned resizers) const {
  if (resizers == (kBaseResizerHorizontal | kBaseResizerVertical)) return ZQCursors::whiteMoveCursor();
  if (resizers == kBaseResizerHorizontal) return upDownCursor();
  if (resizers == kBaseResizerVertical) return leftRightCursor();
  return arrowCursor();
}

// -- mouse

platform::ui::View* BaseSplitView::hitTest(QPointF point) {
  if (resizersAt(point) != 0) return this;
  if (unobscuredRect_.contains(point)) return nullptr;  // the stage below takes it
  return View::hitTest(point);
}

void BaseSplitView::mouseDown(const Event& event) {
  const unsigned resizers = resizersAt(locationOf(event));
  if (resizers == 0) {
    View::mouseDown(event);
    return;
  }
  if ((resizers & kBaseResizerHorizontal) != 0 && horizontalLocked_) return;
  trackResizing(event, resizers);
}

void BaseSplitView::cursorUpdate(const Event& event) {
  setCursor(cursorFor(resizersAt(locationOf(event))));
}

void BaseSplitView::magnify(const Event& event) {
  if (stage_ != nullptr && unobscuredRect_.contains(locationOf(event))) stage_->magnify(event);
}

void BaseSplitView::trackResizing(const Event& mouseDown, unsigned resizers) {
  auto* window = dynamic_cast<platform::ui::Window*>(this->window());
  if (window == nullptr || resizers == 0) return;
  const QPointF start = locationOf(mouseDown);
  // With y up, as the sizes count.
  const double dy = (height() - start.y()) - bottomHeight_;
  const double dx = start.x() - (width() - rightWidth_);
  window->beginLiveResizing();
  if (stage_ != nullptr) {
    stage_->setInLiveResizingOfViewport(true);
    stage_->beginSloppyPhase();
  }
  platform::ui::CursorStack::push(cursorFor(resizers));
  tracking_ = true;
  QPointer<BaseSplitView> self = this;
  QPointer<platform::ui::Window> guardedWindow = window;
  resizeSession_ = TrackingSession::begin(
      this, mouseDown,
      platform::ui::eventMask(EventType::leftMouseDragged) | platform::ui::eventMask(EventType::leftMouseUp),
      [self, resizers, dx, dy](const Event& event) {
        if (!self) return TrackingSession::stop;
        const QPointF p = self->locationOf(event);
        if ((resizers & kBaseResizerHorizontal) != 0)
          self->setBottomHeight(std::round((self->height() - p.y()) - dy), false);
        if ((resizers & kBaseResizerVertical) != 0)
          self->setRightWidth(self->width() - std::round(p.x() - dx), false);
        return event.type == EventType::leftMouseUp ? TrackingSession::stop : TrackingSession::keepTracking;
      },
      [self, guardedWindow] {
        platform::ui::CursorStack::pop();
        if (self) {
          self->tracking_ = false;
          if (self->stage_ != nullptr) {
            self->stage_->setInLiveResizingOfViewport(false);
            self->stage_->endSloppyPhase();
          }
        }
        if (guardedWindow) guardedWindow->endLiveResizing();
      });
}

// -- size and live resize

void BaseSplitView::resizeEvent(QResizeEvent* event) {
  View::resizeEvent(event);
  if (!storedSizesApplied_) {
    applyStoredSizesOnce();
    if (storedSizesApplied_) return;  // laid out by the sizes just applied
  }
  if (zqIsDuringLiveReszing()) {
    setRightWidth(rightWidth_, false);
    setBottomHeight(bottomHeight_, false);
  }
  applyPaneFrames(false);
  updateUnobscuredRect();
  if (owner_ != nullptr) owner_->splitViewLayoutDidChange(false);
  updateTrackingAreas();
  layoutPanes();
}

void BaseSplitView::zqLiveResizingDidBegin() {
  updateTrackingAreas();
  if (owner_ != nullptr) owner_->splitViewWillStartLiveResize();
  View::zqLiveResizingDidBegin();
}

void BaseSplitView::zqLiveResizingDidEnd() {
  updateTrackingAreas();
  if (owner_ != nullptr) owner_->splitViewDidEndLiveResize();
  View::zqLiveResizingDidEnd();
}

}  // namespace tarnovel
