#include "app/ui/support/CollectionViewConveniences.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace tarnovel {

using platform::ui::CollectionView;
using platform::ui::IndexPath;

void zq_enumerateItemIndexPaths(const CollectionView& view,
                                const std::function<void(QWidget*, IndexPath, bool&)>& block) {
  if (!block) return;
  bool stop = false;
  for (const IndexPath& path : view.indexPaths()) {
    QWidget* item = view.itemAtIndexPath(path);
    if (item == nullptr) continue;  // an item that cannot be had is skipped
    block(item, path, stop);
    if (stop) return;
  }
}

void zq_enumerateItems(const CollectionView& view,
                       const std::function<void(QWidget*, std::size_t, bool&)>& block) {
  if (!block) return;
  std::size_t index = 0;
  zq_enumerateItemIndexPaths(view, [&](QWidget* item, IndexPath, bool& stop) { block(item, index++, stop); });
}

std::vector<QWidget*> zq_items(const CollectionView& view) {
  std::vector<QWidget*> items;
  zq_enumerateItemIndexPaths(view, [&](QWidget* item, IndexPath, bool&) { items.push_back(item); });
  return items;
}

std::vector<IndexPath> zq_itemIndexPaths(const CollectionView& view) {
  std::vector<IndexPath> paths;
  zq_enumerateItemIndexPaths(view, [&](QWidget*, IndexPath path, bool&) { paths.push_back(path); });
  return paths;
}

std::optional<IndexPath> indexPathToSelectForArrowKey(const CollectionView& view, char32_t key) {
  if (key != kZQUpArrowKey && key != kZQDownArrowKey && key != kZQLeftArrowKey && key != kZQRightArrowKey)
    return std::nullopt;
  const std::vector<IndexPath> paths = zq_itemIndexPaths(view);
  if (paths.empty()) return std::nullopt;
  const std::set<IndexPath>& selection = view.selectionIndexPaths();
  if (selection.empty())
    return key == kZQDownArrowKey || key == kZQRightArrowKey ? paths.front() : paths.back();
  const IndexPath selected = *selection.begin();
  const auto at = std::find(paths.begin(), paths.end(), selected);
  if (at == paths.end()) return std::nullopt;
  const std::size_t b = static_cast<std::size_t>(at - paths.begin());
  if (key == kZQLeftArrowKey) return b > 0 ? paths[b - 1] : selected;
  if (key == kZQRightArrowKey) return b + 1 < paths.size() ? paths[b + 1] : selected;
  const QPointF centre = view.frameForItem(selected).center();
  const auto sameColumn = [&](const IndexPath& path) {
    return std::abs(view.frameForItem(path).center().x() - centre.x()) < 1;
  };
  if (key == kZQUpArrowKey) {
    for (std::size_t i = b; i-- > 0;)
      if (view.frameForItem(paths[i]).center().y() < centre.y() - 1 && sameColumn(paths[i])) return paths[i];
  } else {
    for (std::size_t i = b + 1; i < paths.size(); ++i)
      if (view.frameForItem(paths[i]).center().y() > centre.y() + 1 && sameColumn(paths[i])) return paths[i];
  }
  return selected;
}

bool doArrowKeySelection(CollectionView& view, char32_t key) {
  const std::optional<IndexPath> target = indexPathToSelectForArrowKey(view, key);
  if (!target) return false;
  std::set<IndexPath> selection{*target};
  if (selection == view.selectionIndexPaths()) return true;
  if (view.delegate() != nullptr) selection = view.delegate()->shouldSelectItemsAtIndexPaths(view, selection);
  if (selection.empty() || selection == view.selectionIndexPaths()) return true;
  view.setSelectionIndexPaths(selection);
  view.scrollToItems(selection);
  if (view.delegate() != nullptr) view.delegate()->didSelectItemsAtIndexPaths(view, selection);
  return true;
}

bool zq_scrollRectToVisible(QWidget* view, const QRectF& rect, bool animated) {
  (void)animated;  // our scroll areas move at once
  QScrollArea* area = nullptr;
  for (QWidget* w = view != nullptr ? view->parentWidget() : nullptr; w != nullptr && area == nullptr;
       w = w->parentWidget())
    if (auto* candidate = qobject_cast<QScrollArea*>(w);
        candidate != nullptr && candidate->widget() != nullptr &&
        (candidate->widget() == view || candidate->widget()->isAncestorOf(view)))
      area = candidate;
  if (area == nullptr || area->widget() == nullptr) return false;
  const QRectF target(view->mapTo(area->widget(), rect.topLeft().toPoint()), rect.size());
  double x0 = area->horizontalScrollBar()->value();
  double y0 = area->verticalScrollBar()->value();
  const double w = area->viewport()->width();
  const double h = area->viewport()->height();
  const double startX = x0, startY = y0;
  if (target.left() < x0) x0 = target.left();
  if (target.right() > x0 + w) x0 = target.right() - w;
  if (target.top() < y0) y0 = target.top();
  if (target.bottom() > y0 + h) y0 = target.bottom() - h;
  if (x0 == startX && y0 == startY) return false;
  area->horizontalScrollBar()->setValue(static_cast<int>(std::lround(x0)));
  area->verticalScrollBar()->setValue(static_cast<int>(std::lround(y0)));
  return true;
}

}  // namespace tarnovel
