#include "app/live/ControlPanel.h"

#include "app/document/Document.h"
#include "app/document/LiveArea.h"
#include "app/document/ZQCuelistNode.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/live/CpanButton.h"
#include "app/live/CpanCluster.h"
#include "app/live/CpanCuelist.h"
#include "app/live/CpanFrame.h"
#include "app/playback/Cue.h"
#include "app/playback/tests/support/CueTestSupport.h"
#include "app/playback/tests/support/PresetTestSupport.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::ArchiveValue;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace live_page_tests {

using Buttons = std::vector<std::shared_ptr<CpanButton>>;

class LivePageTest : public ::testing::Test {
 protected:
  LivePageTest() {
    registerLiveArchivedClasses();
    project->liveArea()->setControlPanels({page});
    undo().removeAllActions();
  }

  platform::UndoManager& undo() { return *project->undoManager(); }
  std::shared_ptr<CpanButton> button(std::string name, Rect rect) {
    auto made = CpanButton::make();
    made->playbackCue()->setName(std::move(name));
    made->setRect(rect);
    return made;
  }
  // Buttons on the page at the given rects, named "B0", "B1", ...
  Buttons place(const std::vector<Rect>& rects) {
    Buttons made;
    for (const auto& rect : rects) made.push_back(button("B" + std::to_string(made.size()), rect));
    page->canvas()->addItems({made.begin(), made.end()});
    return made;
  }
  bool isOn(const CpanButton& b) const {
    auto controller = b.playbackCue()->controllerForPreview();
    return controller && controller->isActive();
  }
  template <class T>
  std::shared_ptr<T> roundTrip(const std::shared_ptr<T>& object) {
    auto data = platform::KeyedArchiver::archivedData(object);
    EXPECT_TRUE(data);
    auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<T>(*data);
    EXPECT_TRUE(read) << (read ? "" : read.error().debugDescription());
    return read.value_or(nullptr);
  }
  template <class T>
  std::shared_ptr<T> readRecord(std::vector<std::pair<std::string, RawRecord::Entry>> entries,
                                const std::string& className) {
    auto data = archiveRecord(std::make_shared<RawRecord>(std::move(entries)), className);
    auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<T>(data);
    return read.value_or(nullptr);
  }

  CueTestEnvironment environment;
  std::shared_ptr<Document> project = Document::makeNewProject();
  std::shared_ptr<ControlPanel> page = ControlPanel::make();
};

// ---- Buttons

TEST_F(LivePageTest, ButtonSizesAndGrid) {
  auto b = CpanButton::make();
  EXPECT_EQ(b->rect().size, (Size{120, 36}));
  struct Case {
    ZQCpanButtonType type;
    bool widgets;
    bool vertical;
    Size minimum;
  };
  for (const auto& c : {Case{ZQCpanButtonType::pushButton, false, false, {36, 24}},
                        Case{ZQCpanButtonType::pushButton, true, false, {72, 24}},
                        Case{ZQCpanButtonType::pushButton, true, true, {36, 60}},
                        Case{ZQCpanButtonType::fader, false, false, {36, 36}},
                        Case{ZQCpanButtonType::fader, true, false, {72, 36}},
                        Case{ZQCpanButtonType::fader, true, true, {36, 72}}}) {
    auto item = CpanButton::make();
    item->setButtonType(c.type);
    item->setIsVertical(c.vertical);
    item->playbackCue()->setVisibleMetaModifiers(c.widgets ? std::set{MetaModifier::speed}
                                                           : std::set<MetaModifier>{});
    EXPECT_EQ(item->minimumSize(), c.minimum) << static_cast<int>(c.type) << c.widgets << c.vertical;
  }
  // Showing a widget widens a small button; hiding it leaves the width.
  auto small = button("S", {{0, 0}, {36, 24}});
  small->playbackCue()->setVisibleMetaModifiers({MetaModifier::intensity});
  EXPECT_EQ(small->rect().size, (Size{72, 24}));
  small->playbackCue()->setVisibleMetaModifiers({});
  EXPECT_EQ(small->rect().size, (Size{72, 24}));

  for (auto [given, snapped] : {std::pair{Point{10.9, 12.9}, Point{5, 7}},
                                {Point{11, 13}, Point{17, 19}},
                                {Point{-1, 13}, Point{-7, 19}},
                                {Point{17, 20}, Point{17, 19}}})
    EXPECT_EQ(CpanButton::adjustedOriginForCanvas(*page->canvas(), given, {10, 10}).origin, snapped)
        << given.x;
  auto stage = ZQCanvas::make();
  EXPECT_EQ(CpanButton::adjustedOriginForCanvas(*stage, {10.9, 12.9}, {1, 1}).origin, (Point{10.9, 12.9}));
}

