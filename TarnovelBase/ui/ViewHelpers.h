#pragma once

// Walks of the view tree and small window questions that views all over the
// application ask.
//
//   auto* pane = enclosingViewOfType<DesignPaneView>(this);          // this or a view around it
//   zq_enumerateSubviewHierarchy(root, [](QWidget* view, bool& stop) { ... });
//   if (auto popover = enclosingPopover(this)) popover->performClose();
//   std::optional<double> bar = toolbarHeight(*window);
//
// The menu's represented object is Menu::representedObject, a context click
// Event::isContextClick, cursor updates View::forceCursorUpdate, and the
// dark look platform/ui/Appearance.h's isDarkish (the framework has them).
//
// Main thread only.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tarnovel {

namespace platform::ui {
class Popover;
class Window;
}  // namespace platform::ui

// The view itself when it is a T, else the nearest view around it that is,
// else null.
template <typename T>
T* enclosingViewOfType(QWidget* view);
template <typename T>
T* superviewOfClass(QWidget* view) {
  return enclosingViewOfType<T>(view);
}

// Calls the block for every view below the root (not the root), depth first:
// each child in order, then the views inside it, before its next sibling.
// Setting stop ends the whole walk. A missing block is reported and walks
// nothing.
void zq_enumerateSubviewHierarchy(QWidget* root, const std::function<void(QWidget* view, bool& stop)>& block);

// The popover showing the view, null when none.
std::shared_ptr<platform::ui::Popover> enclosingPopover(const QWidget* view);

// Toggle full screen when the window is not (is) in it; whether it toggled.
bool enterFullScreen(platform::ui::Window& window);
bool exitFullScreen(platform::ui::Window& window);
// The height the toolbar takes above the content view (from the top of the
// window's content area, below its menu bar, to the content view); none
// without a content view. An answer below 0 or above 100 is logged (debug)
// as suspicious and still returned.
std::optional<double> toolbarHeight(const platform::ui::Window& window);

// ---- template

template <typename T>
T* enclosingViewOfType(QWidget* view) {
  for (QWidget* candidate = view; candidate != nullptr; candidate = candidate->parentWidget())
    if (auto* match = dynamic_cast<T*>(candidate)) return match;
  return nullptr;
}

}  // namespace tarnovel
