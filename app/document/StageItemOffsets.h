#pragma once

// Moving canvas items by a distance while keeping their alignment points on
// whole points (paste, duplicate and the layout tools use it). A distance of
// exactly zero leaves the items exactly where they are.

#include <memory>
#include <unordered_set>
#include <vector>

namespace tarnovel {

class ZQCanvasItemBase;

void offsetCanvasItems(const std::vector<std::shared_ptr<ZQCanvasItemBase>>& items, double dx, double dy);
void offsetCanvasItemSet(const std::unordered_set<std::shared_ptr<ZQCanvasItemBase>>& items, double dx,
                         double dy);

}  // namespace tarnovel