TEST_F(LivePageTest, ButtonsFindTheEdgesTheyTouch) {
  struct Case {
    const char* what;
    Rect a, b;
    std::uint64_t edgesA, cornersA, edgesB, cornersB;
  };
  const Case cases[] = {
      {"side by side", {{0, 0}, {36, 24}}, {{36, 0}, {36, 24}}, 4, 2 | 4, 1, 1 | 8},
      {"half a point apart", {{0, 0}, {36, 24}}, {{36.5, 0}, {36, 24}}, 0, 0, 0, 0},
      {"narrow one below a wide one", {{0, 0}, {72, 24}}, {{0, 24}, {36, 24}}, 2, 1, 8, 8},
  };
  for (const auto& c : cases) {
    auto a = button("A", c.a), b = button("B", c.b);
    const CpanButton::ItemSet both{a, b};
    const auto ta = a->computeTouchedEdges(both), tb = b->computeTouchedEdges(both);
    EXPECT_EQ(ta.edges, c.edgesA) << c.what;
    EXPECT_EQ(ta.corners, c.cornersA) << c.what;
    EXPECT_EQ(tb.edges, c.edgesB) << c.what;
    EXPECT_EQ(tb.corners, c.cornersB) << c.what;
    EXPECT_EQ(ta.neighbours.contains(b), c.edgesA != 0) << c.what;
  }
}

TEST_F(LivePageTest, ButtonEditsUndoAndNameTheirActions) {
  auto b = place({{{5, 7}, {120, 36}}}).front();
  endEvent(undo());
  b->setColorName("Red");
  endEvent(undo());
  EXPECT_EQ(b->color(), CpanButton::colorForName("Red"));
  b->setButtonType(ZQCpanButtonType::fader);
  endEvent(undo());
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("Cue-UndoAction-CueOptions"));
  undo().undo();
  EXPECT_EQ(b->buttonType(), ZQCpanButtonType::pushButton);
  undo().undo();
  EXPECT_EQ(b->colorName(), std::nullopt);
  EXPECT_EQ(b->classLocalizedUndoActionNameForKey("titleFont"),
            platform::localizedString("LiveUI-UndoAction-ChangeFormatting"));
  // A name outside the table gives no colour but is kept.
  b->setColorName("Teal");
  EXPECT_EQ(b->color(), std::nullopt);
  EXPECT_EQ(b->colorName(), "Teal");
}

TEST_F(LivePageTest, ButtonArchiveAndPasteboard) {
  auto b = button("Strobe", {{5, 7}, {120, 36}});
  b->setButtonType(ZQCpanButtonType::fader);
  b->setBehavior(ZQCpanButtonBehavior::flash);
  b->setIsVertical(true);
  b->setTitleFont(platform::FontDescriptor::boldSystemFont(15));
  b->setTitleUnderlineStyle(1);
  b->setTitleAlignment(2);
  b->setColorName("Blue");
  b->setClusterRequiresSelection(true);
  auto read = roundTrip(b);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->rect(), b->rect());
  EXPECT_EQ(read->playbackCue()->name(), "Strobe");
  EXPECT_EQ(read->playbackCue()->button().get(), static_cast<CpanButtonInterface*>(read.get()));
  EXPECT_EQ(read->buttonType(), b->buttonType());
  EXPECT_EQ(read->behavior(), b->behavior());
  EXPECT_EQ(read->isVertical(), b->isVertical());
  EXPECT_EQ(read->titleFont(), b->titleFont());
  EXPECT_EQ(read->titleUnderlineStyle(), b->titleUnderlineStyle());
  EXPECT_EQ(read->titleAlignment(), b->titleAlignment());
  EXPECT_EQ(read->colorName(), b->colorName());
  EXPECT_EQ(read->clusterRequiresSelection(), b->clusterRequiresSelection());

  // Through the pasteboard; a list without the scalar keys keeps the initial values.
  auto list = b->pasteboardPropertyListForType(CpanButton::pasteboardType());
  ASSERT_TRUE(list);
  auto pasted = CpanButton::initWithPasteboardPropertyList(*list, CpanButton::pasteboardType());
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->behavior(), ZQCpanButtonBehavior::flash);
  EXPECT_EQ(pasted->colorName(), "Blue");
  auto bare = *list->dictionaryValue();
  platform::CodingDictionary stripped;
  for (const auto& [key, value] : bare)
    if (key == "cue" || key == "rect") stripped.set(key, value);
  auto plain = CpanButton::initWithPasteboardPropertyList(platform::CodingValue(stripped),
                                                          CpanButton::pasteboardType());
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->behavior(), ZQCpanButtonBehavior::toggle);
  EXPECT_EQ(plain->buttonType(), ZQCpanButtonType::pushButton);
  EXPECT_FALSE(plain->isVertical());
  stripped.set("rect", 3.0);
  EXPECT_FALSE(CpanButton::initWithPasteboardPropertyList(platform::CodingValue(stripped),
                                                          CpanButton::pasteboardType()));

  // No cue: no button.
  EXPECT_FALSE(readRecord<CpanButton>({{"rect", ArchiveValue(Rect{{0, 0}, {50, 50}})}}, "ZQCpanButton"));
}

