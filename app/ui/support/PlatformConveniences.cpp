#include "app/ui/support/PlatformConveniences.h"

#include "platform/core/Error.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

namespace tarnovel {

bool zq_descendsFromMainMenu(const platform::ui::MenuItem& item) {
  const platform::ui::Menu* menu = item.menu();
  if (menu == nullptr) return false;
  const platform::ui::Application* application = platform::ui::Application::shared();
  if (application != nullptr && application->mainMenu().get() == menu) return true;
  const platform::ui::Menu* supermenu = menu->supermenu();
  if (supermenu == nullptr) return false;
  for (const auto& parent : supermenu->items())
    if (parent->submenu().get() == menu) return zq_descendsFromMainMenu(*parent);
  return false;
}

void zq_performCloseAndCommitEditing(platform::ui::Popover& popover) {
  QWidget* content = popover.contentView();
  QWidget* focused = QApplication::focusWidget();
  if (content != nullptr && focused != nullptr && content->isAncestorOf(focused)) {
    // Moving the focus out of the field ends its editing, which commits it.
    content->setFocusPolicy(Qt::StrongFocus);
    content->setFocus(Qt::OtherFocusReason);
  }
  popover.performClose();
}

bool zq_isExpanded(const QComboBox& comboBox) {
  return comboBox.view() != nullptr && comboBox.view()->isVisible();
}

void zq_setExpanded(QComboBox& comboBox, bool expanded) {
  if (expanded == zq_isExpanded(comboBox)) return;
  if (expanded)
    comboBox.showPopup();
  else
    comboBox.hidePopup();
}

std::optional<QRectF> zq_frameOfToolbarItem(const platform::ui::Window& window,
                                            const platform::ui::ToolbarItem& item) {
  const auto& toolbar = window.toolbar();
  if (!toolbar || item.toolbar() != toolbar.get()) return std::nullopt;
  QWidget* shown = item.widget();
  const QWidget* top = &window;
  if (shown == nullptr || !shown->isVisibleTo(top)) return std::nullopt;
  return QRectF(QRect(shown->mapTo(top, QPoint(0, 0)), shown->size()));
}

void zq_presentError(const platform::Error& error, platform::ui::Window* window,
                     std::function<void(bool didRecover)> completion) {
  auto& presenter = platform::ui::uiServices().presenter;
  if (!presenter) {
    if (completion) completion(false);
    return;
  }
  presenter->presentError(error, window, [completion = std::move(completion)] {
    if (completion) completion(false);
  });
}

void zq_documentCanClose(const std::shared_ptr<ClosableDocument>& document, platform::ui::Window* window,
                         std::function<void(bool shouldClose)> completion) {
  if (!completion) completion = [](bool) {};
  if (!document || !document->isDocumentEdited()) {
    completion(true);
    return;
  }
  auto alert = platform::ui::Alert::make();
  alert->setMessageText(platform::formatString(platform::localizedString("DocumentCloseAlert-MessageText"),
                                               {document->displayName()}));
  alert->setInformativeText(platform::localizedString("DocumentCloseAlert-InformativeText"));
  alert->addButton(platform::localizedString("DocumentCloseAlert-Save"));
  alert->addButton(platform::localizedString("Cancel"));
  alert->addButton(platform::localizedString("DocumentCloseAlert-DontSave"));
  // The document may go while the question shows: an answer then saves
  // nothing and closes nothing.
  alert->run(window, [weak = std::weak_ptr(document), completion = std::move(completion)](int response) {
    auto document = weak.lock();
    if (!document) {
      completion(false);
      return;
    }
    switch (response) {
      case platform::ui::kAlertFirstButtonReturn:
        document->saveDocument([completion](bool saved) { completion(saved); });
        break;
      case platform::ui::kAlertThirdButtonReturn:
        completion(true);
        break;
      default:
        completion(false);
        break;
    }
  });
}

}  // namespace tarnovel
