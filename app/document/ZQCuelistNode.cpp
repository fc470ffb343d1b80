#include "app/document/ZQCuelistNode.h"

#include "app/document/Document.h"
#include "app/document/LiveArea.h"
#include "app/document/LivePages.h"
#include "app/document/ServiceSlot.h"
#include "app/document/ZQCueBase.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/core/Version.h"
#include "platform/log/Assert.h"
#include "platform/notify/NotificationCenter.h"

#include <fmt/core.h>

namespace tarnovel {

using platform::CodingDictionary;
using platform::CodingValue;
using platform::KeyValueChange;
using platform::ObservingOptions;

namespace {

// Pasted lists are outside input: their nesting is bounded like every coded value.
constexpr int kMaxPastedDepth = static_cast<int>(platform::kCodingMaxDepth);

// The classes of the cuelist family by their runtime names.
std::shared_ptr<ZQCuelistNode> makeCuelistNodeOfClass(std::string_view className) {
  if (className == "ZQCuelistNode") return ZQTreeNode::make<ZQCuelistNode>();
  if (className == "ZQCueGroup") return ZQTreeNode::make<ZQCueGroup>();
  if (className == "ZQCueNode") return ZQTreeNode::make<ZQCueNode>();
  if (className == "ZQRootCueGroup") return ZQTreeNode::make<ZQRootCueGroup>();
  return nullptr;
}

// Whether the name is one of the model's tree-node classes outside the
// cuelist family (reported as unexpected; anything else names no class).
bool isOtherTreeNodeClass(std::string_view className) {
  return className == "ZQTreeNode" || className == "ZQPresetListNode" || className == "ZQPresetGroup" ||
         className == "ZQRootPresetGroup";
}

}  // namespace

ZQCuelistNode::~ZQCuelistNode() = default;

std::shared_ptr<CuelistWidgetInterface> ZQCuelistNode::cuelist() const {
  auto parent = std::dynamic_pointer_cast<ZQCuelistNode>(parentNode());
  return parent ? parent->cuelist() : nullptr;
}

void ZQCuelistNode::setParentNode(const std::shared_ptr<ZQTreeNode>& parent) {
  auto oldParent = std::dynamic_pointer_cast<ZQCuelistNode>(parentNode());
  auto newParent = std::dynamic_pointer_cast<ZQCuelistNode>(parent);
  const bool cuelistChanges =
      (oldParent ? oldParent->cuelist() : nullptr) != (newParent ? newParent->cuelist() : nullptr);
  if (cuelistChanges) willChangeValueForKey("cuelist");
  parentCuelistObservation_.invalidate();
  ZQTreeNode::setParentNode(parent);
  if (newParent) {
    parentCuelistObservation_ =
        newParent->observe("cuelist", ObservingOptions::prior, [this](const KeyValueChange& change) {
          if (change.isPrior)
            willChangeValueForKey("cuelist");
          else
            didChangeValueForKey("cuelist");
        });
  }
  if (cuelistChanges) didChangeValueForKey("cuelist");
}

std::shared_ptr<ZQCueNode> ZQCuelistNode::previousCueNode() const {
  for (auto node = previousNode(); node; node = node->previousNode())
    if (auto cueNode = std::dynamic_pointer_cast<ZQCueNode>(node)) return cueNode;
  return nullptr;
}

std::shared_ptr<ZQCueNode> ZQCuelistNode::nextCueNode() const {
  for (auto node = nextNode(); node; node = node->nextNode())
    if (auto cueNode = std::dynamic_pointer_cast<ZQCueNode>(node)) return cueNode;
  return nullptr;
}

std::shared_ptr<ZQCueNode> ZQCuelistNode::previousActivatableCueNode() const {
  for (auto node = previousCueNode(); node; node = node->previousCueNode())
    if (node->isTicked()) return node;
  return nullptr;
}

std::shared_ptr<ZQCueNode> ZQCuelistNode::nextActivatableCueNode() const {
  for (auto node = nextCueNode(); node; node = node->nextCueNode())
    if (node->isTicked()) return node;
  return nullptr;
}

void ZQCuelistNode::enumerateDescendingCues(const std::function<void(ZQCueBase& cue, bool& stop)>& visitor) {
  bool stop = false;
  enumerateDescendingCues(visitor, stop);
}

void ZQCuelistNode::enumerateDescendingCues(const std::function<void(ZQCueBase& cue, bool& stop)>& visitor,
                                            bool& stop) {
  enumerateDescendingNodes(
      [&](ZQTreeNode& node, bool& innerStop) {
        if (auto* cueNode = dynamic_cast<ZQCueNode*>(&node))
          if (auto cue = cueNode->cue()) visitor(*cue, innerStop);
      },
      stop);
}

void ZQCuelistNode::noteChildNodesChanged() {
  ZQTreeNode::noteChildNodesChanged();
  if (auto widget = cuelist()) widget->noteNodesChanged();
  if (auto document = this->document()) document->liveArea()->noteCuesChanged();
  platform::NotificationCenter::defaultCenter().post(std::string(kCueNodeChildNodesDidChangeNotification),
                                                     sharedNode());
}

std::string ZQCuelistNode::referencePasteboardType() {
  return applicationPasteboardType(".tarnovel.cuelistnoderef");
}

std::string ZQCuelistNode::nodePasteboardType() {
  return applicationPasteboardType(".tarnovel.cuelistnode");
}

std::vector<std::string> ZQCuelistNode::writableTypesForPasteboard(PasteboardKind kind) const {
  if (kind == PasteboardKind::drag) return {referencePasteboardType()};
  return {nodePasteboardType(), std::string(kPlainStringPasteboardType)};
}

std::vector<std::string> ZQCuelistNode::readableTypesForPasteboard(PasteboardKind kind) {
  if (kind == PasteboardKind::drag) return {referencePasteboardType()};
  return {nodePasteboardType()};
}

PasteboardReading ZQCuelistNode::readingOptionsForType(std::string_view type) {
  return type == nodePasteboardType() ? PasteboardReading::asPropertyList : PasteboardReading::asData;
}

std::optional<CodingValue> ZQCuelistNode::pasteboardPropertyListForType(std::string_view type) const {
  if (type == referencePasteboardType()) return CodingValue(CodingDictionary{});
  if (type == kPlainStringPasteboardType) return CodingValue(name());
  if (type != nodePasteboardType()) return std::nullopt;
  CodingDictionary list;
  list.set("version", CodingValue(std::string(platform::kBuildVersion)));
  list.set("className", CodingValue(observableClass().name()));
  list.set("name", CodingValue(name()));
  CodingValue::Array children;
  for (const auto& child : childNodes())
    if (auto* cuelistChild = dynamic_cast<ZQCuelistNode*>(child.get()))
      if (auto childList = cuelistChild->pasteboardPropertyListForType(type))
        children.push_back(std::move(*childList));
  list.set("childNodes", CodingValue(std::move(children)));
  return CodingValue(std::move(list));
}

void ZQCuelistNode::takePasteboardPropertyList(const CodingDictionary& list, int depth) {
  // The keys of keysForPropertyListRepresentation: the name.
  if (const auto* name = list.find("name"))
    if (const auto* text = name->stringValue()) setName(*text);
  if (isLeaf()) return;
  const auto* children = list.find("childNodes");
  if (!children || !children->arrayValue()) return;
  for (const auto& childList : *children->arrayValue())
    if (auto child = nodeFromPropertyList(childList, depth + 1)) insertChildNode(child, childNodes().size());
}

std::shared_ptr<ZQCuelistNode> ZQCuelistNode::initWithPasteboardPropertyList(const CodingValue& list,
                                                                             std::string_view type) {
  if (type == ZQCueBase::pasteboardType()) {
    auto factory = ServiceSlot<CueFactory>::current();
    auto cue = factory ? factory->makeCueFromPropertyList(list) : nullptr;
    if (!cue) return nullptr;
    auto node = ZQTreeNode::make<ZQCueNode>();
    node->setCue(std::move(cue));
    return node;
  }
  if (type != nodePasteboardType()) return nullptr;
  return nodeFromPropertyList(list, 0);
}

std::shared_ptr<ZQCuelistNode> ZQCuelistNode::nodeFromPropertyList(const CodingValue& value, int depth) {
  if (depth > kMaxPastedDepth) return nullptr;
  const auto* list = value.dictionaryValue();
  if (!list) return nullptr;
  const auto* classNameValue = list->find("className");
  const std::string* className = classNameValue ? classNameValue->stringValue() : nullptr;
  if (!className) return nullptr;
  auto node = makeCuelistNodeOfClass(*className);
  if (!node) {
    if (isOtherTreeNodeClass(*className))
      platform::softAssert(false, fmt::format("Unexpected class \"{}\"!", *className));
    return nullptr;
  }
  node->takePasteboardPropertyList(*list, depth);
  return node;
}

const platform::ObservableClass& ZQCuelistNode::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQCuelistNode, ZQTreeNode>("ZQCuelistNode")
          .readOnly<std::shared_ptr<CuelistWidgetInterface>>(
              "cuelist", [](const ZQCuelistNode& node) { return node.cuelist(); });
  return description;
}