// ---- The page's canvas, neighbours and clusters

TEST_F(LivePageTest, FramesGoFirstAndOneCuelistAtMost) {
  auto f1 = CpanFrame::make(), f2 = CpanFrame::make();
  page->canvas()->addItems({f1, f2});
  auto b = button("B", {{0, 0}, {36, 24}});
  auto f3 = CpanFrame::make();
  page->canvas()->addItems({b, f3});
  EXPECT_EQ(*page->canvas()->items(), (ZQCanvas::Items{f1, f2, f3, b}));
  EXPECT_EQ(page->cpanButtons(), (Buttons{b}));
  EXPECT_EQ(page->cpanFrames().size(), 3u);

  auto w1 = CpanCuelist::make(), w2 = CpanCuelist::make();
  page->canvas()->addItems({w1, w2});
  EXPECT_EQ(page->cpanCuelist(), w1);
  EXPECT_EQ(page->iconImageName(), "Live/Cuelist");
  page->canvas()->addItems({CpanCuelist::make()});
  EXPECT_EQ(page->canvas()->items()->size(), 6u);
  page->canvas()->removeItems({w1, w2});
  EXPECT_EQ(page->cpanCuelist(), nullptr);
  EXPECT_EQ(page->iconImageName(), "Live/ControlPanel");
}

TEST_F(LivePageTest, TouchingButtonsFormClustersWithinTheirFrame) {
  // Three in a row, one apart, and two touching across a frame's edge.
  auto buttons = place({{{0, 0}, {36, 24}},
                        {{36, 0}, {36, 24}},
                        {{72, 0}, {36, 24}},
                        {{200, 0}, {36, 24}},
                        {{0, 100}, {36, 24}},
                        {{36, 100}, {36, 24}}});
  auto frame = CpanFrame::make();
  page->canvas()->addItem(frame);
  frame->setMembers({buttons[5]});
  EXPECT_TRUE(page->neighborsAndExpansionEdgesNeedUpdate());
  page->updateNeighborsAndExpansionEdges();
  ASSERT_EQ(page->cpanClusters().size(), 1u);
  auto row = page->cpanClusters().front();
  EXPECT_EQ(row->members(), (CpanCluster::Members{buttons[0], buttons[1], buttons[2]}));
  EXPECT_EQ(buttons[0]->buttonCluster(), row);
  EXPECT_FALSE(buttons[3]->isInCluster());
  EXPECT_FALSE(buttons[4]->isInCluster());
  EXPECT_EQ(buttons[1]->touchedEdges(), CpanButtonEdge::minX | CpanButtonEdge::maxX);
  // The cue of a clustered button hangs below the cluster.
  EXPECT_EQ(buttons[0]->playbackCue()->parentOutputable(), row);
  EXPECT_EQ(buttons[5]->playbackCue()->parentOutputable(), frame);

  // An unchanged arrangement keeps the cluster; taking a button away makes a new one.
  page->updateNeighborsAndExpansionEdges();
  EXPECT_EQ(page->cpanClusters().front(), row);
  page->canvas()->removeItem(buttons[2]);
  page->updateNeighborsAndExpansionEdges();
  ASSERT_EQ(page->cpanClusters().size(), 1u);
  EXPECT_NE(page->cpanClusters().front(), row);
  EXPECT_TRUE(row->members().empty());
  EXPECT_EQ(row->controlPanel(), nullptr);
}

