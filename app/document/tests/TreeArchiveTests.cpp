#include "app/document/tests/support/DocumentTestSupport.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

template <class T>
std::expected<std::shared_ptr<T>, platform::Error> roundTrip(
    const std::shared_ptr<platform::Archivable>& root) {
  auto data = platform::KeyedArchiver::archivedData(root);
  EXPECT_TRUE(data.has_value()) << (data ? "" : data.error().debugDescription());
  if (!data) return std::unexpected(data.error());
  return platform::KeyedUnarchiver::unarchivedObjectOfClass<T>(*data);
}

// A node archive with whatever children a damaged file may hold, written
// under the name of a real node class.
class RawNode : public platform::Archivable {
 public:
  std::string name;
  std::optional<platform::ArchiveValue> children;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    coder.encodeUUID(platform::UUID::random(), "UUID");
    coder.encodeString(name, "name");
    if (children) coder.encodeValue(*children, "childNodes");
  }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};
class RawGroup : public RawNode {};
class RawCueNode : public RawNode {};

std::shared_ptr<RawNode> raw(const std::string& name,
                             std::vector<std::shared_ptr<platform::Archivable>> children = {}) {
  auto node = std::make_shared<RawGroup>();
  node->name = name;
  node->children = platform::ArchiveValue::arrayOf(children);
  return node;
}

class TreeArchiveTest : public ::testing::Test {
 protected:
  TreeArchiveTest() {
    auto& registry = platform::ClassRegistry::shared();
    registry.registerClass<RawGroup>("RawGroup", {.archivedAs = "ZQPresetGroup"});
    registry.registerClass<RawCueNode>("RawCueNode", {.archivedAs = "ZQCueNode"});
  }
  DocumentTestEnvironment environment;
};

}  // namespace

TEST_F(TreeArchiveTest, PresetTreesComeBackFieldByField) {
  auto root = ZQTreeNode::make<ZQRootPresetGroup>();
  root->setName("Root Preset Group");
  auto group = ZQTreeNode::make<ZQPresetGroup>();
  group->setName("Exclusive");
  group->setPresetsAreMutuallyExclusive(true);
  auto plain = ZQTreeNode::make<ZQPresetListNode>();
  plain->setName("Plain");
  auto preset = StandInPreset::make();
  preset->setName("Red");
  root->insertChildNode(group, 0);
  root->insertChildNode(plain, 1);
  group->insertChildNode(preset, 0);

  auto read = roundTrip<ZQRootPresetGroup>(root);
  ASSERT_TRUE(read && *read) << (read ? "" : read.error().debugDescription());
  const auto& tree = **read;
  EXPECT_EQ(tree.uuid(), root->uuid());
  EXPECT_EQ(tree.name(), "Root Preset Group");
  EXPECT_EQ(tree.document(), nullptr);  // not archived: the owner sets it
  ASSERT_EQ(tree.childNodes().size(), 2u);
  auto readGroup = std::dynamic_pointer_cast<ZQPresetGroup>(tree.childNodes()[0]);
  ASSERT_TRUE(readGroup);
  EXPECT_TRUE(readGroup->presetsAreMutuallyExclusive());
  EXPECT_EQ(readGroup->uuid(), group->uuid());
  EXPECT_EQ(readGroup->parentNode().get(), &tree);
  EXPECT_EQ(tree.childNodes()[1]->name(), "Plain");
  EXPECT_FALSE(std::dynamic_pointer_cast<ZQPresetGroup>(tree.childNodes()[1]));
  auto readPreset = std::dynamic_pointer_cast<StandInPreset>(readGroup->childNodes().at(0));
  ASSERT_TRUE(readPreset);
  EXPECT_EQ(readPreset->name(), "Red");
  EXPECT_EQ(readPreset->uuid(), preset->uuid());
  // Read nodes have their undo support: a child's rename is observed.
  EXPECT_NE(tree.undoSupportHelper(), nullptr);
}

