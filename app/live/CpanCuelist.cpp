#include "app/live/CpanCuelist.h"

#include "app/document/Document.h"
#include "app/document/ZQCuelistNode.h"
#include "app/live/ControlPanel.h"
#include "app/live/CpanButton.h"
#include "app/playback/CuelistRunner.h"
#include "app/playback/LiveItemOutputControllers.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Version.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>

namespace tarnovel {

namespace {

constexpr double kFar = 10000;

bool intersects(const platform::Rect& a, const platform::Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY() &&
         !a.isEmpty() && !b.isEmpty();
}

std::shared_ptr<ZQRootCueGroup> newRootCueGroup(const CopyOptions& options) {
  auto root = ZQTreeNode::make<ZQRootCueGroup>(options);
  root->setName("Root Cue Group");
  return root;
}

}  // namespace

// ---- Creation

void CpanCuelist::setUp(const CopyOptions& options) {
  isThrowaway_ = copyOptionIsPresent(options, kCopyOptionThrowawayObjects);
  auto self = std::static_pointer_cast<CpanCuelist>(shared_from_this());
  if (!isThrowaway_) controllers_.makeControllers(self, ControllerActivation::none);
  rootCueGroup_->setCuelist(self);
}

std::shared_ptr<CpanCuelist> CpanCuelist::makeWithRoot(std::shared_ptr<ZQRootCueGroup> root,
                                                       const CopyOptions& options) {
  if (!root) platform::fatal("A cuelist widget needs a root cue group");
  auto widget = std::make_shared<CpanCuelist>();
  widget->rootCueGroup_ = std::move(root);
  widget->setUp(options);
  return widget;
}

std::shared_ptr<CpanCuelist> CpanCuelist::make(const CopyOptions& options) {
  return makeWithRoot(newRootCueGroup(options), options);
}

std::shared_ptr<CpanCuelist> CpanCuelist::makeCopy(const CpanCuelist& source, const CopyOptions& options) {
  auto root = std::dynamic_pointer_cast<ZQRootCueGroup>(source.rootCueGroup_->copyWithOptions(options));
  if (!root) platform::fatal("The copy of a root cue group is not a root cue group");
  auto widget = std::make_shared<CpanCuelist>();
  widget->rootCueGroup_ = std::move(root);
  widget->copyFromItem(source);
  widget->setUp(options);
  widget->priority_ = source.priority_;
  widget->loops_ = source.loops_;
  widget->textSize_ = source.textSize_;
  widget->showsArithmeticButtons_ = source.showsArithmeticButtons_;
  widget->showsXfadeSlider_ = source.showsXfadeSlider_;
  widget->expandedNodeUUIDs_ = source.expandedNodeUUIDs_;
  return widget;
}

std::shared_ptr<ZQCanvasItemBase> CpanCuelist::copyItem() const {
  return makeCopy(*this, {});
}

std::shared_ptr<ZQCanvasItemBase> CpanCuelist::canvasItem() {
  return std::static_pointer_cast<ZQCanvasItemBase>(shared_from_this());
}

CpanCuelist::~CpanCuelist() {
  auto output = controllers_.output();
  auto preview = controllers_.preview();
  if (output && preview) {
    auto stop = [](OutputController& controller) {
      if (auto* cuelist = dynamic_cast<CuelistOutputControllerInterface*>(&controller))
        if (auto runner = cuelist->runner()) runner->stop(true, modelNow());
      controller.detachFromOutputable();
    };
    stop(*output);
    if (preview != output) stop(*preview);
  }
  if (rootCueGroup_) rootCueGroup_->setCuelist(nullptr);
}

// ---- Properties

void CpanCuelist::setPriority(std::int64_t priority) {
  changeProperty("priority", priority_, priority);
  forEachController([](OutputController& controller) {
    if (auto* following = dynamic_cast<PriorityFollowingController*>(&controller))
      following->priorityDidChange();
  });
}

void CpanCuelist::setShowsXfadeSlider(bool shows) {
  changeProperty("showsXfadeSlider", showsXfadeSlider_, shows);
  const auto r = rect();
  const auto minimum = minimumSize();
  setRect({r.origin, {std::max(r.size.width, minimum.width), std::max(r.size.height, minimum.height)}});
}

void CpanCuelist::setExpandedNodeUUIDs(std::set<platform::UUID> uuids) {
  if (uuids.empty())
    expandedNodeUUIDs_.reset();
  else
    expandedNodeUUIDs_ = std::vector<platform::UUID>(uuids.begin(), uuids.end());
}

// ---- Owners

std::shared_ptr<ZQControlPanelCanvas> CpanCuelist::controlPanelCanvas() const {
  return std::dynamic_pointer_cast<ZQControlPanelCanvas>(canvas());
}

std::shared_ptr<ControlPanel> CpanCuelist::controlPanel() const {
  auto canvas = controlPanelCanvas();
  return canvas ? std::dynamic_pointer_cast<ControlPanel>(canvas->controlPanel()) : nullptr;
}

std::shared_ptr<Document> CpanCuelist::document() const {
  auto panel = controlPanel();
  return panel ? panel->document() : nullptr;
}

std::shared_ptr<Outputable> CpanCuelist::parentOutputable() const {
  return controlPanel();
}

void CpanCuelist::setCanvas(const std::shared_ptr<ZQCanvas>& canvas) {
  willChangeValueForKey("controlPanelCanvas");
  willChangeValueForKey("document");
  CanvasItem::setCanvas(canvas);
  didChangeValueForKey("document");
  didChangeValueForKey("controlPanelCanvas");
  if (!isThrowaway_) updateParentControllers();
  noteGeometryChanged();
}

// ---- Cues and nodes

std::vector<std::shared_ptr<ZQCueBase>> CpanCuelist::allCues() const {
  std::vector<std::shared_ptr<ZQCueBase>> cues;
  rootCueGroup_->enumerateDescendingNodes([&](ZQTreeNode& node, bool&) {
    if (auto* cueNode = dynamic_cast<ZQCueNode*>(&node))
      if (auto cue = cueNode->cue()) cues.push_back(std::move(cue));
  });
  return cues;
}

void CpanCuelist::enumerateCues(const std::function<void(ZQCueBase& cue, bool& stop)>& visitor,
                                bool& stop) const {
  rootCueGroup_->enumerateDescendingNodes(
      [&](ZQTreeNode& node, bool& stopWalk) {
        if (auto* cueNode = dynamic_cast<ZQCueNode*>(&node))
          if (auto cue = cueNode->cue()) {
            visitor(*cue, stop);
            stopWalk = stop;
          }
      },
      stop);
}

const std::vector<std::shared_ptr<ZQTreeNode>>& CpanCuelist::allNodes() {
  if (!nodeCache_) {
    std::vector<std::shared_ptr<ZQTreeNode>> nodes;
    rootCueGroup_->enumerateDescendingNodes([&](ZQTreeNode& node, bool&) {
      nodes.push_back(std::static_pointer_cast<ZQTreeNode>(node.shared_from_this()));
    });
    nodeCache_ = std::move(nodes);
  }
  return *nodeCache_;
}

void CpanCuelist::noteNodesChanged() {
  nodeCache_.reset();
  if (auto panel = controlPanel()) panel->dropCachedCuesInPresentationOrder();
}

// ---- Geometry

void CpanCuelist::setRect(platform::Rect rect) {
  CanvasItem::setRect(rect);
  noteGeometryChanged();
}

void CpanCuelist::noteGeometryChanged() {
  auto panel = controlPanel();
  if (!panel) return;
  std::vector<platform::Rect> buttons;
  for (const auto& button : panel->cpanButtons()) buttons.push_back(button->rect());
  auto anyIntersects = [&](const platform::Rect& strip) {
    return std::any_of(buttons.begin(), buttons.end(), [&](const auto& r) { return intersects(r, strip); });
  };
  platform::Rect u;
  if (!buttons.empty()) {
    double minY = buttons.front().minY(), maxY = buttons.front().maxY();
    for (const auto& r : buttons) minY = std::min(minY, r.minY()), maxY = std::max(maxY, r.maxY());
    u = {{0, minY}, {0, maxY - minY}};
  }
  const auto r = rect();
  std::set<RectEdge> edges;
  if (!anyIntersects({{r.minX(), r.minY() - kFar}, {r.size.width, kFar}})) edges.insert(RectEdge::minY);
  if (!anyIntersects({{r.minX(), r.maxY()}, {r.size.width, kFar}})) edges.insert(RectEdge::maxY);
  platform::Rect span = r;
  if (edges.contains(RectEdge::minY)) span = {{r.minX(), u.minY()}, {r.size.width, r.maxY() - u.minY()}};
  if (edges.contains(RectEdge::maxY)) span.size.height = u.maxY() - span.minY();
  if (!anyIntersects({{span.minX() - kFar, span.minY()}, {kFar, span.size.height}}))
    edges.insert(RectEdge::minX);
  if (!anyIntersects({{span.maxX(), span.minY()}, {kFar, span.size.height}})) edges.insert(RectEdge::maxX);
  changeProperty("expansionEdges", expansionEdges_, std::move(edges));
}

platform::Rect CpanCuelist::expandedRect(platform::Rect container) const {
  const double w = showsXfadeSlider_ ? 600 : 480;
  const auto r = rect();
  platform::Rect result = r;
  if (expansionEdges_.contains(RectEdge::minX)) {
    result.origin.x = std::min(container.minX(), r.maxX() - w);
    result.size.width = r.maxX() - result.origin.x;
  }
  if (expansionEdges_.contains(RectEdge::maxX))
    result.size.width = std::max(w, container.maxX() - result.origin.x);
  if (expansionEdges_.contains(RectEdge::minY)) {
    result.origin.y = std::min(container.minY(), r.maxY() - 180);
    result.size.height = r.maxY() - result.origin.y;
  }
  if (expansionEdges_.contains(RectEdge::maxY))
    result.size.height = std::max(container.maxY() - result.origin.y, 180.0);
  return result;
}

platform::Rect CpanCuelist::adjustedOriginForCanvas(const ZQCanvas& canvas, platform::Point origin,
                                                    platform::Size size) {
  return CpanButton::adjustedOriginForCanvas(canvas, origin, size);
}

void CpanCuelist::enumerateSnappingAnchors(ZQDimension dimension, bool, const AnchorVisitor& visitor) {
  enumerateCornerAnchors(*this, dimension, visitor);
}

// ---- Undo

std::vector<std::string> CpanCuelist::keysToObserveForUndo() const {
  return {"rect", "priority", "loops", "textSize", "showsArithmeticButtons", "showsXfadeSlider"};
}

std::optional<std::string> CpanCuelist::classLocalizedUndoActionNameForKey(std::string_view) const {
  return platform::localizedString("Cuelist-UndoAction-CuelistOptions");
}

// ---- Archive and pasteboard

void CpanCuelist::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeRect(rect(), "rect");
  coder.encodeObject(rootCueGroup_, "rootCueGroup");
  coder.encodeInt64(priority_, "priority");
  coder.encodeBool(loops_, "loops");
  coder.encodeInt64(static_cast<std::int64_t>(textSize_), "textSize");
  coder.encodeBool(showsArithmeticButtons_, "showsArithmeticButtons");
  coder.encodeBool(showsXfadeSlider_, "showsXfadeSlider");
  if (expandedNodeUUIDs_ && !expandedNodeUUIDs_->empty())
    coder.encodeValue(platform::ArchiveValue::arrayOf(*expandedNodeUUIDs_), "expandedNodeUUIDs");
}