TEST_F(LivePageTest, ClustersRequireASelectionByMajority) {
  for (auto [size, flagged, required] :
       {std::tuple{2, 1, false}, {2, 2, true}, {3, 2, true}, {4, 2, false}, {4, 3, true}}) {
    auto fresh = ControlPanel::make();
    Buttons row;
    for (int i = 0; i < size; ++i) {
      row.push_back(button("R" + std::to_string(i), {{36.0 * i, 0}, {36, 24}}));
      row.back()->setClusterRequiresSelection(i < flagged);
    }
    fresh->canvas()->addItems({row.begin(), row.end()});
    fresh->updateNeighborsAndExpansionEdges();
    ASSERT_EQ(fresh->cpanClusters().size(), 1u);
    EXPECT_EQ(fresh->cpanClusters().front()->requiresSelection(), required) << size << " " << flagged;
    if (!required) continue;
    // Every member carries the flag, and exactly one cue is on.
    EXPECT_EQ(std::count_if(row.begin(), row.end(), [&](const auto& b) { return isOn(*b); }), 1);
    EXPECT_TRUE(
        std::all_of(row.begin(), row.end(), [](const auto& b) { return b->clusterRequiresSelection(); }));
  }
}

TEST_F(LivePageTest, EnforcingOneActiveMember) {
  auto row = place({{{0, 0}, {36, 24}}, {{36, 0}, {36, 24}}, {{72, 0}, {36, 24}}});
  page->updateNeighborsAndExpansionEdges();
  auto cluster = page->cpanClusters().front();
  for (const auto& b : row) b->playbackCue()->controllerForPreview()->setActive(true, 0, std::nullopt);
  cluster->enforceOneActiveMember();
  EXPECT_EQ(std::count_if(row.begin(), row.end(), [&](const auto& b) { return isOn(*b); }), 1);
  for (const auto& b : row) b->playbackCue()->controllerForPreview()->setActive(false, 0, std::nullopt);
  cluster->enforceOneActiveMember();
  EXPECT_EQ(std::count_if(row.begin(), row.end(), [&](const auto& b) { return isOn(*b); }), 0);
  cluster->setRequiresSelection(true);
  EXPECT_EQ(std::count_if(row.begin(), row.end(), [&](const auto& b) { return isOn(*b); }), 1);
  cluster->setRequiresSelection(false);
  EXPECT_EQ(std::count_if(row.begin(), row.end(), [&](const auto& b) { return isOn(*b); }), 1);
}

TEST_F(LivePageTest, DeletingAndDuplicatingKeepFramesConsistent) {
  auto buttons = place({{{10, 40}, {36, 24}}, {{46, 40}, {36, 24}}, {{200, 40}, {36, 24}}});
  auto frame = CpanFrame::make();
  page->canvas()->addItem(frame);
  frame->setMembers({buttons[0], buttons[1]});
  // Copies of buttons of one frame land in it; with a loose button they do not.
  auto copies = page->canvas()->cloneItems({buttons[0]});
  EXPECT_EQ(frame->members().size(), 3u);
  page->canvas()->cloneItems({buttons[1], buttons[2]});
  EXPECT_EQ(frame->members().size(), 3u);
  // Deleting one of several buttons keeps the frame; the last one takes it along.
  page->canvas()->removeItems({buttons[0]});
  EXPECT_EQ(buttons[0]->buttonFrame(), nullptr);
  EXPECT_EQ(frame->members().size(), 2u);
  const ZQCanvas::Items rest{buttons[1], *copies.begin()};
  page->canvas()->removeItems(rest);
  EXPECT_EQ(std::count(page->canvas()->items()->begin(), page->canvas()->items()->end(), frame), 0);
  // Deleting a frame alone leaves its buttons.
  auto other = CpanFrame::make();
  page->canvas()->addItem(other);
  other->setMembers({buttons[2]});
  page->canvas()->removeItems({other});
  EXPECT_EQ(buttons[2]->buttonFrame(), nullptr);
  EXPECT_EQ(buttons[2]->canvas(), page->canvas());
}

// ---- Frames