TEST_F(TreeArchiveTest, CueTreesComeBackWithTheirCuesAndTickMarks) {
  auto root = ZQTreeNode::make<ZQRootCueGroup>();
  auto group = ZQTreeNode::make<ZQCueGroup>();
  group->setName("Act 1");
  auto ticked = ZQTreeNode::make<ZQCueNode>();
  ticked->setCue(TestCue::make("Blackout"));
  auto unticked = ZQTreeNode::make<ZQCueNode>();
  unticked->setCue(TestCue::make("Wash"));
  unticked->setTicked(false);
  root->insertChildNode(group, 0);
  group->insertChildNode(ticked, 0);
  root->insertChildNode(unticked, 1);

  auto read = roundTrip<ZQRootCueGroup>(root);
  ASSERT_TRUE(read && *read);
  const auto& tree = **read;
  auto readGroup = std::dynamic_pointer_cast<ZQCueGroup>(tree.childNodes().at(0));
  ASSERT_TRUE(readGroup);
  EXPECT_EQ(readGroup->name(), "Act 1");
  auto readTicked = std::dynamic_pointer_cast<ZQCueNode>(readGroup->childNodes().at(0));
  auto readUnticked = std::dynamic_pointer_cast<ZQCueNode>(tree.childNodes().at(1));
  ASSERT_TRUE(readTicked && readUnticked);
  EXPECT_TRUE(readTicked->isTicked());
  EXPECT_FALSE(readUnticked->isTicked());
  EXPECT_EQ(readTicked->name(), "Blackout");
  EXPECT_EQ(readTicked->cue()->uuid(), ticked->cue()->uuid());
  EXPECT_EQ(readTicked->cue()->node(), readTicked);
  EXPECT_EQ(std::static_pointer_cast<TestCue>(readTicked->cue())->speedMigrations, 1);
}

TEST_F(TreeArchiveTest, OldCueNodesWithoutTicksReadUnticked) {
  auto node = std::make_shared<RawCueNode>();
  node->name = "Old";
  auto read = roundTrip<ZQCueNode>(node);
  ASSERT_TRUE(read && *read);
  EXPECT_FALSE((*read)->isTicked());
  EXPECT_EQ((*read)->cue(), nullptr);
  EXPECT_EQ((*read)->name(), "");
  EXPECT_TRUE(ZQTreeNode::make<ZQCueNode>()->isTicked());
}

TEST_F(TreeArchiveTest, NodesWithoutAUUIDAreNeverFound) {
  struct NoUUID : RawGroup {
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
      coder.encodeString("Anonymous", "name");
    }
  };
  platform::ClassRegistry::shared().registerClass<NoUUID>("NoUUID", {.archivedAs = "ZQPresetGroup"});
  auto read = roundTrip<ZQPresetGroup>(std::make_shared<NoUUID>());
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->uuid(), std::nullopt);
  EXPECT_EQ((*read)->name(), "Anonymous");
  EXPECT_FALSE((*read)->presetsAreMutuallyExclusive());  // absent: false
}

TEST_F(TreeArchiveTest, DamagedTreeArchivesAreErrors) {
  // Each case builds a root whose archive a real tree could never write.
  // Each case: what is wrong, the text the error names, the archive.
  std::vector<std::tuple<std::string, std::string, std::function<std::shared_ptr<platform::Archivable>()>>>
      cases;
  cases.emplace_back("a node that is its own child", "\"Loop\" is its own ancestor", [] {
    auto node = raw("Loop");
    node->children =
        platform::ArchiveValue::arrayOf(std::vector<std::shared_ptr<platform::Archivable>>{node});
    return node;
  });
  cases.emplace_back("a node that is its own grandchild", "is its own ancestor", [] {
    auto top = raw("Top");
    auto middle = raw("Middle", {top});
    top->children =
        platform::ArchiveValue::arrayOf(std::vector<std::shared_ptr<platform::Archivable>>{middle});
    return top;
  });
  cases.emplace_back("a node with two parents", "\"Shared\" has two parents", [] {
    auto shared = raw("Shared");
    return raw("Top", {raw("A", {shared}), raw("B", {shared})});
  });
  cases.emplace_back("a node listed twice by one parent", "\"Twice\" has two parents", [] {
    auto twice = raw("Twice");
    return raw("Top", {twice, twice});
  });
  cases.emplace_back("a leaf with children", "leaf node", [] {
    auto leaf = std::make_shared<RawCueNode>();
    leaf->name = "Leaf";
    leaf->children =
        platform::ArchiveValue::arrayOf(std::vector<std::shared_ptr<platform::Archivable>>{raw("Child")});
    return raw("Top", {leaf});
  });
  cases.emplace_back("a child that is no node", "not allowed",
                     [] { return raw("Top", {TestCanvasItem::make("item")}); });
  cases.emplace_back("children that are no list", "not allowed", [] {
    auto node = raw("Top");
    node->children = platform::ArchiveValue("text");
    return node;
  });
  for (const auto& [what, text, make] : cases) {
    auto read = roundTrip<ZQPresetGroup>(make());
    ASSERT_FALSE(read.has_value()) << what;
    EXPECT_NE(read.error().localizedDescription.find(text), std::string::npos)
        << what << ": " << read.error().debugDescription();
  }
}
