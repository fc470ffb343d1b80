#include "app/live/ControlPanel.h"

#include "TarnovelBase/StringExtensions.h"
#include "app/canvas/GraphicalCanvasItem.h"
#include "app/document/Document.h"
#include "app/document/LiveArea.h"
#include "app/document/ServiceSlot.h"
#include "app/live/CpanButton.h"
#include "app/live/CpanCluster.h"
#include "app/live/CpanCuelist.h"
#include "app/live/CpanFrame.h"
#include "app/playback/Cue.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringCompare.h"
#include "platform/undo/UndoManager.h"

#include <algorithm>
#include <functional>

namespace tarnovel {

namespace {

template <class T>
bool containsA(const ZQCanvas::Items& items) {
  return std::any_of(items.begin(), items.end(),
                     [](const auto& item) { return dynamic_cast<T*>(item.get()); });
}

template <class T>
std::vector<std::shared_ptr<T>> itemsOfKind(const ZQCanvas::Items& items) {
  std::vector<std::shared_ptr<T>> found;
  for (const auto& item : items)
    if (auto typed = std::dynamic_pointer_cast<T>(item)) found.push_back(std::move(typed));
  return found;
}

void markLiveTriggers() {
  if (auto triggers = ServiceSlot<LiveTriggersService>::current()) triggers->setLiveBindingsNeedUpdate(true);
}

}  // namespace

// ---- The page's canvas

void LivePageCanvas::removeItems(const Items& items) {
  Items working = items;
  for (const auto& item : items) {
    if (auto button = std::dynamic_pointer_cast<CpanButton>(item)) {
      auto frame = button->buttonFrame();
      if (!frame) continue;
      auto members = frame->members();
      members.erase(button);
      frame->setMembers(members);
      if (frame->members().empty()) {
        working.push_back(frame);
        frame->setMembers({});
      }
    } else if (auto frame = std::dynamic_pointer_cast<CpanFrame>(item)) {
      frame->setMembers({});
    }
  }
  ZQCanvas::removeItems(working);
}

ZQCanvas::ItemSet LivePageCanvas::cloneItems(const Items& items) {
  auto copies = ZQCanvas::cloneItems(items);
  std::set<std::shared_ptr<CpanFrame>> frames;
  bool anyButton = false;
  for (const auto& item : items)
    if (auto button = std::dynamic_pointer_cast<CpanButton>(item)) {
      anyButton = true;
      frames.insert(button->buttonFrame());
    }
  if (anyButton && frames.size() == 1 && *frames.begin()) {
    auto frame = *frames.begin();
    auto members = frame->members();
    for (const auto& copy : copies)
      if (auto button = std::dynamic_pointer_cast<CpanButton>(copy)) members.insert(button);
    frame->setMembers(std::move(members));
  }
  return copies;
}

// ---- Creation

void ControlPanel::setUp(bool throwaway) {
  isThrowaway_ = throwaway;
  auto self = std::static_pointer_cast<ControlPanel>(shared_from_this());
  canvas_->setDelegate(self);
  canvas_->setControlPanel(self);
  if (throwaway) return;
  controllers_.makeControllers(self, ControllerActivation::none);
  undoSupportHelper_.emplace();
  undoSupportHelper_->startObservingObject(*this);
}

std::shared_ptr<ControlPanel> ControlPanel::make(const CopyOptions& options) {
  auto page = std::make_shared<ControlPanel>();
  page->name_ = platform::localizedString("InitialControlPanelName");
  page->fadeDuration_ = platform::Defaults::standard().doubleForKey("DefaultLivePageFadeDuration");
  page->setUp(copyOptionIsPresent(options, kCopyOptionThrowawayObjects));
  return page;
}

ControlPanel::~ControlPanel() {
  controllers_.detachControllers();
  if (undoSupportHelper_) undoSupportHelper_->stopObservingObject(*this);
  canvas_->setControlPanel(nullptr);
  for (const auto& item : *canvas_->items()) item->setCanvas(nullptr);
  for (const auto& cluster : clusters_) cluster->setControlPanel(nullptr);
}

// ---- Properties

void ControlPanel::setName(std::string name) {
  const bool changed = name != name_;
  changeProperty("name", name_, std::move(name));
  if (changed && document()) markLiveTriggers();
}

void ControlPanel::setDocument(const std::shared_ptr<Document>& document) {
  if (cuelist_) cuelist_->documentWillChange();
  willChangeValueForKey("document");
  ZQLivePageBase::setDocument(document);
  didChangeValueForKey("document");
  if (cuelist_) cuelist_->documentDidChange();
  // Joining or leaving a live area moves the page's controllers.
  if (!isThrowaway_) updateParentControllers();
}

platform::UndoManager* ControlPanel::undoManager() const {
  auto document = this->document();
  return document ? document->undoManager() : nullptr;
}

std::vector<std::shared_ptr<CpanButtonInterface>> ControlPanel::buttons() const {
  return {buttons_.begin(), buttons_.end()};
}

std::vector<std::shared_ptr<CpanFrameInterface>> ControlPanel::frames() const {
  return {frames_.begin(), frames_.end()};
}

std::vector<std::shared_ptr<Outputable>> ControlPanel::clusters() const {
  return {clusters_.begin(), clusters_.end()};
}

std::shared_ptr<CuelistWidgetInterface> ControlPanel::cuelist() const {
  return cuelist_;
}

std::string ControlPanel::iconImageName() const {
  return cuelist_ ? "Live/Cuelist" : "Live/ControlPanel";
}

std::optional<std::string> ControlPanel::classLocalizedUndoActionNameForKey(std::string_view keyPath) const {
  return platform::localizedString("LivePageUndoAction-" + std::string(keyPath));
}

// ---- Cues

ControlPanel::Cues ControlPanel::allCues() const {
  Cues cues;
  for (const auto& button : buttons_) cues.push_back(button->playbackCue());
  if (cuelist_)
    for (const auto& cue : cuelist_->allCues())
      if (auto typed = std::dynamic_pointer_cast<Cue>(cue)) cues.push_back(std::move(typed));
  return cues;
}

const ControlPanel::Cues& ControlPanel::allCuesInPresentationOrder() {
  if (!cachedCuesInPresentationOrder_) {
    Cues cues;
    for (const auto& button : buttons_) cues.push_back(button->playbackCue());
    std::stable_sort(cues.begin(), cues.end(), [](const auto& a, const auto& b) {
      return platform::localizedStandardCompare(a->name(), b->name()) < 0;
    });
    if (cuelist_)
      for (const auto& cue : cuelist_->allCues())
        if (auto typed = std::dynamic_pointer_cast<Cue>(cue)) cues.push_back(std::move(typed));
    cachedCuesInPresentationOrder_ = std::move(cues);
  }
  return *cachedCuesInPresentationOrder_;
}

const ControlPanel::Frames& ControlPanel::framesInPresentationOrder() {
  if (!cachedFramesInPresentationOrder_) {
    Frames frames = frames_;
    std::stable_sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) {
      return platform::localizedStandardCompare(a->name(), b->name()) < 0;
    });
    cachedFramesInPresentationOrder_ = std::move(frames);
  }
  return *cachedFramesInPresentationOrder_;
}

