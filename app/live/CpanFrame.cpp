#include "app/live/CpanFrame.h"

#include "app/document/Document.h"
#include "app/document/LiveArea.h"
#include "app/document/ServiceSlot.h"
#include "app/live/ControlPanel.h"
#include "app/live/CpanButton.h"
#include "app/live/CpanCluster.h"
#include "app/playback/Cue.h"
#include "app/playback/LiveItemOutputControllers.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace tarnovel {

namespace {

std::set<MetaModifier> allMetaModifierSet() {
  auto all = allMetaModifiers();
  return {all.begin(), all.end()};
}

// Estimated line metrics of a font when the user interface installed none.
TitleFontMetrics::Metrics estimatedMetrics(const platform::FontDescriptor& font) {
  return {0.95 * font.pointSize, -0.25 * font.pointSize};
}

platform::Rect unionOfRects(const std::vector<platform::Rect>& rects) {
  if (rects.empty()) return {};
  double minX = rects.front().minX(), minY = rects.front().minY();
  double maxX = rects.front().maxX(), maxY = rects.front().maxY();
  for (const auto& r : rects) {
    minX = std::min(minX, r.minX());
    minY = std::min(minY, r.minY());
    maxX = std::max(maxX, r.maxX());
    maxY = std::max(maxY, r.maxY());
  }
  return {{minX, minY}, {maxX - minX, maxY - minY}};
}

}  // namespace

// ---- Activation order

CpanButtonActivationOrderHelper::Buttons CpanButtonActivationOrderHelper::orderedButtons(
    const std::set<std::shared_ptr<CpanButton>>& members) {
  if (cached_) return *cached_;
  Buttons buttons(members.begin(), members.end());
  // The columns of the page read left to right, each from the top: members
  // whose left edges lie within the tolerance share a column.
  std::sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) {
    const auto ra = a->rect(), rb = b->rect();
    if (std::abs(ra.minX() - rb.minX()) > kColumnTolerance) return ra.minX() < rb.minX();
    if (ra.minY() != rb.minY()) return ra.minY() < rb.minY();
    return ra.minX() < rb.minX();
  });
  cached_ = buttons;
  return buttons;
}

// ---- Creation

void CpanFrame::setUp(const CopyOptions& options) {
  if (copyOptionIsPresent(options, kCopyOptionThrowawayObjects)) {
    isThrowaway_ = true;
    return;
  }
  auto self = std::static_pointer_cast<CpanFrame>(shared_from_this());
  controllers_.makeControllers(self, ControllerActivation::none);
  std::weak_ptr<CpanFrame> weakSelf = self;
  auto getUndoManager = [weakSelf]() -> platform::UndoManager* {
    auto frame = weakSelf.lock();
    return frame ? frame->undoManager() : nullptr;
  };
  metaModifiers_->setGetUndoManager(getUndoManager);
  metaModifierDefaults_->setGetUndoManager(getUndoManager);
  // A controller that is the preview controller applies each changed
  // visible modifier.
  metaModifiers_->addObserver([weakSelf](const MetaModifierChangeEvent& event) {
    auto frame = weakSelf.lock();
    if (!frame || event.kind != MetaModifierChangeEvent::Kind::didChange ||
        !frame->visibleMetaModifiers_.contains(event.metaModifier))
      return;
    if (auto* following = dynamic_cast<ModifiersFollowingController*>(frame->controllerForPreview().get()))
      following->applyModifiers({event.metaModifier});
  });
}

std::shared_ptr<CpanFrame> CpanFrame::make(const CopyOptions& options) {
  auto frame = std::make_shared<CpanFrame>();
  frame->setUp(options);
  return frame;
}

