#include "platform/ui/Toolbar.h"

#include "platform/ui/Application.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/Window.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace tarnovel::platform::ui {

namespace {

bool isSpecial(std::string_view identifier) {
  return identifier == kToolbarFlexibleSpaceIdentifier || identifier == kToolbarSpaceIdentifier ||
         identifier == kToolbarSeparatorIdentifier;
}

Qt::ToolButtonStyle buttonStyle(Toolbar::DisplayMode mode) {
  switch (mode) {
    case Toolbar::DisplayMode::iconOnly:
      return Qt::ToolButtonIconOnly;
    case Toolbar::DisplayMode::labelOnly:
      return Qt::ToolButtonTextOnly;
    default:
      return Qt::ToolButtonTextUnderIcon;
  }
}

}  // namespace

// -- ToolbarItem

std::shared_ptr<ToolbarItem> ToolbarItem::make(std::string identifier) {
  return std::shared_ptr<ToolbarItem>(new ToolbarItem(std::move(identifier)));
}

ToolbarItem::~ToolbarItem() {
  // A button of ours goes with the item; a custom view stays its owner's.
  if (widget_ && widget_ != view_) delete widget_.data();
}

void ToolbarItem::setLabel(std::string label) {
  label_ = std::move(label);
  refreshWidget();
}

void ToolbarItem::setToolTip(std::string toolTip) {
  toolTip_ = std::move(toolTip);
  refreshWidget();
}

void ToolbarItem::setImage(QIcon image) {
  image_ = std::move(image);
  refreshWidget();
}

void ToolbarItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  refreshWidget();
}

void ToolbarItem::setBordered(bool bordered) {
  bordered_ = bordered;
  refreshWidget();
}

void ToolbarItem::setHidden(bool hidden) {
  hidden_ = hidden;
  if (widget_) widget_->setVisible(!hidden_);
}

void ToolbarItem::setView(QWidget* view) {
  view_ = view;
  if (toolbar_ != nullptr) toolbar_->rebuild();
}

void ToolbarItem::validate() {
  if (!autovalidates_ || action_.empty()) return;
  Application* application = Application::shared();
  setEnabled(application != nullptr && application->validateItem(*this, target()));
}

void ToolbarItem::refreshWidget() {
  auto* button = qobject_cast<QToolButton*>(widget_.data());
  if (button == nullptr) {
    if (widget_ && view_ && !action_.empty() && autovalidates_) widget_->setEnabled(enabled_);
    return;
  }
  button->setText(QString::fromStdString(label_));
  button->setToolTip(QString::fromStdString(toolTip_.empty() ? label_ : toolTip_));
  button->setIcon(image_);
  button->setEnabled(enabled_);
  button->setAutoRaise(!bordered_);
}

// -- Toolbar

std::shared_ptr<Toolbar> Toolbar::make(std::string identifier) {
  std::shared_ptr<Toolbar> toolbar(new Toolbar());
  toolbar->identifier_ = std::move(identifier);
  return toolbar;
}

QToolBar* Toolbar::qToolBar() const {
  return bar_.data();
}

Toolbar::~Toolbar() {
  for (auto& item : items_) item->toolbar_ = nullptr;
  if (bar_) delete bar_.data();
}

void Toolbar::setDelegate(ToolbarDelegate* delegate) {
  delegate_ = delegate;
  for (auto& item : items_) item->toolbar_ = nullptr;
  items_.clear();
  if (delegate_ != nullptr)
    for (const auto& identifier : delegate_->defaultItemIdentifiers(*this))
      if (auto item = makeItem(identifier)) {
        delegate_->toolbarWillAddItem(*this, *item);
        items_.push_back(std::move(item));
      }
  rebuild();
}

std::shared_ptr<ToolbarItem> Toolbar::makeItem(const std::string& identifier) {
  std::shared_ptr<ToolbarItem> item;
  if (isSpecial(identifier))
    item = ToolbarItem::make(identifier);
  else if (delegate_ != nullptr)
    item = delegate_->itemForIdentifier(*this, identifier, true);
  if (item) item->toolbar_ = this;
  return item;
}

std::shared_ptr<ToolbarItem> Toolbar::itemWithIdentifier(std::string_view identifier) const {
  for (const auto& item : items_)
    if (item->identifier() == identifier) return item;
  return nullptr;
}