std::shared_ptr<CpanFrame> ControlPanel::frameWithUUID(const platform::UUID& uuid) const {
  for (const auto& frame : frames_)
    if (frame->uuid() == uuid) return frame;
  return nullptr;
}

std::string ControlPanel::unusedNameForCue(const Cue* cue, std::string_view proposedName) const {
  std::vector<std::string> names;
  for (const auto& other : allCues())
    if (other.get() != cue) names.push_back(other->name());
  return uniqueNameAmongNames(proposedName, names);
}

std::unordered_set<platform::UUID> ControlPanel::affectedFixtureIDs() const {
  std::unordered_set<platform::UUID> ids;
  for (const auto& cue : allCues()) {
    auto affected = cue->affectedFixtureIDs();
    ids.insert(affected.begin(), affected.end());
  }
  return ids;
}

std::shared_ptr<Outputable> ControlPanel::parentOutputable() const {
  auto document = this->document();
  return document ? std::static_pointer_cast<Outputable>(document->liveArea()) : nullptr;
}

namespace {

void resetMetaModifiers(ConfigurableModifiersHost& host) {
  for (const MetaModifier modifier : allMetaModifiers())
    host.metaModifiers()->setValue(host.metaModifierDefaults()->storedValue(modifier), modifier);
}

}  // namespace

void ControlPanel::activateCuesAtStartup(bool reset, double time) {
  const auto cuelistCues = cuelist_ ? cuelist_->allCues() : std::vector<std::shared_ptr<ZQCueBase>>{};
  if (reset) {
    for (const auto& frame : frames_) resetMetaModifiers(*frame);
    for (const auto& button : buttons_) resetMetaModifiers(*button->playbackCue());
    for (const auto& cue : cuelistCues)
      if (auto* host = dynamic_cast<ConfigurableModifiersHost*>(cue.get())) resetMetaModifiers(*host);
  }
  auto switchCue = [time](const Cue& cue) {
    if (auto controller = cue.controllerForOutput())
      controller->setActive(cue.activateAtStartup(), time, FadeParameters::immediate());
  };
  for (const auto& button : buttons_) switchCue(*button->playbackCue());
  for (const auto& cue : cuelistCues)
    if (auto* typed = dynamic_cast<Cue*>(cue.get())) switchCue(*typed);
  for (const auto& cluster : clusters_) cluster->enforceOneActiveMember();
}