std::shared_ptr<CpanFrame> CpanFrame::makeCopy(const CpanFrame& source, const CopyOptions& options) {
  const CpanButtonsMapping* mapping = nullptr;
  if (auto found = options.find(kCopyOptionCpanButtonsMapping); found != options.end())
    if (const auto* any = found->second.getIf<platform::AnyValue>()) mapping = any->get<CpanButtonsMapping>();
  if (!mapping)
    platform::fatal("A frame is copied only with the copies of its buttons (ZQCpanButtonsMapping)");
  auto frame = std::make_shared<CpanFrame>();
  if (copyOptionIsTrue(options, kCopyOptionKeepUUIDs)) frame->uuid_ = source.uuid_;
  frame->copyFromItem(source);
  frame->setUp(options);
  Members members;
  for (const auto& member : source.members_)
    if (auto copy = mapping->find(member); copy != mapping->end() && copy->second)
      members.insert(copy->second);
  frame->storeMembersAndLink(std::move(members));
  frame->name_ = source.name_;
  frame->titleFont_ = source.titleFont_;
  frame->titleUnderlineStyle_ = source.titleUnderlineStyle_;
  frame->titleAlignment_ = source.titleAlignment_;
  frame->priority_ = source.priority_;
  frame->showsBackButton_ = source.showsBackButton_;
  frame->showsForwardButton_ = source.showsForwardButton_;
  frame->visibleMetaModifiers_ = source.visibleMetaModifiers_;
  frame->activeSpeedModifiers_ = source.activeSpeedModifiers_;
  for (const MetaModifier modifier : allMetaModifiers()) {
    frame->metaModifiers_->setValue(source.metaModifiers_->storedValue(modifier), modifier);
    frame->metaModifierDefaults_->setValue(source.metaModifierDefaults_->storedValue(modifier), modifier);
  }
  return frame;
}

std::shared_ptr<ZQCanvasItemBase> CpanFrame::copyItem() const {
  // The canvas's duplicate command leaves frames out; a page copies them
  // with the copies of their buttons.
  platform::fatal("A frame is copied only with its page");
}

CpanFrame::~CpanFrame() {
  detachFollowingControllers(controllers_);
}

// ---- Owners

std::shared_ptr<ZQControlPanelCanvas> CpanFrame::controlPanelCanvas() const {
  return std::dynamic_pointer_cast<ZQControlPanelCanvas>(canvas());
}

std::shared_ptr<ControlPanel> CpanFrame::controlPanel() const {
  auto canvas = controlPanelCanvas();
  return canvas ? std::dynamic_pointer_cast<ControlPanel>(canvas->controlPanel()) : nullptr;
}

void CpanFrame::setCanvas(const std::shared_ptr<ZQCanvas>& canvas) {
  willChangeValueForKey("controlPanelCanvas");
  CanvasItem::setCanvas(canvas);
  didChangeValueForKey("controlPanelCanvas");
  if (!isThrowaway_) updateParentControllers();
}

std::vector<std::shared_ptr<CpanButtonInterface>> CpanFrame::frameMembers() const {
  return {members_.begin(), members_.end()};
}

std::vector<std::shared_ptr<CpanButtonInterface>> CpanFrame::frameMembersInActivationOrder() const {
  auto ordered = activationOrderHelper_.orderedButtons(members_);
  return {ordered.begin(), ordered.end()};
}

std::shared_ptr<Outputable> CpanFrame::parentOutputable() const {
  return controlPanel();
}

template <class Body>
void CpanFrame::forEachControllerOf(Body&& body) const {
  forEachController([&](OutputController& controller) { body(controller); });
}

bool CpanFrame::isUndoingOrRedoing() const {
  auto* undo = undoManager();
  return undo && (undo->isUndoing() || undo->isRedoing());
}

void CpanFrame::endMetaModifierUndoCoalescing() {
  metaModifiers_->endUndoCoalescing();
  metaModifierDefaults_->endUndoCoalescing();
}

// ---- Members

void CpanFrame::reparentButton(const CpanButton& button) {
  if (const auto& cue = button.playbackCue()) cue->updateParentControllers();
  if (auto cluster = button.buttonCluster()) cluster->updateParentControllers();
}

void CpanFrame::storeMembersAndLink(Members members) {
  members_ = std::move(members);
  auto self = std::static_pointer_cast<CpanFrame>(shared_from_this());
  for (const auto& button : members_) {
    button->setFrame(self);
    reparentButton(*button);
  }
}

