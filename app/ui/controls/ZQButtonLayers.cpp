// The layers of ZQButton: the bezel in every style and state, the ring of
// the context-menu highlight, the edges the border mask leaves open, the
// opacity of disabled content and the focus ring.

#include "app/ui/controls/ZQButton.h"

#include "app/ui/controls/ZQDrawingUtilities.h"
#include "app/ui/controls/ZQTransactionExtensions.h"
#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/controls/ZQUIUtilities.h"
#include "platform/ui/Animation.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/QtGeometry.h"

#include <QtGui/QPainter>

namespace tarnovel {

using platform::ui::Layer;
using platform::ui::Mirror;
using platform::ui::Transaction;

namespace {

// The fill and border a bezel shows; invalid colours are none.
struct ButtonBezelColors {
  QColor fill;
  QColor border;
};

QColor buttonPressedEffect(const QColor& color) {
  return color.isValid() ? zq_shadowWithLevel(color, 0.15) : color;
}

}  // namespace

void ZQButton::ensureBezelLayer() {
  if (bezelLayer_) return;
  bezelLayer_ = Layer::make();
  bezelLayer_->setName("bezel");
  bezelLayer_->setFrame(QRectF(rect()));
  bezelLayer_->setActionForKey("backgroundColor", false);
  bezelLayer_->setActionForKey("opacity", false);
  rootLayer()->insertSublayer(bezelLayer_, 0);
  rootLayer()->setNeedsLayout();
}

void ZQButton::ensureBorderLayer() {
  if (borderLayer_) return;
  borderLayer_ = Layer::make();
  borderLayer_->setName("border");
  borderLayer_->setBorderWidth(2);
  rootLayer()->addSublayer(borderLayer_);
}

void ZQButton::ensureImageLayer() {
  if (imageLayer_) return;
  imageLayer_ = Layer::make();
  imageLayer_->setName("image");
  imageLayer_->setDelegate(this);
  for (const char* key : {"position", "bounds", "contentsScale", "contents"})
    imageLayer_->setActionForKey(key, false);
  rootLayer()->addSublayer(imageLayer_);
  rootLayer()->setNeedsLayout();
}

void ZQButton::ensureTitleLayer() {
  if (titleLayer_) return;
  titleLayer_ = Layer::make();
  titleLayer_->setName("title");
  titleLayer_->setDelegate(this);
  for (const char* key : {"bounds", "contentsScale", "contents"}) titleLayer_->setActionForKey(key, false);
  rootLayer()->addSublayer(titleLayer_);
  titleLayer_->setNeedsDisplay();
  rootLayer()->setNeedsLayout();
}

void ZQButton::setNeedsDisplay() {
  needsDisplay_ = true;
  if (!constructed_) return;
  update();
  platform::ui::EndOfTurn::coalesce(this, [self = QPointer<ZQButton>(this)] {
    if (self) self->displayIfNeeded();
  });
}

void ZQButton::displayIfNeeded() {
  if (!needsDisplay_) return;
  needsDisplay_ = false;
  updateLayer();
}

bool ZQButton::isBezelVisible() const {
  bool visible = bezelStyle() >= ZQButtonBezelStyleRounded;
  if (showsBezelOnlyWhileMouseInside_) visible = visible && mouseInside_;
  if (showsBezelOnlyWhenHighlighted_) visible = visible && isHighlighted();
  if (showsBezelOnlyWhenStateIsOn_ && state() == 0) visible = visible && isHighlighted();
  return visible;
}

void ZQButton::updateLayer() {
  needsDisplay_ = false;
  const bool visible = isBezelVisible();
  const ZQButtonBezelStyle style = bezelStyle();
  const bool on = state() != 0 && showsState_;
  const bool mixed = state() == -1;
  const bool pressed = isHighlighted();
  auto pressedOn = [this](const QColor& fill) {
    return allowsVibrancy() ? zq_shadowWithLevel(fill, 0.2) : zq_highlightWithLevel(fill, 0.1);
  };
  ButtonBezelColors colors;
  if (visible) {
    switch (style) {
      case ZQButtonBezelStyleRecessed:
        if (on) {
          colors.fill = mixed ? zq_white(1, 0.4) : zq_selectedControlBackgroundColorInsideBox();
          if (pressed) colors.fill = pressedOn(colors.fill);
        } else {
          colors.fill = pressed ? zq_highlightedControlBackgroundColor() : zq_white(1, 0);
        }
        break;
      case ZQButtonBezelStyleTranslucent:
        if (on) {
          colors.fill = mixed ? zq_white(1, 0.5) : zq_white(1, 0.7);
          if (pressed) colors.fill = pressedOn(colors.fill);
          colors.border = colors.fill;
        } else if (pressed) {
          colors.fill =
              highlightStyle_ == ZQButtonHighlightStyleDarken ? zq_white(0, 0.2) : zq_white(1, 0.17);
          colors.border = borderColor_.isValid() ? borderColor_ : zq_white(1, 0.2);
        } else {
          colors.border = borderColor_.isValid() ? borderColor_ : zq_white(1, 0.15);
        }
        break;
      case ZQButtonBezelStyleWhiteOutline:
        colors.border = zq_white(1, 0.6);
        if (on)
          colors.fill = pressed ? zq_white(0.9, 1) : zq_white(1, 1);
        else if (pressed)
          colors.fill = zq_white(1, 0.2);
        break;
      case ZQButtonBezelStyleCustomColors:
        colors.border = borderColor_;
        if (on) {
          colors.fill = mixed ? zq_white(1, 0.4) : zq_UIAccentColorDark();
          if (pressed) colors.fill = zq_highlightWithLevel(colors.fill, 0.1);
        } else {
          colors.fill = backgroundColor_.isValid() ? backgroundColor_ : QColor(Qt::white);
          if (pressed && !showsBezelOnlyWhenHighlighted_) {
            switch (highlightStyle_) {
              case ZQButtonHighlightStyleDarken:
                colors.fill = zq_shadowWithLevel(colors.fill, 0.2);
                if (colors.border.isValid()) colors.border = zq_shadowWithLevel(colors.border, 0.2);
                break;
              case ZQButtonHighlightStyleLighten:
                colors.fill = zq_highlightWithLevel(colors.fill, 0.15);
                if (colors.border.isValid()) colors.border = zq_highlightWithLevel(colors.border, 0.15);
                break;
              case ZQButtonHighlightStyleNone:
                break;
              default:
                colors.fill = buttonPressedEffect(colors.fill);
                colors.border = buttonPressedEffect(colors.border);
                break;
            }
          }
        }
        break;
      default:  // rounded, rounded white and every style above it
        if (on) {
          colors.fill = mixed ? zq_white(1, 0.4) : zq_selectedControlBackgroundColor();
          if (pressed) colors.fill = pressedOn(colors.fill);
        } else {
          colors.fill = pressed ? zq_highlightedControlBackgroundColor() : zq_controlBackgroundColor();
        }
        break;
    }
  }
  if (bezelLayer_) {
    bezelLayer_->setBorderWidth(colors.border.isValid() ? 1 : 0);
    bezelLayer_->setBorderColor(colors.border.isValid() ? colors.border : QColor(Qt::transparent));
    bezelLayer_->setBackgroundColor(colors.fill.isValid() ? colors.fill : QColor(Qt::transparent));
    bezelLayer_->setOpacity(isEnabled() ? 1.0 : 0.5);
    bezelLayer_->setMaskedCorners(
        Mirror::cornerMask(static_cast<unsigned>(ZQLayerCornerMask(roundedCornerMask()))));
    bezelLayer_->setCornerRadius(cornerRadius());
  }
  if (showsContextMenuHighlight_) ensureBorderLayer();
  updateContextMenuRing();
  for (const auto& layer : {titleLayer_, imageLayer_}) {
    if (!layer) continue;
    if (visible) {
      layer->setOpacity(isEnabled() ? 1.0 : 0.2);
    } else {
      layer->setOpacity(isEnabled() ? 1.0 : 0.5);
      layer->setShadowOpacity(0);
    }
  }
}

void ZQButton::updateContextMenuRing() {
  if (!borderLayer_) return;
  const double inset = state() != 0 ? 1 : 0;
  borderLayer_->setFrame(rootLayer()->bounds().adjusted(inset, inset, -inset, -inset));
  borderLayer_->setOpacity(showsContextMenuHighlight_ ? 1.0 : 0.0);
  borderLayer_->setMaskedCorners(
      Mirror::cornerMask(static_cast<unsigned>(ZQLayerCornerMask(roundedCornerMask()))));
  borderLayer_->setCornerRadius(cornerRadius() - inset + borderLayer_->borderWidth() / 2);
  borderLayer_->setBorderColor(state() != 0 ? QColor(Qt::black) : zq_selectedControlBackgroundColor());
}

void ZQButton::setShowsContextMenuHighlight(bool value) {
  if (value == showsContextMenuHighlight_) return;
  showsContextMenuHighlight_ = value;
  Transaction::begin();
  if (value) Transaction::setDisableActions(true);
  updateLayer();
  Transaction::commit();
}

void ZQButton::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  Transaction::begin();
  if (highlighted) Transaction::setDisableActions(true);
  const ZQButtonBezelStyle style = bezelStyle();
  if (style != ZQButtonBezelStyleNone && style != ZQButtonBezelStyleNoneWhite) {
    updateLayer();
  } else {
    if (imageLayer_) imageLayer_->setNeedsDisplay();
    if (titleLayer_) titleLayer_->setNeedsDisplay();
  }
  Transaction::commit();
  // Shows in the same frame as the click.
  update();
}

