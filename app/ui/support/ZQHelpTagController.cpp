#include "app/ui/support/ZQHelpTagController.h"

#include "app/ui/support/HelpTagGeometry.h"
#include "platform/log/Assert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtGui/QTextDocument>
#include <QtGui/QTextOption>

#include <cmath>

namespace tarnovel {

using platform::ui::AnimatableValue;
using platform::ui::Animation;
using platform::ui::AnimationEngine;
using platform::ui::Layer;
using platform::ui::Transaction;

namespace {

// The balloon's outline lies 6 points in horizontally and 8 vertically; the
// text keeps a little more room inside it.
constexpr double kTextMarginX = 6 + 4;
constexpr double kTextMarginY = 8 + 2;

// The stored edges count y upwards; the window's coordinates grow down.
QRectF flipped(QRectF rect, double height) {
  return {rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height()};
}

QTransform scaledAbout(QPointF anchor, double scale) {
  return QTransform::fromTranslate(-anchor.x(), -anchor.y()) * QTransform::fromScale(scale, scale) *
         QTransform::fromTranslate(anchor.x(), anchor.y());
}

}  // namespace

// -- balloon and shadow

std::shared_ptr<ZQHelpTagView> ZQHelpTagView::make() {
  std::shared_ptr<ZQHelpTagView> view(new ZQHelpTagView());
  view->setBackgroundColor(Qt::white);
  auto mask = platform::ui::ShapeLayer::make();
  mask->setFillColor(Qt::black);
  view->setMask(mask);
  return view;
}

void ZQHelpTagView::setArrowEdge(int edge) {
  if (edge == arrowEdge_) return;
  arrowEdge_ = edge;
  invalidateHelpTagPath();
}

const QPainterPath& ZQHelpTagView::helpTagPath() {
  if (!path_ || pathSize_ != bounds().size()) {
    const QSizeF size = bounds().size();
    // Drawn with y up, as the edges are, then turned into the layer's y down.
    const QTransform toLayer(1, 0, 0, -1, 0, size.height());
    path_ = toLayer.map(tarnovel::helpTagPath(QRectF(QPointF(), size), arrowEdge_));
    pathSize_ = size;
  }
  return *path_;
}

void ZQHelpTagView::invalidateHelpTagPath() {
  path_.reset();
  setNeedsLayout();
  setNeedsDisplay();
}

void ZQHelpTagView::layoutSublayers() {
  if (auto* mask = dynamic_cast<platform::ui::ShapeLayer*>(this->mask().get())) {
    Transaction::withActionsDisabled([&] {
      mask->setFrame(bounds());
      if (!bounds().isEmpty()) mask->setPath(helpTagPath());
    });
  }
  Layer::layoutSublayers();
}

std::shared_ptr<ZQHelpTagShadowView> ZQHelpTagShadowView::make() {
  std::shared_ptr<ZQHelpTagShadowView> view(new ZQHelpTagShadowView());
  view->setShadowColor(Qt::black);
  view->setShadowOpacity(0.5);
  view->setShadowRadius(2);
  view->setShadowOffset(QPointF(0, 1));  // one point down
  return view;
}

void ZQHelpTagShadowView::updateShadow(const QPainterPath& balloonPath) {
  setShadowPath(balloonPath);
  setNeedsDisplay();
}

// -- container

ZQHelpTagContainer::ZQHelpTagContainer(ZQAbstractHelpTagController& controller) : controller_(controller) {
  setObjectName("ZQHelpTag");
  setAttribute(Qt::WA_TranslucentBackground);
}

platform::ui::View* ZQHelpTagContainer::hitTest(QPointF point) {
  auto* balloon = controller_.helpTagView();
  if (balloon == nullptr || !controller_.isShown()) return nullptr;
  return balloon->helpTagPath().contains(point - balloon->frame().topLeft()) ? this : nullptr;
}

void ZQHelpTagContainer::mouseDown(const platform::ui::Event&) {
  controller_.helpTagWasClicked();
}

void ZQHelpTagContainer::rightMouseDown(const platform::ui::Event&) {}

bool ZQHelpTagContainer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == parentWidget() && controller_.usesOwnWindow() &&
      controller_.isShown())
    controller_.updatePositioningRect(controller_.positioningRect(), false);
  return LayerView::eventFilter(watched, event);
}