void CpanFrame::setMembers(Members members) {
  if (members == members_) return;
  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<CpanFrame>(shared_from_this());
    undo->registerUndo<CpanFrame>(self, [old = members_](CpanFrame& frame) { frame.setMembers(old); });
  }
  Members removed;
  Members added;
  for (const auto& button : members_)
    if (!members.contains(button)) removed.insert(button);
  for (const auto& button : members)
    if (!members_.contains(button)) added.insert(button);
  willChangeValueForKey("members");
  members_ = std::move(members);
  didChangeValueForKey("members");
  auto self = std::static_pointer_cast<CpanFrame>(shared_from_this());
  for (const auto& button : removed) {
    button->setFrame(nullptr);
    reparentButton(*button);
  }
  for (const auto& button : added) {
    button->setFrame(self);
    reparentButton(*button);
  }
  activationOrderHelper_.invalidate();
  fitToMembers();
  if (auto panel = controlPanel()) panel->setNeighborsAndExpansionEdgesNeedUpdate();
  forEachControllerOf([](OutputController& controller) {
    if (auto* following = dynamic_cast<ActiveStateFollowingController*>(&controller))
      following->updateActiveState();
  });
}

// ---- Properties

void CpanFrame::setTitleFont(std::optional<platform::FontDescriptor> font) {
  const bool guarded = !isUndoingOrRedoing();
  if (guarded) beginForeheadChange();
  changeProperty("titleFont", titleFont_, std::move(font));
  if (guarded) endForeheadChange();
}

void CpanFrame::setShowsBackButton(bool shows) {
  const bool guarded = !isUndoingOrRedoing();
  if (guarded) beginForeheadChange();
  changeProperty("showsBackButton", showsBackButton_, shows);
  if (guarded) endForeheadChange();
}

void CpanFrame::setShowsForwardButton(bool shows) {
  const bool guarded = !isUndoingOrRedoing();
  if (guarded) beginForeheadChange();
  changeProperty("showsForwardButton", showsForwardButton_, shows);
  if (guarded) endForeheadChange();
}

void CpanFrame::setPriority(std::int64_t priority) {
  const auto old = priority_;
  changeProperty("priority", priority_, priority);
  if (old == priority) return;
  forEachControllerOf([](OutputController& controller) {
    if (auto* following = dynamic_cast<PriorityFollowingController*>(&controller))
      following->priorityDidChange();
  });
}

void CpanFrame::setVisibleMetaModifiers(std::set<MetaModifier> modifiers) {
  willChangeValueForKey("visibleMetaModifiers");
  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<CpanFrame>(shared_from_this());
    undo->registerUndo<CpanFrame>(
        self, [old = visibleMetaModifiers_](CpanFrame& frame) { frame.setVisibleMetaModifiers(old); });
  }
  const bool guarded = !isUndoingOrRedoing();
  if (guarded) beginForeheadChange();
  visibleMetaModifiers_ = std::move(modifiers);
  if (guarded) endForeheadChange();
  forEachControllerOf([](OutputController& controller) {
    if (auto* following = dynamic_cast<ModifiersFollowingController*>(&controller)) {
      following->updateActiveModifiers();
      following->applyModifiers(allMetaModifierSet());
    }
  });
  didChangeValueForKey("visibleMetaModifiers");
}

void CpanFrame::setActiveSpeedModifiers(std::set<Modifier> modifiers) {
  willChangeValueForKey("activeSpeedModifiers");
  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<CpanFrame>(shared_from_this());
    undo->registerUndo<CpanFrame>(
        self, [old = activeSpeedModifiers_](CpanFrame& frame) { frame.setActiveSpeedModifiers(old); });
  }
  activeSpeedModifiers_ = std::move(modifiers);
  // In blind mode only the preview controller takes the change.
  auto preview = controllerForPreview();
  forEachControllerOf([&](OutputController& controller) {
    if (&controller != preview.get()) return;
    if (auto* following = dynamic_cast<ModifiersFollowingController*>(&controller)) {
      following->updateActiveModifiers();
      following->applyModifiers({MetaModifier::speed});
    }
  });
  didChangeValueForKey("activeSpeedModifiers");
}

