#include "app/ui/controls/ZQButton.h"

#include "app/ui/controls/ZQDrawingUtilities.h"
#include "app/ui/controls/ZQMatrix.h"
#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/controls/ZQUIUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/TrackingSession.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QTextLayout>

#include <cmath>

namespace tarnovel {

using platform::ui::Image;

ZQButton::ZQButton(QWidget* parent)
    : LayerView(parent), bindings_([this](const std::string& binding, const platform::ui::BoundValue& value) {
        applyBinding(binding, value);
      }) {
  rootLayer()->setDelegate(this);
  rootLayer()->setName("ZQButton");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  constructed_ = true;
  setNeedsDisplay();
  rootLayer()->setNeedsLayout();
}

ZQButton::~ZQButton() {
  platform::ui::DelayedPerforms::cancelAll(this);
  if (session_) session_->end();
  // The layers outlive nothing that draws through this delegate.
  for (auto* layer : {rootLayer().get(), imageLayer_.get(), titleLayer_.get()})
    if (layer != nullptr) layer->setDelegate(nullptr);
}

// ---- content

void ZQButton::setTitle(std::string title) {
  if (title == title_) return;
  const bool animate = animatesChanges_ && titleLayer_ && !titleLayer_->bounds().isEmpty();
  std::optional<std::pair<QImage, QRectF>> before;
  if (animate) before = {renderLayerSnapshot(*titleLayer_), titleLayer_->frame()};
  title_ = std::move(title);
  ensureTitleLayer();
  titleLayer_->setNeedsDisplay();
  setNeedsDisplay();
  rootLayer()->setNeedsLayout();
  invalidateIntrinsicContentSize();
  if (before) {
    animateTitle_ = true;
    animateContentChange(titleLayer_, before->first, before->second);
    animateTitle_ = false;
  }
}

Image ZQButton::image() const {
  if (isCheckbox_) {
    const QSizeF size = imageSize_.isEmpty() ? QSizeF(16, 16) : imageSize_;
    return checkboxImageWithSize(size, state(), false);
  }
  return image_;
}

void ZQButton::setImage(Image image) {
  if (image == image_) return;
  const bool animate = animatesChanges_ && imageLayer_ && !imageLayer_->bounds().isEmpty();
  std::optional<std::pair<QImage, QRectF>> before;
  if (animate) before = {renderLayerSnapshot(*imageLayer_), imageLayer_->frame()};
  image_ = std::move(image);
  ensureImageLayer();
  setNeedsDisplay();
  rootLayer()->setNeedsLayout();
  invalidateIntrinsicContentSize();
  imageLayer_->setNeedsDisplay();
  if (before) {
    animateImage_ = true;
    animateContentChange(imageLayer_, before->first, before->second);
    animateImage_ = false;
  }
}

void ZQButton::setIsCheckbox(bool isCheckbox) {
  if (isCheckbox == isCheckbox_) return;
  isCheckbox_ = isCheckbox;
  ensureImageLayer();
  alignment_ = isCheckbox ? kZQTextAlignmentLeft : kZQTextAlignmentCenter;
  imageSize_ = QSizeF(16, 16);
  imageLayer_->setNeedsDisplay();
  if (titleLayer_) titleLayer_->setNeedsDisplay();
  setNeedsDisplay();
  rootLayer()->setNeedsLayout();
  invalidateIntrinsicContentSize();
}

void ZQButton::setIsMenuButton(bool isMenuButton) {
  if (isMenuButton == isMenuButton_) return;
  isMenuButton_ = isMenuButton;
  if (!isMenuButton) return;
  setBezelStyle(ZQButtonBezelStyleRounded);
  setShowsBezelOnlyWhenHighlighted(true);
  const Image arrow = Image::named("MenuArrowDownTemplate");
  setImage(arrow);
  const QSizeF own = arrow.size();
  const double height = own.width() > 0 ? std::round(9 * own.height() / own.width()) : 9;
  setImageSize(QSizeF(9, height));
  setImagePosition(kZQImageRight);
  setImageHugsTitle(true);
  setImageAlignment(ZQImageAlignLeft);
  setAlignment(kZQTextAlignmentLeft);
  setActionMask(ZQButtonActionMaskMouseDown);
}

// ---- look

void ZQButton::setShowsBezelOnlyWhileMouseInside(bool value) {
  if (value == showsBezelOnlyWhileMouseInside_) return;
  showsBezelOnlyWhileMouseInside_ = value;
  if (value) {
    if (hoverTrackingArea_ == 0)
      hoverTrackingArea_ =
          addTrackingArea(QRectF(), TrackingArea::enteredAndExited | TrackingArea::inVisibleRect);
  } else if (hoverTrackingArea_ != 0) {
    removeTrackingArea(hoverTrackingArea_);
    hoverTrackingArea_ = 0;
  }
  setNeedsDisplay();
}

void ZQButton::setShowsBezelOnlyWhenHighlighted(bool value) {
  if (value == showsBezelOnlyWhenHighlighted_) return;
  showsBezelOnlyWhenHighlighted_ = value;
  setNeedsDisplay();
}

void ZQButton::setShowsBezelOnlyWhenStateIsOn(bool value) {
  if (value == showsBezelOnlyWhenStateIsOn_) return;
  showsBezelOnlyWhenStateIsOn_ = value;
  setNeedsDisplay();
}

void ZQButton::setBezelStyle(ZQButtonBezelStyle style) {
  if (style == bezelStyle_) return;
  bezelStyle_ = style;
  ensureBezelLayer();
  setNeedsDisplay();
  invalidateIntrinsicContentSize();
  if (titleLayer_) titleLayer_->setNeedsDisplay();
  if (imageLayer_) imageLayer_->setNeedsDisplay();
}

void ZQButton::setControlSize(ZQButtonControlSize size) {
  if (size == controlSize_) return;
  controlSize_ = size;
  setNeedsDisplay();
}

void ZQButton::setInsetLevel(std::int64_t level) {
  if (level == insetLevel_) return;
  insetLevel_ = level;
  setNeedsDisplay();
}

void ZQButton::setRoundedCornerMask(std::uint64_t mask) {
  if (mask == roundedCornerMask_) return;
  roundedCornerMask_ = mask;
  setNeedsDisplay();
}

void ZQButton::setBackgroundColor(QColor color) {
  if (color == backgroundColor_) return;
  backgroundColor_ = color;
  setNeedsDisplay();
}

void ZQButton::setBorderColor(QColor color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  setNeedsDisplay();
}

void ZQButton::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  updateFocusPolicy();
  setNeedsDisplay();
}

