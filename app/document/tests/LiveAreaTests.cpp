#include "app/document/tests/support/DocumentTestSupport.h"

#include "app/document/Document.h"
#include "platform/defaults/Defaults.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::Notification;

namespace {

class LiveAreaTest : public ::testing::Test {
 protected:
  LiveAreaTest() {
    platform::Defaults::standard().removeObjectForKey("DefaultLivePageFadeCurve");
    platform::Defaults::standard().removeObjectForKey("ShowXfadeSlider");
    area.setControlPanels({first, second});
    area.selectControlPanel(first, 0, -1);
    endEvent(undo());
    environment.log().calls.clear();
  }
  ~LiveAreaTest() override {
    platform::Defaults::standard().removeObjectForKey("DefaultLivePageFadeCurve");
    platform::Defaults::standard().removeObjectForKey("ShowXfadeSlider");
  }
  platform::UndoManager& undo() { return *document->undoManager(); }

  DocumentTestEnvironment environment;
  std::shared_ptr<Document> document = Document::make();
  LiveArea& area = *document->liveArea();
  std::shared_ptr<TestLivePage> first = TestLivePage::make("First", 1);
  std::shared_ptr<TestLivePage> second = TestLivePage::make("Second", 2);
};

std::vector<std::string> postedNames(const std::vector<Notification>& notes) {
  std::vector<std::string> names;
  for (const auto& note : notes) names.push_back(note.name);
  return names;
}

}  // namespace

TEST_F(LiveAreaTest, APageSwitchFadesWithThePagesDurationAndUndoes) {
  std::vector<Notification> posted;
  auto willChange = platform::NotificationCenter::defaultCenter().addObserver(
      "documentSelectedControlPanelWillChange", document,
      [&](const Notification& note) { posted.push_back(note); });
  auto didChange = platform::NotificationCenter::defaultCenter().addObserver(
      "documentSelectedControlPanelDidChange", document,
      [&](const Notification& note) { posted.push_back(note); });
  environment.clock->time = 50;

  area.setSelectedControlPanel(second);
  EXPECT_EQ(area.selectedControlPanel(), second);
  EXPECT_EQ(postedNames(posted), (std::vector<std::string>{"documentSelectedControlPanelWillChange",
                                                           "documentSelectedControlPanelDidChange"}));
  auto off = environment.log().callsOf("First", "setActive");
  auto on = environment.log().callsOf("Second", "setActive");
  ASSERT_EQ(off.size(), 1u);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_FALSE(off[0].active);
  EXPECT_TRUE(on[0].active);
  EXPECT_EQ(off[0].time, 50);
  EXPECT_EQ(off[0].fade->duration, 2);  // the new page's own fade duration
  EXPECT_EQ(on[0].fade->duration, 2);
  // "DefaultLivePageFadeCurve" is unset: linear in, mirrored out.
  EXPECT_EQ(on[0].fade->item.curve, FadeCurveItem::linearCurve());
  EXPECT_EQ(off[0].fade->item.curve.controlPoints(), (std::vector<Curve::Point>{{0, 1}, {1, 0}}));
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("UndoAction-SelectLivePage"));

  environment.log().calls.clear();
  environment.clock->time = 60;
  undo().undo();
  EXPECT_EQ(area.selectedControlPanel(), first);
  auto back = environment.log().callsOf("First", "setActive");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back[0].active);
  EXPECT_EQ(back[0].time, 60);           // the time of the undo
  EXPECT_EQ(back[0].fade->duration, 1);  // the old page's own fade duration
}

TEST_F(LiveAreaTest, TheFadeCurveOfTheSettingAndAnExplicitDuration) {
  platform::Defaults::standard().setString("DefaultLivePageFadeCurve", "easeIn");
  area.selectControlPanel(second, 3, 0.5);
  auto on = environment.log().callsOf("Second", "setActive").at(0);
  auto off = environment.log().callsOf("First", "setActive").at(0);
  EXPECT_EQ(on.fade->duration, 0.5);
  EXPECT_EQ(on.fade->item.curve.controlPoints()[1], (Curve::Point{0.5, 0.2}));
  EXPECT_EQ(off.fade->item.curve.controlPoints()[1], (Curve::Point{0.5, 0.8}));
  EXPECT_EQ(on.fade->item.id, off.fade->item.id);  // the fade-out is a mirrored copy of the same item

  // A name that is no built-in curve falls back to linear.
  platform::Defaults::standard().setString("DefaultLivePageFadeCurve", "noSuchCurve");
  area.selectControlPanel(first, 4, -1);
  EXPECT_EQ(environment.log().callsOf("First", "setActive").back().fade->item.curve,
            FadeCurveItem::linearCurve());
}