bool ControlPanel::activateCuesAtShutdown() {
  const double now = modelNow();
  bool result = false;
  auto switchCue = [&](const Cue& cue) {
    if (!cue.activateAtShutdown()) return;
    result = true;
    auto output = cue.controllerForOutput();
    auto preview = cue.controllerForPreview();
    if (!output || !preview) return;
    output->setActive(true, now, std::nullopt);
    if (preview != output) preview->setActive(true, now, std::nullopt);
  };
  for (const auto& button : buttons_) switchCue(*button->playbackCue());
  if (cuelist_)
    for (const auto& cue : cuelist_->allCues())
      if (auto* typed = dynamic_cast<Cue*>(cue.get())) switchCue(*typed);
  if (result)
    for (const auto& cluster : clusters_) cluster->enforceOneActiveMember();
  return result;
}

// ---- Canvas delegate

std::optional<ZQCanvasDelegate::Items> ControlPanel::canvasShouldAddItems(ZQCanvas&, const Items& items) {
  if (!cuelist_) return std::nullopt;
  Items allowed;
  for (const auto& item : items)
    if (!dynamic_cast<CpanCuelist*>(item.get())) allowed.push_back(item);
  return allowed;
}

std::optional<ZQCanvasDelegate::Insertion> ControlPanel::canvasInsertionForItems(ZQCanvas& canvas,
                                                                                 const Items& items) {
  Items frames;
  Items others;
  for (const auto& item : items) (dynamic_cast<CpanFrame*>(item.get()) ? frames : others).push_back(item);
  const auto current = canvas.items();
  const std::size_t count = current->size();
  const auto firstOther = std::find_if(current->begin(), current->end(), [](const auto& item) {
    return !dynamic_cast<CpanFrame*>(item.get());
  });
  const auto k = static_cast<std::size_t>(firstOther - current->begin());
  Insertion insertion;
  for (std::size_t j = 0; j < frames.size(); ++j) insertion.indexes.insert(k + j);
  for (std::size_t j = 0; j < others.size(); ++j) insertion.indexes.insert(count + frames.size() + j);
  insertion.orderedItems = std::move(frames);
  insertion.orderedItems.insert(insertion.orderedItems.end(), others.begin(), others.end());
  return insertion;
}

void ControlPanel::itemsDidChange(const Items& items) {
  if (auto document = this->document()) {
    document->liveArea()->noteCuesChanged();
    markLiveTriggers();
  }
  const auto all = *canvas_->items();
  if (containsA<CpanButton>(items)) {
    buttons_ = itemsOfKind<CpanButton>(all);
    neighborsAndExpansionEdgesNeedUpdate_ = true;
    cachedCuesInPresentationOrder_.reset();
  }
  if (containsA<CpanFrame>(items)) {
    frames_ = itemsOfKind<CpanFrame>(all);
    cachedFramesInPresentationOrder_.reset();
  }
  auto widgets = itemsOfKind<CpanCuelist>(all);
  willChangeValueForKey("cuelist");
  cuelist_ = widgets.empty() ? nullptr : widgets.front();
  didChangeValueForKey("cuelist");
}

void ControlPanel::canvasDidAddItems(ZQCanvas&, const Items& items) {
  itemsDidChange(items);
}

void ControlPanel::canvasDidRemoveItems(ZQCanvas&, const Items& items) {
  itemsDidChange(items);
}

platform::UndoManager* ControlPanel::undoManagerForCanvas(const ZQCanvas&) {
  return undoManager();
}

// ---- Arrangement

void ControlPanel::updateNeighborsAndExpansionEdges() {
  neighborsAndExpansionEdgesNeedUpdate_ = false;
  std::map<std::shared_ptr<CpanButton>, std::set<std::shared_ptr<CpanButton>>> neighbours;
  auto arrange = [&](const CpanButton::ItemSet& group) {
    for (const auto& button : group) {
      auto touching = button->computeTouchedEdges(group);
      neighbours[button] = std::move(touching.neighbours);
      if (button->touchedEdges() != touching.edges) button->setTouchedEdges(touching.edges);
      if (button->touchedCorners() != touching.corners) button->setTouchedCorners(touching.corners);
    }
  };
  for (const auto& frame : frames_) arrange(frame->members());
  CpanButton::ItemSet loose;
  for (const auto& button : buttons_)
    if (!button->buttonFrame()) loose.insert(button);
  arrange(loose);
  if (cuelist_) cuelist_->noteGeometryChanged();
  formClusters(neighbours);
}

