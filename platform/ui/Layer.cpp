#include "platform/ui/Layer.h"

#include "platform/ui/LayerView.h"
#include "platform/ui/PaintHelpers.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QTextOption>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace tarnovel::platform::ui {

namespace {

template <typename T>
T get(const std::optional<AnimatableValue>& value, const T& fallback) {
  if (value)
    if (const T* held = std::get_if<T>(&*value)) return *held;
  return fallback;
}

// The scale from a layer's points to device pixels.
double deviceScale(const QPainter& painter) {
  const QTransform t = painter.combinedTransform();
  const double scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  return std::max(0.01, scale * ratio);
}

QRectF gravityRect(Layer::Gravity gravity, const QRectF& bounds, QSizeF image) {
  if (image.isEmpty()) return bounds;
  switch (gravity) {
    case Layer::Gravity::resize:
      return bounds;
    case Layer::Gravity::resizeAspect:
    case Layer::Gravity::resizeAspectFill: {
      const double sx = bounds.width() / image.width(), sy = bounds.height() / image.height();
      const double s = gravity == Layer::Gravity::resizeAspect ? std::min(sx, sy) : std::max(sx, sy);
      QRectF r(0, 0, image.width() * s, image.height() * s);
      r.moveCenter(bounds.center());
      return r;
    }
    case Layer::Gravity::center: {
      QRectF r(QPointF(), image);
      r.moveCenter(bounds.center());
      return r;
    }
    case Layer::Gravity::top:
      return QRectF(bounds.center().x() - image.width() / 2, bounds.top(), image.width(), image.height());
    case Layer::Gravity::bottom:
      return QRectF(bounds.center().x() - image.width() / 2, bounds.bottom() - image.height(), image.width(),
                    image.height());
    case Layer::Gravity::left:
      return QRectF(bounds.left(), bounds.center().y() - image.height() / 2, image.width(), image.height());
    case Layer::Gravity::right:
      return QRectF(bounds.right() - image.width(), bounds.center().y() - image.height() / 2, image.width(),
                    image.height());
  }
  return bounds;
}

}  // namespace

std::shared_ptr<Layer> Layer::make() {
  return std::shared_ptr<Layer>(new Layer());
}

Layer::Layer() = default;

Layer::~Layer() {
  for (auto& sublayer : sublayers_) sublayer->superlayer_ = nullptr;
  for (auto& running : animations_)
    if (running.transactionDone) running.transactionDone();
  AnimationEngine::shared().layerDestroyed(this);
}

// -- tree

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
  insertSublayer(std::move(layer), sublayers_.size());
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
  if (!layer || layer.get() == this) return;
  layer->removeFromSuperlayer();
  layer->superlayer_ = this;
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(std::min(index, sublayers_.size())),
                    std::move(layer));
  changed();
}

void Layer::removeFromSuperlayer() {
  Layer* parent = superlayer_;
  if (parent == nullptr) return;
  auto self = shared_from_this();
  std::erase(parent->sublayers_, self);
  superlayer_ = nullptr;
  parent->changed();
}

LayerView* Layer::hostView() const {
  const Layer* layer = this;
  while (layer->superlayer_ != nullptr) layer = layer->superlayer_;
  return layer->host_;
}

void Layer::changed() {
  if (LayerView* view = hostView()) view->layerTreeChanged();
}

// -- geometry

void Layer::setBounds(QRectF bounds) {
  setAnimatable("bounds", bounds);
  setNeedsLayout();
}

void Layer::setPosition(QPointF position) {
  setAnimatable("position", position);
}

void Layer::setAnchorPoint(QPointF anchor) {
  anchor_ = anchor;
  changed();
}

QRectF Layer::frame() const {
  return QRectF(position_.x() - anchor_.x() * bounds_.width(), position_.y() - anchor_.y() * bounds_.height(),
                bounds_.width(), bounds_.height());
}

void Layer::setFrame(QRectF frame) {
  setBounds(QRectF(bounds_.topLeft(), frame.size()));
  setPosition(QPointF(frame.x() + anchor_.x() * frame.width(), frame.y() + anchor_.y() * frame.height()));
}

void Layer::setTransform(const QTransform& transform) {
  setAnimatable("transform", transform);
}

