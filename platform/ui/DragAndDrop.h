#pragma once

// Drag and drop with pasteboard items.
//
// Destination: a widget registers the types it takes and a destination
// object that is asked as a drag comes in, moves, leaves and drops:
//
//   class PatchDropTarget : public DraggingDestination {
//     unsigned draggingEntered(const DraggingInfo& info) override {
//       return info.pasteboard.canReadType("org.tarnovel.tarnovel.fixture-profile") ? DragOperation::copy
//                                                                                    : DragOperation::none;
//     }
//     bool performDragOperation(const DraggingInfo& info) override { return patch(info); }
//   };
//   registerForDraggedTypes(channelMatrix, {"org.tarnovel.tarnovel.fixture-profile"}, &target);
//
// Source: beginDraggingSession hands Qt the items (QDrag); it returns when
// the drag ends, Qt running its own loop meanwhile (the one nested loop
// the application allows), in the event-tracking mode. The completion gets
// the operation the destination chose.

#include "platform/core/Geometry.h"
#include "platform/pasteboard/Pasteboard.h"

#include <QtCore/QPoint>
#include <QtGui/QPixmap>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace tarnovel::platform::ui {

// Operation bits of a drag.
struct DragOperation {
  static constexpr unsigned none = 0;
  static constexpr unsigned copy = 1;
  static constexpr unsigned link = 2;
  static constexpr unsigned generic = 4;
  static constexpr unsigned privateOperation = 8;
  static constexpr unsigned move = 16;
  static constexpr unsigned deleteOperation = 32;
  static constexpr unsigned every = ~0u;
};

struct DraggingInfo {
  const Pasteboard& pasteboard;
  // Where the drag is, in the destination widget's coordinates.
  Point location;
  // What the source allows (DragOperation bits).
  unsigned sourceOperationMask = DragOperation::every;
  // The source widget when the drag began in this application.
  QWidget* source = nullptr;
};

class DraggingDestination {
 public:
  virtual ~DraggingDestination() = default;
  // The operation the drop would make here (none refuses it).
  virtual unsigned draggingEntered(const DraggingInfo& info) = 0;
  // The default keeps the answer of draggingEntered.
  virtual unsigned draggingUpdated(const DraggingInfo& info);
  virtual void draggingExited() {}
  virtual bool prepareForDragOperation(const DraggingInfo& info) {
    (void)info;
    return true;
  }
  virtual bool performDragOperation(const DraggingInfo& info) = 0;
  virtual void concludeDragOperation(const DraggingInfo& info) { (void)info; }

 private:
  friend class DropFilter;
  unsigned lastAnswer_ = DragOperation::none;
};

// Makes the widget take drags of any of the types (empty: none) through
// the destination (not owned; null unregisters).
void registerForDraggedTypes(QWidget* widget, std::vector<std::string> types,
                             DraggingDestination* destination);

// Starts a drag of the items from the source widget; see the top of this file.
void beginDraggingSession(QWidget* source, const std::vector<PasteboardItem>& items, const QPixmap& image,
                          QPoint hotSpot, unsigned allowedOperations,
                          std::function<void(unsigned operation)> ended = {});

int qtDropActionsFromOperations(unsigned operations);
unsigned operationsFromQtDropActions(int actions);

}  // namespace tarnovel::platform::ui
