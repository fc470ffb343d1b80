#include "app/ui/controls/ZQSmallViews.h"

#include "app/ui/controls/ZQButton.h"
#include "app/ui/controls/ZQUIColors.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Popover.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtCore/QMetaObject>
#include <QtGui/QFocusEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QValidator>
#include <QtWidgets/QAbstractButton>

#include <algorithm>

namespace tarnovel {

using platform::ui::Event;
using platform::ui::KeyCharacter;
using platform::ui::View;

// ---- mouse-agnostic views

ZQMouseAgnosticView::ZQMouseAgnosticView(QWidget* parent) : LayerView(parent) {
  // Qt then skips the view and everything inside it when it looks for the
  // widget under the mouse.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

View* ZQMouseAgnosticView::hitTest(QPointF) {
  return nullptr;
}

View* ZQMouseAgnosticView2::hitTest(QPointF) {
  // The views inside take their own clicks; this one's own area never does.
  return nullptr;
}

ZQMouseAgnosticTextField::ZQMouseAgnosticTextField(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

ZQMouseAgnosticImageView::ZQMouseAgnosticImageView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZQMouseAgnosticImageView::setImage(platform::ui::Image image) {
  if (image == image_) return;
  image_ = std::move(image);
  update();
}

void ZQMouseAgnosticImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  const QSizeF own = image_.size();
  const double scale = std::min({1.0, width() / own.width(), height() / own.height()});
  const QSizeF size = own * scale;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  image_.draw(painter, QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

// ---- placeholder

View* ZQPlaceholderView::hitTest(QPointF) {
  return nullptr;
}

bool ZQPlaceholderView::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::Show:
    case QEvent::LayoutRequest:
      updateMouseTransparency();
      break;
    default:
      break;
  }
  return View::event(event);
}

void ZQPlaceholderView::updateMouseTransparency() {
  // Returns whether the widget holds a button (so it must stay reachable).
  std::function<bool(QWidget*)> visit = [&](QWidget* widget) {
    if (dynamic_cast<ZQButton*>(widget) != nullptr) {
      widget->setAttribute(Qt::WA_TransparentForMouseEvents, false);
      return true;
    }
    bool holdsButton = false;
    for (QObject* child : widget->children())
      if (auto* inner = qobject_cast<QWidget*>(child); inner != nullptr && !inner->isWindow())
        holdsButton = visit(inner) || holdsButton;
    if (widget != this) widget->setAttribute(Qt::WA_TransparentForMouseEvents, !holdsButton);
    return holdsButton;
  };
  visit(this);
}

// ---- popover content

ZQPopoverContentView::ZQPopoverContentView(QWidget* parent) : View(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void ZQPopoverContentView::focusInEvent(QFocusEvent* event) {
  View::focusInEvent(event);
  // The content itself never keeps the focus: it goes on to the first (or,
  // going backwards, the last) key view inside.
  const bool backwards = event->reason() == Qt::BacktabFocusReason;
  QWidget* next = backwards ? previousInFocusChain() : nextInFocusChain();
  while (next != nullptr && next != this &&
         (!isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() ||
          !next->isEnabled()))
    next = backwards ? next->previousInFocusChain() : next->nextInFocusChain();
  if (next != nullptr && next != this)
    next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

bool ZQPopoverContentView::handlePopoverKey(const Event& event) {
  const char32_t c = event.firstCharacterIgnoringModifiers();
  if (c != KeyCharacter::enter && c != KeyCharacter::carriageReturn && c != KeyCharacter::escape)
    return false;
  if (c != KeyCharacter::escape) {
    auto* window = dynamic_cast<platform::ui::Window*>(this->window());
    QAbstractButton* button = window != nullptr ? window->defaultButton() : nullptr;
    if (button != nullptr && button->isVisible()) {
      button->click();
      return true;
    }
  }
  // Popovers never detach here, so one around the view is always attached.
  if (auto popover = platform::ui::Popover::enclosing(this)) popover->performClose();
  return true;
}

void ZQPopoverContentView::keyDown(const Event& event) {
  if (!handlePopoverKey(event)) View::keyDown(event);
}

bool ZQPopoverContentView::performKeyEquivalent(const Event& event) {
  return handlePopoverKey(event) || View::performKeyEquivalent(event);
}

// ---- gradient box

ZQGradientBox::ZQGradientBox(BoxType type, QWidget* parent) : QFrame(parent), type_(type) {
  setBoxType(type);
}

void ZQGradientBox::setBoxType(BoxType type) {
  type_ = type;
  setFrameShape(type == BoxType::separator ? QFrame::HLine : QFrame::StyledPanel);
  setFrameShadow(QFrame::Plain);
  update();
}

void ZQGradientBox::setRelativeGradientWidth(double width) {
  if (width == relativeGradientWidth_) return;
  relativeGradientWidth_ = width;
  update();
}

QGradientStops ZQGradientBox::gradientStops() const {
  const double w = std::min(relativeGradientWidth_, 1.0);
  auto grey = [](double alpha) { return zq_white(2.0 / 3.0, alpha); };
  if (w > 0) return {{0, grey(0)}, {w / 2, grey(1)}, {1 - w / 2, grey(1)}, {1, grey(0)}};
  return {{0, grey(1)}, {1, grey(1)}};
}

QSize ZQGradientBox::sizeHint() const {
  return type_ == BoxType::separator ? QSize(40, 5) : QFrame::sizeHint();
}

void ZQGradientBox::paintEvent(QPaintEvent* event) {
  if (type_ != BoxType::separator || width() <= height()) {
    QFrame::paintEvent(event);
    return;
  }
  // One point high, two points above the bottom edge (y up: at min y + 2).
  const QRectF line(0, height() - 2 - 1, width(), 1);
  QLinearGradient gradient(line.topLeft(), line.topRight());
  gradient.setStops(gradientStops());
  QPainter painter(this);
  painter.fillRect(line, gradient);
}

// ---- limited text field

namespace {

// Refuses an edit that would make the text longer than the limit.
class LengthLimitValidator final : public QValidator {
 public:
  explicit LengthLimitValidator(ZQLimitedTextField* field)
      : QValidator(field), field_(field), text_(field->text()) {
    // The line edit has the new text already when it asks: the text before
    // the edit is the last one it showed.
    QObject::connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { text_ = text; });
  }
  State validate(QString& input, int&) const override {
    const QString& old = text_;
    if (input == old) return Acceptable;
    // The edit as one replacement: what changed between the common start and end.
    int start = 0;
    while (start < old.size() && start < input.size() && old[start] == input[start]) ++start;
    int tail = 0;
    while (tail < old.size() - start && tail < input.size() - start &&
           old[old.size() - 1 - tail] == input[input.size() - 1 - tail])
      ++tail;
    const QString replacement = input.mid(start, input.size() - start - tail);
    if (field_->shouldChangeText(static_cast<int>(old.size()), static_cast<int>(old.size()) - start - tail,
                                 replacement))
      return Acceptable;
    // Qt asks about texts set in code too (and shows them whatever the
    // answer): only a refused edit of the user's, whose text is not shown, beeps.
    QMetaObject::invokeMethod(
        field_,
        [field = field_, input] {
          if (field->text() != input) platform::ui::uiServices().beep();
        },
        Qt::QueuedConnection);
    return Invalid;
  }

 private:
  ZQLimitedTextField* field_;
  QString text_;
};

}  // namespace

ZQLimitedTextField::ZQLimitedTextField(QWidget* parent) : QLineEdit(parent) {
  setValidator(new LengthLimitValidator(this));
}

bool ZQLimitedTextField::shouldChangeText(int currentLength, int replacedLength,
                                          const QString& replacement) const {
  const std::uint64_t limit = maxTextLength();
  if (limit == 0 || replacement.isEmpty()) return true;
  const auto resulting = static_cast<std::uint64_t>(currentLength) +
                         static_cast<std::uint64_t>(replacement.size()) -
                         static_cast<std::uint64_t>(replacedLength);
  return resulting <= limit;
}

// ---- vibrant text field

ZQVibrantTextField::ZQVibrantTextField(const QString& text, QWidget* parent) : QLabel(text, parent) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, zq_controlForegroundColor());
  setPalette(palette);
}

bool zqIsDuringLiveReszing(const QWidget* widget) {
  const auto* window =
      widget != nullptr ? dynamic_cast<const platform::ui::Window*>(widget->window()) : nullptr;
  return window != nullptr && window->isDuringLiveResizing();
}

}  // namespace tarnovel