QTransform Layer::presentationTransformToSuperlayer() const {
  const QRectF b = get<QRectF>(presentationValue("bounds"), bounds_);
  const QPointF p = get<QPointF>(presentationValue("position"), position_);
  const QTransform t = get<QTransform>(presentationValue("transform"), transform_);
  return QTransform::fromTranslate(-(b.x() + anchor_.x() * b.width()), -(b.y() + anchor_.y() * b.height())) *
         t * QTransform::fromTranslate(p.x(), p.y());
}

QPointF Layer::convertToSuperlayer(QPointF point) const {
  const QTransform m = QTransform::fromTranslate(-(bounds_.x() + anchor_.x() * bounds_.width()),
                                                 -(bounds_.y() + anchor_.y() * bounds_.height())) *
                       transform_ * QTransform::fromTranslate(position_.x(), position_.y());
  return m.map(point);
}

QPointF Layer::convertFromSuperlayer(QPointF point) const {
  const QTransform m = QTransform::fromTranslate(-(bounds_.x() + anchor_.x() * bounds_.width()),
                                                 -(bounds_.y() + anchor_.y() * bounds_.height())) *
                       transform_ * QTransform::fromTranslate(position_.x(), position_.y());
  bool invertible = false;
  const QTransform inverse = m.inverted(&invertible);
  return invertible ? inverse.map(point) : QPointF(-1e9, -1e9);
}

// -- look

void Layer::setOpacity(double opacity) {
  setAnimatable("opacity", std::clamp(opacity, 0.0, 1.0));
}
void Layer::setHidden(bool hidden) {
  hidden_ = hidden;
  changed();
}
void Layer::setBackgroundColor(QColor color) {
  setAnimatable("backgroundColor", color);
}
void Layer::setBorderColor(QColor color) {
  setAnimatable("borderColor", color);
}
void Layer::setBorderWidth(double width) {
  setAnimatable("borderWidth", std::max(0.0, width));
}
void Layer::setCornerRadius(double radius) {
  setAnimatable("cornerRadius", std::max(0.0, radius));
}
void Layer::setMaskedCorners(unsigned corners) {
  maskedCorners_ = corners & kAllCorners;
  changed();
}
void Layer::setMasksToBounds(bool masks) {
  masksToBounds_ = masks;
  changed();
}
void Layer::setMask(std::shared_ptr<Layer> mask) {
  mask_ = std::move(mask);
  changed();
}
void Layer::setShadowColor(QColor color) {
  shadowColor_ = color;
  changed();
}
void Layer::setShadowOpacity(double opacity) {
  setAnimatable("shadowOpacity", std::clamp(opacity, 0.0, 1.0));
}
void Layer::setShadowRadius(double radius) {
  setAnimatable("shadowRadius", std::max(0.0, radius));
}
void Layer::setShadowOffset(QPointF offset) {
  setAnimatable("shadowOffset", offset);
}
void Layer::setShadowPath(std::optional<QPainterPath> path) {
  shadowPath_ = std::move(path);
  changed();
}
void Layer::setContents(QImage image) {
  contents_ = std::move(image);
  changed();
}
void Layer::setContentsGravity(Gravity gravity) {
  gravity_ = gravity;
  changed();
}
void Layer::setContentsScale(double scale) {
  contentsScale_ = std::max(0.1, scale);
  setNeedsDisplay();
}

// -- animatable values

std::optional<AnimatableValue> Layer::modelValue(const std::string& key) const {
  if (key == "opacity") return opacity_;
  if (key == "position") return position_;
  if (key == "bounds") return bounds_;
  if (key == "transform") return transform_;
  if (key == "backgroundColor") return backgroundColor_;
  if (key == "borderColor") return borderColor_;
  if (key == "borderWidth") return borderWidth_;
  if (key == "cornerRadius") return cornerRadius_;
  if (key == "shadowOpacity") return shadowOpacity_;
  if (key == "shadowRadius") return shadowRadius_;
  if (key == "shadowOffset") return shadowOffset_;
  return std::nullopt;
}