TEST_F(LivePageTest, FrameGeometryFollowsItsMembersAndForehead) {
  auto frame = CpanFrame::make();
  EXPECT_EQ(frame->priority(), 5);
  EXPECT_EQ(frame->foreheadHeight(), 20);
  auto member = button("M", {{100, 200}, {60, 40}});
  page->canvas()->addItems({member, frame});
  frame->setMembers({member});
  EXPECT_EQ(frame->rect(), (Rect{{96, 176}, {69, 69}}));
  endEvent(undo());
  frame->setShowsForwardButton(true);
  EXPECT_EQ(frame->foreheadHeight(), 32);
  EXPECT_EQ(frame->rect(), (Rect{{96, 164}, {69, 81}}));
  EXPECT_EQ(frame->foreheadRect({{100, 200}, {60, 40}}), (Rect{{96, 164}, {80, 81}}));
  endEvent(undo());
  undo().undo();
  EXPECT_FALSE(frame->showsForwardButton());
  EXPECT_EQ(frame->rect(), (Rect{{96, 176}, {69, 69}}));

  // Nested forehead changes adjust once, by the total.
  frame->beginForeheadChange();
  frame->setShowsBackButton(true);
  frame->setVisibleMetaModifiers({MetaModifier::speed});
  frame->endForeheadChange();
  EXPECT_EQ(frame->rect(), (Rect{{96, 164}, {69, 81}}));
}

TEST_F(LivePageTest, FrameEditsUndo) {
  auto buttons = place({{{10, 40}, {36, 24}}, {{46, 40}, {36, 24}}});
  auto frame = CpanFrame::make();
  page->canvas()->addItem(frame);
  endEvent(undo());
  frame->setMembers({buttons[0]});
  endEvent(undo());
  frame->setMembers({buttons[0], buttons[1]});
  endEvent(undo());
  frame->setName("Strobes");
  endEvent(undo());
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("LiveButtonGroup-UndoAction-FrameOptions"));
  frame->setVisibleMetaModifiers({MetaModifier::intensity});
  endEvent(undo());
  undo().undo();
  EXPECT_TRUE(frame->visibleMetaModifiers().empty());
  undo().redo();
  EXPECT_EQ(frame->visibleMetaModifiers(), (std::set{MetaModifier::intensity}));
  undo().undo();
  undo().undo();
  EXPECT_EQ(frame->name(), "");
  undo().undo();
  EXPECT_EQ(frame->members(), (CpanFrame::Members{buttons[0]}));
  EXPECT_EQ(buttons[1]->buttonFrame(), nullptr);
  EXPECT_EQ(buttons[1]->playbackCue()->parentOutputable(), page);
  EXPECT_EQ(frame->description(), "[CpanFrame: ]");
}

TEST_F(LivePageTest, ActivationOrderRunsColumnByColumn) {
  // A 3 x 3 grid of buttons, made in scrambled order.
  std::vector<Rect> rects;
  for (int row : {2, 0, 1})
    for (int column : {1, 2, 0}) rects.push_back({{5.0 + 40 * column, 7.0 + 30 * row}, {36, 24}});
  auto buttons = place(rects);
  auto frame = CpanFrame::make();
  page->canvas()->addItem(frame);
  frame->setMembers({buttons.begin(), buttons.end()});
  auto order = frame->buttonsInActivationOrder();
  ASSERT_EQ(order.size(), 9u);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto r = order[i]->rect();
    EXPECT_EQ(r.minX(), 5.0 + 40 * static_cast<double>(i / 3)) << i;
    EXPECT_EQ(r.minY(), 7.0 + 30 * static_cast<double>(i % 3)) << i;
  }
  // Moving a member drops the cached order; the next one uses its place.
  EXPECT_TRUE(frame->hasCachedActivationOrder());
  order.back()->setRect({{0, 0}, {36, 24}});
  EXPECT_FALSE(frame->hasCachedActivationOrder());
  EXPECT_EQ(frame->buttonsInActivationOrder().front(), order.back());
  EXPECT_TRUE(CpanFrame::make()->buttonsInActivationOrder().empty());
}

