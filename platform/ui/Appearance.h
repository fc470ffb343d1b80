#pragma once

// The two looks of the application: the light look of Qt's Fusion palette
// (windows, dialogs, the preferences) and our dark look, worn by the dark
// screens (the stage, the design panes, the lists of the sidebar) whatever
// the desktop's own theme. A view takes the dark look with its palette; the
// controls read the palette of the widget they draw in to tell the looks
// apart.
//
//   panel->setPalette(darkPalette());
//   panel->setAutoFillBackground(true);
//   if (isDarkish(widget->palette())) ...
//
// Main thread.

class QPalette;
class QWidget;

namespace tarnovel::platform::ui {

// Near-black window and base, light text, the application's accent as highlight.
QPalette darkPalette();

// Whether a palette is a dark look: its window colour is darker than mid grey.
bool isDarkish(const QPalette& palette);
// The look of the widget being drawn; the light look without a widget.
bool isDarkish(const QWidget* widget);

}  // namespace tarnovel::platform::ui