void Layer::storeValue(const std::string& key, const AnimatableValue& value) {
  if (key == "opacity")
    opacity_ = get<double>(value, opacity_);
  else if (key == "position")
    position_ = get<QPointF>(value, position_);
  else if (key == "bounds")
    bounds_ = get<QRectF>(value, bounds_);
  else if (key == "transform")
    transform_ = get<QTransform>(value, transform_);
  else if (key == "backgroundColor")
    backgroundColor_ = get<QColor>(value, backgroundColor_);
  else if (key == "borderColor")
    borderColor_ = get<QColor>(value, borderColor_);
  else if (key == "borderWidth")
    borderWidth_ = get<double>(value, borderWidth_);
  else if (key == "cornerRadius")
    cornerRadius_ = get<double>(value, cornerRadius_);
  else if (key == "shadowOpacity")
    shadowOpacity_ = get<double>(value, shadowOpacity_);
  else if (key == "shadowRadius")
    shadowRadius_ = get<double>(value, shadowRadius_);
  else if (key == "shadowOffset")
    shadowOffset_ = get<QPointF>(value, shadowOffset_);
}

void Layer::setAnimatable(const std::string& key, const AnimatableValue& value) {
  const std::optional<AnimatableValue> before = presentationValue(key);
  storeValue(key, value);
  const double duration = Transaction::animationDuration();
  const auto action = actions_.find(key);
  const bool allowed = !Transaction::disableActions() && (action == actions_.end() || action->second);
  if (allowed && duration > 0 && before && AnimationEngine::shared().animationsEnabled()) {
    std::shared_ptr<Animation> animation;
    bool decided = false;
    if (delegate_ != nullptr)
      if (auto answer = delegate_->actionForLayer(*this, key)) {
        animation = *answer;
        decided = true;
      }
    if (!decided) {
      auto basic = BasicAnimation::make(key);
      basic->fromValue = *before;
      basic->duration = duration;
      basic->timingFunction = Transaction::animationTimingFunction();
      animation = basic;
    } else if (auto* basic = dynamic_cast<BasicAnimation*>(animation.get()); basic && !basic->fromValue) {
      auto copy = std::static_pointer_cast<BasicAnimation>(animation->clone());
      copy->fromValue = *before;
      animation = copy;
    }
    if (animation) addAnimation(animation, key);
  }
  changed();
}

double Layer::presentationDouble(const std::string& key, double model) const {
  return get<double>(presentationValue(key), model);
}

QColor Layer::presentationColor(const std::string& key, const QColor& model) const {
  return get<QColor>(presentationValue(key), model);
}

// -- actions and animations

void Layer::setActionForKey(const std::string& key, bool enabled) {
  if (enabled)
    actions_.erase(key);
  else
    actions_[key] = false;
}

void Layer::addAnimation(std::shared_ptr<Animation> animation, const std::string& key) {
  if (!animation) return;
  removeAnimation(key);
  AnimationEngine& engine = AnimationEngine::shared();
  // It starts now and shows its first value at once.
  const double start = engine.now();
  animations_.push_back(Running{key, animation->clone(), start, Transaction::completionForAnimation()});
  animationTime_ = std::max(animationTime_, start);
  engine.layerAnimationsChanged(shared_from_this());
  changed();
}

void Layer::endAnimation(Running& running, bool finished) {
  running.ended = true;
  if (running.animation->completion) {
    auto completion = std::move(running.animation->completion);
    running.animation->completion = nullptr;
    completion(finished);
  }
  if (running.transactionDone) {
    auto done = std::move(running.transactionDone);
    running.transactionDone = nullptr;
    done();
  }
}

void Layer::removeAnimation(const std::string& key) {
  auto it =
      std::find_if(animations_.begin(), animations_.end(), [&](const Running& r) { return r.key == key; });
  if (it == animations_.end()) return;
  Running running = std::move(*it);
  animations_.erase(it);
  if (!running.ended) endAnimation(running, false);
  changed();
}

void Layer::removeAllAnimations() {
  auto all = std::move(animations_);
  animations_.clear();
  for (auto& running : all)
    if (!running.ended) endAnimation(running, false);
  changed();
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const {
  for (const auto& running : animations_)
    if (running.key == key) return running.animation;
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& running : animations_) keys.push_back(running.key);
  return keys;
}

