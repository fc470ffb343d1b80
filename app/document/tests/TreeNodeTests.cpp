#include "app/document/tests/support/DocumentTestSupport.h"

#include "app/document/Document.h"
#include "app/document/PresetList.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::Notification;
using platform::NotificationCenter;

namespace {

// Every tree-node notification, as "<event> <parent or node>: <node or key path>".
class TreeNotifications {
 public:
  TreeNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    children_ = center.addObserver(
        std::string(kTreeNodeChildNodesDidChangeNotification), nullptr, [this](const Notification& note) {
          auto parent = note.senderAs<ZQTreeNode>();
          for (const char* key : {"ZQAddedChildNodes", "ZQRemovedChildNodes"})
            if (auto nodes = note.value<platform::PropertyValue::Array>(key))
              for (const auto& node : *nodes)
                events.push_back(std::string(key[2] == 'A' ? "added " : "removed ") + parent->name() + ": " +
                                 std::dynamic_pointer_cast<ZQTreeNode>(*node.objectRef())->name());
        });
    changes_ = center.addObserver(std::string(kTreeNodeDidChangeNotification), nullptr,
                                  [this](const Notification& note) {
                                    events.push_back("changed " + note.senderAs<ZQTreeNode>()->name() + ": " +
                                                     note.value<std::string>("ZQKeyPath").value_or(""));
                                  });
  }
  std::vector<std::string> take() { return std::exchange(events, {}); }
  std::vector<std::string> events;

 private:
  platform::NotificationObserver children_;
  platform::NotificationObserver changes_;
};

std::shared_ptr<ZQPresetGroup> group(const std::string& name) {
  auto node = ZQTreeNode::make<ZQPresetGroup>();
  node->setName(name);
  return node;
}

std::shared_ptr<StandInPreset> preset(const std::string& name) {
  auto node = StandInPreset::make();
  node->setName(name);
  return node;
}

std::vector<std::string> childNames(const ZQTreeNode& node) {
  std::vector<std::string> names;
  for (const auto& child : node.childNodes()) names.push_back(child->name());
  return names;
}

class TreeNodeTest : public ::testing::Test {
 protected:
  TreeNodeTest() {
    root->setName("Root Preset Group");
    document->presetList()->setRootPresetGroup(root);
    root->setDocument(document);
  }
  platform::UndoManager& undo() { return *document->undoManager(); }
  // One undoable user command: the edits of one event.
  template <class Edit>
  void command(Edit&& edit) {
    endEvent(undo());
    edit();
    endEvent(undo());
  }

  DocumentTestEnvironment environment;
  std::shared_ptr<Document> document = Document::make();
  std::shared_ptr<ZQRootPresetGroup> root = ZQTreeNode::make<ZQRootPresetGroup>();
};

}  // namespace