void ControlPanel::formClusters(
    const std::map<std::shared_ptr<CpanButton>, std::set<std::shared_ptr<CpanButton>>>& neighbours) {
  std::set<std::shared_ptr<CpanButton>> remaining(buttons_.begin(), buttons_.end());
  Clusters formed;
  while (!remaining.empty()) {
    std::set<std::shared_ptr<CpanButton>> group;
    std::vector<std::shared_ptr<CpanButton>> stack{*remaining.begin()};
    while (!stack.empty()) {
      auto button = stack.back();
      stack.pop_back();
      if (!group.insert(button).second) continue;
      if (auto found = neighbours.find(button); found != neighbours.end())
        for (const auto& next : found->second)
          if (!group.contains(next)) stack.push_back(next);
    }
    for (const auto& button : group) remaining.erase(button);
    if (group.size() >= 2) formed.push_back(clusterForGroup(group));
  }
  auto self = std::static_pointer_cast<ControlPanel>(shared_from_this());
  for (const auto& old : clusters_)
    if (std::find(formed.begin(), formed.end(), old) == formed.end()) {
      old->setMembers({});
      old->setControlPanel(nullptr);
    }
  for (const auto& cluster : formed)
    if (std::find(clusters_.begin(), clusters_.end(), cluster) == clusters_.end())
      cluster->setControlPanel(self);
  willChangeValueForKey("clusters");
  clusters_ = std::move(formed);
  didChangeValueForKey("clusters");
  for (const auto& cluster : clusters_) cluster->enforceOneActiveMember();
}

std::shared_ptr<CpanCluster> ControlPanel::clusterForGroup(
    const std::set<std::shared_ptr<CpanButton>>& group) {
  if (auto existing = (*group.begin())->buttonCluster(); existing && existing->members() == group)
    return existing;
  auto cluster = CpanCluster::make();
  for (const auto& button : group)
    if (auto former = button->buttonCluster(); former && former != cluster) {
      auto members = former->members();
      members.erase(button);
      former->setMembers(std::move(members));
    }
  cluster->setMembers(group);
  const auto flagged =
      std::count_if(group.begin(), group.end(), [](const auto& b) { return b->clusterRequiresSelection(); });
  auto* undo = undoManager();
  if (undo) undo->disableUndoRegistration();
  cluster->setRequiresSelection(static_cast<std::size_t>(flagged) > group.size() / 2);
  if (undo && document()) undo->enableUndoRegistration();
  return cluster;
}

// ---- Copying

std::shared_ptr<ZQLivePageBase> ControlPanel::copyWithOptions(
    const CopyOptions& options, std::map<platform::UUID, platform::UUID>* uuidsMap) const {
  auto copy = make(options);
  const bool keepsUUIDs = copyOptionIsTrue(options, kCopyOptionKeepUUIDs);
  if (keepsUUIDs) copy->uuid_ = uuid_;
  copy->name_ = name_;
  copy->fadeDuration_ = fadeDuration_;
  Buttons buttonCopies;
  CpanButtonsMapping mapping;
  for (const auto& button : buttons_) {
    auto buttonCopy = CpanButton::makeCopy(*button, options);
    mapping.emplace(button, buttonCopy);
    buttonCopies.push_back(std::move(buttonCopy));
  }
  CopyOptions frameOptions = options;
  frameOptions[std::string(kCopyOptionCpanButtonsMapping)] =
      platform::PropertyValue(platform::AnyValue(mapping));
  Frames frameCopies;
  for (const auto& frame : frames_) frameCopies.push_back(CpanFrame::makeCopy(*frame, frameOptions));
  Items items;
  std::size_t nextButton = 0;
  std::size_t nextFrame = 0;
  for (const auto& item : *canvas_->items()) {
    if (dynamic_cast<CpanButton*>(item.get()))
      items.push_back(buttonCopies.at(nextButton++));
    else if (dynamic_cast<CpanFrame*>(item.get()))
      items.push_back(frameCopies.at(nextFrame++));
    else if (auto widget = std::dynamic_pointer_cast<CpanCuelist>(item))
      items.push_back(CpanCuelist::makeCopy(*widget, options));
    else
      items.push_back(item->copyItem());
  }
  copy->canvas_->setItemsDuringInitialization(std::move(items));
  if (keepsUUIDs || !uuidsMap) return copy;
  uuidsMap->emplace(uuid_, copy->uuid_);
  const auto sourceCues = allCues();
  const auto copyCues = copy->allCues();
  for (std::size_t i = 0; i < std::min(sourceCues.size(), copyCues.size()); ++i)
    uuidsMap->emplace(sourceCues[i]->uuid(), copyCues[i]->uuid());
  for (std::size_t i = 0; i < std::min(frames_.size(), copy->frames_.size()); ++i)
    uuidsMap->emplace(frames_[i]->uuid(), copy->frames_[i]->uuid());
  return copy;
}

