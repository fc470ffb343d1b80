#include "app/document/StageItemOffsets.h"

#include "app/document/ZQCanvas.h"

#include <cmath>

namespace tarnovel {

namespace {

void offset(ZQCanvasItemBase& item, double dx, double dy) {
  platform::Rect rect = item.rect();
  rect.origin.x += dx;
  rect.origin.y += dy;
  const platform::Point alignment = item.alignmentPointForRect(rect);
  // std::round rounds halves away from zero.
  rect.origin.x += std::round(alignment.x) - alignment.x;
  rect.origin.y += std::round(alignment.y) - alignment.y;
  item.setRect(rect);
}

}  // namespace

void offsetCanvasItems(const std::vector<std::shared_ptr<ZQCanvasItemBase>>& items, double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  for (const auto& item : items)
    if (item) offset(*item, dx, dy);
}

void offsetCanvasItemSet(const std::unordered_set<std::shared_ptr<ZQCanvasItemBase>>& items, double dx,
                         double dy) {
  if (dx == 0 && dy == 0) return;
  for (const auto& item : items)
    if (item) offset(*item, dx, dy);
}

}  // namespace tarnovel