void Layer::advanceAnimations(double frameTime) {
  animationTime_ = frameTime;
  std::vector<Running*> ending;
  for (auto& running : animations_) {
    if (running.ended) continue;
    const double elapsed = frameTime - running.start - running.animation->beginTime;
    double length = running.animation->activeDuration();
    if (auto* spring = dynamic_cast<SpringAnimation*>(running.animation.get());
        spring && spring->duration <= 0)
      length = spring->settlingDuration();
    if (elapsed >= length) ending.push_back(&running);
  }
  // Completions may change the animations: ended ones are marked first.
  std::vector<std::string> finished;
  for (Running* running : ending) finished.push_back(running->key);
  for (const auto& key : finished) {
    auto it =
        std::find_if(animations_.begin(), animations_.end(), [&](const Running& r) { return r.key == key; });
    if (it == animations_.end()) continue;
    // Taken out before they run: a completion may add or remove animations.
    auto completion = std::move(it->animation->completion);
    it->animation->completion = nullptr;
    auto done = std::move(it->transactionDone);
    it->transactionDone = nullptr;
    it->ended = true;
    if (it->animation->removedOnCompletion) animations_.erase(it);
    if (completion) completion(true);
    if (done) done();
  }
  changed();
}

void Layer::finishAnimations() {
  std::vector<std::function<void(bool)>> completions;
  std::vector<std::function<void()>> dones;
  for (auto& running : animations_) {
    if (running.ended) continue;
    running.ended = true;
    if (running.animation->completion) completions.push_back(std::move(running.animation->completion));
    running.animation->completion = nullptr;
    if (running.transactionDone) dones.push_back(std::move(running.transactionDone));
    running.transactionDone = nullptr;
  }
  std::erase_if(animations_, [](const Running& r) { return r.animation->removedOnCompletion; });
  for (auto& completion : completions) completion(true);
  for (auto& done : dones) done();
  changed();
}

std::optional<AnimatableValue> Layer::presentationValue(const std::string& key) const {
  std::optional<AnimatableValue> value = modelValue(key);
  if (!value || animations_.empty()) return value;
  for (const auto& running : animations_) {
    const Animation& animation = *running.animation;
    double elapsed = animationTime_ - running.start - animation.beginTime;
    if (running.ended)
      elapsed = std::isinf(animation.activeDuration()) ? animation.duration : animation.activeDuration();
    const auto fill = animation.fillMode;
    const bool backwards = fill == Animation::FillMode::backwards || fill == Animation::FillMode::both;
    if (elapsed < 0 && !backwards) continue;
    elapsed = std::max(0.0, elapsed);
    if (const auto* group = dynamic_cast<const AnimationGroup*>(&animation)) {
      for (const auto& child : group->animations)
        if (child->keyPath == key) {
          const double local = std::min(elapsed, group->duration) - child->beginTime;
          if (local < 0) continue;
          if (auto v = child->valueAt(local, *value)) value = v;
        }
      continue;
    }
    if (running.key != key && animation.keyPath != key) continue;
    if (animation.keyPath != key) continue;
    if (auto v = animation.valueAt(elapsed, *value)) value = v;
  }
  return value;
}

// -- drawing

void Layer::setNeedsDisplay() {
  needsDisplay_ = true;
  changed();
}

void Layer::setNeedsLayout() {
  needsLayout_ = true;
  changed();
}

void Layer::layoutIfNeeded() {
  if (!needsLayout_) return;
  needsLayout_ = false;
  layoutSublayers();
}

void Layer::layoutSublayers() {
  if (delegate_ != nullptr) delegate_->layoutSublayers(*this);
}

void Layer::drawInContext(QPainter& painter) {
  if (delegate_ != nullptr) delegate_->drawLayer(*this, painter);
}

bool Layer::drawsContent() const {
  return delegate_ != nullptr;
}

bool Layer::containsPoint(QPointF point) const {
  return bounds_.contains(point);
}

Layer* Layer::hitTest(QPointF point) {
  if (hidden_) return nullptr;
  const QPointF local = convertFromSuperlayer(point);
  if (masksToBounds_ && !containsPoint(local)) return nullptr;
  for (auto it = sublayers_.rbegin(); it != sublayers_.rend(); ++it)
    if (Layer* hit = (*it)->hitTest(local)) return hit;
  return containsPoint(local) ? this : nullptr;
}

QPainterPath Layer::roundedBoundsPath(const QRectF& bounds) const {
  return roundedRectPath(bounds, presentationDouble("cornerRadius", cornerRadius_), maskedCorners_);
}

