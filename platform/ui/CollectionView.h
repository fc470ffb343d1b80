#pragma once

// A collection view: item views laid out in rows that wrap at the view's
// width (a grid when all items have one size), by sections (each section
// starts a new row) and index paths. Items come from a data source, or are
// the widgets of a content array (one section). A set of selected index
// paths; the delegate may change or refuse a selection and hears of it.
//
//   CollectionView swatches;
//   swatches.setItemSize({28, 28});
//   swatches.setSpacing(3);
//   swatches.setContent({red, green, blue});
//   QRectF frame = swatches.frameForItem({0, 1});
//
// Item views are made for every index path at reloadData (collections here
// are small: swatches, tiles); they are owned by the view.
//
// Main thread only.

#include <QtCore/QRectF>
#include <QtWidgets/QScrollArea>

#include <compare>
#include <cstddef>
#include <map>
#include <set>
#include <vector>

namespace tarnovel::platform::ui {

struct IndexPath {
  std::size_t section = 0;
  std::size_t item = 0;
  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

class CollectionView;

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual std::size_t numberOfSections(CollectionView& view) {
    (void)view;
    return 1;
  }
  virtual std::size_t numberOfItemsInSection(CollectionView& view, std::size_t section) = 0;
  // A new item view for the index path (the collection view owns it); null: none there.
  virtual QWidget* itemForIndexPath(CollectionView& view, IndexPath indexPath) = 0;
};

class CollectionViewDelegate {
 public:
  virtual ~CollectionViewDelegate() = default;
  // The selection to make instead (empty: none).
  virtual std::set<IndexPath> shouldSelectItemsAtIndexPaths(CollectionView& view,
                                                            std::set<IndexPath> indexPaths) {
    (void)view;
    return indexPaths;
  }
  virtual void didSelectItemsAtIndexPaths(CollectionView& view, const std::set<IndexPath>& indexPaths) {
    (void)view, (void)indexPaths;
  }
};

class CollectionView : public QScrollArea {
 public:
  explicit CollectionView(QWidget* parent = nullptr);
  ~CollectionView() override;

  CollectionViewDataSource* dataSource() const { return dataSource_; }
  // Not owned.
  void setDataSource(CollectionViewDataSource* dataSource) { dataSource_ = dataSource; }
  CollectionViewDelegate* delegate() const { return delegate_; }
  void setDelegate(CollectionViewDelegate* delegate) { delegate_ = delegate; }
  // Without a data source: the item views, one section (taken over).
  void setContent(std::vector<QWidget*> items);

  QSize itemSize() const { return itemSize_; }
  void setItemSize(QSize size);
  int spacing() const { return spacing_; }
  void setSpacing(int spacing);
  // Sets an item's own size (different sizes make ragged columns).
  void setSizeForItem(IndexPath indexPath, QSize size);

  // Makes the item views again and lays them out.
  void reloadData();
  std::size_t numberOfSections() const { return sections_.size(); }
  std::size_t numberOfItemsInSection(std::size_t section) const;
  // Every index path, section by section.
  std::vector<IndexPath> indexPaths() const;
  // Null when there is none at the path.
  QWidget* itemAtIndexPath(IndexPath indexPath) const;
  // In the content's coordinates; empty when there is no item there.
  QRectF frameForItem(IndexPath indexPath) const;

  const std::set<IndexPath>& selectionIndexPaths() const { return selection_; }
  void setSelectionIndexPaths(std::set<IndexPath> selection);
  // Scrolls the items' frames into view at their nearest edges.
  void scrollToItems(const std::set<IndexPath>& indexPaths);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutItems();

  CollectionViewDataSource* dataSource_ = nullptr;
  CollectionViewDelegate* delegate_ = nullptr;
  QWidget* content_;
  std::vector<QWidget*> contentItems_;
  std::vector<std::vector<QWidget*>> sections_;
  std::map<IndexPath, QSize> sizes_;
  std::map<IndexPath, QRectF> frames_;
  std::set<IndexPath> selection_;
  QSize itemSize_{48, 48};
  int spacing_ = 8;
};

}  // namespace tarnovel::platform::ui