TEST_F(TreeNodeTest, PresetListEditsUndoRedoNotifyAndRefreshTheCaches) {
  auto washes = group("Washes");
  auto red = preset("Red");
  auto blue = preset("Blue");
  auto chase = StandInSequence::make();
  chase->setName("Chase");
  PresetList& list = *document->presetList();
  TreeNotifications notes;

  command([&] {
    root->insertChildNode(washes, 0);
    washes->insertChildNode(red, 0);
    root->insertChildNode(blue, 1);
    root->insertChildNode(chase, 2);
  });
  EXPECT_EQ(notes.take(),
            (std::vector<std::string>{"added Root Preset Group: Washes", "added Washes: Red",
                                      "added Root Preset Group: Blue", "added Root Preset Group: Chase"}));
  EXPECT_EQ(list.presetWithUUID(red->uuid()).get(), static_cast<PresetInterface*>(red.get()));
  EXPECT_EQ(list.sequenceWithUUID(chase->uuid()).get(), static_cast<SequenceInterface*>(chase.get()));
  EXPECT_EQ(list.presetWithUUID(chase->uuid()), nullptr);
  EXPECT_EQ(list.nodesArray().size(), 5u);

  // A move into the group: the old parent reports the removal first.
  command([&] { washes->insertChildNode(blue, 1); });
  EXPECT_EQ(notes.take(),
            (std::vector<std::string>{"removed Root Preset Group: Blue", "added Washes: Blue"}));
  EXPECT_EQ(childNames(*washes), (std::vector<std::string>{"Red", "Blue"}));
  EXPECT_EQ(list.nodesArray()[3]->name(), "Blue");  // root, Washes, Red, Blue, Chase

  command([&] { washes->removeChildNodeAtIndex(0); });
  EXPECT_EQ(notes.take(), (std::vector<std::string>{"removed Washes: Red"}));
  EXPECT_EQ(list.presetWithUUID(red->uuid()), nullptr);
  EXPECT_EQ(red->parentNode(), nullptr);

  undo().undo();  // the removal
  EXPECT_EQ(childNames(*washes), (std::vector<std::string>{"Red", "Blue"}));
  EXPECT_NE(list.presetWithUUID(red->uuid()), nullptr);
  undo().undo();  // the move: Blue back at the top level, at its old place
  EXPECT_EQ(childNames(*root), (std::vector<std::string>{"Washes", "Blue", "Chase"}));
  EXPECT_EQ(list.nodesArray()[3]->name(), "Blue");  // root, Washes, Red, Blue
  undo().redo();
  EXPECT_EQ(childNames(*washes), (std::vector<std::string>{"Red", "Blue"}));
  undo().undo();
  undo().undo();  // the insertions
  EXPECT_TRUE(root->childNodes().empty());
  EXPECT_EQ(list.presetWithUUID(red->uuid()), nullptr);
  EXPECT_EQ(list.nodesArray().size(), 1u);
  // No structural edit names its undo action: the calling command does.
  EXPECT_EQ(undo().redoActionName(), "");
}