void Layer::render(QPainter& painter) {
  if (hidden_) return;
  const double opacity = presentationDouble("opacity", opacity_);
  if (opacity <= 0) return;
  layoutIfNeeded();
  const QRectF bounds = get<QRectF>(presentationValue("bounds"), bounds_);
  painter.save();
  painter.setTransform(presentationTransformToSuperlayer(), true);
  const double shadowOpacity = presentationDouble("shadowOpacity", shadowOpacity_);
  const bool group = (opacity < 1 && !sublayers_.empty()) || mask_ || shadowOpacity > 0;
  if (!group) {
    painter.setOpacity(painter.opacity() * opacity);
    renderContent(painter, bounds);
    painter.restore();
    return;
  }
  // As one image: the area of the layer and of what its sublayers draw.
  QRectF area = bounds;
  if (!masksToBounds_)
    for (const auto& sublayer : sublayers_)
      area |= sublayer->presentationTransformToSuperlayer().mapRect(sublayer->bounds_);
  area.adjust(-2, -2, 2, 2);
  const double scale = deviceScale(painter);
  const QSize pixels((area.size() * scale).toSize().expandedTo(QSize(1, 1)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter inner(&image);
    inner.setRenderHints(painter.renderHints());
    inner.scale(scale, scale);
    inner.translate(-area.topLeft());
    renderContent(inner, bounds);
    if (mask_) {
      QImage maskImage(pixels, QImage::Format_ARGB32_Premultiplied);
      maskImage.fill(Qt::transparent);
      {
        QPainter maskPainter(&maskImage);
        maskPainter.setRenderHints(painter.renderHints());
        maskPainter.scale(scale, scale);
        maskPainter.translate(-area.topLeft());
        mask_->render(maskPainter);
      }
      inner.resetTransform();
      inner.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      inner.drawImage(0, 0, maskImage);
    }
  }
  if (shadowOpacity > 0) {
    QImage shape = image;
    if (shadowPath_) {
      shape.fill(Qt::transparent);
      QPainter shapePainter(&shape);
      shapePainter.setRenderHint(QPainter::Antialiasing);
      shapePainter.scale(scale, scale);
      shapePainter.translate(-area.topLeft());
      shapePainter.fillPath(*shadowPath_, Qt::black);
    }
    const double radius = presentationDouble("shadowRadius", shadowRadius_);
    QImage shadow = tintedImage(blurredAlpha(shape, radius * scale), shadowColor_);
    const QPointF offset = get<QPointF>(presentationValue("shadowOffset"), shadowOffset_);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity * shadowOpacity);
    painter.drawImage(area.translated(offset), shadow);
    painter.restore();
  }
  painter.setOpacity(painter.opacity() * opacity);
  painter.drawImage(area, image);
  painter.restore();
}

void Layer::renderContent(QPainter& painter, const QRectF& bounds) {
  const QPainterPath rounded = roundedBoundsPath(bounds);
  const QColor background = presentationColor("backgroundColor", backgroundColor_);
  if (background.alpha() > 0) painter.fillPath(rounded, background);

  if (!contents_.isNull() || drawsContent()) {
    painter.save();
    if (masksToBounds_) painter.setClipPath(rounded, Qt::IntersectClip);
    if (!contents_.isNull())
      painter.drawImage(gravityRect(gravity_, bounds, contents_.deviceIndependentSize()), contents_);
    if (delegate_ != nullptr && drawsContent() && typeid(*this) == typeid(Layer)) {
      // The delegate draws when told (setNeedsDisplay); its drawing is kept.
      const double scale = deviceScale(painter);
      const QSize pixels((bounds.size() * scale).toSize());
      if (needsDisplay_ || cache_.size() != pixels) {
        cache_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        cache_.fill(Qt::transparent);
        QPainter cachePainter(&cache_);
        cachePainter.setRenderHints(painter.renderHints());
        cachePainter.scale(scale, scale);
        cachePainter.translate(-bounds.topLeft());
        drawInContext(cachePainter);
        needsDisplay_ = false;
      }
      painter.drawImage(bounds, cache_);
    } else if (drawsContent()) {
      drawInContext(painter);
      needsDisplay_ = false;
    }
    painter.restore();
  }

  if (!sublayers_.empty()) {
    painter.save();
    if (masksToBounds_) painter.setClipPath(rounded, Qt::IntersectClip);
    const auto sublayers = sublayers_;
    for (const auto& sublayer : sublayers) sublayer->render(painter);
    painter.restore();
  }

  const double borderWidth = presentationDouble("borderWidth", borderWidth_);
  const QColor border = presentationColor("borderColor", borderColor_);
  if (borderWidth > 0 && border.alpha() > 0) {
    const QRectF inset =
        bounds.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    const double radius = std::max(0.0, presentationDouble("cornerRadius", cornerRadius_) - borderWidth / 2);
    painter.save();
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRectPath(inset, radius, maskedCorners_));
    painter.restore();
  }
}

