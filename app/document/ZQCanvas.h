#pragma once

// The model behind every two-dimensional canvas of a project: the stage
// (ZQStageCanvas), each live page (ZQControlPanelCanvas) and the fixture
// storage. It keeps the items in drawing order (index 0 at the bottom) and
// the item groups, makes every insertion, removal and reordering undoable,
// keeps each item's and group's back reference, and tells the rest of the
// application what changed by notifications and through its delegate.
// Drawing, selection and manipulation belong to the canvas framework.
//
//   auto canvas = ZQCanvas::make();
//   canvas->setDelegate(stage);                        // order, undo manager, filters
//   canvas->addItems({shape, text});                   // undoable
//   for (const auto& item : *canvas->items()) ...      // from any thread
//
// Threads: every change runs on the main thread. The item list is the one
// thing other threads read: it is never changed in place, each change swaps
// in a new list under the items lock, and items() hands out the whole list.
// Groups are main-thread data.
//
// Defined here as well: the runtime bases of the canvas items
// (ZQCanvasItemBase) and item groups (CanvasItemGroupBase), which the canvas
// framework derives from, and the small bases of the control-panel classes.

#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "platform/archive/Archivable.h"
#include "platform/core/Geometry.h"
#include "platform/core/IndexSet.h"
#include "platform/dispatch/Locks.h"
#include "platform/notify/ObservableObject.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tarnovel {

class CanvasItemGroupBase;
class ZQCanvas;
class ZQLivePageBase;

inline constexpr std::string_view kCanvasWillAddItemsNotification = "ZQCanvasWillAddItemsNotification";
inline constexpr std::string_view kCanvasDidAddItemsNotification = "ZQCanvasDidAddItemsNotification";
inline constexpr std::string_view kCanvasWillRemoveItemsNotification = "ZQCanvasWillRemoveItemsNotification";
inline constexpr std::string_view kCanvasDidRemoveItemsNotification = "ZQCanvasDidRemoveItemsNotification";
inline constexpr std::string_view kCanvasDidReorderItemsNotification = "ZQCanvasDidReorderItemsNotification";
inline constexpr std::string_view kCanvasDidAddGroupsNotification = "ZQCanvasDidAddGroupsNotification";
inline constexpr std::string_view kCanvasDidRemoveGroupsNotification = "ZQCanvasDidRemoveGroupsNotification";
inline constexpr std::string_view kCanvasItemDidChangeNotification = "ZQCanvasItemDidChangeNotification";
inline constexpr std::string_view kCanvasItemsKey = "ZQItems";
inline constexpr std::string_view kCanvasIndexesKey = "ZQIndexes";
inline constexpr std::string_view kCanvasGroupsKey = "ZQGroups";
inline constexpr std::string_view kCanvasItemKey = "ZQCanvasItem";
inline constexpr std::string_view kCanvasKeyPathKey = "ZQKeyPath";

// The runtime base of every canvas item. The canvas framework's CanvasItem
// derives from it and answers the geometry below; this class keeps the
// reference to the canvas that holds the item (set only by the canvas).
class ZQCanvasItemBase : public platform::ObservableObject,
                         public platform::Archivable,
                         public ZQUndoSupportingObject {
 public:
  std::shared_ptr<ZQCanvas> canvas() const { return canvas_.lock(); }
  // Set by the canvas as the item joins and leaves it; items whose place in
  // the output tree follows their canvas (live-page items) override it and
  // call the base first.
  virtual void setCanvas(const std::shared_ptr<ZQCanvas>& canvas) { canvas_ = canvas; }
  // The canvas's undo manager.
  platform::UndoManager* undoManager() const override;

  // The frame in canvas points.
  virtual platform::Rect rect() const = 0;
  virtual void setRect(platform::Rect rect) = 0;
  virtual platform::Point center() const = 0;
  // Gives a new item its initial size.
  virtual void setInitialSize() = 0;
  // The point of the item (by its shape) that lies on whole points when the
  // item has this rectangle.
  virtual platform::Point alignmentPointForRect(platform::Rect rect) const = 0;
  // The group the item belongs to (held weakly; set only by the group).
  virtual std::shared_ptr<CanvasItemGroupBase> group() const = 0;
  // A new item of the receiver's class as a copy of it (the copying
  // initialiser with options 0).
  virtual std::shared_ptr<ZQCanvasItemBase> copyItem() const = 0;

 private:
  std::weak_ptr<ZQCanvas> canvas_;
};

