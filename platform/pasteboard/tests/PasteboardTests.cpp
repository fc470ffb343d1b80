#include "platform/pasteboard/Pasteboard.h"

#include <gtest/gtest.h>

namespace tarnovel::platform {
namespace {

TEST(PasteboardTests, ItemsKeepSeveralFormsAndReadersFindTheFirstTheyKnow) {
  MemoryPasteboard pasteboard("test");
  PasteboardItem cue;
  cue.setData("org.tarnovel.tarnovel.cue", Data{1, 2, 3});
  cue.setString(kPasteboardTypeString, "Blackout");
  PasteboardItem second;
  second.setString(kPasteboardTypeString, "Walk-in");
  const auto before = pasteboard.changeCount();
  EXPECT_TRUE(pasteboard.writeItems({cue, second}));
  EXPECT_GT(pasteboard.changeCount(), before);
  EXPECT_EQ(pasteboard.types(),
            (std::vector<std::string>{"org.tarnovel.tarnovel.cue", kPasteboardTypeString}));
  EXPECT_EQ(pasteboard.availableType({"org.tarnovel.tarnovel.preset", kPasteboardTypeString}),
            std::string(kPasteboardTypeString));
  EXPECT_EQ(pasteboard.data("org.tarnovel.tarnovel.cue"), (Data{1, 2, 3}));
  EXPECT_EQ(pasteboard.items()[1].string(kPasteboardTypeString), "Walk-in");
  EXPECT_FALSE(pasteboard.canReadType("org.tarnovel.tarnovel.preset"));
  pasteboard.clearContents();
  EXPECT_TRUE(pasteboard.items().empty());
  EXPECT_EQ(pasteboard.string(kPasteboardTypeString), std::nullopt);
}

TEST(PasteboardTests, NamedPasteboardsAreSharedByName) {
  auto a = Pasteboard::withName("org.tarnovel.find");
  auto b = Pasteboard::withName("org.tarnovel.find");
  EXPECT_EQ(a, b);
  a->setString(kPasteboardTypeString, "cue");
  EXPECT_EQ(b->string(kPasteboardTypeString), "cue");
  EXPECT_EQ(&Pasteboard::general(), Pasteboard::withName(kGeneralPasteboardName).get());
}

}  // namespace
}  // namespace tarnovel::platform