void ZQButton::setMouseInside(bool inside) {
  if (inside == mouseInside_) return;
  mouseInside_ = inside;
  zq_doWithActionsDisabled([this] { updateLayer(); });
}

// The bezel runs past the edges whose border bit is clear, by the corner
// radius, and a mask clips it back to the view: those edges meet the view's
// edge square and without a border line (so neighbours in a matrix share one).
void ZQButton::layoutSublayers(Layer& layer) {
  if (&layer != rootLayer().get()) return;
  layoutBackingLayer();
}

void ZQButton::layoutBackingLayer() {
  const QRectF bounds = rootLayer()->bounds();
  const Mirror mirror{bounds.height()};
  if (bezelLayer_) {
    const std::uint64_t mask = borderMask();
    if (mask == 15 || bounds.isEmpty()) {
      bezelLayer_->setFrame(bounds);
      bezelLayer_->setMask(nullptr);
      bezelMaskLayer_.reset();
    } else {
      const double r = cornerRadius();
      const bool left = mask & kZQBorderLeft, lower = mask & kZQBorderLower, right = mask & kZQBorderRight,
                 upper = mask & kZQBorderUpper;
      // With y up, as the edges are named.
      const QRectF bezel(bounds.x() - (left ? 0 : r), bounds.y() - (lower ? 0 : r),
                         bounds.width() + (left ? 0 : r) + (right ? 0 : r),
                         bounds.height() + (lower ? 0 : r) + (upper ? 0 : r));
      const QRectF clip(left ? 0 : r, lower ? 0 : r, bounds.width(), bounds.height());
      bezelLayer_->setFrame(mirror.rect(bezel));
      if (!bezelMaskLayer_) {
        bezelMaskLayer_ = Layer::make();
        bezelMaskLayer_->setName("bezelMask");
        bezelMaskLayer_->setBackgroundColor(Qt::black);
      }
      bezelMaskLayer_->setFrame(Mirror{bezel.height()}.rect(clip));
      bezelLayer_->setMask(bezelMaskLayer_);
    }
  }
  const ZQButtonContentLayout layout = calcLayoutForBounds(QRectF(0, 0, bounds.width(), bounds.height()));
  if (titleLayer_) {
    const QRectF frame = mirror.rect(layout.titleRect);
    if (frame.size() != titleLayer_->bounds().size()) titleLayer_->setNeedsDisplay();
    titleLayer_->setFrame(frame);
  }
  if (imageLayer_) {
    const QRectF frame = mirror.rect(layout.imageRect);
    if (frame.size() != imageLayer_->bounds().size()) imageLayer_->setNeedsDisplay();
    imageLayer_->setFrame(frame);
  }
}