void ZQHelpTagContainer::resizeEvent(QResizeEvent* event) {
  LayerView::resizeEvent(event);
  const QRectF bounds(QPointF(), QSizeF(event->size()));
  Transaction::withActionsDisabled([&] {
    auto* tag = controller_.tagLayer();
    if (tag == nullptr) return;
    tag->setFrame(bounds);
    for (const auto& sublayer : tag->sublayers()) sublayer->setFrame(bounds);
  });
}

// -- abstract controller

ZQAbstractHelpTagController::ZQAbstractHelpTagController() = default;

ZQAbstractHelpTagController::~ZQAbstractHelpTagController() {
  AnimationEngine::shared().cancelValueAnimations(this);
  // The completions of running animations must not reach a controller
  // that is gone.
  if (tagLayer_) {
    for (const auto& key : tagLayer_->animationKeys())
      if (auto animation = tagLayer_->animationForKey(key)) animation->completion = nullptr;
    tagLayer_->removeAllAnimations();
  }
  // A tag left in its parent view would outlive its controller there.
  if (isViewLoaded()) delete view();
}

ZQHelpTagContainer* ZQAbstractHelpTagController::container() const {
  return isViewLoaded()
             ? static_cast<ZQHelpTagContainer*>(const_cast<ZQAbstractHelpTagController*>(this)->view())
             : nullptr;
}

QWidget* ZQAbstractHelpTagController::makeView() {
  auto* container = new ZQHelpTagContainer(*this);
  tagLayer_ = Layer::make();
  tagLayer_->setName("tag");
  tagLayer_->setAnchorPoint(QPointF(0, 0));
  shadow_ = ZQHelpTagShadowView::make();
  balloon_ = ZQHelpTagView::make();
  tagLayer_->addSublayer(shadow_);
  tagLayer_->addSublayer(balloon_);
  container->rootLayer()->addSublayer(tagLayer_);
  container->hide();
  return container;
}

void ZQAbstractHelpTagController::setUsesOwnWindow(bool uses) {
  platform::softAssert(!shown_, "setUsesOwnWindow must not be called while a help tag is visible.");
  usesOwnWindow_ = uses;
}

void ZQAbstractHelpTagController::setDelegate(std::shared_ptr<ZQHelpTagDelegate> delegate) {
  if (delegate == delegate_) return;
  for (auto& observer : delegateObservers_) observer.remove();
  delegate_ = std::move(delegate);
  if (!delegate_) return;
  auto& center = *platform::ui::uiServices().notifications;
  using Method = void (ZQHelpTagDelegate::*)(const platform::Notification&);
  const std::array<std::pair<std::string_view, Method>, 4> entries{{
      {kZQHelpTagWillShowNotification, &ZQHelpTagDelegate::helpTagWillShow},
      {kZQHelpTagDidShowNotification, &ZQHelpTagDelegate::helpTagDidShow},
      {kZQHelpTagWillHideNotification, &ZQHelpTagDelegate::helpTagWillHide},
      {kZQHelpTagDidHideNotification, &ZQHelpTagDelegate::helpTagDidHide},
  }};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::weak_ptr<ZQHelpTagDelegate> weak = delegate_;
    const Method method = entries[i].second;
    delegateObservers_[i] = center.addObserver(std::string(entries[i].first), static_cast<const void*>(this),
                                               [weak, method](const platform::Notification& notification) {
                                                 if (auto delegate = weak.lock())
                                                   ((*delegate).*method)(notification);
                                               });
  }
}

void ZQAbstractHelpTagController::setBoundingRect(QRectF rect) {
  if (rect == boundingRect_) return;
  boundingRect_ = rect;
  updatePositioningRect(positioningRect_, false);
}

void ZQAbstractHelpTagController::post(std::string_view name) {
  platform::ui::uiServices().notifications->post(std::string(name), static_cast<const void*>(this));
}

QWidget* ZQAbstractHelpTagController::hostFor(QWidget* positioningView) const {
  if (!usesOwnWindow_) return parentView_;
  QWidget* window = positioningView != nullptr ? positioningView->window() : nullptr;
  if (auto* ours = dynamic_cast<platform::ui::Window*>(window);
      ours != nullptr && ours->overlayLayer() != nullptr)
    return ours->overlayLayer();
  return window;
}

