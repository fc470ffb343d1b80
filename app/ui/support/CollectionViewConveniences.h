#pragma once

// Walks over the items of a collection view, arrow-key selection in it, and
// scrolling a rectangle of any view into the view of its scroll area.
//
//   void SwatchesView::keyDown(const Event& event) {
//     if (!doArrowKeySelection(*collection, event.charactersIgnoringModifiers.front())) View::keyDown(event);
//   }
//
// Main thread only.

#include "platform/ui/CollectionView.h"

#include <functional>
#include <optional>
#include <vector>

namespace tarnovel {

// The arrow keys' characters.
inline constexpr char32_t kZQUpArrowKey = 0xF700;
inline constexpr char32_t kZQDownArrowKey = 0xF701;
inline constexpr char32_t kZQLeftArrowKey = 0xF702;
inline constexpr char32_t kZQRightArrowKey = 0xF703;

// Every item with its index path, section by section; `stop` ends the walk.
void zq_enumerateItemIndexPaths(
    const platform::ui::CollectionView& view,
    const std::function<void(QWidget* item, platform::ui::IndexPath, bool& stop)>& block);
// The same with a running count.
void zq_enumerateItems(const platform::ui::CollectionView& view,
                       const std::function<void(QWidget* item, std::size_t index, bool& stop)>& block);
std::vector<QWidget*> zq_items(const platform::ui::CollectionView& view);
std::vector<platform::ui::IndexPath> zq_itemIndexPaths(const platform::ui::CollectionView& view);

// Where an arrow key moves the selection: with none, down and right give
// the first item, up and left the last; left and right the item before and
// after; up and down the nearest item in the same column (centres less than
// a point apart) above or below; otherwise the selected item itself. None
// without items, for another key, or for a selection not among the items.
std::optional<platform::ui::IndexPath> indexPathToSelectForArrowKey(const platform::ui::CollectionView& view,
                                                                    char32_t key);
// Selects that item (as the delegate allows), scrolls to it and tells the
// delegate; true when the key was an arrow key with a target.
bool doArrowKeySelection(platform::ui::CollectionView& view, char32_t key);

// Scrolls the enclosing scroll area so that the rectangle (in the view's
// coordinates) shows, moving as little as needed (a rectangle larger than
// the visible area aligns its far edge); true when it scrolled.
bool zq_scrollRectToVisible(QWidget* view, const QRectF& rect, bool animated);

}  // namespace tarnovel