void ZQButton::resizeEvent(QResizeEvent* event) {
  LayerView::resizeEvent(event);
  zq_doWithActionsDisabled([this] {
    updateLayer();
    rootLayer()->setNeedsLayout();
    rootLayer()->layoutIfNeeded();
  });
}

QPainterPath ZQButton::focusRingMask() const {
  const ZQButtonBezelStyle style = bezelStyle();
  if (style == ZQButtonBezelStyleNone || style == ZQButtonBezelStyleNoneWhite || !bezelLayer_) {
    QRectF content;
    for (const auto& layer : {imageLayer_, titleLayer_})
      if (layer && !layer->frame().isEmpty()) content |= layer->frame();
    QPainterPath path;
    if (!content.isEmpty()) path.addRoundedRect(content.adjusted(-2, -2, 2, 2), 3, 3);
    return path;
  }
  const QRectF shape = bezelLayer_->frame() & QRectF(rect());
  return ZQCreateRoundedRectPath(bezelLayer_->maskedCorners(), nullptr, bezelLayer_->cornerRadius(), shape);
}

void ZQButton::paintEvent(QPaintEvent* event) {
  displayIfNeeded();
  LayerView::paintEvent(event);
  if (!hasFocus()) return;
  const QPainterPath ring = focusRingMask();
  if (ring.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor accent = zq_UIAccentColorLight();
  accent.setAlphaF(0.75f);
  painter.setPen(QPen(accent, 3));
  painter.setBrush(Qt::NoBrush);
  painter.setClipRect(rect());
  painter.drawPath(ring);
}

void ZQButton::focusInEvent(QFocusEvent* event) {
  LayerView::focusInEvent(event);
  update();
}

void ZQButton::focusOutEvent(QFocusEvent* event) {
  LayerView::focusOutEvent(event);
  update();
}

QImage ZQButton::renderLayerSnapshot(Layer& layer) {
  const QRectF frame = layer.frame();
  QImage image((frame.size() * 2).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(-frame.topLeft());
  layer.render(painter);
  return image;
}

void ZQButton::animateContentChange(const std::shared_ptr<Layer>& layer, const QImage& before,
                                    const QRectF& beforeFrame) {
  using platform::ui::AnimationGroup;
  using platform::ui::BasicAnimation;
  using platform::ui::KeyframeAnimation;
  auto ghost = Layer::make();
  ghost->setName("contentsBefore");
  ghost->setFrame(beforeFrame);
  ghost->setContents(before);
  rootLayer()->addSublayer(ghost);
  auto makeGroup = [](double fromOpacity, double toOpacity) {
    auto scale = KeyframeAnimation::make("transform");
    scale->values = {QTransform(), QTransform::fromScale(0.6667, 0.6667), QTransform()};
    scale->duration = 0.25;
    auto fade = BasicAnimation::make("opacity");
    fade->fromValue = fromOpacity;
    fade->toValue = toOpacity;
    fade->duration = 0.25;
    auto group = AnimationGroup::make();
    group->animations = {scale, fade};
    group->duration = 0.25;
    return group;
  };
  auto out = makeGroup(1, 0);
  out->fillMode = platform::ui::Animation::FillMode::forwards;
  std::weak_ptr<Layer> weakGhost = ghost;
  out->completion = [weakGhost](bool) {
    if (auto g = weakGhost.lock()) g->removeFromSuperlayer();
  };
  ghost->addAnimation(out, "contents");
  layer->addAnimation(makeGroup(0, 1), "contents");
}

}  // namespace tarnovel