// -- ShapeLayer

std::shared_ptr<ShapeLayer> ShapeLayer::make() {
  return std::shared_ptr<ShapeLayer>(new ShapeLayer());
}

void ShapeLayer::setPath(QPainterPath path) {
  path_ = std::move(path);
  changed();
}
void ShapeLayer::setFillColor(QColor color) {
  setAnimatable("fillColor", color);
}
void ShapeLayer::setStrokeColor(QColor color) {
  setAnimatable("strokeColor", color);
}
void ShapeLayer::setLineWidth(double width) {
  setAnimatable("lineWidth", std::max(0.0, width));
}
void ShapeLayer::setStrokeStart(double start) {
  setAnimatable("strokeStart", std::clamp(start, 0.0, 1.0));
}
void ShapeLayer::setStrokeEnd(double end) {
  setAnimatable("strokeEnd", std::clamp(end, 0.0, 1.0));
}
void ShapeLayer::setFillRule(FillRule rule) {
  fillRule_ = rule;
  changed();
}
void ShapeLayer::setLineDashPattern(std::vector<double> pattern) {
  dashes_ = std::move(pattern);
  changed();
}
void ShapeLayer::setLineCap(Qt::PenCapStyle cap) {
  cap_ = cap;
  changed();
}
void ShapeLayer::setLineJoin(Qt::PenJoinStyle join) {
  join_ = join;
  changed();
}

std::optional<AnimatableValue> ShapeLayer::modelValue(const std::string& key) const {
  if (key == "fillColor") return fillColor_;
  if (key == "strokeColor") return strokeColor_;
  if (key == "lineWidth") return lineWidth_;
  if (key == "strokeStart") return strokeStart_;
  if (key == "strokeEnd") return strokeEnd_;
  return Layer::modelValue(key);
}

void ShapeLayer::storeValue(const std::string& key, const AnimatableValue& value) {
  if (key == "fillColor")
    fillColor_ = get<QColor>(value, fillColor_);
  else if (key == "strokeColor")
    strokeColor_ = get<QColor>(value, strokeColor_);
  else if (key == "lineWidth")
    lineWidth_ = get<double>(value, lineWidth_);
  else if (key == "strokeStart")
    strokeStart_ = get<double>(value, strokeStart_);
  else if (key == "strokeEnd")
    strokeEnd_ = get<double>(value, strokeEnd_);
  else
    Layer::storeValue(key, value);
}

