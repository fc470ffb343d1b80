#include "app/ui/support/ZQPositionHUDHelpViewController.h"

#include "app/ui/controls/ZQUIColors.h"
#include "platform/defaults/Defaults.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Animation.h"
#include "platform/ui/UiServices.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QToolButton>

#include <cmath>

namespace tarnovel {

using platform::ui::Animation;
using platform::ui::Layer;
using platform::ui::Transaction;

namespace {

// Room around the text, and the close button in the top right corner.
constexpr double kMarginX = 12;
constexpr double kMarginY = 10;
constexpr double kCloseButtonSize = 14;

}  // namespace

class ZQPositionHUDHelpViewController::TextLayer final : public Layer {
 public:
  static std::shared_ptr<TextLayer> make() { return std::shared_ptr<TextLayer>(new TextLayer()); }

  // White text of the small system size, paragraphs 8 points apart,
  // wrapped at the width; answers the size it takes.
  QSizeF setText(const QString& text, double width) {
    QFont font;
    font.setPointSizeF(11);
    document_.setDefaultFont(font);
    document_.setDocumentMargin(0);
    document_.setPlainText(text);
    QTextCursor cursor(&document_);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setBottomMargin(8);
    cursor.mergeBlockFormat(spacing);
    QTextCharFormat white;
    white.setForeground(Qt::white);
    cursor.mergeCharFormat(white);
    // The last paragraph keeps no space below it.
    QTextCursor last(document_.lastBlock());
    QTextBlockFormat none = last.blockFormat();
    none.setBottomMargin(0);
    last.setBlockFormat(none);
    document_.setTextWidth(width);
    const double used = std::min(width, document_.idealWidth());
    document_.setTextWidth(used);
    setNeedsDisplay();
    return {std::ceil(used), std::ceil(document_.size().height())};
  }

 protected:
  TextLayer() = default;
  bool drawsContent() const override { return true; }
  void drawInContext(QPainter& painter) override { document_.drawContents(&painter); }