TEST_F(LivePageTest, FrameArchives) {
  auto buttons = place({{{10, 40}, {36, 24}}});
  auto frame = CpanFrame::make();
  page->canvas()->addItem(frame);
  frame->setMembers({buttons[0]});
  frame->setName("Washes");
  frame->setTitleAlignment(2);
  frame->setPriority(7);
  frame->setShowsBackButton(true);
  frame->setVisibleMetaModifiers({MetaModifier::speed, MetaModifier::intensity});
  frame->setActiveSpeedModifiers({Modifier::effectSpeed});
  frame->metaModifiers()->setValue(0.5, MetaModifier::intensity);
  frame->metaModifierDefaults()->setValue(2.0, MetaModifier::speed);
  auto read = roundTrip(frame);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->uuid(), frame->uuid());
  // Reading refits the frame around its member: the forehead's controls
  // ask for a width of 80 that the stored frame had not grown to.
  EXPECT_EQ(frame->rect(), (Rect{{6, 4}, {45, 65}}));
  EXPECT_EQ(read->rect(), (Rect{{6, 4}, {80, 65}}));
  EXPECT_EQ(read->name(), "Washes");
  EXPECT_EQ(read->titleAlignment(), 2);
  EXPECT_EQ(read->priority(), 7);
  EXPECT_TRUE(read->showsBackButton());
  EXPECT_FALSE(read->showsForwardButton());
  EXPECT_EQ(read->visibleMetaModifiers(), frame->visibleMetaModifiers());
  EXPECT_EQ(read->activeSpeedModifiers(), frame->activeSpeedModifiers());
  EXPECT_EQ(read->metaModifiers()->storedValue(MetaModifier::intensity), 0.5);
  // A visible modifier without a value is written with its neutral value.
  EXPECT_EQ(read->metaModifiers()->value(MetaModifier::speed),
            frame->metaModifiers()->value(MetaModifier::speed));
  EXPECT_EQ(read->metaModifierDefaults()->storedValue(MetaModifier::speed), 2.0);
  ASSERT_EQ(read->members().size(), 1u);
  EXPECT_EQ((*read->members().begin())->buttonFrame(), read);

  // Older and damaged frames.
  auto old = readRecord<CpanFrame>(
      {{"showsPrevNextButtons", ArchiveValue(true)},
       {"showsBackButton", ArchiveValue(false)},
       {"metaModifiers", ArchiveValue(ArchiveValue::Dictionary{{"speed", 2.0}, {"bogus", 1.0}})},
       {"priority", ArchiveValue(std::int64_t{0})}},
      "ZQCpanFrame");
  ASSERT_TRUE(old);
  EXPECT_TRUE(old->showsBackButton() && old->showsForwardButton());
  EXPECT_EQ(old->priority(), 0);
  EXPECT_EQ(old->visibleMetaModifiers(), (std::set{MetaModifier::speed}));
  EXPECT_TRUE(old->activeSpeedModifiers().empty());
  auto bare = readRecord<CpanFrame>(
      {{"activeSpeedModifiers", ArchiveValue::setOf(std::vector<std::string>{"effectSpeed"})}},
      "ZQCpanFrame");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->priority(), 5);
  EXPECT_TRUE(bare->activeSpeedModifiers().empty());
  EXPECT_TRUE(bare->members().empty());
}

// ---- Cuelist widget

TEST_F(LivePageTest, CuelistWidgetGrowsTowardsFreeEdges) {
  auto widget = CpanCuelist::make();
  EXPECT_EQ(widget->priority(), 4);
  EXPECT_TRUE(widget->showsXfadeSlider());
  EXPECT_EQ(widget->rootCueGroup()->name(), "Root Cue Group");
  EXPECT_EQ(widget->rootCueGroup()->cuelist(), widget);
  widget->setRect({{0, 0}, {500, 150}});
  widget->setShowsXfadeSlider(false);
  EXPECT_EQ(widget->rect().size, (Size{500, 180}));
  widget->setShowsXfadeSlider(true);
  EXPECT_EQ(widget->rect().size, (Size{600, 180}));

  widget->setRect({{100, 100}, {600, 240}});
  page->canvas()->addItem(widget);
  EXPECT_EQ(widget->expansionEdges(),
            (std::set{RectEdge::minX, RectEdge::minY, RectEdge::maxX, RectEdge::maxY}));
  place({{{200, 20}, {36, 24}}, {{200, 400}, {36, 24}}});
  page->updateNeighborsAndExpansionEdges();
  EXPECT_EQ(widget->expansionEdges(), (std::set{RectEdge::minX, RectEdge::maxX}));
  EXPECT_EQ(widget->expandedRect({{0, 0}, {1000, 800}}), (Rect{{0, 100}, {1000, 240}}));
  EXPECT_EQ(widget->document(), project);
  EXPECT_EQ(widget->parentOutputable(), page);
}