void ZQAbstractHelpTagController::showTagRelativeToRect(QRectF rect, QWidget* positioningView,
                                                        int preferredEdge, QWidget* parentView) {
  // Without the views there is nowhere to show the tag: reported, and
  // nothing happens.
  if (!platform::softAssert(positioningView != nullptr, "A help tag was shown without a view to place it at"))
    return;
  if (usesOwnWindow_) {
    if (!platform::softAssert(positioningView->window() != nullptr,
                              "A help tag was shown for a view in no window"))
      return;
  } else if (!platform::softAssert(parentView != nullptr, "A help tag was shown without a view to hold it")) {
    return;
  }
  if (rect.isNull()) rect = QRectF(positioningView->rect());

  post(kZQHelpTagWillShowNotification);
  shown_ = true;
  QWidget* tagView = view();
  tagLayer_->removeAnimation("OrderOut");
  Transaction::withActionsDisabled([&] { tagLayer_->setOpacity(1); });

  parentView_ = parentView;
  positioningView_ = positioningView;
  QWidget* host = hostFor(positioningView);
  if (tagView->parentWidget() != host) {
    // A new host: the placement is made again there.
    tagView->setParent(host);
    constraintsHostView_ = nullptr;
  }
  tagView->show();
  tagView->raise();
  updatePositioningRect(rect, preferredEdge);
  orderIn();
  hasBeenShown_ = true;
}

void ZQAbstractHelpTagController::orderIn() {
  auto animation = animationWithType(orderIn_);
  if (!animation) return;
  auto* self = this;
  animation->completion = [self](bool finished) { self->animationDidStop("OrderIn", finished); };
  Transaction::run([&] { tagLayer_->addAnimation(animation, "OrderIn"); });
}

void ZQAbstractHelpTagController::hideTag() {
  if (!shown_) return;
  post(kZQHelpTagWillHideNotification);
  shown_ = false;
  tagLayer_->removeAnimation("OrderIn");
  auto animation = animationWithType(orderOut_);
  auto* self = this;
  if (animation)
    animation->completion = [self](bool finished) { self->animationDidStop("OrderOut", finished); };
  Transaction::run(
      [&] {
        if (animation) tagLayer_->addAnimation(animation, "OrderOut");
      },
      [self] {
        self->tagLayer_->removeAnimation("OrderOut");
        if (self->shown_) return;  // shown again meanwhile
        AnimationEngine::shared().cancelValueAnimations(self);
        if (auto* tagView = self->container()) {
          tagView->hide();
          tagView->setParent(nullptr);
        }
        self->constraintsHostView_ = nullptr;
        self->positioningView_ = nullptr;
        self->parentView_ = nullptr;
      });
}

void ZQAbstractHelpTagController::animationDidStop(const std::string& name, bool finished) {
  if (!finished) return;
  if (name == "OrderIn" && shown_) post(kZQHelpTagDidShowNotification);
  if (name == "OrderOut" && !shown_) post(kZQHelpTagDidHideNotification);
}

void ZQAbstractHelpTagController::helpTagWasClicked() {
  if (delegate_) delegate_->helpTagWasClicked(*this);
  if (closesWhenClicked_) hideTag();
}

QRectF ZQAbstractHelpTagController::windowRectOf(QWidget* view, QRectF rect) const {
  QWidget* window = view->window();
  return rect.translated(QPointF(view->mapTo(window, QPoint(0, 0))));
}

ZQAbstractHelpTagController::TagFrame ZQAbstractHelpTagController::calcTagFrame() {
  if (positioningView_ == nullptr) return {};
  QWidget* window = positioningView_->window();
  const QRectF p = windowRectOf(positioningView_, positioningRect_);
  QRectF b = parentView_ != nullptr && parentView_->window() == window
                 ? windowRectOf(parentView_, boundingRect_)
                 : QRectF();
  if (b.isEmpty()) {
    auto* ours = dynamic_cast<platform::ui::Window*>(window);
    QWidget* content = ours != nullptr ? ours->contentView() : nullptr;
    b = content != nullptr ? windowRectOf(content, QRectF(content->rect())) : QRectF(window->rect());
  }
  const double height = window->height();
  const auto placed = helpTagFrame(flipped(p, height), flipped(b, height), preferredTagSize(), preferredEdge_,
                                   alwaysUsesPreferredEdge_);
  return {flipped(placed.frame, height), placed.edge};
}

