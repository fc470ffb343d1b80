#pragma once

// Titles written as placeholders, "@{Key}", become localised texts when the
// view is built: a menu item looks for "MenuItem-<Key>", then
// "Action-<Key>", then "<Key>"; every other object for "Action-<Key>", then
// "<Key>". The first key the strings table has wins; with none the
// placeholder stays (and shows, so the missing text is seen).
//
//   auto* remove = new ZQButton();
//   remove->setTitle("@{Delete}");               // "Action-Delete", then "Delete"
//   ZQLocalizeNibTitle(remove);
//
// Views built by view controllers are localised by the controllers
// themselves (ViewController's view-tree step), once the application has
// called ZQInstallViewTitleLocalization at start. Main thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace tarnovel {

namespace platform::ui {
class MenuItem;
}

// The key of a placeholder title, none for any other text ("@{}", "Press @{OK}").
std::optional<std::string> ZQNibTitleKey(std::string_view title);

// The text of a key in the strings table, none when the table lacks it.
using ZQLocalizedStringLookup = std::function<std::optional<std::string>(std::string_view key)>;
// The localised text for a placeholder title (none when the title is no
// placeholder or no candidate key has a text), looked up with the lookup
// (the application's strings table by default). A text that reads
// "### DEFAULT VALUE ###" counts as missing.
std::optional<std::string> ZQLocalizedNibTitle(std::string_view title, bool isMenuItem,
                                               const ZQLocalizedStringLookup& lookup = {});

// Whether a title was replaced. Widgets: our buttons (title), Qt buttons,
// labels and group boxes (their text or title), line edits (their text).
bool ZQLocalizeNibTitle(platform::ui::MenuItem& item);
bool ZQLocalizeNibTitle(QWidget* widget);

// The widget and every widget inside it; the number of titles replaced.
int ZQLocalizeViewTree(QWidget* root);

// Makes every view controller localise the view it builds.
void ZQInstallViewTitleLocalization();

}  // namespace tarnovel
