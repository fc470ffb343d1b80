#include "platform/pasteboard/Pasteboard.h"
#include "platform/ui/DragAndDrop.h"
#include "platform/ui/QtPasteboard.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace tarnovel::platform::ui {
namespace {

constexpr const char* kCueType = "org.tarnovel.tarnovel.cue";

PasteboardItem cueItem(const std::string& name, Data archive) {
  PasteboardItem item;
  item.setData(kCueType, std::move(archive));
  item.setString(kPasteboardTypeString, name);
  return item;
}

class PasteboardUiTests : public test::UiTest {};

TEST_F(PasteboardUiTests, ACustomTypeGoesThroughTheClipboardAndTheFake) {
  // The application made the clipboard the general pasteboard.
  Pasteboard& clipboard = Pasteboard::general();
  ASSERT_NE(dynamic_cast<ClipboardPasteboard*>(&clipboard), nullptr);
  const auto before = clipboard.changeCount();
  clipboard.clearContents();
  ASSERT_TRUE(clipboard.writeItems({cueItem("Blackout", Data{0, 1, 2, 255}), cueItem("Walk-in", Data{7})}));
  EXPECT_GT(clipboard.changeCount(), before);
  // Other programs see the first item's forms under their MIME types.
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(mime->text(), QStringLiteral("Blackout"));
  EXPECT_EQ(mime->data(QStringLiteral("application/x-org.tarnovel.tarnovel.cue")),
            QByteArray("\x00\x01\x02\xff", 4));
  // We see both items.
  const auto items = clipboard.items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].data(kCueType), Data{7});
  EXPECT_EQ(clipboard.availableType({"org.tarnovel.tarnovel.preset", kCueType}), std::string(kCueType));

  // The same through a memory pasteboard put in its place.
  auto fake = std::make_shared<MemoryPasteboard>();
  Pasteboard::setGeneral(fake);
  Pasteboard::general().writeItems({cueItem("Blackout", Data{0, 1})});
  EXPECT_EQ(fake->data(kCueType), (Data{0, 1}));
  installClipboardPasteboard();
}

TEST_F(PasteboardUiTests, TheTypeTableMapsIdentifiersToMimeTypesAndBack) {
  const std::pair<const char*, const char*> rows[] = {
      {kPasteboardTypeString, "text/plain;charset=utf-8"},
      {kPasteboardTypeFileURL, "text/uri-list"},
      {kPasteboardTypeColor, "application/x-color"},
      {kCueType, "application/x-org.tarnovel.tarnovel.cue"},
  };
  for (const auto& [type, mime] : rows) {
    EXPECT_EQ(mimeTypeForPasteboardType(type), mime);
    EXPECT_EQ(pasteboardTypeForMimeType(mime), std::string(type));
  }
  EXPECT_EQ(pasteboardTypeForMimeType("image/png"), std::nullopt);
  // Files go as addresses, one item each.
  PasteboardItem a, b;
  a.setString(kPasteboardTypeFileURL, "file:///tmp/a.tarnovelfxt");
  b.setString(kPasteboardTypeFileURL, "file:///tmp/b.tarnovelfxt");
  std::unique_ptr<QMimeData> mime(mimeDataFromItems({a, b}));
  EXPECT_EQ(mime->urls().size(), 2);
  const auto back = itemsFromMimeData(*mime);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].string(kPasteboardTypeFileURL), "file:///tmp/b.tarnovelfxt");
}

TEST_F(PasteboardUiTests, DamagedItemListsFallBackToTheFirstItem) {
  QMimeData mime;
  mime.setText(QStringLiteral("Blackout"));
  mime.setData(QStringLiteral("application/x-org.tarnovel.pasteboard-items"),
               QByteArray("\xff\xff\xff\x7f\x01", 5));
  const auto items = itemsFromMimeData(mime);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].string(kPasteboardTypeString), "Blackout");
}

class CueDropTarget final : public DraggingDestination {
 public:
  unsigned draggingEntered(const DraggingInfo& info) override {
    ++entered;
    return info.pasteboard.canReadType(kCueType) ? DragOperation::copy : DragOperation::none;
  }
  bool performDragOperation(const DraggingInfo& info) override {
    for (const auto& item : info.pasteboard.items())
      if (auto name = item.string(kPasteboardTypeString)) dropped.push_back(*name);
    location = info.location;
    return accept;
  }
  int entered = 0;
  bool accept = true;
  std::vector<std::string> dropped;
  Point location;
};

TEST_F(PasteboardUiTests, ADropIsValidatedAndPerformedThroughASyntheticDrag) {
  Window* window = makeWindow();
  auto* target = new QLabel("Drop cues here");
  window->setContentView(target);
  processEvents();
  CueDropTarget destination;
  registerForDraggedTypes(target, {kCueType}, &destination);

  const auto result = test::dropItems(target, {cueItem("Blackout", {1}), cueItem("Walk-in", {2})},
                                      QPoint(30, 12), DragOperation::copy | DragOperation::move);
  EXPECT_EQ(result.acceptedOperation & DragOperation::copy, DragOperation::copy);
  EXPECT_TRUE(result.dropped);
  EXPECT_EQ(destination.dropped, (std::vector<std::string>{"Blackout", "Walk-in"}));
  EXPECT_EQ(destination.location, (Point{30, 12}));

  // A type the target did not register never reaches the destination.
  PasteboardItem text;
  text.setString(kPasteboardTypeString, "just text");
  const int enteredBefore = destination.entered;
  EXPECT_FALSE(test::dropItems(target, {text}, QPoint(5, 5)).dropped);
  EXPECT_EQ(destination.entered, enteredBefore);
  // A destination that answers no at the drop makes it fail.
  destination.accept = false;
  EXPECT_FALSE(test::dropItems(target, {cueItem("Late", {3})}, QPoint(5, 5)).dropped);
  // An operation the source does not allow is refused.
  destination.accept = true;
  EXPECT_FALSE(test::dropItems(target, {cueItem("Moved", {4})}, QPoint(5, 5), DragOperation::move).dropped);
}

}  // namespace
}  // namespace tarnovel::platform::ui
