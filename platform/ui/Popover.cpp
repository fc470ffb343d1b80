#include "platform/ui/Popover.h"

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace tarnovel::platform::ui {

namespace {
constexpr int kArrow = 10;       // the arrow's length
constexpr int kRadius = 8;       // the corners
constexpr int kMargin = 6;       // around the content, inside the border
constexpr int kWindowInset = 4;  // kept free at the window's edges

bool inside(const QObject* object, const QWidget* ancestor) {
  for (const QObject* o = object; o != nullptr; o = o->parent())
    if (o == ancestor) return true;
  return false;
}
}  // namespace

// The popover's frame in the overlay layer: it draws the bubble with its
// arrow and watches the application's input for the closing rules.
class PopoverFrame final : public QWidget {
 public:
  PopoverFrame(std::weak_ptr<Popover> popover, QWidget* parent)
      : QWidget(parent), popover_(std::move(popover)) {
    setObjectName(QStringLiteral("popover"));
    setAttribute(Qt::WA_TranslucentBackground);
    qApp->installEventFilter(this);
  }

  Popover::Edge edge = Popover::Edge::bottom;
  int arrowAt = 0;  // along the arrow's side, in this widget's coordinates

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (edge) {
      case Popover::Edge::bottom:
        body.setTop(body.top() + kArrow);
        break;
      case Popover::Edge::top:
        body.setBottom(body.bottom() - kArrow);
        break;
      case Popover::Edge::right:
        body.setLeft(body.left() + kArrow);
        break;
      case Popover::Edge::left:
        body.setRight(body.right() - kArrow);
        break;
    }
    QPainterPath path;
    path.addRoundedRect(body, kRadius, kRadius);
    QPolygonF arrow;
    const double a = arrowAt;
    switch (edge) {
      case Popover::Edge::bottom:
        arrow << QPointF(a - kArrow, body.top() + 1) << QPointF(a, body.top() - kArrow)
              << QPointF(a + kArrow, body.top() + 1);
        break;
      case Popover::Edge::top:
        arrow << QPointF(a - kArrow, body.bottom() - 1) << QPointF(a, body.bottom() + kArrow)
              << QPointF(a + kArrow, body.bottom() - 1);
        break;
      case Popover::Edge::right:
        arrow << QPointF(body.left() + 1, a - kArrow) << QPointF(body.left() - kArrow, a)
              << QPointF(body.left() + 1, a + kArrow);
        break;
      case Popover::Edge::left:
        arrow << QPointF(body.right() - 1, a - kArrow) << QPointF(body.right() + kArrow, a)
              << QPointF(body.right() - 1, a + kArrow);
        break;
    }
    QPainterPath arrowPath;
    arrowPath.addPolygon(arrow);
    arrowPath.closeSubpath();
    path = path.united(arrowPath);
    painter.fillPath(path, palette().color(QPalette::Window));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPath(path);
  }

  bool eventFilter(QObject* receiver, QEvent* event) override {
    auto popover = popover_.lock();
    if (!popover || !isVisible()) return false;
    return popover->handleOutsideEvent(receiver, *event);
  }

 private:
  std::weak_ptr<Popover> popover_;
};

std::shared_ptr<Popover> Popover::make() {
  return std::shared_ptr<Popover>(new Popover());
}

Popover::~Popover() {
  if (frame_) {
    if (content_) {
      content_->hide();
      content_->setParent(nullptr);
      if (ownsContent_) delete content_.data();
    }
    delete frame_.data();
  } else if (ownsContent_ && content_ && content_->parentWidget() == nullptr) {
    delete content_.data();
  }
}

void Popover::setContentViewController(ViewController* controller) {
  if (ownsContent_ && content_ && content_->parentWidget() == nullptr) delete content_.data();
  content_ = controller ? controller->view() : nullptr;
  ownsContent_ = false;
}

void Popover::setContentView(QWidget* view) {
  if (ownsContent_ && content_ && content_ != view && content_->parentWidget() == nullptr)
    delete content_.data();
  content_ = view;
  ownsContent_ = true;
}

bool Popover::isShown() const {
  return frame_ && frame_->isVisible();
}

QWidget* Popover::frameWidget() const {
  return frame_;
}

