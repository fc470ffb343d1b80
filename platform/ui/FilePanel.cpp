#include "platform/ui/FilePanel.h"

#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLayout>

namespace tarnovel::platform::ui {

std::shared_ptr<FilePanel> FilePanel::makeOpen() {
  return std::shared_ptr<FilePanel>(new FilePanel(Kind::open));
}

std::shared_ptr<FilePanel> FilePanel::makeSave() {
  return std::shared_ptr<FilePanel>(new FilePanel(Kind::save));
}

QFileDialog* FilePanel::dialog() const {
  return dialog_.data();
}

FilePanel::~FilePanel() {
  if (dialog_) dialog_->deleteLater();
}

void FilePanel::run(Window* window, std::function<void(std::vector<std::string>)> completion) {
  if (auto presenter = uiServices().presenter)
    presenter->runFilePanel(shared_from_this(), window, std::move(completion));
  else
    show(window, std::move(completion));
}

void FilePanel::show(Window* window, std::function<void(std::vector<std::string>)> completion) {
  if (isShown()) finish({});
  completion_ = std::move(completion);
  auto* dialog = new QFileDialog();
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setWindowTitle(QString::fromStdString(title_));
  if (!directory_.empty()) dialog->setDirectory(QString::fromStdString(directory_));
  if (kind_ == Kind::save) {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!name_.empty()) dialog->selectFile(QString::fromStdString(name_));
    if (!extensions_.empty()) dialog->setDefaultSuffix(QString::fromStdString(extensions_.front()));
  } else {
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (canChooseDirectories_ && !canChooseFiles_)
      dialog->setFileMode(QFileDialog::Directory);
    else
      dialog->setFileMode(multiple_ ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  if (!extensions_.empty()) {
    QStringList patterns;
    for (const auto& extension : extensions_)
      patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
  }
  if (!prompt_.empty()) dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(prompt_));
  if (accessory_)
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
      grid->addWidget(accessory_, grid->rowCount(), 0, 1, -1);
  std::weak_ptr<FilePanel> weak = weak_from_this();
  QObject::connect(dialog, &QFileDialog::finished, dialog, [weak, dialog](int result) {
    auto self = weak.lock();
    if (!self) return;
    std::vector<std::string> paths;
    if (result == QDialog::Accepted)
      for (const QString& file : dialog->selectedFiles()) paths.push_back(file.toStdString());
    self->finish(std::move(paths));
  });
  dialog_ = dialog;
  if (window != nullptr) {
    // Inside the window as its sheet.
    dialog->setWindowFlags(Qt::Widget);
    sheetWindow_ = window;
    window->beginSheet(dialog, [](int) {});
    dialog->show();
  } else {
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
  }
}

void FilePanel::finish(std::vector<std::string> paths) {
  if (!completion_) return;
  auto completion = std::move(completion_);
  completion_ = nullptr;
  auto self = shared_from_this();
  if (dialog_) {
    QFileDialog* dialog = dialog_;
    dialog_.clear();
    QObject::disconnect(dialog, &QFileDialog::finished, nullptr, nullptr);
    if (sheetWindow_) sheetWindow_->endSheet(dialog, paths.empty() ? kModalResponseCancel : kModalResponseOK);
    dialog->hide();
    dialog->deleteLater();
  }
  sheetWindow_.clear();
  completion(std::move(paths));
}

}  // namespace tarnovel::platform::ui