// The runtime base of item groups: the canvas keeps `canvas`; the canvas
// framework's CanvasItemGroup keeps its members.
class CanvasItemGroupBase : public platform::ObservableObject, public platform::Archivable {
 public:
  std::shared_ptr<ZQCanvas> canvas() const { return canvas_.lock(); }
  void setCanvas(const std::shared_ptr<ZQCanvas>& canvas) { canvas_ = canvas; }

  using Members = std::set<std::shared_ptr<ZQCanvasItemBase>>;
  virtual Members members() const = 0;
  // Replaces the members (the group keeps the members' back references).
  virtual void setMembers(Members members) = 0;

 private:
  std::weak_ptr<ZQCanvas> canvas_;
};

// The canvas's owner (stage, live page). Every operation has a neutral default,
// which stands for "the delegate does not answer".
class ZQCanvasDelegate {
 public:
  virtual ~ZQCanvasDelegate() = default;
  using Items = std::vector<std::shared_ptr<ZQCanvasItemBase>>;

  // The items that may really be added; none: all of them.
  virtual std::optional<Items> canvasShouldAddItems(ZQCanvas& /*canvas*/, const Items& /*items*/) {
    return std::nullopt;
  }
  // The insertion indexes (positions in the resulting list) and the items in
  // the order in which they go to them; none: appended in the given order.
  struct Insertion {
    platform::IndexSet indexes;
    Items orderedItems;
  };
  virtual std::optional<Insertion> canvasInsertionForItems(ZQCanvas& /*canvas*/, const Items& /*items*/) {
    return std::nullopt;
  }
  virtual void canvasWillAddItems(ZQCanvas& /*canvas*/, const Items& /*items*/) {}
  // Also told of the items set during initialisation.
  virtual void canvasDidAddItems(ZQCanvas& /*canvas*/, const Items& /*items*/) {}
  virtual void canvasWillRemoveItems(ZQCanvas& /*canvas*/, const Items& /*items*/) {}
  virtual void canvasDidRemoveItems(ZQCanvas& /*canvas*/, const Items& /*items*/) {}
  // None: changes are made without undo.
  virtual platform::UndoManager* undoManagerForCanvas(const ZQCanvas& /*canvas*/) { return nullptr; }
};

// The canvas controller that shows a canvas (the canvas framework's); the
// canvas only keeps a weak reference to it.
class ZQCanvasControllerBase {
 public:
  virtual ~ZQCanvasControllerBase() = default;
};

class ZQCanvas : public std::enable_shared_from_this<ZQCanvas> {
 public:
  using Items = std::vector<std::shared_ptr<ZQCanvasItemBase>>;
  using Groups = std::vector<std::shared_ptr<CanvasItemGroupBase>>;
  using ItemSet = std::unordered_set<std::shared_ptr<ZQCanvasItemBase>>;

  static std::shared_ptr<ZQCanvas> make();
  // `className` names the items lock ("<className> itemsLock").
  explicit ZQCanvas(std::string className = "ZQCanvas");
  virtual ~ZQCanvas();
  ZQCanvas(const ZQCanvas&) = delete;
  ZQCanvas& operator=(const ZQCanvas&) = delete;