TEST_F(LiveAreaTest, SelectingTheSelectedPageDoesNothing) {
  std::vector<Notification> posted;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "documentSelectedControlPanelWillChange", nullptr,
      [&](const Notification& note) { posted.push_back(note); });
  const auto steps = undo().undoCount();
  area.selectControlPanel(first, 10, -1);
  endEvent(undo());
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(undo().undoCount(), steps);
  EXPECT_TRUE(environment.log().calls.empty());
}

TEST_F(LiveAreaTest, PageListsAreUndoableAndLinkTheirPages) {
  EXPECT_EQ(first->document(), document);
  auto third = TestLivePage::make("Third");
  area.setControlPanels({first, third});
  EXPECT_EQ(second->document(), nullptr);
  EXPECT_EQ(third->document(), document);
  EXPECT_EQ(environment.liveTriggers->updates, 1);
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("UndoAction-EditLivePages"));
  undo().undo();
  EXPECT_EQ(area.controlPanels(), (LiveArea::Pages{first, second}));
  EXPECT_EQ(second->document(), document);
  EXPECT_EQ(third->document(), nullptr);
  EXPECT_EQ(area.controlPanelWithUUID(second->uuid()), second);
  EXPECT_EQ(area.controlPanelWithUUID(std::nullopt), nullptr);

  // An empty area asks for no update of the Live bindings.
  auto fresh = LiveArea::make();
  const int updates = environment.liveTriggers->updates;
  fresh->setControlPanels({TestLivePage::make("P")});
  EXPECT_EQ(environment.liveTriggers->updates, updates);
}

TEST_F(LiveAreaTest, StyleDefaultsAreUndoableWithoutAName) {
  area.setDefaultTextColor(platform::RGBAColor{1, 0, 0, 1});
  area.setDefaultButtonFont(platform::FontDescriptor::boldSystemFont(18));
  undo().setActionName("Command");
  endEvent(undo());
  EXPECT_EQ(undo().undoActionName(), "Command");
  undo().undo();
  EXPECT_EQ(area.defaultTextColor(), platform::RGBAColor::white());
  EXPECT_EQ(area.defaultButtonFont(), std::nullopt);
  EXPECT_EQ(area.defaultButtonSize(), (platform::Size{120, 36}));
}

TEST_F(LiveAreaTest, ALiveAreaInBlindModeHasTwoControllersAndLinksThemUnderTheDocument) {
  environment.session->blind = true;
  auto blindDocument = Document::make();
  auto& blindArea = *blindDocument->liveArea();
  ASSERT_NE(blindArea.controllerForOutput(), blindArea.controllerForPreview());
  EXPECT_EQ(blindArea.controllerForOutput()->parentController(), blindDocument->controllerForOutput());
  EXPECT_EQ(blindArea.controllerForPreview()->parentController(), blindDocument->controllerForPreview());
  EXPECT_EQ(area.controllerForOutput(), area.controllerForPreview());
}

TEST_F(LiveAreaTest, LiveButtonTypeNames) {
  EXPECT_EQ(ZQLiveButtonTypeName(0), platform::localizedString("LiveButtonType-PushButton"));
  EXPECT_EQ(ZQLiveButtonTypeName(2), platform::localizedString("LiveButtonType-VerticalFader"));
  EXPECT_EQ(ZQLiveButtonTypeName(3), std::nullopt);
  EXPECT_EQ(ZQLiveButtonTypeName(-1), std::nullopt);
}

// ---- Cuelist nodes

namespace {

std::shared_ptr<ZQCueNode> cueNode(const std::string& name) {
  auto node = ZQTreeNode::make<ZQCueNode>();
  node->setCue(TestCue::make(name));
  return node;
}

}  // namespace

TEST_F(LiveAreaTest, CuesAreFoundByUUIDAfterEveryChangeOfAPage) {
  auto buttonCue = TestCue::make("Button cue");
  first->addButton(buttonCue);
  auto widget = first->addCuelist();
  auto root = widget->rootCueGroup();
  EXPECT_EQ(area.cueWithUUID(buttonCue->uuid()), buttonCue);

  std::vector<Notification> posted;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "ZQCueNodeChildNodesDidChangeNotification", nullptr,
      [&](const Notification& note) { posted.push_back(note); });
  auto node = cueNode("In list");
  root->insertChildNode(node, 0);
  EXPECT_EQ(area.cueWithUUID(node->cue()->uuid()), node->cue());  // the insertion dropped the cache
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].senderAs<ZQTreeNode>(), root);
  EXPECT_EQ(widget->nodeChanges, 1);
  EXPECT_EQ(area.cueWithUUID(std::nullopt), nullptr);

  std::vector<std::string> order;
  area.enumerateCues([&](ZQCueBase& cue, bool&) { order.push_back(cue.name()); });
  EXPECT_EQ(order, (std::vector<std::string>{"Button cue", "In list"}));
}