const platform::ObservableClass& ZQCueGroup::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQCueGroup, ZQCuelistNode>("ZQCueGroup");
  return description;
}

ZQCueNode::~ZQCueNode() {
  // Let go of the cue first: its observation ends and it no longer points here.
  if (cue_) {
    if (auto* helper = undoSupportHelper()) helper->stopObservingObject(*cue_);
    cue_->setNode(nullptr);
  }
}

void ZQCueNode::setUp(const CopyOptions& options) {
  ZQCuelistNode::setUp(options);
  ticked_ = true;
}

void ZQCueNode::setCue(std::shared_ptr<ZQCueBase> cue) {
  if (cue == cue_) return;
  willChangeValueForKey("cue");
  if (cue_) {
    if (auto* helper = undoSupportHelper()) helper->stopObservingObject(*cue_);
    cue_->setNode(nullptr);
  }
  cue_ = std::move(cue);
  if (cue_) {
    cue_->setNode(std::static_pointer_cast<ZQCueNode>(sharedNode()));
    if (auto* helper = undoSupportHelper()) helper->startObservingObject(*cue_);
  }
  didChangeValueForKey("cue");
}

void ZQCueNode::setTicked(bool ticked) {
  changeProperty("ticked", ticked_, ticked);
}

std::string ZQCueNode::name() const {
  return cue_ ? cue_->name() : std::string();
}