void ZQButton::setForegroundColor(QColor color) {
  if (color == foregroundColor_) return;
  foregroundColor_ = color;
  if (titleLayer_) titleLayer_->setNeedsDisplay();
  if (imageLayer_) imageLayer_->setNeedsDisplay();
}

void ZQButton::setFont(std::optional<QFont> font) {
  if (font == font_) return;
  font_ = std::move(font);
  invalidateIntrinsicContentSize();
  rootLayer()->setNeedsLayout();
  if (titleLayer_) titleLayer_->setNeedsDisplay();
}

void ZQButton::setAlignment(std::int64_t alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  invalidateIntrinsicContentSize();
  rootLayer()->setNeedsLayout();
  if (titleLayer_) titleLayer_->setNeedsDisplay();
}

void ZQButton::setWraps(bool wraps) {
  if (wraps == wraps_) return;
  wraps_ = wraps;
  invalidateIntrinsicContentSize();
  rootLayer()->setNeedsLayout();
  if (titleLayer_) titleLayer_->setNeedsDisplay();
}

void ZQButton::setImageSize(QSizeF size) {
  if (size == imageSize_) return;
  imageSize_ = size;
  invalidateIntrinsicContentSize();
  if (isCheckbox_) {
    rootLayer()->setNeedsLayout();
    if (imageLayer_) imageLayer_->setNeedsDisplay();
  }
}

void ZQButton::setBorderMask(std::uint64_t mask) {
  if (mask == borderMask_) return;
  borderMask_ = mask;
  rootLayer()->setNeedsLayout();
}