 private:
  QTextDocument document_;
};

ZQPositionHUDHelpView::ZQPositionHUDHelpView(QWidget* parent) : LayerView(parent) {
  setObjectName("ZQPositionHUDHelpView");
  setAttribute(Qt::WA_TranslucentBackground);
}

void ZQPositionHUDHelpView::mouseDown(const platform::ui::Event&) {}
void ZQPositionHUDHelpView::scrollWheel(const platform::ui::Event&) {}

ZQPositionHUDHelpViewController::ZQPositionHUDHelpViewController() = default;

ZQPositionHUDHelpViewController::~ZQPositionHUDHelpViewController() {
  ++generation_;
  if (panel_) panel_->removeAllAnimations();
  // The panel may still sit in the HUD's superview.
  if (isViewLoaded()) delete view();
}

QWidget* ZQPositionHUDHelpViewController::makeView() {
  auto* view = new ZQPositionHUDHelpView();
  panel_ = Layer::make();
  panel_->setName("panel");
  panel_->setBackgroundColor(QColor(38, 38, 42, 240));
  panel_->setCornerRadius(kCornerRadius);
  panel_->setBorderWidth(1);
  panel_->setBorderColor(zq_HUDInnerBorderColor());
  panel_->setShadowColor(Qt::black);
  panel_->setShadowRadius(8);
  panel_->setShadowOffset(QPointF(0, 3));
  panel_->setShadowOpacity(0);
  textLayer_ = TextLayer::make();
  panel_->addSublayer(textLayer_);
  view->rootLayer()->addSublayer(panel_);
  auto* close = new QToolButton(view);
  close->setObjectName("PositionHUDHelpCloseButton");
  close->setText(QString::fromUtf8("\u2715"));
  close->setAutoRaise(true);
  close->setStyleSheet("QToolButton { color: rgba(255, 255, 255, 170); border: none; font-size: 10px; }");
  close->setFixedSize(static_cast<int>(kCloseButtonSize), static_cast<int>(kCloseButtonSize));
  QObject::connect(close, &QToolButton::clicked, [this] { closeHUD(); });
  closeButton_ = close;
  return view;
}

void ZQPositionHUDHelpViewController::viewDidLoad() {
  view()->hide();
}

bool ZQPositionHUDHelpViewController::isShadowShown() const {
  return panel_ && panel_->shadowOpacity() > 0;
}

std::shared_ptr<Animation> ZQPositionHUDHelpViewController::zoom(bool appearing, double duration) const {
  const QSizeF size = panel_->bounds().size();
  // Shrunk to one point about the centre (the layer's anchor).
  const QTransform point = QTransform::fromScale(size.width() > 0 ? 1 / size.width() : 1,
                                                 size.height() > 0 ? 1 / size.height() : 1);
  auto scale = platform::ui::BasicAnimation::make("transform");
  scale->fromValue = appearing ? point : QTransform();
  scale->toValue = appearing ? QTransform() : point;
  scale->timingFunction = platform::ui::TimingFunction::easeInEaseOut();
  scale->duration = duration;
  auto fade = platform::ui::BasicAnimation::make("opacity");
  fade->fromValue = appearing ? 0.0 : 1.0;
  fade->toValue = appearing ? 1.0 : 0.0;
  fade->duration = duration;
  auto group = platform::ui::AnimationGroup::make();
  group->animations = {scale, fade};
  group->duration = duration;
  if (!appearing) {
    // Stays shrunk until the panel leaves.
    group->fillMode = Animation::FillMode::forwards;
    group->removedOnCompletion = false;
    scale->fillMode = fade->fillMode = Animation::FillMode::forwards;
  }
  return group;
}

void ZQPositionHUDHelpViewController::showViewBelowPositionHUD(PositionHUDHelpHost* hud) {
  if (hud == nullptr || hud->hudView() == nullptr || hud->hudView()->parentWidget() == nullptr) return;
  QWidget* panelView = view();
  hud_ = hud;
  const std::uint64_t generation = ++generation_;
  QWidget* hudView = hud->hudView();
  QWidget* host = hudView->parentWidget();

  text_ = QString::fromStdString(platform::localizedString(
      hud->hasMovementPath() ? "PositionHUD-HelpText-PathEditing" : "PositionHUD-HelpText"));
  const QSizeF textSize = textLayer_->setText(text_, kTextWidth);
  const QSizeF size(textSize.width() + 2 * kMarginX + kCloseButtonSize, textSize.height() + 2 * kMarginY);

  // Ten points below the HUD, centred under its tracking area.
  const QRectF tracking = hud->trackingRect();
  const QPointF hudOrigin = QPointF(hudView->mapTo(host, QPoint(0, 0)));
  const double centreX = hudOrigin.x() + tracking.center().x();
  const double top = hudOrigin.y() + hudView->height() + 10;
  panelView->setParent(host);
  panelView->setGeometry(
      QRectF(std::round(centreX - size.width() / 2), top, size.width(), size.height()).toRect());
  Transaction::withActionsDisabled([&] {
    panel_->removeAllAnimations();
    panel_->setFrame(QRectF(QPointF(), size));
    panel_->setShadowPath(QPainterPath());
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(), size), kCornerRadius, kCornerRadius);
    panel_->setShadowPath(outline);
    panel_->setShadowOpacity(0);
    textLayer_->setFrame(QRectF(QPointF(kMarginX, kMarginY), textSize));
  });
  if (closeButton_) closeButton_->move(static_cast<int>(size.width() - kCloseButtonSize - 6), 6);
  panelView->show();
  panelView->raise();

  const double duration = hud->wantsSlowAnimations() ? 1.5 : 0.3;
  auto animation = zoom(true, duration);
  animation->completion = [this, generation](bool) {
    if (generation != generation_ || hud_ == nullptr || !hud_->isShown()) return;
    Transaction::withActionsDisabled([&] { panel_->setShadowOpacity(0.5); });
  };
  panel_->addAnimation(animation, "zoom");
}

void ZQPositionHUDHelpViewController::hideView() {
  if (!isViewLoaded() || hud_ == nullptr) return;
  const std::uint64_t generation = ++generation_;
  const double duration = hud_->wantsSlowAnimations() ? 1.25 : 0.25;
  Transaction::withActionsDisabled([&] { panel_->setShadowOpacity(0); });
  panel_->removeAnimation("zoom");
  auto animation = zoom(false, duration);
  animation->completion = [this, generation](bool) {
    if (generation != generation_) return;
    if (QWidget* panelView = view()) {
      panelView->hide();
      panelView->setParent(nullptr);
    }
    panel_->removeAnimation("zoom");
    hud_ = nullptr;
  };
  panel_->addAnimation(animation, "zoom");
}

void ZQPositionHUDHelpViewController::closeHUD() {
  hideView();
  if (auto* defaults = platform::ui::uiServices().defaults) defaults->setBool(kShowPositionHUDHelpKey, false);
}

}  // namespace tarnovel
