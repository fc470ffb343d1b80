#include "platform/ui/CollectionView.h"

#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace tarnovel::platform::ui {

CollectionView::CollectionView(QWidget* parent) : QScrollArea(parent), content_(new QWidget()) {
  setWidget(content_);
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
}

CollectionView::~CollectionView() = default;

void CollectionView::setContent(std::vector<QWidget*> items) {
  for (QWidget* item : contentItems_)
    if (std::find(items.begin(), items.end(), item) == items.end()) item->deleteLater();
  contentItems_ = std::move(items);
  reloadData();
}

void CollectionView::setItemSize(QSize size) {
  itemSize_ = size;
  layoutItems();
}

void CollectionView::setSpacing(int spacing) {
  spacing_ = spacing;
  layoutItems();
}

void CollectionView::setSizeForItem(IndexPath indexPath, QSize size) {
  sizes_[indexPath] = size;
  layoutItems();
}

void CollectionView::reloadData() {
  if (dataSource_ != nullptr) {
    for (const auto& section : sections_)
      for (QWidget* item : section)
        if (item != nullptr) item->deleteLater();
    sections_.clear();
    const std::size_t count = dataSource_->numberOfSections(*this);
    for (std::size_t s = 0; s < count; ++s) {
      std::vector<QWidget*> items;
      const std::size_t n = dataSource_->numberOfItemsInSection(*this, s);
      for (std::size_t i = 0; i < n; ++i) {
        QWidget* item = dataSource_->itemForIndexPath(*this, {s, i});
        if (item != nullptr) item->setParent(content_);
        items.push_back(item);
      }
      sections_.push_back(std::move(items));
    }
  } else {
    for (QWidget* item : contentItems_) item->setParent(content_);
    sections_ = {contentItems_};
  }
  // A selection of paths that no longer exist goes.
  std::erase_if(selection_, [this](const IndexPath& path) { return itemAtIndexPath(path) == nullptr; });
  layoutItems();
}

std::size_t CollectionView::numberOfItemsInSection(std::size_t section) const {
  return section < sections_.size() ? sections_[section].size() : 0;
}

std::vector<IndexPath> CollectionView::indexPaths() const {
  std::vector<IndexPath> paths;
  for (std::size_t s = 0; s < sections_.size(); ++s)
    for (std::size_t i = 0; i < sections_[s].size(); ++i) paths.push_back({s, i});
  return paths;
}

QWidget* CollectionView::itemAtIndexPath(IndexPath indexPath) const {
  if (indexPath.section >= sections_.size() || indexPath.item >= sections_[indexPath.section].size())
    return nullptr;
  return sections_[indexPath.section][indexPath.item];
}

QRectF CollectionView::frameForItem(IndexPath indexPath) const {
  const auto found = frames_.find(indexPath);
  return found == frames_.end() ? QRectF() : found->second;
}

void CollectionView::setSelectionIndexPaths(std::set<IndexPath> selection) {
  selection_ = std::move(selection);
  content_->update();
}

void CollectionView::scrollToItems(const std::set<IndexPath>& indexPaths) {
  QRectF area;
  for (const IndexPath& path : indexPaths) area = area.united(frameForItem(path));
  if (area.isEmpty()) return;
  ensureVisible(static_cast<int>(area.center().x()), static_cast<int>(area.center().y()),
                static_cast<int>(area.width() / 2), static_cast<int>(area.height() / 2));
}

void CollectionView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  layoutItems();
}

void CollectionView::layoutItems() {
  frames_.clear();
  const int width = std::max(viewport()->width(), itemSize_.width());
  int y = 0;
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    int x = 0;
    int rowHeight = 0;
    for (std::size_t i = 0; i < sections_[s].size(); ++i) {
      const auto sized = sizes_.find({s, i});
      const QSize size = sized == sizes_.end() ? itemSize_ : sized->second;
      if (x > 0 && x + size.width() > width) {
        x = 0;
        y += rowHeight + spacing_;
        rowHeight = 0;
      }
      const QRectF frame(x, y, size.width(), size.height());
      frames_[{s, i}] = frame;
      if (QWidget* item = sections_[s][i]) {
        item->setGeometry(frame.toRect());
        item->show();
      }
      x += size.width() + spacing_;
      rowHeight = std::max(rowHeight, size.height());
    }
    if (!sections_[s].empty()) y += rowHeight + spacing_;
  }
  content_->resize(width, std::max(0, y - spacing_));
}

}  // namespace tarnovel::platform::ui