bool ShapeLayer::containsPoint(QPointF point) const {
  QPainterPath path = path_;
  path.setFillRule(fillRule_ == FillRule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  return path.contains(point);
}

void ShapeLayer::drawInContext(QPainter& painter) {
  QPainterPath path = path_;
  path.setFillRule(fillRule_ == FillRule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  const QColor fill = presentationColor("fillColor", fillColor_);
  if (fill.alpha() > 0) painter.fillPath(path, fill);
  const QColor stroke = presentationColor("strokeColor", strokeColor_);
  const double width = presentationDouble("lineWidth", lineWidth_);
  const double start = presentationDouble("strokeStart", strokeStart_);
  const double end = presentationDouble("strokeEnd", strokeEnd_);
  if (stroke.alpha() == 0 || width <= 0 || end <= start) return;
  QPen pen(stroke, width, Qt::SolidLine, cap_, join_);
  if (!dashes_.empty()) {
    QList<qreal> pattern;
    for (double d : dashes_) pattern << d / width;
    pen.setDashPattern(pattern);
  }
  painter.save();
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  if (start <= 0 && end >= 1) {
    painter.drawPath(path);
  } else {
    // The part of the outline between the two fractions of its length.
    const double length = path.length();
    QPainterPath part;
    const int steps = std::max(2, static_cast<int>(length / 2));
    bool started = false;
    for (int i = 0; i <= steps; ++i) {
      const double fraction = start + (end - start) * i / steps;
      const QPointF at = path.pointAtPercent(path.percentAtLength(fraction * length));
      if (!started) {
        part.moveTo(at);
        started = true;
      } else {
        part.lineTo(at);
      }
    }
    painter.drawPath(part);
  }
  painter.restore();
}

// -- GradientLayer

std::shared_ptr<GradientLayer> GradientLayer::make() {
  return std::shared_ptr<GradientLayer>(new GradientLayer());
}

void GradientLayer::setColors(std::vector<QColor> colors) {
  colors_ = std::move(colors);
  changed();
}
void GradientLayer::setLocations(std::vector<double> locations) {
  locations_ = std::move(locations);
  changed();
}
void GradientLayer::setStartPoint(QPointF point) {
  start_ = point;
  changed();
}
void GradientLayer::setEndPoint(QPointF point) {
  end_ = point;
  changed();
}
void GradientLayer::setType(Type type) {
  type_ = type;
  changed();
}

void GradientLayer::drawInContext(QPainter& painter) {
  if (colors_.empty()) return;
  const QRectF b = bounds();
  auto unit = [&](QPointF p) { return QPointF(b.x() + p.x() * b.width(), b.y() + p.y() * b.height()); };
  QGradientStops stops;
  for (std::size_t i = 0; i < colors_.size(); ++i) {
    const double at =
        locations_.size() == colors_.size()
            ? locations_[i]
            : (colors_.size() == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(colors_.size() - 1));
    stops.append({std::clamp(at, 0.0, 1.0), colors_[i]});
  }
  const QPointF start = unit(start_), end = unit(end_);
  if (type_ == Type::axial) {
    QLinearGradient gradient(start, end);
    gradient.setStops(stops);
    painter.fillRect(b, gradient);
  } else if (type_ == Type::radial) {
    QRadialGradient gradient(start, std::hypot(end.x() - start.x(), end.y() - start.y()));
    gradient.setStops(stops);
    painter.fillRect(b, gradient);
  } else {
    // The conic gradient turns from the start point towards the end point.
    const double angle = std::atan2(-(end.y() - start.y()), end.x() - start.x()) * 180 / M_PI;
    QConicalGradient gradient(start, angle);
    gradient.setStops(stops);
    painter.fillRect(b, gradient);
  }
}

// -- TextLayer

std::shared_ptr<TextLayer> TextLayer::make() {
  return std::shared_ptr<TextLayer>(new TextLayer());
}

TextLayer::TextLayer() {
  font_ = QFont(QStringLiteral("DejaVu Sans"));
}

void TextLayer::setString(std::string text) {
  string_ = std::move(text);
  changed();
}
void TextLayer::setFont(QFont font) {
  font_ = std::move(font);
  changed();
}
void TextLayer::setFontSize(double size) {
  fontSize_ = std::max(1.0, size);
  changed();
}
void TextLayer::setForegroundColor(QColor color) {
  foreground_ = color;
  changed();
}
void TextLayer::setAlignment(Alignment alignment) {
  alignment_ = alignment;
  changed();
}
void TextLayer::setTruncationMode(Truncation truncation) {
  truncation_ = truncation;
  changed();
}
void TextLayer::setWrapped(bool wrapped) {
  wrapped_ = wrapped;
  changed();
}

QFont TextLayer::effectiveFont() const {
  QFont font = font_;
  font.setPixelSize(static_cast<int>(std::lround(fontSize_)));
  return font;
}

std::string TextLayer::displayedText() const {
  const QString text = QString::fromStdString(string_);
  if (wrapped_ || truncation_ == Truncation::none) return string_;
  const QFontMetricsF metrics(effectiveFont());
  const Qt::TextElideMode mode = truncation_ == Truncation::start    ? Qt::ElideLeft
                                 : truncation_ == Truncation::middle ? Qt::ElideMiddle
                                                                     : Qt::ElideRight;
  return metrics.elidedText(text, mode, bounds().width()).toStdString();
}

void TextLayer::drawInContext(QPainter& painter) {
  painter.save();
  painter.setFont(effectiveFont());
  painter.setPen(foreground_);
  Qt::Alignment align = Qt::AlignTop;
  switch (alignment_) {
    case Alignment::center:
      align |= Qt::AlignHCenter;
      break;
    case Alignment::right:
      align |= Qt::AlignRight;
      break;
    default:
      align |= Qt::AlignLeft;
      break;
  }
  QTextOption option(align);
  option.setWrapMode(wrapped_ ? QTextOption::WordWrap : QTextOption::NoWrap);
  painter.drawText(bounds(), QString::fromStdString(displayedText()), option);
  painter.restore();
}

}  // namespace tarnovel::platform::ui
