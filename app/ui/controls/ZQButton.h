#pragma once

// The application's own push button, toggle button, checkbox and menu
// button: a view drawn by a few layers (bezel, context-menu ring, image,
// title), not a Qt button. It sends its action through the application
// object (to its target, or along the responder chain without one), tracks
// the mouse with a tracking session, and reports a checkbox's new state to
// its "state" binding.
//
//   auto* blind = new ZQButton();
//   blind->setTitle("Blind");
//   blind->setBezelStyle(ZQButtonBezelStyleRounded);
//   blind->setShowsState(true);                 // the on state changes the look
//   blind->setAction("toggleBlindMode:");       // nil target: the responder chain
//
//   auto* grid = new ZQButton();
//   grid->setTitle("Show Grid");
//   grid->setIsCheckbox(true);
//   grid->bindings().bind("state", DefaultsController::shared(), "values.ShowGrid");
//
//   auto* more = new ZQButton();
//   more->setTitle("Fixtures");
//   more->setIsMenuButton(true);                // arrow, bezel while pressed, acts on mouse-down
//
// Geometry. Sizes and rectangles of the content layout (calcLayout...,
// imageOriginWithSize) are given with y up, as the controls' drawings are
// specified, in the button's own coordinates: (0, 0) is the lower-left
// corner. imageRect() is in Qt's coordinates (y down). The corner mask and
// the border mask name the corners and edges of the button as seen: bit 1
// lower left / left edge, 2 lower right / lower edge, 4 upper right / right
// edge, 8 upper left / upper edge.
//
// Subclasses change the look and behaviour through the virtual accessors
// (bezelStyle, state, image, font, cornerRadius, ...): every algorithm reads
// them, never the fields.
//
// Main thread only.

#include "platform/notify/NotificationCenter.h"
#include "platform/notify/PropertyValue.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerView.h"
#include "platform/ui/Responder.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTextLayout;