TEST_F(LiveAreaTest, CueNodesFindTheCuesBeforeAndAfterThem) {
  auto root = first->addCuelist()->rootCueGroup();
  auto group = ZQTreeNode::make<ZQCueGroup>();
  auto a = cueNode("A");
  auto b = cueNode("B");
  auto c = cueNode("C");
  root->insertChildNode(group, 0);
  group->insertChildNode(a, 0);
  group->insertChildNode(b, 1);
  root->insertChildNode(c, 1);
  EXPECT_EQ(a->nextCueNode(), b);
  EXPECT_EQ(b->nextCueNode(), c);
  EXPECT_EQ(c->nextCueNode(), nullptr);
  EXPECT_EQ(c->previousCueNode(), b);
  EXPECT_EQ(a->previousCueNode(), nullptr);
  b->setTicked(false);
  EXPECT_EQ(a->nextActivatableCueNode(), c);
  EXPECT_EQ(c->previousActivatableCueNode(), a);
  EXPECT_EQ(group->nextCueNode(), a);
}

TEST_F(LiveAreaTest, CueNodesFollowTheirCuesNameAndTheirUndoKeys) {
  auto root = first->addCuelist()->rootCueGroup();
  auto node = cueNode("Old");
  root->insertChildNode(node, 0);
  endEvent(undo());
  EXPECT_EQ(node->cue()->node(), node);
  EXPECT_TRUE(node->isTicked());  // new nodes take part in stepping
  int nameChanges = 0;
  auto observation =
      node->observe("name", platform::ObservingOptions::none, [&](const auto&) { ++nameChanges; });
  node->cue()->setName("New");
  EXPECT_EQ(node->name(), "New");
  EXPECT_EQ(nameChanges, 1);
  endEvent(undo());
  node->setTicked(false);
  endEvent(undo());
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("TreeNode-UndoAction-ticked"));
  undo().undo();
  EXPECT_TRUE(node->isTicked());
  undo().undo();
  EXPECT_EQ(node->cue()->name(), "Old");
}

TEST_F(LiveAreaTest, MovingARootCueGroupToAnotherDocumentTellsEveryNode) {
  auto widget = first->addCuelist();
  auto root = widget->rootCueGroup();
  auto group = ZQTreeNode::make<ZQCueGroup>();
  auto node = cueNode("Deep");
  root->insertChildNode(group, 0);
  group->insertChildNode(node, 0);
  EXPECT_EQ(node->document(), document);
  EXPECT_EQ(node->cuelist().get(), static_cast<CuelistWidgetInterface*>(widget.get()));

  int rootChanges = 0;
  int nodeChanges = 0;
  auto rootObservation =
      root->observe("document", platform::ObservingOptions::prior, [&](const auto&) { ++rootChanges; });
  auto nodeObservation =
      node->observe("document", platform::ObservingOptions::prior, [&](const auto&) { ++nodeChanges; });
  auto other = Document::make();
  auto otherWidget = TestCuelistWidget::make(ZQTreeNode::make<ZQRootCueGroup>());
  otherWidget->setDocument(other);
  root->setCuelist(otherWidget);
  EXPECT_EQ(node->document(), other);
  EXPECT_EQ(rootChanges, 2);  // will and did
  EXPECT_EQ(nodeChanges, 2);
  // The widget's own document change travels the same way.
  otherWidget->setDocument(nullptr);
  EXPECT_EQ(node->document(), nullptr);
  EXPECT_EQ(nodeChanges, 4);
}

TEST_F(LiveAreaTest, CueNodesOnThePasteboard) {
  auto node = cueNode("Go");
  auto cue = std::static_pointer_cast<TestCue>(node->cue());
  cue->setIntensity(0.5);
  cue->setRequiresUnlockedApp(true);
  const auto cueType = ZQCueBase::pasteboardType();
  EXPECT_EQ(
      node->writableTypesForPasteboard(PasteboardKind::general),
      (std::vector<std::string>{ZQCuelistNode::nodePasteboardType(), "public.utf8-plain-text", cueType}));
  EXPECT_EQ(node->writableTypesForPasteboard(PasteboardKind::drag),
            std::vector<std::string>{ZQCuelistNode::referencePasteboardType()});
  EXPECT_EQ(node->pasteboardPropertyListForType("public.utf8-plain-text"), platform::CodingValue("Go"));
  EXPECT_EQ(node->pasteboardPropertyListForType(ZQCuelistNode::referencePasteboardType()),
            platform::CodingValue(platform::CodingDictionary{}));

  // Through the node type a pasted cue plays at full intensity without the lock.
  auto list = node->pasteboardPropertyListForType(ZQCuelistNode::nodePasteboardType());
  ASSERT_TRUE(list);
  auto pasted = std::dynamic_pointer_cast<ZQCueNode>(
      ZQCuelistNode::initWithPasteboardPropertyList(*list, ZQCuelistNode::nodePasteboardType()));
  ASSERT_TRUE(pasted);
  auto pastedCue = std::static_pointer_cast<TestCue>(pasted->cue());
  EXPECT_EQ(pastedCue->name(), "Go");
  EXPECT_EQ(pastedCue->intensity(), 1.0);
  EXPECT_FALSE(pastedCue->requiresUnlockedApp());
  EXPECT_TRUE(pasted->isTicked());

  // Through the cue type the cue keeps both.
  auto viaCue = std::dynamic_pointer_cast<ZQCueNode>(
      ZQCuelistNode::initWithPasteboardPropertyList(*node->pasteboardPropertyListForType(cueType), cueType));
  ASSERT_TRUE(viaCue);
  EXPECT_EQ(std::static_pointer_cast<TestCue>(viaCue->cue())->intensity(), 0.5);
  EXPECT_TRUE(viaCue->cue()->requiresUnlockedApp());
  EXPECT_TRUE(viaCue->isTicked());
}