void ZQButton::setRefusesFirstResponder(bool value) {
  refusesFirstResponder_ = value;
  updateFocusPolicy();
}

// ---- state

void ZQButton::setState(std::int64_t state) {
  if (state == state_) return;
  state_ = state;
  const ZQButtonBezelStyle style = bezelStyle();
  if (isCheckbox_) {
    if (imageLayer_) imageLayer_->setNeedsDisplay();
    setNeedsDisplay();
  } else if (showsState_) {
    setNeedsDisplay();
    if (style == ZQButtonBezelStyleRounded || style == ZQButtonBezelStyleRecessed) {
      if (titleLayer_) titleLayer_->setNeedsDisplay();
      if (imageLayer_) imageLayer_->setNeedsDisplay();
      rootLayer()->setNeedsLayout();
    } else if (style == ZQButtonBezelStyleTranslucent) {
      if (titleLayer_) titleLayer_->setNeedsDisplay();
      if (imageLayer_) imageLayer_->setNeedsDisplay();
    } else if (style == ZQButtonBezelStyleNone || style == ZQButtonBezelStyleNoneWhite) {
      if (imageLayer_) imageLayer_->setNeedsDisplay();
    }
  } else if (showsBezelOnlyWhenStateIsOn_) {
    setNeedsDisplay();
  }
  // The rounded and recessed titles are semibold while on.
  if (style == ZQButtonBezelStyleRounded || style == ZQButtonBezelStyleRecessed)
    invalidateIntrinsicContentSize();
}

// ---- action

void ZQButton::setTarget(platform::ui::Responder* target) {
  target_ = target != nullptr ? target->ref() : platform::ui::ResponderRef();
}

std::string ZQButton::action() const {
  return action_;
}

void ZQButton::setAction(std::string action) {
  action_ = std::move(action);
}

ZQMatrix* ZQButton::matrix() const {
  return static_cast<ZQMatrix*>(matrix_.data());
}

void ZQButton::setMatrix(ZQMatrix* matrix) {
  matrix_ = matrix;
}

// ---- derived values

QFont ZQButton::font() const {
  if (font_) return *font_;
  QFont system = QGuiApplication::font();
  system.setPixelSize(platform::ui::kSystemFontSize);
  const ZQButtonBezelStyle style = bezelStyle();
  const bool semibold =
      (style == ZQButtonBezelStyleRounded || style == ZQButtonBezelStyleRecessed) && state() != 0;
  system.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
  return system;
}

QColor ZQButton::effectiveForegroundColor() const {
  if (foregroundColor_.isValid()) return foregroundColor_;
  const bool on = state() != 0;
  switch (bezelStyle()) {
    case ZQButtonBezelStyleNone: {
      QColor color = zq_controlForegroundColor();
      if (isHighlighted() && !isCheckbox_ && highlightStyle_ != ZQButtonHighlightStyleNone)
        color.setAlphaF(0.75f);
      return color;
    }
    case ZQButtonBezelStyleNoneWhite:
      return Qt::white;
    case ZQButtonBezelStyleRounded:
    case ZQButtonBezelStyleRecessed:
    case ZQButtonBezelStyleTranslucent:
      return on ? QColor(Qt::black) : zq_controlForegroundColor();
    case ZQButtonBezelStyleWhiteOutline:
      return on ? Qt::black : Qt::white;
    case ZQButtonBezelStyleCustomColors:
      return Qt::black;
    default:
      return Qt::white;
  }
}

double ZQButton::horizontalPadding() const {
  const ZQButtonBezelStyle style = bezelStyle();
  if (isMenuButton_ && showsBezelOnlyWhenHighlighted_) return 4;
  if (style == ZQButtonBezelStyleRecessed) return 5;
  if (style >= ZQButtonBezelStyleRounded) return 8;
  return 0;
}

double ZQButton::innerSpacing() const {
  if (imagePosition_ == kZQImageAbove) return 4;
  if (isCheckbox_) return 6;
  if (isMenuButton_) return 4;
  if (controlSize_ == ZQButtonControlSizeCompact) return 6;
  return 8;
}