// ---- Geometry

double CpanFrame::foreheadHeight() const {
  const bool controls = showsBackButton_ || showsForwardButton_ || !visibleMetaModifiers_.empty();
  if (!titleFont_) return controls ? 32 : 20;
  const auto service = ServiceSlot<TitleFontMetrics>::current();
  const auto metrics = service ? service->metricsOfFont(*titleFont_) : estimatedMetrics(*titleFont_);
  const double h = std::ceil(metrics.ascender + std::abs(metrics.descender)) + 4;
  return controls ? std::max(h, 32.0) : h;
}

platform::Rect CpanFrame::foreheadRect(platform::Rect r) const {
  const double f = foreheadHeight();
  platform::Rect result{{r.minX() - 4, r.minY() - 4 - f}, {r.size.width + 9, r.size.height + 9 + f}};
  const bool controls = showsBackButton_ || showsForwardButton_ || !visibleMetaModifiers_.empty();
  if (controls) result.size.width = std::max(result.size.width, 80.0);
  return result;
}

std::optional<platform::Rect> CpanFrame::minimumEnclosedRect() const {
  std::vector<platform::Rect> rects;
  for (const auto& member : members_) rects.push_back(member->rect());
  return foreheadRect(unionOfRects(rects));
}

void CpanFrame::fitToMembers() {
  std::vector<platform::Rect> rects;
  for (const auto& member : members_) rects.push_back(member->rect());
  const auto target = foreheadRect(unionOfRects(rects));
  const auto current = rect();
  if (current.isEmpty()) {
    setRect(target);
    return;
  }
  const auto base = savedReferenceRect_.value_or(current);
  setRect(unionOfRects({base, target}));
}

void CpanFrame::beginForeheadChange() {
  if (foreheadHeightChangeCounter_ == 0) savedForeheadHeight_ = foreheadHeight();
  ++foreheadHeightChangeCounter_;
}

void CpanFrame::endForeheadChange() {
  if (--foreheadHeightChangeCounter_ > 0) return;
  foreheadHeightChangeCounter_ = 0;
  const double height = foreheadHeight();
  if (height == savedForeheadHeight_) return;
  const double d = height - savedForeheadHeight_;
  platform::Logger::main().debug("Adjusting for forehead height change by {}.", d);
  const auto r = rect();
  setRect({{r.minX(), r.minY() - d}, {r.size.width, r.size.height + d}});
  savedForeheadHeight_ = 0;
}

void CpanFrame::memberRectDidChange() {
  if (!isWithinBulkChangeOfButtons_ && !isBeingMovedAsAWhole_) fitToMembers();
  activationOrderHelper_.invalidate();
}

void CpanFrame::beginBulkChangeOfButtons() {
  platform::softAssert(!isWithinBulkChangeOfButtons_, "");
  isWithinBulkChangeOfButtons_ = true;
}

void CpanFrame::endBulkChangeOfButtons() {
  platform::softAssert(isWithinBulkChangeOfButtons_, "");
  isWithinBulkChangeOfButtons_ = false;
  if (!isBeingMovedAsAWhole_) fitToMembers();
}

// ---- Canvas item answers

void CpanFrame::makeDefaultStyle() {
  auto panel = controlPanel();
  auto document = panel ? panel->document() : nullptr;
  if (!document) return;
  auto& area = *document->liveArea();
  area.setDefaultFrameFont(titleFont_);
  area.setDefaultFrameUnderlineStyle(titleUnderlineStyle_);
  area.setDefaultFrameAlignment(titleAlignment_);
}

void CpanFrame::resetDefaultStyle() {
  auto panel = controlPanel();
  auto document = panel ? panel->document() : nullptr;
  if (!document) return;
  auto& area = *document->liveArea();
  area.setDefaultFrameFont(std::nullopt);
  area.setDefaultFrameUnderlineStyle(0);
  area.setDefaultFrameAlignment(0);
}