// ---- Archive

void ControlPanel::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeUUID(uuid_, "UUID");
  coder.encodeString(name_, "name");
  coder.encodeDouble(fadeDuration_, "fadeDuration");
  coder.encodeValue(platform::ArchiveValue::arrayOf(*canvas_->items()), "items");
}

bool ControlPanel::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::OnRefusal;
  using platform::ValueClass;
  uuid_ = coder.decodeUUID("UUID", OnRefusal::readAsMissing).value_or(platform::UUID::random());
  name_ = coder.decodeString("name", OnRefusal::readAsMissing)
              .value_or(platform::localizedString("InitialControlPanelName"));
  fadeDuration_ = coder.containsValueForKey("fadeDuration")
                      ? coder.decodeDouble("fadeDuration", OnRefusal::readAsMissing)
                      : 0.3;
  setUp(false);
  Items items;
  auto readItems = [&](std::string_view key, const platform::AllowedClass& kind) {
    Items read;
    const auto value = coder.decodeValue(key, {ValueClass::array, kind}, OnRefusal::readAsMissing);
    if (auto objects = value.objectArray<ZQCanvasItemBase>())
      for (auto& object : *objects)
        if (object) read.push_back(std::move(object));
    return read;
  };
  if (coder.containsValueForKey("items")) {
    items = readItems("items", platform::classOf<CanvasItem>());
  } else {
    for (auto& frame : readItems("groups", platform::classOf<CpanFrame>()))
      if (!std::static_pointer_cast<CpanFrame>(frame)->members().empty()) items.push_back(std::move(frame));
    auto buttons = readItems("buttons", platform::classOf<CanvasItem>());
    items.insert(items.end(), buttons.begin(), buttons.end());
  }
  // A page holds one cuelist widget: a damaged archive with more keeps the first.
  bool hasCuelist = false;
  std::erase_if(items, [&](const auto& item) {
    if (!dynamic_cast<CpanCuelist*>(item.get())) return false;
    return std::exchange(hasCuelist, true);
  });
  canvas_->setItemsDuringInitialization(std::move(items));
  updateNeighborsAndExpansionEdges();
  return true;
}

const platform::ObservableClass& ControlPanel::staticClass() {
  using P = ControlPanel;
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<P>("ZQControlPanel")
          .property(
              "name", [](const P& p) { return p.name_; },
              [](P& p, std::string n) { p.setName(std::move(n)); })
          .property("fadeDuration", &P::fadeDuration, &P::setFadeDuration)
          .readOnly<platform::UUID>("UUID", [](const P& p) { return p.uuid_; })
          .readOnly<std::shared_ptr<Document>>("document", [](const P& p) { return p.document(); });
  return description;
}

// ---- Factory and registration

std::shared_ptr<ZQLivePageBase> LivePageMaker::makeControlPanel(const CopyOptions& options) {
  return ControlPanel::make(options);
}

std::shared_ptr<CuelistWidgetInterface> LivePageMaker::makeCuelistWidget(
    const std::shared_ptr<ZQRootCueGroup>& root) {
  return CpanCuelist::makeWithRoot(root);
}

void installLivePageFactory() {
  ServiceSlot<LivePageFactory>::install(std::make_shared<LivePageMaker>());
}

void registerLiveArchivedClasses() {
  registerCanvasArchivedClasses();
  registerCueArchivedClasses();
  auto& registry = platform::ClassRegistry::shared();
  registry.registerClass<ControlPanel, ZQLivePageBase>("ZQControlPanel");
  registry.registerClass<CpanButton, CanvasItem>("ZQCpanButton");
  registry.registerClass<CpanFrame, CanvasItem>("ZQCpanFrame");
  registry.registerClass<CpanCuelist, CanvasItem>("ZQCpanCuelist");
  registry.registerClass<ObsoleteCuelist, ObsoleteCuelistInterface>("ZQCuelist");
}

}  // namespace tarnovel