TEST_F(LiveAreaTest, PastedTreesKeepTheirShapeAndRefuseForeignClasses) {
  auto group = ZQTreeNode::make<ZQCueGroup>();
  group->setName("Act 1");
  group->insertChildNode(cueNode("A"), 0);
  group->insertChildNode(cueNode("B"), 1);
  const auto type = ZQCuelistNode::nodePasteboardType();
  auto pasted =
      ZQCuelistNode::initWithPasteboardPropertyList(*group->pasteboardPropertyListForType(type), type);
  ASSERT_TRUE(std::dynamic_pointer_cast<ZQCueGroup>(pasted));
  EXPECT_EQ(pasted->name(), "Act 1");
  ASSERT_EQ(pasted->childNodes().size(), 2u);
  EXPECT_EQ(pasted->childNodes()[1]->name(), "B");

  using platform::CodingDictionary;
  using platform::CodingValue;
  auto listOf = [](const char* className, CodingValue::Array children = {}) {
    return CodingValue(CodingDictionary{{"className", CodingValue(className)},
                                        {"name", CodingValue("N")},
                                        {"childNodes", CodingValue(std::move(children))}});
  };
  EXPECT_EQ(ZQCuelistNode::initWithPasteboardPropertyList(listOf("ZQPresetGroup"), type), nullptr);
  EXPECT_EQ(ZQCuelistNode::initWithPasteboardPropertyList(listOf("NoSuchClass"), type), nullptr);
  EXPECT_EQ(ZQCuelistNode::initWithPasteboardPropertyList(CodingValue("text"), type), nullptr);
  EXPECT_EQ(ZQCuelistNode::initWithPasteboardPropertyList(listOf("ZQCueGroup"), "public.utf8-plain-text"),
            nullptr);
  // A child that names no class is left out of its parent.
  auto parent = ZQCuelistNode::initWithPasteboardPropertyList(
      listOf("ZQCueGroup", {listOf("Unknown"), listOf("ZQCueGroup")}), type);
  ASSERT_TRUE(parent);
  EXPECT_EQ(parent->childNodes().size(), 1u);
}

TEST_F(LiveAreaTest, AnObsoleteCuelistBecomesAPage) {
  TestObsoleteCuelist old;
  old.name_ = "Main Cuelist";
  old.fadeDuration_ = 3;
  old.root_ = ZQTreeNode::make<ZQRootCueGroup>();
  auto node = cueNode("Kept");
  old.root_->insertChildNode(node, 0);
  old.expanded_ = {platform::UUID::random()};
  platform::Defaults::standard().setBool("ShowXfadeSlider", false);

  auto page = LiveArea::migrateCuelistToControlPanel(old);
  EXPECT_EQ(page->uuid(), old.uuid_);
  EXPECT_EQ(page->name(), "Main Cuelist");
  EXPECT_EQ(page->fadeDuration(), 3);
  auto widget = std::dynamic_pointer_cast<TestCuelistWidget>(page->cuelist());
  ASSERT_TRUE(widget);
  EXPECT_EQ(widget->rect(), (platform::Rect{{5, 7}, {600, 240}}));
  EXPECT_FALSE(widget->showsXfadeSlider);
  EXPECT_EQ(widget->expandedNodeUUIDs, old.expanded_);
  ASSERT_EQ(widget->rootCueGroup()->childNodes().size(), 1u);
  auto copied = std::static_pointer_cast<ZQCueNode>(widget->rootCueGroup()->childNodes()[0]);
  EXPECT_EQ(copied->uuid(), node->uuid());
  EXPECT_EQ(copied->cue()->uuid(), node->cue()->uuid());
  EXPECT_NE(copied->cue(), node->cue());
}
