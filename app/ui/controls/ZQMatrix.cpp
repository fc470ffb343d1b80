#include "app/ui/controls/ZQMatrix.h"

#include "platform/log/Assert.h"
#include "platform/ui/Event.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/TrackingSession.h"
#include "platform/ui/UiServices.h"

#include <QtWidgets/QScrollArea>

#include <algorithm>
#include <cmath>
#include <string>

namespace tarnovel {

using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::TrackingSession;

ZQMatrix::ZQMatrix(QWidget* parent) : View(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

ZQMatrix::~ZQMatrix() {
  if (session_) session_->end();
}

void ZQMatrix::setTarget(platform::ui::Responder* target) {
  target_ = target != nullptr ? target->ref() : platform::ui::ResponderRef();
}

void ZQMatrix::setButtonClass(ButtonFactory factory) {
  platform::softAssert(static_cast<bool>(factory),
                       "A button matrix was given no button class to make its buttons");
  factory_ = std::move(factory);
}

ZQButton* ZQMatrix::makeNewButton() {
  ZQButton* button = factory_ ? factory_() : nullptr;
  if (button == nullptr) button = new ZQButton();
  button->setBezelStyle(bezelStyle_);
  button->setInsetLevel(insetLevel_);
  return button;
}

void ZQMatrix::setNumberOfRows(std::size_t rows, std::size_t columns) {
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  const std::size_t count = rows * columns;
  std::vector<ZQButton*> buttons = buttons_;
  while (buttons.size() > count) {
    ZQButton* last = buttons.back();
    last->setMatrix(nullptr);
    last->setParent(nullptr);
    last->deleteLater();
    buttons.pop_back();
  }
  while (buttons.size() < count) {
    ZQButton* button = makeNewButton();
    buttons.push_back(button);
    button->setParent(this);
    button->setMatrix(this);
    button->setTag(static_cast<std::int64_t>(buttons.size() - 1));
    if (isVisible()) button->show();
  }
  buttons_ = std::move(buttons);
  updateButtonBordersAndCorners();
  updateGeometry();
  layout();
}

ZQButton* ZQMatrix::buttonAtRow(std::size_t row, std::size_t column) const {
  const bool rowInside = static_cast<bool>(
      platform::softAssert(row < rows_, "Row", row, "is outside the matrix's", rows_, "rows"));
  const bool columnInside = static_cast<bool>(platform::softAssert(
      column < columns_, "Column", column, "is outside the matrix's", columns_, "columns"));
  const std::size_t index = column + row * columns_;
  if (index >= buttons_.size()) {
    platform::softAssert(false, "Invalid number of buttons (" + std::to_string(buttons_.size()) + ") for " +
                                    std::to_string(rows_) + " row(s) and " + std::to_string(columns_) +
                                    " column(s).");
    return nullptr;
  }
  return rowInside && columnInside ? buttons_[index] : nullptr;
}

ZQButton* ZQMatrix::buttonWithTag(std::int64_t tag) const {
  for (ZQButton* button : buttons_)
    if (button->tag() == tag) return button;
  return nullptr;
}

void ZQMatrix::enumerateButtonsUsingBlock(
    const std::function<void(ZQButton*, std::size_t, std::size_t, bool&)>& block) const {
  if (!platform::softAssert(static_cast<bool>(block), "Enumerating the buttons of a matrix needs a block") ||
      columns_ == 0)
    return;
  bool stop = false;
  for (std::size_t index = 0; index < buttons_.size() && !stop; ++index)
    block(buttons_[index], index / columns_, index % columns_, stop);
}

std::optional<std::pair<std::size_t, std::size_t>> ZQMatrix::rowAndColumnOfButton(
    const ZQButton* button) const {
  std::optional<std::pair<std::size_t, std::size_t>> found;
  enumerateButtonsUsingBlock([&](ZQButton* candidate, std::size_t row, std::size_t column, bool& stop) {
    if (candidate != button) return;
    found = std::pair(row, column);
    stop = true;
  });
  return found;
}

ZQButton* ZQMatrix::buttonAtPoint(QPointF point) const {
  for (ZQButton* button : buttons_)
    if (button->hitTest(button->mapFromParent(point)) != nullptr) return button;
  return nullptr;
}

ZQButton* ZQMatrix::enabledButtonAtPoint(QPointF point) const {
  ZQButton* button = buttonAtPoint(point);
  return button != nullptr && button->isEnabled() ? button : nullptr;
}

// ---- look

void ZQMatrix::setBezelStyle(ZQButtonBezelStyle style) {
  if (style == bezelStyle_) return;
  bezelStyle_ = style;
  if (style == ZQButtonBezelStyleRounded) {
    spacing_ = QSizeF(1, 1);
    setHasRoundedInnerCorners(false);
  } else if (style == ZQButtonBezelStyleRecessed) {
    spacing_ = QSizeF(2, 2);
    setHasRoundedInnerCorners(true);
  } else if (style == ZQButtonBezelStyleTranslucent) {
    spacing_ = QSizeF(0, 0);
  }
}

void ZQMatrix::setOuterBorderMask(std::uint64_t mask) {
  if (mask == outerBorderMask_) return;
  outerBorderMask_ = mask;
  updateButtonBordersAndCorners();
}

void ZQMatrix::setRoundedCornerMask(std::uint64_t mask) {
  if (mask == roundedCornerMask_) return;
  roundedCornerMask_ = mask;
  updateButtonBordersAndCorners();
}

void ZQMatrix::setHasRoundedInnerCorners(bool value) {
  if (value == hasRoundedInnerCorners_) return;
  hasRoundedInnerCorners_ = value;
  updateButtonBordersAndCorners();
}

// Only the grid's outer edges and corners take the masks; inner buttons
// show their right and lower lines and hide their left and upper ones, so
// that neighbours share one line.
void ZQMatrix::updateButtonBordersAndCorners() {
  if (hasRoundedInnerCorners_) {
    for (ZQButton* button : buttons_) {
      button->setBorderMask(255);
      button->setRoundedCornerMask(255);
    }
    return;
  }
  const std::uint64_t O = outerBorderMask_, K = roundedCornerMask_;
  enumerateButtonsUsingBlock([&](ZQButton* button, std::size_t r, std::size_t c, bool&) {
    const bool lastRow = r + 1 == rows_, lastColumn = c + 1 == columns_;
    std::uint64_t border = 0;
    if (c == 0) border |= O & kZQBorderLeft;
    if (r == 0) border |= O & kZQBorderUpper;
    border |= lastColumn ? (O & kZQBorderRight) : kZQBorderRight;
    border |= lastRow ? (O & kZQBorderLower) : kZQBorderLower;
    std::uint64_t corners = 0;
    if (r == 0 && c == 0) corners |= K & kZQCornerUpperLeft;
    if (r == 0 && lastColumn) corners |= K & kZQCornerUpperRight;
    if (lastRow && c == 0) corners |= K & kZQCornerLowerLeft;
    if (lastRow && lastColumn) corners |= K & kZQCornerLowerRight;
    button->setBorderMask(border);
    button->setRoundedCornerMask(corners);
  });
}

// ---- selection

void ZQMatrix::setSelectedButtonTags(std::set<std::int64_t> tags, bool scroll) {
  selectedTags_ = std::move(tags);
  const std::int64_t selectedState = selectedTags_.size() <= 1 ? 1 : -1;
  std::vector<ZQButton*> selected;
  for (ZQButton* button : buttons_) {
    if (selectedTags_.contains(button->tag())) {
      button->setState(selectedState);
      selected.push_back(button);
    } else {
      button->setState(0);
    }
  }
  if (scroll) scrollButtonsToVisible(selected);
}

std::vector<ZQButton*> ZQMatrix::selectedButtons() const {
  std::vector<ZQButton*> selected;
  for (std::int64_t tag : selectedTags_)
    if (ZQButton* button = buttonWithTag(tag)) selected.push_back(button);
  return selected;
}

void ZQMatrix::scrollButtonsToVisible(const std::vector<ZQButton*>& buttons) {
  QRect area;
  for (ZQButton* button : buttons)
    if (button->parentWidget() == this) area |= button->geometry();
  if (area.isNull()) return;
  for (QWidget* ancestor = parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget())
    if (auto* scroll = qobject_cast<QScrollArea*>(ancestor)) {
      const QPoint centre = mapTo(scroll->widget(), area.center());
      scroll->ensureVisible(centre.x(), centre.y(), area.width() / 2, area.height() / 2);
      return;
    }
}

// ---- tracking

void ZQMatrix::trackMouse(const Event& mouseDown) {
  mouseDownFlags_ = mouseDown.modifierFlags.bits;
  clickCount_ = mouseDown.clickCount;
  QPointer<ZQButton> current = enabledButtonAtPoint(locationOf(mouseDown));
  if (current) current->setHighlighted(true);
  cancelMouseTracking_ = false;
  const bool sent = current && current->maybeSendActionWithMask(ZQButtonActionMaskMouseDown);
  const auto& keyboard = platform::ui::uiServices().keyboard;
  const bool mouseIsDown = keyboard != nullptr && (keyboard->pressedMouseButtons() & 1) != 0;
  if (sent && !(mouseIsDown && !cancelMouseTracking_ && !platform::ui::EventTrackingScope::isTracking())) {
    if (current) current->setHighlighted(false);
    return;
  }
  auto state = std::make_shared<std::pair<QPointer<ZQButton>, bool>>(current, false);
  session_ = TrackingSession::begin(
      this, mouseDown,
      platform::ui::eventMask(EventType::leftMouseUp) | platform::ui::eventMask(EventType::leftMouseDragged),
      [this, state](const Event& event) {
        ZQButton* under = enabledButtonAtPoint(locationOf(event));
        if (under != state->first.data()) {
          if (state->first) state->first->setHighlighted(false);
          if (under != nullptr) under->setHighlighted(true);
          state->first = under;
        }
        if (event.type != EventType::leftMouseUp) return TrackingSession::keepTracking;
        clickCount_ = event.clickCount;
        state->second = true;
        return TrackingSession::stop;
      },
      [this, state] {
        session_.reset();
        if (state->second && state->first) state->first->maybeSendActionWithMask(ZQButtonActionMaskMouseUp);
        if (state->first) state->first->setHighlighted(false);
      });
}

// ---- size and layout

QSizeF ZQMatrix::intrinsicContentSize() const {
  double width = kZQNoIntrinsicMetric, height = kZQNoIntrinsicMetric;
  for (std::size_t r = 0; r < rows_; ++r) {
    double sum = 0;
    for (std::size_t c = 0; c < columns_ && sum != kZQNoIntrinsicMetric; ++c) {
      const double w = buttons_[c + r * columns_]->intrinsicContentSize().width();
      sum = w == kZQNoIntrinsicMetric ? kZQNoIntrinsicMetric : sum + w;
    }
    width = std::max(width, sum);
  }
  for (std::size_t c = 0; c < columns_; ++c) {
    double sum = 0;
    for (std::size_t r = 0; r < rows_ && sum != kZQNoIntrinsicMetric; ++r) {
      const double h = buttons_[c + r * columns_]->intrinsicContentSize().height();
      sum = h == kZQNoIntrinsicMetric ? kZQNoIntrinsicMetric : sum + h;
    }
    height = std::max(height, sum);
  }
  return {width, height};
}

QSize ZQMatrix::sizeHint() const {
  const QSizeF size = intrinsicContentSize();
  return {size.width() >= 0 ? static_cast<int>(std::ceil(size.width())) : 100,
          size.height() >= 0 ? static_cast<int>(std::ceil(size.height())) : 23};
}

namespace {

// Shares the length among the parts from the first on: each takes what is
// left over the parts left, rounded up.
std::vector<double> matrixShares(double length, std::size_t parts) {
  std::vector<double> shares;
  double remaining = length;
  for (std::size_t left = parts; left > 0; --left) {
    const double share = std::ceil(remaining / static_cast<double>(left));
    shares.push_back(share);
    remaining -= share;
  }
  return shares;
}

}  // namespace

void ZQMatrix::layout() {
  if (rows_ == 0 || columns_ == 0) return;
  const std::vector<double> heights =
      matrixShares(height() - static_cast<double>(rows_ - 1) * spacing_.height(), rows_);
  const std::vector<double> widths =
      matrixShares(width() - static_cast<double>(columns_ - 1) * spacing_.width(), columns_);
  double y = 0;
  for (std::size_t r = 0; r < rows_; ++r) {
    double x = 0;
    for (std::size_t c = 0; c < columns_; ++c) {
      const std::size_t index = c + r * columns_;
      if (index < buttons_.size())
        buttons_[index]->setGeometry(static_cast<int>(x), static_cast<int>(y), static_cast<int>(widths[c]),
                                     static_cast<int>(heights[r]));
      x += widths[c] + spacing_.width();
    }
    y += heights[r] + spacing_.height();
  }
}

void ZQMatrix::resizeEvent(QResizeEvent* event) {
  View::resizeEvent(event);
  layout();
}

}  // namespace tarnovel