  std::shared_ptr<ZQCanvasDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ZQCanvasDelegate>& delegate) { delegate_ = delegate; }
  std::shared_ptr<ZQCanvasControllerBase> controller() const { return controller_.lock(); }
  void setController(const std::shared_ptr<ZQCanvasControllerBase>& controller) { controller_ = controller; }
  // The delegate's undo manager; none without one.
  platform::UndoManager* undoManager() const;

  // ---- Initialisation (decoding, copying): no undo, no notifications.
  // Each requires a canvas without items (groups); anything else is a
  // programming error.
  void setItemsDuringInitialization(Items items);
  void setGroupsDuringInitialization(Groups groups);

  // ---- Reading

  // The whole current list, from any thread.
  std::shared_ptr<const Items> items() const;
  const Groups& groups() const { return groups_; }
  // Those of the given items that are on the canvas, in canvas order.
  Items orderedItems(const Items& items) const;
  Items orderedItems(const ItemSet& items) const;

  // ---- Items (main thread)

  bool addItem(const std::shared_ptr<ZQCanvasItemBase>& item);
  // The number added after the delegate's filter.
  std::size_t addItems(const Items& items);
  // The primitive insertion: the i-th item goes to the i-th smallest index,
  // indexes counting in the resulting list.
  void addItems(const Items& items, const platform::IndexSet& indexes);
  void removeItem(const std::shared_ptr<ZQCanvasItemBase>& item);
  // Removes those of the items that are on the canvas.
  virtual void removeItems(const Items& items);
  void removeItemsAtIndexes(const platform::IndexSet& indexes);
  // A copy of each item, all added with addItems; the set of every copy,
  // those the delegate refused included.
  virtual ItemSet cloneItems(const Items& items);

  // ---- Order (main thread)

  // Replaces the whole order (used unchanged: nothing gains or loses its
  // back reference).
  void reorderItems(Items items);
  // Directly in front of the reference item (none: to the very front).
  void moveItemsBefore(const Items& items, const std::shared_ptr<ZQCanvasItemBase>& reference);
  // Directly behind the reference item (none: to the very back).
  void moveItemsBehind(const Items& items, const std::shared_ptr<ZQCanvasItemBase>& reference);

  // ---- Groups (main thread)

  void addGroup(const std::shared_ptr<CanvasItemGroupBase>& group);
  void removeGroup(const std::shared_ptr<CanvasItemGroupBase>& group);
  void addGroups(const Groups& groups);
  void removeGroups(const Groups& groups);

  // ---- Archiving for owners: "items" and "groups" (arrays, empty when
  // none); reading installs them with the initialisation operations. Items
  // and groups that are not of the allowed classes read as none.
  void encodeItemsAndGroups(platform::KeyedArchiver& coder) const;
  void decodeItemsAndGroups(platform::KeyedUnarchiver& coder);

 protected:
  // Hooks of the operations above; the defaults keep the back references and
  // the undo observation, then tell the delegate.
  virtual void willAddItems(const Items& items);
  virtual void didAddItems(const Items& items);
  virtual void willRemoveItems(const Items& items);
  virtual void didRemoveItems(const Items& items);
  virtual void didAddGroups(const Groups& groups);
  virtual void willRemoveGroups(const Groups& groups);

 private:
  void storeItems(Items items);
  void moveItems(const Items& items, const std::shared_ptr<ZQCanvasItemBase>& reference, bool before);
  void post(std::string_view name, platform::UserInfo userInfo = {});

  std::weak_ptr<ZQCanvasDelegate> delegate_;
  std::weak_ptr<ZQCanvasControllerBase> controller_;
  mutable platform::NamedLock itemsLock_;
  std::shared_ptr<const Items> items_;
  Groups groups_;
  ZQUndoSupportHelper undoSupportHelper_;
};

// The canvas of a live page; the page keeps `controlPanel`. The control
// panel items override removeItems and cloneItems to keep buttons, frames and
// clusters consistent, ending in the base operations.
class ZQControlPanelCanvas : public ZQCanvas {
 public:
  ZQControlPanelCanvas() : ZQCanvas("ZQControlPanelCanvas") {}
  std::shared_ptr<ZQLivePageBase> controlPanel() const { return controlPanel_.lock(); }
  void setControlPanel(const std::shared_ptr<ZQLivePageBase>& panel) { controlPanel_ = panel; }

 private:
  std::weak_ptr<ZQLivePageBase> controlPanel_;
};

// The runtime base of a live page's clusters: the page that holds it.
class ZQCpanClusterBase {
 public:
  virtual ~ZQCpanClusterBase() = default;
  std::shared_ptr<ZQLivePageBase> controlPanel() const { return controlPanel_.lock(); }
  // Every assignment, also of the page it already has, lets the cluster
  // follow it in the output tree (the subclass overrides and calls the base).
  virtual void setControlPanel(const std::shared_ptr<ZQLivePageBase>& panel) { controlPanel_ = panel; }

 private:
  std::weak_ptr<ZQLivePageBase> controlPanel_;
};

}  // namespace tarnovel
