#pragma once

// Screenshots of the user interface for a person to look at: PNG files in
// the build folder's "ui-shots". They are never compared with anything.
//
//   test::writeScreenshot(window, "Window-with-sheet");
//   // -> <build>/ui-shots/Window-with-sheet.png

#include <filesystem>
#include <string_view>

class QWidget;

namespace tarnovel::test {

// The folder, made when missing.
std::filesystem::path screenshotFolder();

// The widget as drawn now, with the menus and other popups that are open
// over it painted in at their places. Returns the file written (empty when
// writing failed; the failure is reported as a test failure).
std::filesystem::path writeScreenshot(QWidget* widget, std::string_view name);

}  // namespace tarnovel::test