TEST_F(TreeNodeTest, AMoveWithinOneParentRemovesFirstThenInsertsAndUndoesBack) {
  for (const char* name : {"A", "B", "C", "D", "E"})
    root->insertChildNode(preset(name), root->childNodes().size());
  TreeNotifications notes;
  command([&] { root->insertChildNode(root->childNodes()[1], 3); });
  EXPECT_EQ(childNames(*root), (std::vector<std::string>{"A", "C", "D", "B", "E"}));
  EXPECT_EQ(notes.take(),
            (std::vector<std::string>{"removed Root Preset Group: B", "added Root Preset Group: B"}));
  undo().undo();
  EXPECT_EQ(childNames(*root), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST_F(TreeNodeTest, ViolatedPreconditionsAreReportedAndLeaveTheTreeAlone) {
  auto outer = group("Outer");
  auto inner = group("Inner");
  root->insertChildNode(outer, 0);
  outer->insertChildNode(inner, 0);
  outer->insertChildNode(preset("P"), 1);
  auto leaf = ZQTreeNode::make<ZQCueNode>();
  endEvent(undo());
  const auto undoSteps = undo().undoCount();
  const std::vector<std::pair<std::function<void()>, std::string>> cases{
      {[&] { root->insertChildNode(nullptr, 0); }, "No tree node was given"},
      {[&] { root->insertChildNode(preset("X"), 5); }, "Child index 5 is past the 1 child nodes"},
      // Moving within one parent counts the children without the moved one.
      {[&] { outer->insertChildNode(inner, 2); }, "Child index 2 is past the 1 child nodes"},
      {[&] { inner->insertChildNode(outer, 0); },
       "Attempt to move \"Outer\" into \"Inner\" which is an ancestor of the former node. This is forbidden "
       "as it "
       "would create a circular reference."},
      {[&] { outer->insertChildNode(outer, 0); }, "which is an ancestor of the former node"},
      {[&] { root->removeChildNodeAtIndex(1); }, "Child index 1 is not below the 1 child nodes"},
      {[&] { leaf->insertChildNode(preset("Y"), 0); },
       "Attempt to add children to leaf node of class ZQCueNode!"},
      {[&] { leaf->setChildNodes({preset("Z")}); },
       "Attempt to add children to leaf node of class ZQCueNode!"},
  };
  for (const auto& [edit, message] : cases) {
    platform::LogCapture log;
    TreeNotifications notes;
    edit();
    EXPECT_TRUE(log.contains("Assertion failed: ")) << message;
    EXPECT_TRUE(log.contains(message)) << message;
    EXPECT_TRUE(notes.events.empty()) << message;
    EXPECT_EQ(childNames(*root), std::vector<std::string>{"Outer"});
    EXPECT_EQ(childNames(*outer), (std::vector<std::string>{"Inner", "P"}));
    EXPECT_TRUE(inner->childNodes().empty());
    EXPECT_TRUE(leaf->childNodes().empty());
  }
  EXPECT_EQ(undo().undoCount(), undoSteps);
}

TEST_F(TreeNodeTest, NavigationFollowsDepthFirstPreOrder) {
  auto first = group("G1");
  root->insertChildNode(first, 0);
  for (const char* name : {"a", "b", "c"}) first->insertChildNode(preset(name), first->childNodes().size());
  root->insertChildNode(preset("d"), 1);
  auto third = first->childNodes()[2];

  EXPECT_EQ(root->childIndex(), 0u);
  EXPECT_EQ(root->previousSibling(), nullptr);
  EXPECT_EQ(root->nextSibling(), nullptr);
  EXPECT_TRUE(root->indexPath().empty());
  EXPECT_EQ(third->indexPath(), (std::vector<std::size_t>{0, 2}));
  EXPECT_TRUE(third->isDescendantOf(root.get()));
  EXPECT_FALSE(root->isDescendantOf(third.get()));
  EXPECT_FALSE(root->isDescendantOf(nullptr));

  std::vector<ZQTreeNode*> walk;
  root->enumerateDescendingNodes([&](ZQTreeNode& node, bool&) { walk.push_back(&node); });
  std::vector<ZQTreeNode*> forward;
  for (std::shared_ptr<ZQTreeNode> node = root; node; node = node->nextNode()) forward.push_back(node.get());
  EXPECT_EQ(forward, walk);
  std::vector<ZQTreeNode*> backward;
  for (auto node = root->lastChildInDepthFirstOrder(); node; node = node->previousNode())
    backward.push_back(node.get());
  EXPECT_EQ(std::vector<ZQTreeNode*>(backward.rbegin(), backward.rend()), walk);

  int visits = 0;
  root->enumerateDescendingNodes([&](ZQTreeNode&, bool& stop) { stop = ++visits == 3; });
  EXPECT_EQ(visits, 3);
  EXPECT_EQ(root->descendingNodeWithUUID(third->uuid()), third);
  EXPECT_EQ(root->descendingNodeWithUUID(platform::UUID::random()), nullptr);
}

TEST_F(TreeNodeTest, CopiesKeepShapeAndNamesAndTheirUUIDsOnlyWhenAsked) {
  auto washes = group("Washes");
  washes->setPresetsAreMutuallyExclusive(true);
  root->insertChildNode(washes, 0);
  washes->insertChildNode(preset("Red"), 0);
  for (bool keep : {true, false}) {
    auto copy = root->copyWithOptions({{std::string(kCopyOptionKeepUUIDs), keep}});
    ASSERT_TRUE(std::dynamic_pointer_cast<ZQRootPresetGroup>(copy));
    EXPECT_EQ(copy->parentNode(), nullptr);
    const auto& copiedGroup = std::dynamic_pointer_cast<ZQPresetGroup>(copy->childNodes().at(0));
    ASSERT_TRUE(copiedGroup);
    EXPECT_TRUE(copiedGroup->presetsAreMutuallyExclusive());
    EXPECT_EQ(copiedGroup->parentNode(), copy);
    const auto& copiedPreset = copiedGroup->childNodes().at(0);
    EXPECT_TRUE(std::dynamic_pointer_cast<StandInPreset>(copiedPreset));
    EXPECT_EQ(copiedPreset->name(), "Red");
    EXPECT_EQ(copiedGroup->uuid() == washes->uuid(), keep);
    EXPECT_EQ(copiedPreset->uuid() == washes->childNodes()[0]->uuid(), keep);
    EXPECT_NE(copiedGroup->undoSupportHelper(), nullptr);
  }
  // The options reach every level of the copy.
  auto throwaway = root->copyWithOptions({{std::string(kCopyOptionThrowawayObjects), true}});
  throwaway->enumerateDescendingNodes(
      [](ZQTreeNode& node, bool&) { EXPECT_EQ(node.undoSupportHelper(), nullptr); });
}

TEST_F(TreeNodeTest, ChildPropertyChangesAreUndoableNamedAndAnnounced) {
  auto node = ZQTreeNode::make<ZQPresetListNode>();
  auto folder = group("Folder");
  root->insertChildNode(node, 0);
  root->insertChildNode(folder, 1);
  TreeNotifications notes;

  command([&] { node->setName("Renamed"); });
  EXPECT_EQ(notes.take(), std::vector<std::string>{"changed Renamed: name"});
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("TreeNode-UndoAction-name"));
  command([&] { folder->setName("Folder 2"); });
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("UndoAction-PresetGroupOptions"));
  undo().undo();
  undo().undo();
  EXPECT_EQ(node->name(), "");
  EXPECT_EQ(folder->name(), "Folder");

  // Only a parent observes its children: renaming the root does nothing more.
  endEvent(undo());
  const auto stepsBefore = undo().undoCount();
  notes.take();
  root->setName("Top");
  endEvent(undo());
  EXPECT_EQ(undo().undoCount(), stepsBefore);
  EXPECT_TRUE(notes.events.empty());
}