namespace tarnovel {

namespace platform::ui {
class Menu;
class TrackingSession;
}  // namespace platform::ui

class ZQMatrix;

// Values are the stored numbers; 7 and above all draw as rounded white.
enum ZQButtonBezelStyle : std::uint8_t {
  ZQButtonBezelStyleNone = 0,          // no bezel; content in the control foreground colour
  ZQButtonBezelStyleNoneWhite = 1,     // no bezel; white content
  ZQButtonBezelStyleRounded = 2,       // filled rounded bezel; semibold black title while on
  ZQButtonBezelStyleRecessed = 3,      // like rounded, transparent while off; a capsule
  ZQButtonBezelStyleTranslucent = 4,   // translucent white fill and hairline border
  ZQButtonBezelStyleWhiteOutline = 5,  // white hairline outline; solid white while on
  ZQButtonBezelStyleCustomColors = 6,  // backgroundColor and borderColor; accent while on
  ZQButtonBezelStyleRoundedWhite = 7,  // rounded bezel, white content
};

// When the action is sent: bits of a set.
using ZQButtonActionMask = std::uint8_t;
inline constexpr ZQButtonActionMask ZQButtonActionMaskMouseDown = 1;
inline constexpr ZQButtonActionMask ZQButtonActionMaskMouseUp = 2;

enum ZQButtonHighlightStyle : std::int8_t {
  ZQButtonHighlightStyleNone = -1,    // pressing changes nothing
  ZQButtonHighlightStyleDefault = 0,  // the style's own pressed look
  ZQButtonHighlightStyleDarken = 1,
  ZQButtonHighlightStyleLighten = 2,
};

enum ZQButtonControlSize : std::int8_t {
  ZQButtonControlSizeDefault = 0,     // no intrinsic height
  ZQButtonControlSizeExtraLarge = 1,  // 36
  ZQButtonControlSizeLarge = 2,       // 28
  ZQButtonControlSizeRegular = 3,     // 23
  ZQButtonControlSizeCompact = 4,     // 22
};

// Where the image stands next to the title (the cell image positions of
// the stored interface data): above, to the right; any other value left.
inline constexpr std::uint64_t kZQImageLeft = 2;
inline constexpr std::uint64_t kZQImageRight = 3;
inline constexpr std::uint64_t kZQImageAbove = 5;

// Where an image without title stands in the button.
enum ZQImageAlignment : std::uint64_t {
  ZQImageAlignCenter = 0,
  ZQImageAlignTop = 1,
  ZQImageAlignTopLeft = 2,
  ZQImageAlignTopRight = 3,
  ZQImageAlignLeft = 4,
  ZQImageAlignBottom = 5,
  ZQImageAlignBottomLeft = 6,
  ZQImageAlignBottomRight = 7,
  ZQImageAlignRight = 8,
};

// Title alignments: left keeps the content at the left edge; every other
// value centres it.
inline constexpr std::int64_t kZQTextAlignmentLeft = 0;
inline constexpr std::int64_t kZQTextAlignmentRight = 1;
inline constexpr std::int64_t kZQTextAlignmentCenter = 2;

// The corner mask (rounded corners) and the border mask (edges that show
// the bezel's border and rounded corners) of the controls.
inline constexpr std::uint64_t kZQCornerLowerLeft = 1;
inline constexpr std::uint64_t kZQCornerLowerRight = 2;
inline constexpr std::uint64_t kZQCornerUpperRight = 4;
inline constexpr std::uint64_t kZQCornerUpperLeft = 8;
inline constexpr std::uint64_t kZQBorderLeft = 1;
inline constexpr std::uint64_t kZQBorderLower = 2;
inline constexpr std::uint64_t kZQBorderRight = 4;
inline constexpr std::uint64_t kZQBorderUpper = 8;

// No intrinsic width or height.
inline constexpr double kZQNoIntrinsicMetric = -1;

// Where the image and the title go inside the button (y up), and the
// narrowest the content can be.
struct ZQButtonContentLayout {
  QRectF imageRect;
  QRectF titleRect;
  double minWidth = 0;
};

class ZQButton : public platform::ui::LayerView,
                 public platform::ui::LayerDelegate,
                 public platform::ui::UserInterfaceItem {
 public:
  explicit ZQButton(QWidget* parent = nullptr);
  ~ZQButton() override;

  // ---- content

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  // In checkbox mode the checkbox picture for the state; else the image set.
  virtual platform::ui::Image image() const;
  void setImage(platform::ui::Image image);
  bool isCheckbox() const { return isCheckbox_; }
  void setIsCheckbox(bool isCheckbox);
  bool isMenuButton() const { return isMenuButton_; }
  void setIsMenuButton(bool isMenuButton);

  // ---- look

  bool showsBezelOnlyWhileMouseInside() const { return showsBezelOnlyWhileMouseInside_; }
  void setShowsBezelOnlyWhileMouseInside(bool value);
  bool showsBezelOnlyWhenHighlighted() const { return showsBezelOnlyWhenHighlighted_; }
  void setShowsBezelOnlyWhenHighlighted(bool value);
  bool showsBezelOnlyWhenStateIsOn() const { return showsBezelOnlyWhenStateIsOn_; }
  void setShowsBezelOnlyWhenStateIsOn(bool value);
  virtual ZQButtonBezelStyle bezelStyle() const { return bezelStyle_; }
  void setBezelStyle(ZQButtonBezelStyle style);
  ZQButtonControlSize controlSize() const { return controlSize_; }
  void setControlSize(ZQButtonControlSize size);
  std::int64_t insetLevel() const { return insetLevel_; }
  void setInsetLevel(std::int64_t level);
  ZQButtonHighlightStyle highlightStyle() const { return highlightStyle_; }
  void setHighlightStyle(ZQButtonHighlightStyle style) { highlightStyle_ = style; }
  // Invalid: derived (effectiveForegroundColor).
  const QColor& foregroundColor() const { return foregroundColor_; }
  void setForegroundColor(QColor color);
  const QColor& backgroundColor() const { return backgroundColor_; }
  virtual void setBackgroundColor(QColor color);
  const QColor& borderColor() const { return borderColor_; }
  void setBorderColor(QColor color);
  // The font set, else the system font (semibold while on for the rounded
  // and recessed styles).
  virtual QFont font() const;
  void setFont(std::optional<QFont> font);
  std::int64_t alignment() const { return alignment_; }
  void setAlignment(std::int64_t alignment);
  // 0 x 0: the image's own size.
  QSizeF imageSize() const { return imageSize_; }
  void setImageSize(QSizeF size);
  std::uint64_t imagePosition() const { return imagePosition_; }
  void setImagePosition(std::uint64_t position) { imagePosition_ = position; }
  std::uint64_t imageAlignment() const { return imageAlignment_; }
  void setImageAlignment(std::uint64_t alignment) { imageAlignment_ = alignment; }
  bool imageHugsTitle() const { return imageHugsTitle_; }
  void setImageHugsTitle(bool value) { imageHugsTitle_ = value; }
  bool showsState() const { return showsState_; }
  void setShowsState(bool value) { showsState_ = value; }
  bool wraps() const { return wraps_; }
  void setWraps(bool wraps);
  virtual std::uint64_t borderMask() const { return borderMask_; }
  void setBorderMask(std::uint64_t mask);
  virtual std::uint64_t roundedCornerMask() const { return roundedCornerMask_; }
  void setRoundedCornerMask(std::uint64_t mask);
  bool animatesChanges() const { return animatesChanges_; }
  void setAnimatesChanges(bool value) { animatesChanges_ = value; }
  bool refusesFirstResponder() const { return refusesFirstResponder_; }
  void setRefusesFirstResponder(bool value);

  // ---- state

  virtual bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  virtual bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  bool showsContextMenuHighlight() const { return showsContextMenuHighlight_; }
  void setShowsContextMenuHighlight(bool value);
  // 0 off, 1 on, -1 mixed.
  virtual std::int64_t state() const { return state_; }
  virtual void setState(std::int64_t state);

  // ---- action

  std::int64_t tag() const override { return tag_.load(); }
  void setTag(std::int64_t tag) { tag_ = tag; }
  // Null: the responder chain. Not owned; reads as null once it is gone.
  platform::ui::Responder* target() const { return target_.get(); }
  void setTarget(platform::ui::Responder* target);
  std::string action() const override;
  void setAction(std::string action);
  ZQButtonActionMask actionMask() const { return actionMask_.load(); }
  void setActionMask(ZQButtonActionMask mask) { actionMask_ = mask; }
  const platform::PropertyValue& representedObject() const { return representedObject_; }
  void setRepresentedObject(platform::PropertyValue object) { representedObject_ = std::move(object); }
  // Set by the matrix that owns the button.
  ZQMatrix* matrix() const;
  void setMatrix(ZQMatrix* matrix);
  // The modifier flags of the last mouse-down, the click count of the last
  // mouse-down or mouse-up.
  std::uint64_t mouseDownFlags() const { return mouseDownFlags_.load(); }
  std::int64_t clickCount() const { return clickCount_.load(); }
  // Whether the title was cut to fit when last drawn.
  bool titleIsTruncated() const { return titleIsTruncated_.load(); }

  // Bindings of the button: "state", "enabled", "title", "toolTip".
  platform::ui::Bindings& bindings() { return bindings_; }
  const platform::ui::Bindings& bindings() const { return bindings_; }
  // The context menu (shown with the ring of the context-menu highlight).
  void setMenu(std::shared_ptr<platform::ui::Menu> menu) { menu_ = std::move(menu); }
  const std::shared_ptr<platform::ui::Menu>& menu() const { return menu_; }

  // ---- derived values

  virtual QColor effectiveForegroundColor() const;
  virtual double horizontalPadding() const;
  virtual double innerSpacing() const;
  virtual double cornerRadius() const;
  virtual bool allowsVibrancy() const;
  // Width and height; kZQNoIntrinsicMetric where there is none.
  QSizeF intrinsicContentSize() const;
  void invalidateIntrinsicContentSize();
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // ---- layers (null until first needed)

  const std::shared_ptr<platform::ui::Layer>& bezelLayer() const { return bezelLayer_; }
  const std::shared_ptr<platform::ui::Layer>& borderLayer() const { return borderLayer_; }
  const std::shared_ptr<platform::ui::Layer>& imageLayer() const { return imageLayer_; }
  const std::shared_ptr<platform::ui::Layer>& titleLayer() const { return titleLayer_; }
  // Applies the look now (bezel colours, ring, content opacity).
  virtual void updateLayer();
  // Runs a pending updateLayer (setters mark it; drawing and the end of the
  // turn run it).
  void displayIfNeeded();
  // The rectangle the image is drawn in (Qt coordinates), empty without image.
  QRectF imageRect() const;
  // The focus ring's shape (Qt coordinates).
  virtual QPainterPath focusRingMask() const;
  QRectF focusRingMaskBounds() const { return QRectF(rect()); }

  // ---- content layout (y up)

  ZQButtonContentLayout calcLayoutForBounds(const QRectF& bounds) const;
  ZQButtonContentLayout calcLayoutForInteriorBounds(const QRectF& bounds) const;
  double calcMinWidth() const;
  // The title laid out in a container of the size: the used width and
  // height, each rounded up.
  virtual QSizeF calcTitleSizeWithBoundingSize(QSizeF size) const;
  static QPointF imageOriginWithSize(QSizeF size, const QRectF& bounds, std::uint64_t alignment);
  // Draws the image fitted into the rectangle (Qt coordinates), tinted as
  // the style and state ask.
  virtual void drawImage(const platform::ui::Image& image, QPainter& painter, const QRectF& rect);

  // ---- interaction

  // Sends the action (to the target or the chain) or, without one, the
  // matrix's action with this button as the clicked one.
  void sendAction();
  // Sends as sendAction does when the mask shares a bit with the action
  // mask (of the button, or of the matrix); whether it was sent.
  bool maybeSendActionWithMask(ZQButtonActionMask mask);
  // A click made in code: pressed now, the action 0.1 s later.
  void performClick();
  void performClickAndSendActionImmediately();
  void sendPendingAction();
  void unhighlightAndSendAction();
  void unhighlight();
  // Ends a click after the mouse-down action (read right after sending it).
  void cancelMouseTracking() { cancelMouseTracking_ = true; }
  bool isDueToPerformAction() const { return isDueToPerformAction_; }
  bool isMouseInside() const { return mouseInside_; }
  virtual void noteWindowActiveStateChanged();

  // ---- Responder and View

  bool acceptsFirstResponder() const override;
  platform::ui::View* hitTest(QPointF point) override;
  void mouseDown(const platform::ui::Event& event) override;
  void mouseEntered(const platform::ui::Event& event) override;
  void mouseExited(const platform::ui::Event& event) override;
  void keyDown(const platform::ui::Event& event) override;
  std::shared_ptr<platform::ui::Menu> menuForEvent(const platform::ui::Event& event) override;
  std::string responderDescription() const override;

  // ---- LayerDelegate

  void drawLayer(platform::ui::Layer& layer, QPainter& painter) override;
  void layoutSublayers(platform::ui::Layer& layer) override;

  // The text layout every button measures and draws its title with.
  static QTextLayout& sharedTextLayout();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

  void setNeedsDisplay();
  void setMouseInside(bool inside);
  void ensureBezelLayer();
  void ensureBorderLayer();
  void ensureImageLayer();
  void ensureTitleLayer();
  // Whether the bezel shows now.
  bool isBezelVisible() const;

 private:
  struct TitleMetrics;
  TitleMetrics layoutTitle(QSizeF container) const;
  void drawTitle(platform::ui::Layer& layer, QPainter& painter);
  void updateContextMenuRing();
  void layoutBackingLayer();
  void updateToolTip();
  // The old content fades out of a ghost of the layer while the new fades
  // in, both scaling down and back (the change animation).
  void animateContentChange(const std::shared_ptr<platform::ui::Layer>& layer, const QImage& before,
                            const QRectF& beforeFrame);
  static QImage renderLayerSnapshot(platform::ui::Layer& layer);
  void observeWindow();
  void applyBinding(const std::string& binding, const platform::ui::BoundValue& value);
  void updateFocusPolicy();
  void finishTracking(bool inside);

  std::string title_;
  platform::ui::Image image_;
  bool isCheckbox_ = false;
  bool isMenuButton_ = false;
  bool showsBezelOnlyWhileMouseInside_ = false;
  bool showsBezelOnlyWhenHighlighted_ = false;
  bool showsBezelOnlyWhenStateIsOn_ = false;
  ZQButtonBezelStyle bezelStyle_ = ZQButtonBezelStyleNone;
  ZQButtonControlSize controlSize_ = ZQButtonControlSizeDefault;
  std::int64_t insetLevel_ = 2;
  ZQButtonHighlightStyle highlightStyle_ = ZQButtonHighlightStyleDefault;
  QColor foregroundColor_;
  QColor backgroundColor_;
  QColor borderColor_;
  std::optional<QFont> font_;
  std::int64_t alignment_ = kZQTextAlignmentCenter;
  QSizeF imageSize_{0, 0};
  std::uint64_t imagePosition_ = 0;
  std::uint64_t imageAlignment_ = ZQImageAlignCenter;
  bool imageHugsTitle_ = false;
  bool showsState_ = false;
  bool wraps_ = false;
  std::uint64_t borderMask_ = 255;
  std::uint64_t roundedCornerMask_ = 255;
  bool animatesChanges_ = false;
  bool refusesFirstResponder_ = false;
  bool enabled_ = true;
  bool highlighted_ = false;
  bool showsContextMenuHighlight_ = false;
  std::int64_t state_ = 0;
  std::atomic<std::int64_t> tag_{0};
  platform::ui::ResponderRef target_;
  std::string action_;
  std::atomic<ZQButtonActionMask> actionMask_{ZQButtonActionMaskMouseUp};
  platform::PropertyValue representedObject_;
  QPointer<QWidget> matrix_;  // the ZQMatrix
  std::atomic<std::uint64_t> mouseDownFlags_{0};
  std::atomic<std::int64_t> clickCount_{0};
  std::atomic<bool> titleIsTruncated_{false};

  std::shared_ptr<platform::ui::Layer> bezelLayer_;
  std::shared_ptr<platform::ui::Layer> bezelMaskLayer_;
  std::shared_ptr<platform::ui::Layer> borderLayer_;
  std::shared_ptr<platform::ui::Layer> imageLayer_;
  std::shared_ptr<platform::ui::Layer> titleLayer_;

  int hoverTrackingArea_ = 0;
  mutable double cachedIntrinsicWidth_ = -1;
  bool mouseInside_ = false;
  bool isDueToPerformAction_ = false;
  bool cancelMouseTracking_ = false;
  bool animateTitle_ = false;
  bool animateImage_ = false;
  bool needsDisplay_ = true;
  bool constructed_ = false;
  std::shared_ptr<platform::ui::TrackingSession> session_;
  std::shared_ptr<platform::ui::Menu> menu_;
  QPointer<QWidget> observedWindow_;
  std::vector<platform::NotificationObserver> windowObservers_;
  platform::ui::Bindings bindings_;
};

}  // namespace tarnovel