namespace {

std::optional<std::vector<platform::UUID>> decodeUUIDArray(platform::KeyedUnarchiver& coder,
                                                           std::string_view key) {
  const auto value = coder.decodeValue(key, {platform::ValueClass::array, platform::ValueClass::uuid},
                                       platform::OnRefusal::readAsMissing);
  const auto* elements = value.arrayValue();
  if (!elements) return std::nullopt;
  std::vector<platform::UUID> uuids;
  for (const auto& element : *elements) {
    const auto uuid = element.uuidValue();
    if (!uuid) return std::nullopt;
    uuids.push_back(*uuid);
  }
  return uuids;
}

}  // namespace

bool CpanCuelist::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::OnRefusal;
  auto& log = platform::Logger::main();
  rootCueGroup_ = coder.decodeObjectOfClass<ZQRootCueGroup>("rootCueGroup", OnRefusal::readAsMissing);
  if (!rootCueGroup_) {
    log.error("*** ERROR: A cuelist widget without a readable root cue group was not read.");
    return false;
  }
  const auto textSize = coder.decodeInt64("textSize", OnRefusal::readAsMissing);
  if (textSize != 0 && textSize != 1) {
    log.error("*** ERROR: A cuelist widget with the text size {} was not read.", textSize);
    return false;
  }
  setUp({});
  setRect(coder.decodeRect("rect", OnRefusal::readAsMissing).value_or(platform::Rect{}));
  priority_ = coder.decodeInt64("priority", OnRefusal::readAsMissing);
  loops_ = coder.decodeBool("loops", OnRefusal::readAsMissing);
  textSize_ = static_cast<TextSize>(textSize);
  showsArithmeticButtons_ = coder.decodeBool("showsArithmeticButtons", OnRefusal::readAsMissing);
  showsXfadeSlider_ = coder.decodeBool("showsXfadeSlider", OnRefusal::readAsMissing);
  expandedNodeUUIDs_ = decodeUUIDArray(coder, "expandedNodeUUIDs");
  return true;
}