std::optional<platform::FontDescriptor> CpanFrame::textFont() const {
  return titleFont_ ? titleFont_ : platform::FontDescriptor::systemFont();
}

void CpanFrame::enumerateSnappingAnchors(ZQDimension dimension, bool, const AnchorVisitor& visitor) {
  std::vector<platform::Rect> rects;
  for (const auto& member : members_) rects.push_back(member->rect());
  const auto u = unionOfRects(rects);
  bool stop = false;
  visitor(*this, SnappingAnchorTag::minYMinXItemCorner, stop,
          dimension == ZQDimension::horizontal ? u.minX() : u.minY());
}

std::string CpanFrame::description() const {
  return fmt::format("[CpanFrame: {}]", name_);
}

// ---- Undo

std::vector<std::string> CpanFrame::keysToObserveForUndo() const {
  return {"rect",           "name",     "titleFont",       "titleUnderlineStyle",
          "titleAlignment", "priority", "showsBackButton", "showsForwardButton"};
}

std::optional<std::string> CpanFrame::classLocalizedUndoActionNameForKey(std::string_view keyPath) const {
  if (keyPath == "titleFont" || keyPath == "titleUnderlineStyle" || keyPath == "titleAlignment")
    return platform::localizedString("LiveUI-UndoAction-ChangeFormatting");
  return platform::localizedString("LiveButtonGroup-UndoAction-FrameOptions");
}

// ---- Archive

void CpanFrame::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeRect(rect(), "rect");
  coder.encodeUUID(uuid_, "UUID");
  coder.encodeValue(platform::ArchiveValue::setOf(members_), "members");
  coder.encodeString(name_, "name");
  if (titleFont_) platform::encodeFont(coder, titleFont_, "titleFont");
  coder.encodeInt64(titleUnderlineStyle_, "titleUnderlineStyle");
  coder.encodeInt64(titleAlignment_, "titleAlignment");
  coder.encodeInt64(priority_, "priority");
  coder.encodeBool(showsBackButton_, "showsBackButton");
  coder.encodeBool(showsForwardButton_, "showsForwardButton");
  OutputableMetaModifiers::NamedValues visible;
  for (const MetaModifier modifier : visibleMetaModifiers_)
    visible.emplace(std::string(stringValue(modifier)), metaModifiers_->value(modifier));
  coder.encodeValue(archiveValueOfNamedValues(visible), "metaModifiers");
  std::vector<std::string> speedModifiers;
  for (const Modifier modifier : activeSpeedModifiers_) speedModifiers.emplace_back(stringValue(modifier));
  coder.encodeValue(platform::ArchiveValue::setOf(speedModifiers), "activeSpeedModifiers");
  coder.encodeValue(archiveValueOfNamedValues(metaModifierDefaults_->namedValues()), "metaModifierDefaults");
}