void Toolbar::insertItem(const std::string& identifier, std::size_t index) {
  auto item = makeItem(identifier);
  if (!item) return;
  if (delegate_ != nullptr) delegate_->toolbarWillAddItem(*this, *item);
  index = std::min(index, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
  rebuild();
}

void Toolbar::removeItem(std::size_t index) {
  if (index >= items_.size()) return;
  auto item = items_[index];
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  item->toolbar_ = nullptr;
  rebuild();
  if (delegate_ != nullptr) delegate_->toolbarDidRemoveItem(*this, *item);
}

void Toolbar::setCenteredItemIdentifiers(std::set<std::string> identifiers) {
  centered_ = std::move(identifiers);
  rebuild();
}

void Toolbar::setDisplayMode(DisplayMode mode) {
  displayMode_ = mode;
  rebuild();
}

void Toolbar::setVisible(bool visible) {
  visible_ = visible;
  if (bar_) bar_->setVisible(visible);
}

void Toolbar::validateVisibleItems() {
  ++validationPasses_;
  for (const auto& item : items_) item->validate();
}

void Toolbar::attachToWindow(Window* window) {
  window_ = window;
  auto* bar = new QToolBar(window);
  bar->setObjectName(QString::fromStdString(identifier_));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->toggleViewAction()->setVisible(false);
  bar->setContextMenuPolicy(Qt::PreventContextMenu);
  window->addToolBar(Qt::TopToolBarArea, bar);
  bar_ = bar;
  bar_->setVisible(visible_);
  rebuild();
  // One validation pass at the end of each turn while the window is shown.
  std::weak_ptr<Toolbar> weak = weak_from_this();
  turnToken_ = EndOfTurn::observe([weak] {
    auto self = weak.lock();
    if (self && self->window_ != nullptr && self->window_->isVisible() && self->visible_)
      self->validateVisibleItems();
  });
}

void Toolbar::detachFromWindow(Window* window) {
  if (window_ != window) return;
  turnToken_.reset();
  for (auto& item : items_)
    if (item->view_) item->view_->setParent(nullptr);
  if (bar_) {
    window->removeToolBar(bar_);
    delete bar_.data();
  }
  window_ = nullptr;
}

void Toolbar::rebuild() {
  if (!bar_) return;
  // Custom views survive the rebuild; buttons are made anew.
  for (auto& item : items_)
    if (item->view_) item->view_->setParent(nullptr);
  bar_->clear();
  auto* container = new QWidget(bar_);
  container->setObjectName(QStringLiteral("toolbarItems"));
  auto* grid = new QGridLayout(container);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setHorizontalSpacing(0);
  QHBoxLayout* rows[3] = {new QHBoxLayout(), new QHBoxLayout(), new QHBoxLayout()};
  for (auto* row : rows) row->setSpacing(6);

  // Items before the first centred item go left, the centred ones in the
  // middle, the rest right; the side columns stretch equally so that the
  // middle group sits in the middle of the bar.
  int group = centered_.empty() ? 0 : 0;
  bool seenCentered = false;
  for (auto& item : items_) {
    const bool centered = centered_.count(item->identifier()) != 0;
    if (centered) {
      group = 1;
      seenCentered = true;
    } else if (seenCentered) {
      group = 2;
    }
    QHBoxLayout* row = rows[group];
    if (item->identifier() == kToolbarFlexibleSpaceIdentifier) {
      row->addStretch(1);
      continue;
    }
    if (item->identifier() == kToolbarSpaceIdentifier) {
      row->addSpacing(8);
      continue;
    }
    if (item->identifier() == kToolbarSeparatorIdentifier) {
      auto* line = new QFrame(container);
      line->setFrameShape(QFrame::VLine);
      line->setFrameShadow(QFrame::Sunken);
      row->addWidget(line);
      continue;
    }
    QWidget* widget = item->view_;
    if (widget == nullptr) {
      auto* button = new QToolButton(container);
      button->setToolButtonStyle(buttonStyle(displayMode_));
      button->setFocusPolicy(Qt::TabFocus);
      button->setIconSize(QSize(20, 20));
      std::weak_ptr<ToolbarItem> weak = item;
      QObject::connect(button, &QToolButton::clicked, button, [weak] {
        auto strong = weak.lock();
        if (!strong || strong->action().empty()) return;
        if (Application* application = Application::shared())
          application->sendAction(strong->action(), strong->target(), strong.get());
      });
      widget = button;
    } else {
      widget->setParent(container);
    }
    widget->setObjectName(QString::fromStdString(item->identifier()));
    item->widget_ = widget;
    item->refreshWidget();
    row->addWidget(widget);
    widget->setVisible(!item->hidden_);
  }
  if (centered_.empty() || !seenCentered) {
    grid->addLayout(rows[0], 0, 0);
    rows[0]->addStretch(0);
    delete rows[1];
    delete rows[2];
  } else {
    rows[0]->addStretch(1);
    rows[2]->insertStretch(0, 1);
    grid->addLayout(rows[0], 0, 0);
    grid->addLayout(rows[1], 0, 1);
    grid->addLayout(rows[2], 0, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
  }
  container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar_->addWidget(container);
}

}  // namespace tarnovel::platform::ui