TEST_F(LivePageTest, CuelistWidgetArchives) {
  auto widget = CpanCuelist::make();
  auto group = ZQTreeNode::make<ZQCueGroup>();
  widget->rootCueGroup()->insertChildNode(group, 0);
  widget->setRect({{5, 7}, {600, 240}});
  widget->setPriority(6);
  widget->setLoops(true);
  widget->setTextSize(CpanCuelist::TextSize::large);
  widget->setShowsArithmeticButtons(false);
  widget->setExpandedNodeUUIDs(std::set<platform::UUID>{*group->uuid()});
  auto read = roundTrip(widget);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->rect(), widget->rect());
  EXPECT_EQ(read->priority(), 6);
  EXPECT_TRUE(read->loops());
  EXPECT_EQ(read->textSize(), CpanCuelist::TextSize::large);
  EXPECT_FALSE(read->showsArithmeticButtons());
  EXPECT_TRUE(read->showsXfadeSlider());
  EXPECT_EQ(read->expandedNodeUUIDs(), widget->expandedNodeUUIDs());
  EXPECT_EQ(read->rootCueGroup()->childNodes().size(), 1u);
  EXPECT_EQ(read->rootCueGroup()->cuelist(), read);

  auto root = std::static_pointer_cast<platform::Archivable>(ZQTreeNode::make<ZQRootCueGroup>());
  // Absent options read as 0 and false; a missing root or an unknown text size fail the item.
  auto sparse = readRecord<CpanCuelist>({{"rootCueGroup", root}}, "ZQCpanCuelist");
  ASSERT_TRUE(sparse);
  EXPECT_EQ(sparse->priority(), 0);
  EXPECT_FALSE(sparse->showsXfadeSlider());
  EXPECT_FALSE(readRecord<CpanCuelist>({{"priority", ArchiveValue(std::int64_t{3})}}, "ZQCpanCuelist"));
  EXPECT_FALSE(readRecord<CpanCuelist>({{"rootCueGroup", root}, {"textSize", ArchiveValue(std::int64_t{2})}},
                                       "ZQCpanCuelist"));
  // The cuelist of older projects.
  auto legacy = readRecord<ObsoleteCuelist>({{"rootCueGroup", root}}, "ZQCuelist");
  ASSERT_TRUE(legacy);
  EXPECT_EQ(legacy->fadeDuration(), 0.3);
  EXPECT_EQ(legacy->name(), platform::localizedString("InitialControlPanelName"));
}

// ---- Pages

TEST_F(LivePageTest, PageEditsUndoAndArchive) {
  const double initialFade = page->fadeDuration();
  endEvent(undo());
  page->setName("Show");
  endEvent(undo());
  page->setFadeDuration(2);
  endEvent(undo());
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("LivePageUndoAction-fadeDuration"));
  undo().undo();
  undo().undo();
  EXPECT_EQ(page->name(), platform::localizedString("InitialControlPanelName"));
  EXPECT_EQ(page->fadeDuration(), initialFade);

  page->setName("Show");
  auto buttons = place({{{5, 7}, {36, 24}}, {{41, 7}, {36, 24}}});
  auto frame = CpanFrame::make();
  page->canvas()->addItem(frame);
  frame->setMembers({buttons[1]});
  auto widget = CpanCuelist::make();
  widget->setRect({{5, 100}, {600, 240}});
  page->canvas()->addItem(widget);
  auto read = roundTrip(page);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->uuid(), page->uuid());
  EXPECT_EQ(read->name(), "Show");
  EXPECT_EQ(read->fadeDuration(), page->fadeDuration());
  ASSERT_EQ(read->canvas()->items()->size(), 4u);
  EXPECT_TRUE(std::dynamic_pointer_cast<CpanFrame>(read->canvas()->items()->front()));
  ASSERT_EQ(read->cpanButtons().size(), 2u);
  EXPECT_EQ(read->cpanButtons()[0]->rect(), buttons[0]->rect());
  EXPECT_EQ(read->cpanButtons()[1]->buttonFrame(), read->cpanFrames().front());
  EXPECT_TRUE(read->cpanCuelist());
  EXPECT_FALSE(read->neighborsAndExpansionEdgesNeedUpdate());
  EXPECT_EQ(read->cpanButtons()[0]->touchedEdges(), 0u);

  // Older pages: frames that have members, then the buttons.
  auto loose = CpanButton::make();
  auto framed = CpanButton::make();
  auto full = CpanFrame::make(), empty = CpanFrame::make();
  full->setMembers({framed});
  auto old = readRecord<ControlPanel>({{"buttons", ArchiveValue::arrayOf(std::vector{loose, framed})},
                                       {"groups", ArchiveValue::arrayOf(std::vector{empty, full})}},
                                      "ZQControlPanel");
  ASSERT_TRUE(old);
  ASSERT_EQ(old->canvas()->items()->size(), 3u);
  EXPECT_TRUE(std::dynamic_pointer_cast<CpanFrame>(old->canvas()->items()->front()));
  EXPECT_EQ(old->fadeDuration(), 0.3);
}