void ZQAbstractHelpTagController::setUpConstraints() {
  QWidget* tagView = view();
  if (constraintsHostView_ != nullptr) constraintsHostView_->removeEventFilter(tagView);
  constraintsHostView_ = hostFor(positioningView_);
  if (constraintsHostView_ != nullptr && tagView->parentWidget() != constraintsHostView_)
    tagView->setParent(constraintsHostView_);
  if (usesOwnWindow_ && constraintsHostView_ != nullptr) constraintsHostView_->installEventFilter(tagView);
}

void ZQAbstractHelpTagController::updatePositioningRect(QRectF rect, bool animate) {
  if (!shown_) return;
  positioningRect_ = rect;
  const bool missing = constraintsHostView_ == nullptr;
  if (missing) setUpConstraints();
  const TagFrame placed = calcTagFrame();
  if (placed.edge != effectiveEdge_ || missing) {
    effectiveEdge_ = placed.edge;
    setUpConstraints();
    animate = false;
  }
  balloon_->setArrowEdge(helpTagArrowEdge(effectiveEdge_));
  applyFrame(placed.frame, animate);
}

void ZQAbstractHelpTagController::updatePositioningRect(QRectF rect, int preferredEdge) {
  if (!shown_) return;
  preferredEdge_ = preferredEdge;
  updatePositioningRect(rect, false);
}

void ZQAbstractHelpTagController::applyFrame(QRectF frameInWindow, bool animate) {
  QWidget* tagView = view();
  QWidget* host = constraintsHostView_;
  if (!platform::softAssert(host != nullptr && positioningView_ != nullptr, "Constraints not set up!"))
    return;
  const QSize size(static_cast<int>(std::ceil(frameInWindow.width())),
                   static_cast<int>(std::ceil(frameInWindow.height())));
  if (tagView->size() != size) tagView->resize(size);
  layoutContent(QRectF(QPointF(), QSizeF(size)));
  shadow_->updateShadow(balloon_->helpTagPath());
  const QPointF target =
      QPointF(host->mapFrom(positioningView_->window(), QPoint(0, 0))) + frameInWindow.topLeft();
  auto& engine = AnimationEngine::shared();
  engine.cancelValueAnimations(this);
  if (!animate) {
    tagView->move(target.toPoint());
    return;
  }
  QPointer<QWidget> guarded = tagView;
  engine.animateValue(
      QPointF(tagView->pos()), target, 0.2, platform::ui::TimingFunction::easeInEaseOut(),
      [guarded](const AnimatableValue& value) {
        if (guarded) guarded->move(std::get<QPointF>(value).toPoint());
      },
      {}, this);
}

std::shared_ptr<Animation> ZQAbstractHelpTagController::animationWithType(ZQHelpTagAnimationType type) {
  QWidget* tagView = view();
  const double w = tagView->width(), h = tagView->height();
  // Where the arrow's tip sits (y down): the side facing the rectangle.
  QPointF anchor;
  switch (effectiveEdge_) {
    case 0:
      anchor = {w, h / 2};
      break;
    case 1:
      anchor = {w / 2, 0};
      break;
    case 2:
      anchor = {0, h / 2};
      break;
    case 3:
      anchor = {w / 2, h};
      break;
    case kHelpTagCentredEdge:
      anchor = {w / 2, h / 2};
      break;
    default:
      anchor = {0, h};  // the origin of the stored, y-up coordinates
      break;
  }
  switch (type) {
    case ZQHelpTagAnimationType::fade: {
      auto fade = platform::ui::BasicAnimation::make("opacity");
      fade->toValue = 0.0;
      fade->duration = 0.2;
      fade->fillMode = Animation::FillMode::forwards;
      fade->removedOnCompletion = false;
      return fade;
    }
    case ZQHelpTagAnimationType::bounce: {
      auto bounce = platform::ui::KeyframeAnimation::make("transform");
      bounce->duration = 0.4;
      for (int i = 0; i < 100; ++i) {
        const double scale = 1 - std::cos(0.08 * i) * std::exp(-0.055 * i);
        bounce->values.emplace_back(scaledAbout(anchor, scale));
      }
      return bounce;
    }
    case ZQHelpTagAnimationType::pop: {
      auto grow = platform::ui::BasicAnimation::make("transform");
      grow->fromValue = scaledAbout(anchor, 0.001);
      grow->toValue = QTransform();
      grow->duration = 0.1;
      auto appear = platform::ui::BasicAnimation::make("opacity");
      appear->fromValue = 0.0;
      appear->duration = 0.1;
      appear->fillMode = Animation::FillMode::forwards;
      auto group = platform::ui::AnimationGroup::make();
      group->animations = {grow, appear};
      group->duration = 0.1;
      return group;
    }
    case ZQHelpTagAnimationType::none:
      break;
  }
  return nullptr;
}

