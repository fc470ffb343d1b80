#include "platform/ui/DragAndDrop.h"

#include "platform/ui/MainLoop.h"
#include "platform/ui/QtPasteboard.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QWidget>

namespace tarnovel::platform::ui {

unsigned DraggingDestination::draggingUpdated(const DraggingInfo&) {
  return lastAnswer_;
}

int qtDropActionsFromOperations(unsigned operations) {
  int actions = Qt::IgnoreAction;
  if (operations & (DragOperation::copy | DragOperation::generic)) actions |= Qt::CopyAction;
  if (operations & DragOperation::move) actions |= Qt::MoveAction;
  if (operations & DragOperation::link) actions |= Qt::LinkAction;
  return actions;
}

unsigned operationsFromQtDropActions(int actions) {
  unsigned operations = DragOperation::none;
  if (actions & Qt::CopyAction) operations |= DragOperation::copy | DragOperation::generic;
  if (actions & Qt::MoveAction) operations |= DragOperation::move;
  if (actions & Qt::LinkAction) operations |= DragOperation::link;
  return operations;
}

namespace {

// The one operation Qt is told for an answer (the first of its bits).
Qt::DropAction singleAction(unsigned operation) {
  if (operation & DragOperation::copy) return Qt::CopyAction;
  if (operation & DragOperation::move) return Qt::MoveAction;
  if (operation & DragOperation::link) return Qt::LinkAction;
  if (operation & DragOperation::generic) return Qt::CopyAction;
  return Qt::IgnoreAction;
}

}  // namespace

// Turns Qt's drag events for one widget into the destination's calls.
class DropFilter final : public QObject {
 public:
  DropFilter(QWidget* widget, std::vector<std::string> types, DraggingDestination* destination)
      : QObject(widget), types_(std::move(types)), destination_(destination) {
    widget->installEventFilter(this);
    widget->setAcceptDrops(true);
  }

  void update(std::vector<std::string> types, DraggingDestination* destination) {
    types_ = std::move(types);
    destination_ = destination;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (destination_ == nullptr) return false;
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        MimeDataPasteboard pasteboard(drag->mimeData());
        if (!pasteboard.availableType(types_)) {
          drag->ignore();
          return true;
        }
        const DraggingInfo info{pasteboard,
                                {drag->position().x(), drag->position().y()},
                                operationsFromQtDropActions(drag->possibleActions()),
                                qobject_cast<QWidget*>(drag->source())};
        unsigned answer;
        if (event->type() == QEvent::DragEnter) {
          answer = destination_->draggingEntered(info);
          destination_->lastAnswer_ = answer;
        } else {
          answer = destination_->draggingUpdated(info);
        }
        answer &= info.sourceOperationMask;
        if (answer == DragOperation::none) {
          drag->ignore();
        } else {
          drag->setDropAction(singleAction(answer));
          drag->accept();
        }
        return true;
      }
      case QEvent::DragLeave:
        destination_->draggingExited();
        return true;
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        MimeDataPasteboard pasteboard(drop->mimeData());
        const DraggingInfo info{pasteboard,
                                {drop->position().x(), drop->position().y()},
                                operationsFromQtDropActions(drop->possibleActions()),
                                qobject_cast<QWidget*>(drop->source())};
        if (!pasteboard.availableType(types_) || !destination_->prepareForDragOperation(info) ||
            !destination_->performDragOperation(info)) {
          drop->ignore();
          return true;
        }
        drop->setDropAction(singleAction(destination_->lastAnswer_ & info.sourceOperationMask));
        drop->accept();
        destination_->concludeDragOperation(info);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  std::vector<std::string> types_;
  DraggingDestination* destination_;
};

void registerForDraggedTypes(QWidget* widget, std::vector<std::string> types,
                             DraggingDestination* destination) {
  if (widget == nullptr) return;
  for (QObject* child : widget->children())
    if (auto* existing = dynamic_cast<DropFilter*>(child)) {
      existing->update(std::move(types), destination);
      widget->setAcceptDrops(destination != nullptr);
      return;
    }
  if (destination != nullptr) new DropFilter(widget, std::move(types), destination);
}

void beginDraggingSession(QWidget* source, const std::vector<PasteboardItem>& items, const QPixmap& image,
                          QPoint hotSpot, unsigned allowedOperations, std::function<void(unsigned)> ended) {
  auto* drag = new QDrag(source);
  drag->setMimeData(mimeDataFromItems(items));
  if (!image.isNull()) {
    drag->setPixmap(image);
    drag->setHotSpot(hotSpot);
  }
  Qt::DropAction result;
  {
    EventTrackingScope tracking;
    result = drag->exec(static_cast<Qt::DropActions>(qtDropActionsFromOperations(allowedOperations)));
  }
  if (ended) ended(operationsFromQtDropActions(result) & allowedOperations);
}

}  // namespace tarnovel::platform::ui