std::string CpanCuelist::pasteboardType() {
  return "org.tarnovel.tarnovel.cpancuelist";
}

std::optional<platform::CodingValue> CpanCuelist::pasteboardPropertyListForType(std::string_view type) const {
  if (type != pasteboardType()) return std::nullopt;
  platform::CodingDictionary list;
  list.set("version", std::string(platform::kBuildVersion));
  list.set("rect", platform::stringFromRect(rect()));
  if (auto root = rootCueGroup_->pasteboardPropertyListForType(ZQCuelistNode::nodePasteboardType()))
    list.set("rootCueGroup", std::move(*root));
  return platform::CodingValue(std::move(list));
}

std::shared_ptr<CpanCuelist> CpanCuelist::initWithPasteboardPropertyList(const platform::CodingValue& list,
                                                                         std::string_view type) {
  if (type != pasteboardType()) return nullptr;
  const auto* dictionary = list.dictionaryValue();
  if (!dictionary) return nullptr;
  const auto* rootList = dictionary->find("rootCueGroup");
  const auto* rectText = dictionary->find("rect");
  if (!rootList || !rectText || !rectText->stringValue()) return nullptr;
  const auto rect = platform::rectFromString(*rectText->stringValue());
  if (!rect) return nullptr;
  auto root = std::dynamic_pointer_cast<ZQRootCueGroup>(
      ZQCuelistNode::initWithPasteboardPropertyList(*rootList, ZQCuelistNode::nodePasteboardType()));
  if (!root) return nullptr;
  auto widget = makeWithRoot(std::move(root));
  widget->setRect(*rect);
  return widget;
}