TEST_F(LivePageTest, CopiesKeepOrderAndMapUUIDs) {
  auto buttons = place({{{5, 7}, {36, 24}}, {{41, 7}, {36, 24}}});
  auto frame = CpanFrame::make();
  page->canvas()->addItem(frame);
  frame->setMembers({buttons[0]});
  std::map<platform::UUID, platform::UUID> uuids;
  auto copy = std::static_pointer_cast<ControlPanel>(page->copyWithOptions({}, &uuids));
  ASSERT_EQ(copy->canvas()->items()->size(), 3u);
  EXPECT_TRUE(std::dynamic_pointer_cast<CpanFrame>(copy->canvas()->items()->front()));
  EXPECT_EQ(copy->cpanFrames().front()->members(), (CpanFrame::Members{copy->cpanButtons()[0]}));
  EXPECT_EQ(uuids.at(page->uuid()), copy->uuid());
  EXPECT_EQ(uuids.at(buttons[1]->playbackCue()->uuid()), copy->cpanButtons()[1]->playbackCue()->uuid());
  EXPECT_EQ(uuids.at(frame->uuid()), copy->cpanFrames().front()->uuid());
  EXPECT_EQ(uuids.size(), 4u);

  std::map<platform::UUID, platform::UUID> untouched;
  auto kept = page->copyWithOptions({{std::string(kCopyOptionKeepUUIDs), true}}, &untouched);
  EXPECT_EQ(kept->uuid(), page->uuid());
  EXPECT_TRUE(untouched.empty());
}

TEST_F(LivePageTest, CuesInPresentationOrderAndUniqueNames) {
  auto buttons = place({{{5, 7}, {36, 24}}, {{100, 7}, {36, 24}}, {{200, 7}, {36, 24}}});
  buttons[0]->playbackCue()->setName("Cue 10");
  buttons[1]->playbackCue()->setName("Cue 9");
  buttons[2]->playbackCue()->setName("Cue 4");
  page->dropCachedCuesInPresentationOrder();
  const auto& order = page->allCuesInPresentationOrder();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0]->name(), "Cue 4");
  EXPECT_EQ(order[1]->name(), "Cue 9");
  EXPECT_EQ(order[2]->name(), "Cue 10");
  EXPECT_EQ(page->unusedNameForCue(buttons[2]->playbackCue().get(), "Cue 4"), "Cue 4");
  EXPECT_EQ(page->unusedNameForCue(nullptr, "Cue 9"), "Cue 11");
  EXPECT_EQ(page->unusedNameForCue(nullptr, "cue 4"), "cue 5");
}

TEST_F(LivePageTest, StartUpAndShutDownSwitchTheMarkedCues) {
  auto buttons = place({{{5, 7}, {36, 24}}, {{100, 7}, {36, 24}}});
  auto frame = CpanFrame::make();
  page->canvas()->addItem(frame);
  frame->setMembers({buttons[0]});
  buttons[0]->playbackCue()->setActivateAtStartup(true);
  buttons[1]->playbackCue()->controllerForOutput()->setActive(true, 0, std::nullopt);
  // Start-up resets the modifiers to their defaults and switches each cue
  // to its mark, at once.
  frame->metaModifierDefaults()->setValue(0.5, MetaModifier::intensity);
  frame->metaModifiers()->setValue(0.9, MetaModifier::intensity);
  buttons[1]->playbackCue()->metaModifiers()->setValue(2.0, MetaModifier::speed);
  page->activateCuesAtStartup(true, 100);
  EXPECT_EQ(frame->metaModifiers()->storedValue(MetaModifier::intensity), 0.5);
  EXPECT_EQ(buttons[1]->playbackCue()->metaModifiers()->storedValue(MetaModifier::speed), std::nullopt);
  EXPECT_TRUE(buttons[0]->playbackCue()->controllerForOutput()->isActive());
  EXPECT_FALSE(buttons[1]->playbackCue()->controllerForOutput()->isActive());
  // Without the reset the modifiers stay, the switching still happens.
  frame->metaModifiers()->setValue(0.9, MetaModifier::intensity);
  buttons[0]->playbackCue()->setActivateAtStartup(false);
  page->activateCuesAtStartup(false, 200);
  EXPECT_EQ(frame->metaModifiers()->storedValue(MetaModifier::intensity), 0.9);
  EXPECT_FALSE(buttons[0]->playbackCue()->controllerForOutput()->isActive());

  EXPECT_FALSE(page->activateCuesAtShutdown());
  buttons[1]->playbackCue()->setActivateAtShutdown(true);
  EXPECT_TRUE(page->activateCuesAtShutdown());
  EXPECT_TRUE(buttons[1]->playbackCue()->controllerForOutput()->isActive());
}

}  // namespace live_page_tests