double ZQButton::cornerRadius() const {
  if (controlSize_ == ZQButtonControlSizeRegular || controlSize_ == ZQButtonControlSizeCompact ||
      bezelStyle() == ZQButtonBezelStyleRecessed)
    return height() / 2.0;
  return ZQCornerRadiusForInsetLevel(insetLevel_);
}

bool ZQButton::allowsVibrancy() const {
  switch (bezelStyle()) {
    case ZQButtonBezelStyleNone:
    case ZQButtonBezelStyleRounded:
    case ZQButtonBezelStyleRecessed:
    case ZQButtonBezelStyleTranslucent:
    case ZQButtonBezelStyleRoundedWhite:
      return true;
    default:
      return false;
  }
}

QSizeF ZQButton::intrinsicContentSize() const {
  if (cachedIntrinsicWidth_ < 0) {
    double width = calcMinWidth();
    if (bezelStyle() >= ZQButtonBezelStyleRounded && image().isNull() && alignment_ == kZQTextAlignmentCenter)
      width += controlSize_ == ZQButtonControlSizeRegular   ? 2
               : controlSize_ == ZQButtonControlSizeCompact ? 8
                                                            : 12;
    cachedIntrinsicWidth_ = width;
  }
  double height = kZQNoIntrinsicMetric;
  switch (controlSize_) {
    case ZQButtonControlSizeExtraLarge:
      height = 36;
      break;
    case ZQButtonControlSizeLarge:
      height = 28;
      break;
    case ZQButtonControlSizeRegular:
      height = 23;
      break;
    case ZQButtonControlSizeCompact:
      height = 22;
      break;
    default:
      break;
  }
  return {cachedIntrinsicWidth_, height};
}

void ZQButton::invalidateIntrinsicContentSize() {
  cachedIntrinsicWidth_ = -1;
  if (constructed_) updateGeometry();
}

QSize ZQButton::sizeHint() const {
  const QSizeF size = intrinsicContentSize();
  const int fallbackHeight = 23;
  return {static_cast<int>(std::ceil(std::max(0.0, size.width()))),
          size.height() >= 0 ? static_cast<int>(std::ceil(size.height())) : fallbackHeight};
}

QSize ZQButton::minimumSizeHint() const {
  return {0, sizeHint().height()};
}

bool ZQButton::acceptsFirstResponder() const {
  // Controls take the focus by Tab (the framework's full keyboard access).
  return !refusesFirstResponder_ && isEnabled();
}

std::string ZQButton::responderDescription() const {
  if (!title_.empty()) return "<ZQButton: " + title_ + " (" + action_ + ")>";
  if (!image_.isNull() && !image_.name().empty())
    return "<ZQButton: " + image_.name() + " (" + action_ + ")>";
  if (!action_.empty()) return "<ZQButton: " + action_ + ">";
  return LayerView::responderDescription();
}

void ZQButton::updateFocusPolicy() {
  setFocusPolicy(acceptsFirstResponder() ? Qt::TabFocus : Qt::NoFocus);
  if (!acceptsFirstResponder() && hasFocus()) clearFocus();
}

void ZQButton::applyBinding(const std::string& binding, const platform::ui::BoundValue& value) {
  if (binding == platform::ui::kStateBinding || binding == platform::ui::kValueBinding) {
    if (value.marker == platform::ui::SelectionMarker::multipleValues) {
      setState(-1);
    } else if (auto on = value.value.as<bool>()) {
      setState(*on ? 1 : 0);
    } else if (auto number = value.value.as<std::int64_t>()) {
      setState(*number);
    } else if (auto real = value.value.as<double>()) {
      setState(static_cast<std::int64_t>(*real));
    } else {
      setState(0);
    }
  } else if (binding == platform::ui::kEnabledBinding) {
    setEnabled(value.value.as<bool>().value_or(true));
  } else if (binding == "title") {
    setTitle(value.value.as<std::string>().value_or(""));
  } else if (binding == platform::ui::kToolTipBinding) {
    setToolTip(QString::fromStdString(value.value.as<std::string>().value_or("")));
  }
}

}  // namespace tarnovel