void ZQCueNode::setName(std::string name) {
  // The change reaches observers of "name" through "cue.name".
  if (cue_) cue_->setName(std::move(name));
}

std::vector<std::string> ZQCueNode::writableTypesForPasteboard(PasteboardKind kind) const {
  auto types = ZQCuelistNode::writableTypesForPasteboard(kind);
  if (kind == PasteboardKind::general) types.push_back(ZQCueBase::pasteboardType());
  return types;
}

std::vector<std::string> ZQCueNode::readableTypesForPasteboard(PasteboardKind kind) {
  auto types = ZQCuelistNode::readableTypesForPasteboard(kind);
  if (kind == PasteboardKind::general) types.push_back(ZQCueBase::pasteboardType());
  return types;
}

PasteboardReading ZQCueNode::readingOptionsForType(std::string_view type) {
  if (type == ZQCueBase::pasteboardType()) return PasteboardReading::asPropertyList;
  return ZQCuelistNode::readingOptionsForType(type);
}

std::optional<CodingValue> ZQCueNode::pasteboardPropertyListForType(std::string_view type) const {
  if (type == ZQCueBase::pasteboardType()) return cue_ ? cue_->cuePropertyList() : std::nullopt;
  auto list = ZQCuelistNode::pasteboardPropertyListForType(type);
  if (type != nodePasteboardType() || !list) return list;
  auto* dictionary = list->dictionaryValue();
  if (cue_)
    if (auto cueList = cue_->cuePropertyList()) dictionary->set("cue", std::move(*cueList));
  dictionary->set("ticked", CodingValue(ticked_));
  return list;
}