void Popover::show(QRect positioningRect, QWidget* positioningView, Edge preferredEdge) {
  Window* window = Window::of(positioningView);
  if (window == nullptr || !content_) return;
  if (isShown()) close();
  if (delegate_) delegate_->popoverWillShow(*this);
  positioningView_ = positioningView;
  QWidget* layer = window->overlayLayer();
  auto* frame = new PopoverFrame(weak_from_this(), layer);
  frame_ = frame;

  const QSize content =
      contentSize_.isValid() ? contentSize_ : content_->sizeHint().expandedTo(QSize(40, 20));
  content_->setParent(frame);
  const QRect anchor(positioningView->mapTo(window, positioningRect.topLeft()) - layer->pos(),
                     positioningRect.size());
  const QRect bounds = layer->rect().adjusted(kWindowInset, kWindowInset, -kWindowInset, -kWindowInset);
  const bool vertical = preferredEdge == Edge::top || preferredEdge == Edge::bottom;
  const QSize size = vertical ? QSize(content.width() + 2 * kMargin, content.height() + 2 * kMargin + kArrow)
                              : QSize(content.width() + 2 * kMargin + kArrow, content.height() + 2 * kMargin);
  // The preferred side when it fits, else the opposite one when that fits
  // better.
  Edge edge = preferredEdge;
  auto space = [&](Edge e) {
    switch (e) {
      case Edge::bottom:
        return bounds.bottom() - anchor.bottom();
      case Edge::top:
        return anchor.top() - bounds.top();
      case Edge::right:
        return bounds.right() - anchor.right();
      case Edge::left:
        return anchor.left() - bounds.left();
    }
    return 0;
  };
  const Edge opposite = edge == Edge::bottom ? Edge::top
                        : edge == Edge::top  ? Edge::bottom
                        : edge == Edge::left ? Edge::right
                                             : Edge::left;
  const int needed = vertical ? size.height() : size.width();
  if (space(edge) < needed && space(opposite) > space(edge)) edge = opposite;

  QPoint origin;
  switch (edge) {
    case Edge::bottom:
      origin = {anchor.center().x() - size.width() / 2, anchor.bottom() + 1};
      break;
    case Edge::top:
      origin = {anchor.center().x() - size.width() / 2, anchor.top() - size.height()};
      break;
    case Edge::right:
      origin = {anchor.right() + 1, anchor.center().y() - size.height() / 2};
      break;
    case Edge::left:
      origin = {anchor.left() - size.width(), anchor.center().y() - size.height() / 2};
      break;
  }
  origin.setX(std::clamp(origin.x(), bounds.left(), std::max(bounds.left(), bounds.right() - size.width())));
  origin.setY(std::clamp(origin.y(), bounds.top(), std::max(bounds.top(), bounds.bottom() - size.height())));
  frame->setGeometry(QRect(origin, size));
  frame->edge = edge;
  frame->arrowAt =
      vertical
          ? std::clamp(anchor.center().x() - origin.x(), kRadius + kArrow, size.width() - kRadius - kArrow)
          : std::clamp(anchor.center().y() - origin.y(), kRadius + kArrow, size.height() - kRadius - kArrow);
  QRect contentRect(QPoint(kMargin, kMargin), content);
  if (edge == Edge::bottom) contentRect.translate(0, kArrow);
  if (edge == Edge::right) contentRect.translate(kArrow, 0);
  content_->setGeometry(contentRect);
  content_->show();
  shownEdge_ = edge;
  frame->show();
  frame->raise();
  if (delegate_) delegate_->popoverDidShow(*this);
}

void Popover::close() {
  if (!frame_) return;
  auto self = shared_from_this();
  if (delegate_) delegate_->popoverWillClose(*this);
  QWidget* frame = frame_;
  frame_.clear();
  if (content_) {
    content_->hide();
    content_->setParent(nullptr);
  }
  frame->hide();
  frame->deleteLater();
  if (delegate_) delegate_->popoverDidClose(*this);
}

void Popover::performClose() {
  if (!isShown()) return;
  if (delegate_ && !delegate_->popoverShouldClose(*this)) return;
  close();
}

bool Popover::handleOutsideEvent(QObject* receiver, const QEvent& event) {
  if (behavior_ == Behavior::applicationDefined || receiver == nullptr || !receiver->isWidgetType())
    return false;
  auto* widget = static_cast<QWidget*>(receiver);
  if (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick) {
    // By where the press is: a press a child ignores comes by again for
    // each of its parents.
    const QPoint at = static_cast<const QMouseEvent&>(event).globalPosition().toPoint();
    if (inside(widget, frame_) || QRect(frame_->mapToGlobal(QPoint(0, 0)), frame_->size()).contains(at))
      return false;
    if (behavior_ == Behavior::semitransient && widget->window() != frame_->window()) return false;
    const bool onAnchor = positioningView_ && inside(widget, positioningView_);
    performClose();
    return onAnchor && !isShown();
  }
  if (event.type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(event);
    if (key.key() != Qt::Key_Escape || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    if (widget->window() != frame_->window()) return false;
    performClose();
    return !isShown();
  }
  return false;
}

}  // namespace tarnovel::platform::ui
