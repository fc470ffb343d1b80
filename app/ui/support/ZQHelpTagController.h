#pragma once

// Help tags: the small white balloon with an arrow that points at a
// rectangle of a view and shows a short text (tour hints, value tags beside
// dragged sliders, measurements beside moved stage items).
//
//   ZQHelpTagController tag;
//   tag.setStringValue("Drag to move the pan");
//   tag.setOrderInAnimationType(ZQHelpTagAnimationType::pop);
//   tag.showTagRelativeToRect(handle->geometry(), canvas, 2, canvas);  // right of the handle
//   ...
//   tag.setStringValue("12°");            // re-placed at once, never animated
//   tag.hideTag();                        // fades, then leaves the parent view
//
// Two modes: in parent-view mode the tag is a child of the given parent
// view; in own-window mode (`setUsesOwnWindow(true)`) it floats in the
// overlay layer of the positioning view's window, above all content. Either
// way the tag is drawn by a layer tree, so that the order-in and order-out
// animations (layer animations) carry the text with the balloon.
//
// Edges are the stored ones, with y growing upwards: 0 left, 1 below, 2
// right, 3 above; any other value centres the tag on the rectangle without
// an arrow (the effective edge is then 100).
//
// Will-show and will-hide are posted at once; did-show and did-hide when the
// order-in and order-out animations end (a tag shown or hidden without an
// animation posts neither). Notifications go to the services' centre with
// the controller as sender.
//
// Main thread only.

#include "platform/notify/NotificationCenter.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerView.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QFont>

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace tarnovel {

class ZQAbstractHelpTagController;
class ZQHelpTagContainer;

inline constexpr std::string_view kZQHelpTagWillShowNotification = "ZQHelpTagWillShowNotification";
inline constexpr std::string_view kZQHelpTagDidShowNotification = "ZQHelpTagDidShowNotification";
inline constexpr std::string_view kZQHelpTagWillHideNotification = "ZQHelpTagWillHideNotification";
inline constexpr std::string_view kZQHelpTagDidHideNotification = "ZQHelpTagDidHideNotification";

enum class ZQHelpTagAnimationType : long {
  none = 0,
  // Grows from the arrow tip in 0.1 s.
  pop = 1,
  // Springs out from the arrow tip in 0.4 s.
  bounce = 2,
  // Fades to nothing in 0.2 s.
  fade = 3,
};

// Receives the controller's four notifications (observed for that controller
// only) and clicks on the balloon.
class ZQHelpTagDelegate {
 public:
  virtual ~ZQHelpTagDelegate() = default;
  virtual void helpTagWillShow(const platform::Notification& notification) { (void)notification; }
  virtual void helpTagDidShow(const platform::Notification& notification) { (void)notification; }
  virtual void helpTagWillHide(const platform::Notification& notification) { (void)notification; }
  virtual void helpTagDidHide(const platform::Notification& notification) { (void)notification; }
  virtual void helpTagWasClicked(ZQAbstractHelpTagController& controller) { (void)controller; }
};

// The balloon: a white layer cut to the outline, with the arrow on the side
// facing the rectangle.
class ZQHelpTagView final : public platform::ui::Layer {
 public:
  static std::shared_ptr<ZQHelpTagView> make();
  int arrowEdge() const { return arrowEdge_; }
  void setArrowEdge(int edge);
  // The outline for the current bounds and arrow edge, in the layer's
  // coordinates (y down), cached until they change.
  const QPainterPath& helpTagPath();
  void invalidateHelpTagPath();

 protected:
  ZQHelpTagView() = default;
  void layoutSublayers() override;

 private:
  std::optional<QPainterPath> path_;
  int arrowEdge_ = 100;
  QSizeF pathSize_;
};

// The balloon's shadow, behind it; never takes a click.
class ZQHelpTagShadowView final : public platform::ui::Layer {
 public:
  static std::shared_ptr<ZQHelpTagShadowView> make();
  void updateShadow(const QPainterPath& balloonPath);

 protected:
  ZQHelpTagShadowView() = default;
};

class ZQAbstractHelpTagController : public platform::ui::ViewController {
 public:
  ZQAbstractHelpTagController();
  ~ZQAbstractHelpTagController() override;

  bool hasBeenShown() const { return hasBeenShown_; }
  bool usesOwnWindow() const { return usesOwnWindow_; }
  // Changing the mode while the tag shows is a usage error (logged); the
  // value is stored all the same.
  void setUsesOwnWindow(bool uses);
  bool alwaysUsesPreferredEdge() const { return alwaysUsesPreferredEdge_; }
  void setAlwaysUsesPreferredEdge(bool always) { alwaysUsesPreferredEdge_ = always; }
  bool closesWhenClicked() const { return closesWhenClicked_; }
  void setClosesWhenClicked(bool closes) { closesWhenClicked_ = closes; }
  bool isShown() const { return shown_; }
  const std::shared_ptr<ZQHelpTagDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ZQHelpTagDelegate> delegate);
  ZQHelpTagAnimationType orderInAnimationType() const { return orderIn_; }
  void setOrderInAnimationType(ZQHelpTagAnimationType type) { orderIn_ = type; }
  ZQHelpTagAnimationType orderOutAnimationType() const { return orderOut_; }
  void setOrderOutAnimationType(ZQHelpTagAnimationType type) { orderOut_ = type; }
  int preferredEdge() const { return preferredEdge_; }
  int effectiveEdge() const { return effectiveEdge_; }
  QWidget* positioningView() const { return positioningView_; }
  QWidget* parentView() const { return parentView_; }
  QRectF positioningRect() const { return positioningRect_; }
  QRectF boundingRect() const { return boundingRect_; }
  // In the parent view's coordinates; empty: the content of the window.
  // A change re-places a shown tag without animation.
  void setBoundingRect(QRectF rect);

  // Shows the tag by the rectangle (in the positioning view's coordinates;
  // an empty one means the view's bounds), on the preferred edge when there
  // is room. The parent view is needed in parent-view mode only.
  void showTagRelativeToRect(QRectF rect, QWidget* positioningView, int preferredEdge, QWidget* parentView);
  // Only while shown.
  void hideTag();
  // Only while shown: moves the tag to point at the rectangle; a change of
  // side is never animated.
  void updatePositioningRect(QRectF rect, bool animate);
  void updatePositioningRect(QRectF rect, int preferredEdge);
  // The balloon was clicked: the delegate hears of it, then the tag hides
  // when it closes when clicked.
  void helpTagWasClicked();

  // The tag's frame in the positioning view's window (y down) and its edge.
  struct TagFrame {
    QRectF frame;
    int edge = 100;
  };
  TagFrame calcTagFrame();
  // The order-in or order-out animation of the type, for the current edge;
  // null for none.
  std::shared_ptr<platform::ui::Animation> animationWithType(ZQHelpTagAnimationType type);

  // The balloon and its host (null until the view is built).
  ZQHelpTagView* helpTagView() const { return balloon_.get(); }
  ZQHelpTagContainer* container() const;
  // The layer the order animations run on.
  platform::ui::Layer* tagLayer() const { return tagLayer_.get(); }

 protected:
  QWidget* makeView() override;
  // Where the subclass's content goes: a sublayer of the balloon, inside
  // the outline.
  platform::ui::Layer* contentLayer() const { return balloon_.get(); }
  // The size the whole tag needs (balloon margins included).
  virtual QSizeF preferredTagSize() const { return {60, 34}; }
  // Lays the subclass's content out in the balloon's bounds.
  virtual void layoutContent(QRectF balloonBounds) { (void)balloonBounds; }

 private:
  void post(std::string_view name);
  void animationDidStop(const std::string& name, bool finished);
  void orderIn();
  void setUpConstraints();
  QWidget* hostFor(QWidget* positioningView) const;
  QRectF windowRectOf(QWidget* view, QRectF rect) const;
  void applyFrame(QRectF frameInWindow, bool animate);

  bool hasBeenShown_ = false;
  bool usesOwnWindow_ = false;
  bool alwaysUsesPreferredEdge_ = false;
  bool closesWhenClicked_ = false;
  bool shown_ = false;
  std::shared_ptr<ZQHelpTagDelegate> delegate_;
  std::array<platform::NotificationObserver, 4> delegateObservers_;
  ZQHelpTagAnimationType orderIn_ = ZQHelpTagAnimationType::none;
  ZQHelpTagAnimationType orderOut_ = ZQHelpTagAnimationType::fade;
  int preferredEdge_ = 1;
  QPointer<QWidget> positioningView_;
  int effectiveEdge_ = 100;
  QPointer<QWidget> parentView_;
  // The view the tag's placement is kept in (the parent view, or the
  // window's overlay layer); null until placed.
  QPointer<QWidget> constraintsHostView_;
  QRectF boundingRect_;
  QRectF positioningRect_;
  std::shared_ptr<platform::ui::Layer> tagLayer_;
  std::shared_ptr<ZQHelpTagShadowView> shadow_;
  std::shared_ptr<ZQHelpTagView> balloon_;
};

