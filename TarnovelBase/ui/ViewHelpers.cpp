#include "TarnovelBase/ui/ViewHelpers.h"

#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"

#include <QtWidgets/QWidget>

namespace tarnovel {

namespace {

void enumerateChildren(QWidget* parent, const std::function<void(QWidget*, bool&)>& block, bool& stop) {
  for (QObject* child : parent->children()) {
    auto* view = qobject_cast<QWidget*>(child);
    if (view == nullptr || view->isWindow()) continue;
    block(view, stop);
    if (stop) return;
    enumerateChildren(view, block, stop);
    if (stop) return;
  }
}

}  // namespace

void zq_enumerateSubviewHierarchy(QWidget* root,
                                  const std::function<void(QWidget* view, bool& stop)>& block) {
  if (!platform::softAssert(static_cast<bool>(block),
                            "zq_enumerateSubviewHierarchy was given no block to call") ||
      root == nullptr)
    return;
  bool stop = false;
  enumerateChildren(root, block, stop);
}

std::shared_ptr<platform::ui::Popover> enclosingPopover(const QWidget* view) {
  return platform::ui::Popover::enclosing(view);
}

bool enterFullScreen(platform::ui::Window& window) {
  if (window.isFullScreen()) return false;
  window.toggleFullScreen();
  return true;
}

bool exitFullScreen(platform::ui::Window& window) {
  if (!window.isFullScreen()) return false;
  window.toggleFullScreen();
  return true;
}

std::optional<double> toolbarHeight(const platform::ui::Window& window) {
  const QWidget* content = window.contentView();
  if (content == nullptr) return std::nullopt;
  // From the top of the window's content area (below its menu bar) down to
  // the content view.
  const QWidget* menu = window.menuWidget();
  const double areaTop = menu != nullptr && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
  const double result = content->mapTo(&window, QPoint(0, 0)).y() - areaTop;
  if (result < 0 || result > 100)
    platform::Logger::main().debug("ERROR: Calculated toolbar height {}pt appears to be incorrect!", result);
  return result;
}

}  // namespace tarnovel