void ZQCueNode::takePasteboardPropertyList(const CodingDictionary& list, int depth) {
  ZQCuelistNode::takePasteboardPropertyList(list, depth);
  if (const auto* cueList = list.find("cue")) {
    auto factory = ServiceSlot<CueFactory>::current();
    if (auto cue = factory ? factory->makeCueFromPropertyList(*cueList) : nullptr) {
      // A pasted copy plays at full intensity and needs no unlocking.
      cue->setIntensity(1.0);
      cue->setRequiresUnlockedApp(false);
      setCue(std::move(cue));
    }
  }
  const auto* ticked = list.find("ticked");
  setTicked(ticked && ticked->boolValue().value_or(false));
}

void ZQCueNode::copyFieldsTo(ZQTreeNode& copy, const CopyOptions& options) const {
  ZQCuelistNode::copyFieldsTo(copy, options);
  auto& node = static_cast<ZQCueNode&>(copy);
  if (cue_) node.setCue(cue_->copyCue(options));
  node.ticked_ = ticked_;
}

void ZQCueNode::encodeWithCoder(platform::KeyedArchiver& coder) const {
  ZQCuelistNode::encodeWithCoder(coder);
  if (cue_) coder.encodeObject(cue_, "cue");
  coder.encodeBool(ticked_, "ticked");
}

bool ZQCueNode::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!ZQCuelistNode::initWithCoder(coder)) return false;
  setCue(coder.decodeObjectOfClass<ZQCueBase>("cue"));
  ticked_ = coder.decodeBool("ticked");
  if (cue_) cue_->migrateSpeedControl();
  return true;
}

const platform::ObservableClass& ZQCueNode::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQCueNode, ZQCuelistNode>("ZQCueNode")
          .property("ticked", &ZQCueNode::isTicked, &ZQCueNode::setTicked)
          .readOnly<std::shared_ptr<ZQCueBase>>("cue", [](const ZQCueNode& node) { return node.cue(); })
          .dependsOn("name", {"cue.name"});
  return description;
}

ZQRootCueGroup::~ZQRootCueGroup() = default;

std::shared_ptr<Document> ZQRootCueGroup::document() const {
  auto widget = cuelist();
  return widget ? widget->document() : nullptr;
}

void ZQRootCueGroup::setCuelist(const std::shared_ptr<CuelistWidgetInterface>& cuelist) {
  if (cuelist_.lock() == cuelist) return;
  announceCuelistWillChange();
  cuelistDocumentObservation_.invalidate();
  announceDocumentWillChange();
  cuelist_ = cuelist;
  // The widget's own `document` changes reach the tree through this observation.
  if (auto* observable = dynamic_cast<platform::ObservableObject*>(cuelist.get())) {
    cuelistDocumentObservation_ =
        observable->observe("document", ObservingOptions::prior, [this](const KeyValueChange& change) {
          if (change.isPrior)
            announceDocumentWillChange();
          else
            announceDocumentDidChange();
        });
  }
  announceDocumentDidChange();
  announceCuelistDidChange();
}

const platform::ObservableClass& ZQRootCueGroup::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQRootCueGroup, ZQCueGroup>("ZQRootCueGroup");
  return description;
}

}  // namespace tarnovel
