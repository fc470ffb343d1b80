#pragma once

// The project's favourite colours as a row of round swatches, with an
// ellipsis button that opens a 5 x 5 grid of the first 25. Hosts use it like
// a control: they set the target and action, hand it the colour they show,
// and on the action read clickedIndex and apply that favourite:
//
//   favorites->setTarget(this);
//   favorites->setAction("applyColorFavorite:");
//   favorites->setSelectedColor(shownColor);
//
// Swatches are edited in place: dragged onto each other, dropped on from
// the colour panel or another program, set to the current colour, copied
// and pasted. Every edit writes the whole list back to the document (one
// undo step); a swatch beyond the stored list is white and writing it pads
// the list with white. Without a current document the swatches are white
// and edits are dropped.

#include "TarnovelBase/ExtendedComponentColor.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/DragAndDrop.h"
#include "platform/ui/Responder.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class Document;
class ZQButton;
class ZQExtendedColor;

namespace platform::ui {
class Popover;
class PopoverDelegate;
}  // namespace platform::ui

// The posted name of the replacement of the current document.
inline constexpr std::string_view kCurrentDocumentWillChangeNotification = "currentDocumentWillChange";

class ColorFavoritesViewModel {
 public:
  ColorFavoritesViewModel();

  // The document the favourites belong to, and the sender of its
  // replacement notification (the document controller).
  static void setCurrentDocumentProvider(std::function<std::shared_ptr<Document>()> provider,
                                         const void* documentController);

  std::optional<ExtendedComponentColor> selectedColor;
  std::optional<std::int64_t> selectedColorIndex;

  // The favourite at the index: white beyond the list or without a document.
  ExtendedComponentColor favoriteAt(std::int64_t index) const;
  void writeFavorite(std::int64_t index, const ExtendedComponentColor& color);

  // Runs whenever the favourites may have changed (after the change).
  std::shared_ptr<void> observeChanges(std::function<void()> handler);

 private:
  void changed();
  std::vector<std::weak_ptr<std::function<void()>>> observers_;
  platform::NotificationObserver documentChanged_;
  platform::NotificationObserver colorsChanged_;
};

class ColorCell;

// numColumns x numRows swatches, 28 points with 3 between.
class ColorsGrid final : public QWidget {
 public:
  ColorsGrid(ColorFavoritesViewModel& model, int numColumns, int numRows,
             std::function<void(std::int64_t)> onClick, std::function<void(std::int64_t)> onDoubleClick = {},
             QWidget* parent = nullptr);
  ColorCell* cellAt(std::int64_t index) const;
  int cellCount() const { return static_cast<int>(cells_.size()); }
  // Rebuilds for a new column count (the row changes with its width).
  void setNumColumns(int columns);
  QSize sizeHint() const override;

 private:
  void rebuild();
  ColorFavoritesViewModel& model_;
  int numColumns_;
  int numRows_;
  std::function<void(std::int64_t)> onClick_;
  std::function<void(std::int64_t)> onDoubleClick_;
  std::vector<ColorCell*> cells_;
};

class ColorCell final : public QWidget, public platform::ui::DraggingDestination {
 public:
  ColorCell(ColorFavoritesViewModel& model, std::int64_t index,
            std::optional<ExtendedComponentColor> selectedColor, bool isSelected,
            std::function<void()> onClick, std::function<void()> onDoubleClick, QWidget* parent);
  ~ColorCell() override;

  std::int64_t index() const { return index_; }
  ExtendedComponentColor color() const { return model_.favoriteAt(index_); }
  void setColor(const ExtendedComponentColor& color) { model_.writeFavorite(index_, color); }
  bool isTargeted() const { return isTargeted_; }
  QColor displayColor() const;

  // The context menu's commands.
  bool canSetToCurrentColor() const;
  void setToCurrentColor();
  void copy();
  void paste();

  // What a drag from this cell carries; records the cell as the drag's source.
  std::vector<platform::PasteboardItem> pasteboardItemsForDrag();

  unsigned draggingEntered(const platform::ui::DraggingInfo& info) override;
  unsigned draggingUpdated(const platform::ui::DraggingInfo& info) override;
  void draggingExited() override;
  bool performDragOperation(const platform::ui::DraggingInfo& info) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool isDropFromSelf(const platform::ui::DraggingInfo& info) const;

  ColorFavoritesViewModel& model_;
  std::int64_t index_;
  std::optional<ExtendedComponentColor> selectedColor_;
  bool isSelected_;
  std::function<void()> onClick_;
  std::function<void()> onDoubleClick_;
  bool isTargeted_ = false;
  std::uint64_t viewID_;
  QPoint pressAt_;
  bool pressed_ = false;
};

class ColorFavoritesView final : public QWidget, public platform::ui::UserInterfaceItem {
 public:
  explicit ColorFavoritesView(QWidget* parent = nullptr);
  ~ColorFavoritesView() override;

  const std::optional<ExtendedComponentColor>& selectedColor() const { return model_.selectedColor; }
  void setSelectedColor(std::optional<ExtendedComponentColor> color) { model_.selectedColor = color; }
  // The hosts' object form; a colour whose base is not a component colour clears it.
  std::shared_ptr<ZQExtendedColor> selectedExtendedColor() const;
  void setSelectedExtendedColor(const ZQExtendedColor* color);

  std::int64_t clickedIndex() const { return clickedIndex_; }
  platform::ui::Responder* target() const { return target_.get(); }
  void setTarget(platform::ui::Responder* target);
  std::string action() const override { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }

  ColorFavoritesViewModel& viewModel() { return model_; }
  ColorsGrid* rowGrid() const { return row_; }
  ZQButton* ellipsisButton() const { return ellipsis_; }
  // The popover's grid while it shows, else null.
  ColorsGrid* popoverGrid() const;
  bool showsPopover() const { return showsPopover_; }
  void setShowsPopover(bool shows);

  // How many 28-point swatches with 3 between fit in the width.
  static int columnsForWidth(double width);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void handleClick(std::int64_t index);

  ColorFavoritesViewModel model_;
  std::int64_t clickedIndex_ = -1;
  platform::ui::ResponderRef target_;
  std::string action_;
  ColorsGrid* row_ = nullptr;
  ZQButton* ellipsis_ = nullptr;
  bool showsPopover_ = false;
  std::shared_ptr<platform::ui::Popover> popover_;
  QPointer<ColorsGrid> popoverGrid_;
  std::shared_ptr<void> changes_;
  std::unique_ptr<platform::ui::Responder> buttonTarget_;
  std::unique_ptr<platform::ui::PopoverDelegate> popoverDelegate_;
};

}  // namespace tarnovel