// The text tag: one line (or a few) of plain or rich text in the balloon.
class ZQHelpTagController : public ZQAbstractHelpTagController {
 public:
  enum class Size { regular, small, mini };

  ZQHelpTagController();

  Size size() const { return size_; }
  void setSize(Size size);
  QFont font() const { return font_; }
  void setFont(QFont font);
  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment alignment);
  // Plain text; the rich-text form is Qt's rich text (qtRichText of
  // LabelAndValueText.h). Either re-places a shown tag at once.
  const std::string& stringValue() const { return text_; }
  void setStringValue(std::string text);
  const QString& attributedStringValue() const { return richText_; }
  void setAttributedStringValue(QString richText);
  // The size the text takes (what the text field's constraints hold).
  QSizeF textSize() const;

 protected:
  QSizeF preferredTagSize() const override;
  void layoutContent(QRectF balloonBounds) override;
  QWidget* makeView() override;

 private:
  class TextLayer;
  void enforceTextFieldSize();

  Size size_ = Size::regular;
  QFont font_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  std::string text_;
  QString richText_;
  std::shared_ptr<TextLayer> textLayer_;
};

// The view of a tag: draws the layer tree and takes clicks only inside the
// balloon's outline, arrow included; clicks on the transparent margins and
// on the shadow reach the views below.
class ZQHelpTagContainer final : public platform::ui::LayerView {
 public:
  explicit ZQHelpTagContainer(ZQAbstractHelpTagController& controller);
  ZQAbstractHelpTagController& controller() const { return controller_; }
  View* hitTest(QPointF point) override;
  void mouseDown(const platform::ui::Event& event) override;
  // No contextual menu, not even one of the views behind.
  void rightMouseDown(const platform::ui::Event& event) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // A tag floating over a window follows the window's size.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ZQAbstractHelpTagController& controller_;
};

}  // namespace tarnovel
