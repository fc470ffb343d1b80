#include "app/ui/controls/ZQLocalizeNibTitle.h"

#include "app/ui/controls/ZQButton.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ViewController.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <functional>
#include <vector>

namespace tarnovel {

namespace {

constexpr std::string_view kLocalizeNibTitleMissingMarker = "### DEFAULT VALUE ###";

bool localizeNibTitleWith(std::string_view title, bool isMenuItem,
                          const std::function<void(std::string)>& set) {
  std::optional<std::string> text = ZQLocalizedNibTitle(title, isMenuItem);
  if (!text) return false;
  set(std::move(*text));
  return true;
}

}  // namespace

std::optional<std::string> ZQNibTitleKey(std::string_view title) {
  if (title.size() < 4 || !title.starts_with("@{") || !title.ends_with("}")) return std::nullopt;
  const std::string_view key = title.substr(2, title.size() - 3);
  if (key.find('\n') != std::string_view::npos || key.find('\r') != std::string_view::npos)
    return std::nullopt;
  return std::string(key);
}

std::optional<std::string> ZQLocalizedNibTitle(std::string_view title, bool isMenuItem,
                                               const ZQLocalizedStringLookup& lookup) {
  const std::optional<std::string> key = ZQNibTitleKey(title);
  if (!key) return std::nullopt;
  std::vector<std::string> candidates;
  if (isMenuItem) candidates.push_back("MenuItem-" + *key);
  candidates.push_back("Action-" + *key);
  candidates.push_back(*key);
  for (const std::string& candidate : candidates) {
    const std::optional<std::string> text =
        lookup ? lookup(candidate) : platform::localizedStringIfPresent(candidate);
    if (text && *text != kLocalizeNibTitleMissingMarker) return text;
  }
  return std::nullopt;
}

bool ZQLocalizeNibTitle(platform::ui::MenuItem& item) {
  return localizeNibTitleWith(item.title(), true, [&](std::string text) { item.setTitle(std::move(text)); });
}

bool ZQLocalizeNibTitle(QWidget* widget) {
  if (widget == nullptr) return false;
  if (auto* button = dynamic_cast<ZQButton*>(widget))
    return localizeNibTitleWith(button->title(), false,
                                [&](std::string text) { button->setTitle(std::move(text)); });
  if (auto* button = qobject_cast<QAbstractButton*>(widget))
    return localizeNibTitleWith(button->text().toStdString(), false,
                                [&](std::string text) { button->setText(QString::fromStdString(text)); });
  if (auto* box = qobject_cast<QGroupBox*>(widget))
    return localizeNibTitleWith(box->title().toStdString(), false,
                                [&](std::string text) { box->setTitle(QString::fromStdString(text)); });
  if (auto* label = qobject_cast<QLabel*>(widget))
    return localizeNibTitleWith(label->text().toStdString(), false,
                                [&](std::string text) { label->setText(QString::fromStdString(text)); });
  if (auto* field = qobject_cast<QLineEdit*>(widget))
    return localizeNibTitleWith(field->text().toStdString(), false,
                                [&](std::string text) { field->setText(QString::fromStdString(text)); });
  return false;
}

int ZQLocalizeViewTree(QWidget* root) {
  if (root == nullptr) return 0;
  int replaced = ZQLocalizeNibTitle(root) ? 1 : 0;
  for (QWidget* child : root->findChildren<QWidget*>()) replaced += ZQLocalizeNibTitle(child) ? 1 : 0;
  return replaced;
}

void ZQInstallViewTitleLocalization() {
  platform::ui::ViewController::setViewTreeLocalizer([](QWidget* view) { ZQLocalizeViewTree(view); });
}

}  // namespace tarnovel
