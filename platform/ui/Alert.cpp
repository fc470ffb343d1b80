#include "platform/ui/Alert.h"

#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace tarnovel::platform::ui {

namespace {

// The panel answers Return with the default button and Escape with the
// cancel button, wherever the focus is inside it.
class AlertPanel final : public QWidget {
 public:
  QPointer<QAbstractButton> defaultButton;
  QPointer<QAbstractButton> cancelButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && defaultButton) {
      defaultButton->click();
      return;
    }
    if (plain && event->key() == Qt::Key_Escape && cancelButton) {
      cancelButton->click();
      return;
    }
    QWidget::keyPressEvent(event);
  }
};

QIcon iconForStyle(Alert::Style style) {
  QStyle* qtStyle = QApplication::style();
  switch (style) {
    case Alert::Style::critical:
      return qtStyle->standardIcon(QStyle::SP_MessageBoxCritical);
    case Alert::Style::informational:
      return qtStyle->standardIcon(QStyle::SP_MessageBoxInformation);
    default:
      return qtStyle->standardIcon(QStyle::SP_MessageBoxWarning);
  }
}

}  // namespace

std::shared_ptr<Alert> Alert::make() {
  return std::shared_ptr<Alert>(new Alert());
}

Alert::~Alert() {
  if (dialog_) dialog_->deleteLater();
  if (panel_ && panel_->parentWidget() == nullptr) panel_->deleteLater();
}

void Alert::addButton(std::string title) {
  buttonTitles_.push_back(std::move(title));
}

QAbstractButton* Alert::button(std::size_t index) const {
  return index < buttons_.size() ? buttons_[index].data() : nullptr;
}

void Alert::setAccessoryView(QWidget* view) {
  accessory_ = view;
}

QWidget* Alert::buildPanel() {
  auto* panel = new AlertPanel();
  panel->setObjectName(QStringLiteral("alertPanel"));
  auto* outer = new QHBoxLayout(panel);
  outer->setContentsMargins(20, 16, 20, 16);
  outer->setSpacing(16);
  auto* iconLabel = new QLabel(panel);
  iconLabel->setPixmap((icon_.isNull() ? iconForStyle(style_) : icon_).pixmap(48, 48));
  iconLabel->setAlignment(Qt::AlignTop);
  outer->addWidget(iconLabel, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout();
  column->setSpacing(8);
  outer->addLayout(column, 1);
  auto* message = new QLabel(QString::fromStdString(messageText_), panel);
  message->setObjectName(QStringLiteral("messageText"));
  message->setWordWrap(true);
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  column->addWidget(message);
  if (!informativeText_.empty()) {
    auto* info = new QLabel(QString::fromStdString(informativeText_), panel);
    info->setObjectName(QStringLiteral("informativeText"));
    info->setWordWrap(true);
    column->addWidget(info);
  }
  if (accessory_) column->addWidget(accessory_);
  if (showsSuppression_) {
    suppressionBox_ =
        new QCheckBox(QString::fromStdString(localizedString("Alert-SuppressionButton")), panel);
    QObject::connect(suppressionBox_, &QCheckBox::toggled, panel, [this](bool on) { suppressed_ = on; });
    column->addWidget(suppressionBox_);
  }

  // The first button is rightmost, as the default button always is.
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(8);
  buttons->addStretch(1);
  if (buttonTitles_.empty()) buttonTitles_.push_back(localizedString("OK"));
  buttons_.clear();
  const std::string cancelTitle = localizedString("Cancel");
  std::vector<QPushButton*> made;
  for (std::size_t i = 0; i < buttonTitles_.size(); ++i) {
    auto* button = new QPushButton(QString::fromStdString(buttonTitles_[i]), panel);
    button->setObjectName(QStringLiteral("button%1").arg(i + 1));
    button->setMinimumWidth(80);
    const int response = kAlertFirstButtonReturn + static_cast<int>(i);
    std::weak_ptr<Alert> weak = weak_from_this();
    QObject::connect(button, &QPushButton::clicked, panel, [weak, response] {
      if (auto self = weak.lock()) self->dismiss(response);
    });
    if (i == 0) {
      button->setDefault(true);
      panel->defaultButton = button;
    }
    if (buttonTitles_[i] == cancelTitle) panel->cancelButton = button;
    buttons_.emplace_back(button);
    made.push_back(button);
  }
  for (auto it = made.rbegin(); it != made.rend(); ++it) buttons->addWidget(*it);
  column->addSpacing(8);
  column->addLayout(buttons);
  panel->setMinimumWidth(420);
  panel->setMaximumWidth(520);
  return panel;
}

void Alert::run(Window* window, std::function<void(int)> completion) {
  if (auto presenter = uiServices().presenter)
    presenter->runAlert(shared_from_this(), window, std::move(completion));
  else
    show(window, std::move(completion));
}

void Alert::show(Window* window, std::function<void(int)> completion) {
  if (isShown()) dismiss(kModalResponseAbort);
  completion_ = std::move(completion);
  panel_ = buildPanel();
  if (window != nullptr) {
    sheetWindow_ = window;
    window->beginSheet(panel_, [](int) {});
    return;
  }
  auto* dialog = new QDialog();
  dialog->setObjectName(QStringLiteral("alertDialog"));
  dialog->setWindowTitle(QString());
  dialog->setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel_);
  std::weak_ptr<Alert> weak = weak_from_this();
  QObject::connect(dialog, &QDialog::rejected, dialog, [weak] {
    // The window system closed the dialog: the cancel button's answer.
    if (auto self = weak.lock(); self && self->completion_) {
      auto* panel = static_cast<AlertPanel*>(self->panel_.data());
      int response = kModalResponseCancel;
      for (std::size_t i = 0; i < self->buttons_.size(); ++i)
        if (panel && self->buttons_[i] == panel->cancelButton)
          response = kAlertFirstButtonReturn + static_cast<int>(i);
      self->dismiss(response);
    }
  });
  dialog_ = dialog;
  // Shown, not run: open() would make it window-modal, exec() would wait.
  dialog->show();
  if (!buttons_.empty() && buttons_.front()) buttons_.front()->setFocus();
}

bool Alert::isShown() const {
  return panel_ && completion_ != nullptr;
}

void Alert::dismiss(int response) {
  if (!completion_) return;
  auto completion = std::move(completion_);
  completion_ = nullptr;
  // Keeps the alert alive until its completion has run.
  auto self = shared_from_this();
  if (sheetWindow_) {
    sheetWindow_->endSheet(panel_, response);
    sheetWindow_.clear();
  }
  if (dialog_) {
    QDialog* dialog = dialog_;
    dialog_.clear();
    QObject::disconnect(dialog, &QDialog::rejected, nullptr, nullptr);
    dialog->hide();
    dialog->deleteLater();
  } else if (panel_) {
    panel_->deleteLater();
  }
  panel_.clear();
  completion(response);
}

}  // namespace tarnovel::platform::ui