bool CpanFrame::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::OnRefusal;
  using platform::ValueClass;
  uuid_ = coder.decodeUUID("UUID", OnRefusal::readAsMissing).value_or(platform::UUID::random());
  setUp({});
  setRect(coder.decodeRect("rect", OnRefusal::readAsMissing).value_or(platform::Rect{}));
  name_ = coder.decodeString("name", OnRefusal::readAsMissing).value_or("");
  titleFont_ = platform::decodeFont(coder, "titleFont");
  titleUnderlineStyle_ = coder.decodeInt64("titleUnderlineStyle", OnRefusal::readAsMissing);
  titleAlignment_ = coder.decodeInt64("titleAlignment", OnRefusal::readAsMissing);
  if (coder.containsValueForKey("priority"))
    priority_ = coder.decodeInt64("priority", OnRefusal::readAsMissing);
  if (coder.decodeBool("showsPrevNextButtons", OnRefusal::readAsMissing)) {
    showsBackButton_ = showsForwardButton_ = true;
  } else {
    showsBackButton_ = coder.decodeBool("showsBackButton", OnRefusal::readAsMissing);
    showsForwardButton_ = coder.decodeBool("showsForwardButton", OnRefusal::readAsMissing);
  }
  if (coder.containsValueForKey("metaModifiers")) {
    const auto named = namedValuesFromArchiveValue(
        coder.decodeValue("metaModifiers", {ValueClass::dictionary, ValueClass::string, ValueClass::number},
                          OnRefusal::readAsMissing));
    std::set<MetaModifier> visible;
    for (const auto& [name, value] : named)
      if (auto modifier = metaModifierFromName(name)) {
        metaModifiers_->setValue(std::isnan(value) ? std::nullopt : std::optional(value), *modifier);
        visible.insert(*modifier);
      }
    std::set<Modifier> speedModifiers;
    const auto names = coder
                           .decodeValue("activeSpeedModifiers", {ValueClass::set, ValueClass::string},
                                        OnRefusal::readAsMissing)
                           .stringSet();
    if (names) {
      for (const auto& name : *names)
        if (auto modifier = modifierFromName(name)) speedModifiers.insert(*modifier);
    } else {
      platform::Logger::main().error(
          "*** WARNING: The frame \"{}\" has meta modifiers but no \"activeSpeedModifiers\"; it drives none.",
          name_);
    }
    willChangeValueForKey("visibleMetaModifiers");
    willChangeValueForKey("activeSpeedModifiers");
    visibleMetaModifiers_ = std::move(visible);
    activeSpeedModifiers_ = std::move(speedModifiers);
    didChangeValueForKey("activeSpeedModifiers");
    didChangeValueForKey("visibleMetaModifiers");
    if (coder.containsValueForKey("metaModifierDefaults"))
      metaModifierDefaults_->setNamedValues(namedValuesFromArchiveValue(coder.decodeValue(
          "metaModifierDefaults", {ValueClass::dictionary, ValueClass::string, ValueClass::number},
          OnRefusal::readAsMissing)));
  }
  Members members;
  const auto value = coder.decodeValue("members", {ValueClass::set, platform::classOf<CpanButton>()},
                                       OnRefusal::readAsMissing);
  if (auto buttons = value.objectArray<CpanButton>())
    for (auto& button : *buttons)
      if (button) members.insert(std::move(button));
  willChangeValueForKey("members");
  storeMembersAndLink(std::move(members));
  didChangeValueForKey("members");
  forEachControllerOf([](OutputController& controller) {
    if (auto* following = dynamic_cast<ActiveStateFollowingController*>(&controller))
      following->updateActiveState();
    if (auto* following = dynamic_cast<PriorityFollowingController*>(&controller))
      following->priorityDidChange();
    if (auto* following = dynamic_cast<ModifiersFollowingController*>(&controller)) {
      following->updateActiveModifiers();
      following->applyModifiers(allMetaModifierSet());
    }
  });
  fitToMembers();
  return true;
}

const platform::ObservableClass& CpanFrame::staticClass() {
  using F = CpanFrame;
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<F, CanvasItem>("ZQCpanFrame")
          .readOnly<platform::UUID>("UUID", [](const F& f) { return f.uuid_; })
          .property(
              "name", [](const F& f) { return f.name_; },
              [](F& f, std::string n) { f.setName(std::move(n)); })
          .property(
              "titleFont", [](const F& f) { return f.titleFont_; },
              [](F& f, std::optional<platform::FontDescriptor> font) { f.setTitleFont(std::move(font)); })
          .property("titleUnderlineStyle", &F::titleUnderlineStyle, &F::setTitleUnderlineStyle)
          .property("titleAlignment", &F::titleAlignment, &F::setTitleAlignment)
          .property("priority", &F::priority, &F::setPriority)
          .property("showsBackButton", &F::showsBackButton, &F::setShowsBackButton)
          .property("showsForwardButton", &F::showsForwardButton, &F::setShowsForwardButton)
          .readOnly<std::set<MetaModifier>>("visibleMetaModifiers",
                                            [](const F& f) { return f.visibleMetaModifiers_; })
          .readOnly<std::set<Modifier>>("activeSpeedModifiers",
                                        [](const F& f) { return f.activeSpeedModifiers_; });
  return description;
}

}  // namespace tarnovel