// -- text tag

class ZQHelpTagController::TextLayer final : public platform::ui::Layer {
 public:
  static std::shared_ptr<TextLayer> make() { return std::shared_ptr<TextLayer>(new TextLayer()); }

  void setDocument(const QString& richText, const QString& plain, const QFont& font,
                   Qt::Alignment alignment) {
    document_.setDefaultFont(font);
    document_.setDocumentMargin(0);
    QTextOption option;
    option.setAlignment(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    document_.setDefaultTextOption(option);
    document_.setDefaultStyleSheet("body { color: black; }");
    if (!richText.isEmpty())
      document_.setHtml(richText);
    else
      document_.setPlainText(plain);
    // Measured unwrapped, before a drawing gives the text the balloon's width.
    document_.setTextWidth(-1);
    const QSizeF size = document_.documentLayout()->documentSize();
    textSize_ = QSizeF(std::ceil(document_.idealWidth()), std::ceil(size.height()));
    setNeedsDisplay();
  }
  QSizeF textSize() const { return textSize_; }

 protected:
  TextLayer() = default;
  bool drawsContent() const override { return true; }
  void drawInContext(QPainter& painter) override {
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    document_.setTextWidth(bounds().width());
    document_.documentLayout()->draw(&painter, context);
  }

 private:
  mutable QTextDocument document_;
  QSizeF textSize_;
};

ZQHelpTagController::ZQHelpTagController() {
  font_.setPointSizeF(13);
}

QWidget* ZQHelpTagController::makeView() {
  QWidget* container = ZQAbstractHelpTagController::makeView();
  textLayer_ = TextLayer::make();
  textLayer_->setName("textField");
  contentLayer()->addSublayer(textLayer_);
  enforceTextFieldSize();
  return container;
}

void ZQHelpTagController::enforceTextFieldSize() {
  if (textLayer_) textLayer_->setDocument(richText_, QString::fromStdString(text_), font_, alignment_);
}

QSizeF ZQHelpTagController::textSize() const {
  return textLayer_ ? textLayer_->textSize() : QSizeF();
}

QSizeF ZQHelpTagController::preferredTagSize() const {
  const QSizeF text = textSize();
  return {text.width() + 2 * kTextMarginX, text.height() + 2 * kTextMarginY};
}

void ZQHelpTagController::layoutContent(QRectF balloonBounds) {
  if (!textLayer_) return;
  Transaction::withActionsDisabled([&] {
    textLayer_->setFrame(balloonBounds.adjusted(kTextMarginX, kTextMarginY, -kTextMarginX, -kTextMarginY));
  });
}

void ZQHelpTagController::setSize(Size size) {
  size_ = size;
  view();
  font_.setPointSizeF(size == Size::regular ? 13 : size == Size::small ? 11 : 9);
  enforceTextFieldSize();
}

void ZQHelpTagController::setFont(QFont font) {
  view();
  font_ = std::move(font);
  enforceTextFieldSize();
}

void ZQHelpTagController::setAlignment(Qt::Alignment alignment) {
  view();
  alignment_ = alignment;
  enforceTextFieldSize();
}

void ZQHelpTagController::setStringValue(std::string text) {
  view();
  text_ = std::move(text);
  richText_.clear();
  enforceTextFieldSize();
  updatePositioningRect(positioningRect(), false);
}

void ZQHelpTagController::setAttributedStringValue(QString richText) {
  view();
  richText_ = std::move(richText);
  QTextDocument plain;
  plain.setHtml(richText_);
  text_ = plain.toPlainText().toStdString();
  enforceTextFieldSize();
  updatePositioningRect(positioningRect(), false);
}

}  // namespace tarnovel