TEST_F(TreeNodeTest, ThrowawayNodesAnnounceNoChildChanges) {
  auto throwaway = ZQTreeNode::make<ZQPresetGroup>({{std::string(kCopyOptionThrowawayObjects), true}});
  auto child = preset("Child");
  throwaway->insertChildNode(child, 0);
  TreeNotifications notes;
  child->setName("Renamed");
  EXPECT_TRUE(notes.events.empty());
  EXPECT_EQ(throwaway->undoSupportHelper(), nullptr);
}

TEST_F(TreeNodeTest, EveryNodeReportsTheDocumentOfItsRoot) {
  auto folder = group("Folder");
  auto leaf = preset("Leaf");
  root->insertChildNode(folder, 0);
  folder->insertChildNode(leaf, 0);
  EXPECT_EQ(leaf->document(), document);
  EXPECT_EQ(leaf->undoManager(), document->undoManager());

  int willChange = 0;
  int didChange = 0;
  auto observation = leaf->observe("document", platform::ObservingOptions::prior,
                                   [&](const auto& change) { (change.isPrior ? willChange : didChange)++; });
  root->setDocument(nullptr);
  EXPECT_EQ(leaf->document(), nullptr);
  EXPECT_EQ(willChange, 1);
  EXPECT_EQ(didChange, 1);

  // Moving a subtree under another document's root reports the change too.
  auto other = Document::make();
  auto otherRoot = ZQTreeNode::make<ZQRootPresetGroup>();
  otherRoot->setDocument(other);
  otherRoot->insertChildNode(folder, 0);
  EXPECT_EQ(leaf->document(), other);
  EXPECT_EQ(didChange, 2);
}

TEST_F(TreeNodeTest, PresetListCachesAndLookUps) {
  PresetList& list = *document->presetList();
  EXPECT_EQ(list.nodesArray().size(), 1u);  // the root alone
  EXPECT_EQ(list.presetWithUUID(std::nullopt), nullptr);
  auto red = preset("Red");
  root->insertChildNode(red, 0);
  // The insertion dropped the caches; no call is needed.
  EXPECT_EQ(list.presetWithUUID(red->uuid()).get(), static_cast<PresetInterface*>(red.get()));
  EXPECT_EQ(list.nodesArray().size(), 2u);
  EXPECT_EQ(list.sequenceWithUUID(red->uuid()), nullptr);
}

TEST_F(TreeNodeTest, PresetListNodesMarkTheirPasteboardTypeOnly) {
  auto node = preset("P");
  EXPECT_EQ(ZQPresetListNode::pasteboardType(), "org.tarnovel.tarnovel.presetlistnode");
  EXPECT_EQ(node->writableTypesForPasteboard(PasteboardKind::general),
            std::vector<std::string>{ZQPresetListNode::pasteboardType()});
  EXPECT_EQ(node->pasteboardPropertyListForType(ZQPresetListNode::pasteboardType()),
            platform::CodingValue(platform::CodingDictionary{}));
  EXPECT_EQ(node->pasteboardPropertyListForType("public.utf8-plain-text"), std::nullopt);
  EXPECT_EQ(ZQPresetListNode::initWithPasteboardPropertyList(
                platform::CodingValue(platform::CodingDictionary{}), ZQPresetListNode::pasteboardType()),
            nullptr);
}