const platform::ObservableClass& CpanCuelist::staticClass() {
  using C = CpanCuelist;
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<C, CanvasItem>("ZQCpanCuelist")
          .property("rect", &C::rect, [](C& c, platform::Rect r) { c.setRect(r); })
          .property("priority", &C::priority, &C::setPriority)
          .property("loops", &C::loops, &C::setLoops)
          .property("textSize", &C::textSize, &C::setTextSize)
          .property("showsArithmeticButtons", &C::showsArithmeticButtons, &C::setShowsArithmeticButtons)
          .property("showsXfadeSlider", &C::showsXfadeSlider, &C::setShowsXfadeSlider)
          .readOnly<std::shared_ptr<Document>>("document", [](const C& c) { return c.document(); })
          .readOnly<std::set<RectEdge>>("expansionEdges", [](const C& c) { return c.expansionEdges_; });
  return description;
}

// ---- Older projects' cuelists

void ObsoleteCuelist::encodeWithCoder(platform::KeyedArchiver&) const {
  platform::fatal("Please do not call this.");
}

bool ObsoleteCuelist::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::OnRefusal;
  rootCueGroup_ = coder.decodeObjectOfClass<ZQRootCueGroup>("rootCueGroup", OnRefusal::readAsMissing);
  if (!rootCueGroup_) {
    platform::Logger::main().error(
        "*** ERROR: An old cuelist without a readable root cue group was not read.");
    return false;
  }
  uuid_ = coder.decodeUUID("UUID", OnRefusal::readAsMissing).value_or(platform::UUID::random());
  name_ = coder.decodeString("name", OnRefusal::readAsMissing)
              .value_or(platform::localizedString("InitialControlPanelName"));
  if (coder.containsValueForKey("fadeDuration"))
    fadeDuration_ = coder.decodeDouble("fadeDuration", OnRefusal::readAsMissing);
  if (auto uuids = decodeUUIDArray(coder, "expandedNodeUUIDs"))
    expandedNodeUUIDs_ = std::set<platform::UUID>(uuids->begin(), uuids->end());
  return true;
}

}  // namespace tarnovel
