#include "app/live/CpanButton.h"

#include "app/document/CurrentProject.h"
#include "app/document/Document.h"
#include "app/document/LiveArea.h"
#include "app/live/ControlPanel.h"
#include "app/live/CpanCluster.h"
#include "app/live/CpanFrame.h"
#include "app/playback/Cue.h"
#include "app/playback/CueColorHelper.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Version.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnovel {

namespace {

constexpr std::string_view kPlainTextType = "text/plain";

platform::RGBAColor fromHex(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
}

ZQCpanButtonType buttonTypeFromRaw(std::int64_t raw) {
  return raw == 1 ? ZQCpanButtonType::fader : ZQCpanButtonType::pushButton;
}

ZQCpanButtonBehavior behaviorFromRaw(std::int64_t raw) {
  return raw == 1 ? ZQCpanButtonBehavior::flash : ZQCpanButtonBehavior::toggle;
}

}  // namespace

double snappedToLivePageGrid(double value, double offset) {
  // std::round takes halves away from zero.
  return 12 * std::round((value - offset) / 12) + offset;
}

// ---- Creation

void CpanButton::takeCue(std::shared_ptr<Cue> cue, bool observes) {
  cue_ = std::move(cue);
  auto self = std::static_pointer_cast<CpanButton>(shared_from_this());
  cue_->setButton(self);
  if (!observes) return;
  std::weak_ptr<CpanButton> weakSelf = self;
  cueObservation_ = cue_->observe("visibleMetaModifiers", platform::ObservingOptions::none,
                                  [weakSelf](const platform::KeyValueChange&) {
                                    if (auto button = weakSelf.lock()) button->raiseToMinimumSize();
                                  });
}

std::shared_ptr<CpanButton> CpanButton::makeWithCue(std::shared_ptr<Cue> cue, const CopyOptions& options) {
  if (!cue) platform::fatal("A cue button needs a cue");
  auto button = std::make_shared<CpanButton>();
  button->takeCue(std::move(cue), !copyOptionIsPresent(options, kCopyOptionThrowawayObjects));
  return button;
}

std::shared_ptr<CpanButton> CpanButton::make(const CopyOptions& options) {
  auto button = makeWithCue(Cue::make(options), options);
  button->storeRect({{0, 0}, button->initialSize()});
  return button;
}

std::shared_ptr<CpanButton> CpanButton::makeCopy(const CpanButton& source, const CopyOptions& options) {
  const bool throwaway = copyOptionIsPresent(options, kCopyOptionThrowawayObjects);
  auto button = std::make_shared<CpanButton>();
  button->takeCue(Cue::makeCopy(*source.cue_, options), !throwaway);
  button->copyFromItem(source);
  button->type_ = source.type_;
  button->behavior_ = source.behavior_;
  button->isVertical_ = source.isVertical_;
  button->titleFont_ = source.titleFont_;
  button->titleUnderlineStyle_ = source.titleUnderlineStyle_;
  button->titleAlignment_ = source.titleAlignment_;
  button->colorName_ = source.colorName_;
  button->clusterRequiresSelection_ = source.clusterRequiresSelection_;
  if (!throwaway) button->updateAutoColor(false);
  return button;
}

std::shared_ptr<ZQCanvasItemBase> CpanButton::copyItem() const {
  return makeCopy(*this, {});
}

CpanButton::~CpanButton() {
  cueObservation_.invalidate();
}

std::shared_ptr<ZQCueBase> CpanButton::cue() const {
  return cue_;
}

// ---- Owners

std::shared_ptr<ZQControlPanelCanvas> CpanButton::canvas() const {
  return std::dynamic_pointer_cast<ZQControlPanelCanvas>(ZQCanvasItemBase::canvas());
}

std::shared_ptr<ControlPanel> CpanButton::controlPanel() const {
  auto canvas = this->canvas();
  return canvas ? std::dynamic_pointer_cast<ControlPanel>(canvas->controlPanel()) : nullptr;
}

std::shared_ptr<Outputable> CpanButton::cluster() const {
  return cluster_.lock();
}

std::shared_ptr<Outputable> CpanButton::frame() const {
  return frame_.lock();
}

void CpanButton::setCanvas(const std::shared_ptr<ZQCanvas>& canvas) {
  willChangeValueForKey("canvas");
  CanvasItem::setCanvas(canvas);
  didChangeValueForKey("canvas");
  // The cue hangs below the page once the button is on one.
  if (cue_) cue_->updateParentControllers();
}

// ---- Colours

const std::map<std::string, platform::RGBAColor, std::less<>>& CpanButton::namedColorTable() {
  static const std::map<std::string, platform::RGBAColor, std::less<>> table{
      {"White", {1, 1, 1, 1}},          {"Red", fromHex(0xFF0004)},     {"Orange", fromHex(0xF2440A)},
      {"Yellow", fromHex(0xE6AC00)},    {"Lime", fromHex(0x4BFA00)},    {"Green", fromHex(0x008F00)},
      {"Turquoise", fromHex(0x00D9B5)}, {"Blue", fromHex(0x003CFF)},    {"Indigo", fromHex(0x1414CC)},
      {"Purple", fromHex(0x4214CC)},    {"Magenta", fromHex(0xFF006B)}, {"Pink", fromHex(0xFF4D70)},
  };
  return table;
}

std::optional<platform::RGBAColor> CpanButton::colorForName(std::string_view name) {
  const auto& table = namedColorTable();
  if (auto found = table.find(name); found != table.end()) return found->second;
  return std::nullopt;
}

std::optional<platform::RGBAColor> CpanButton::color() const {
  if (colorName_) return colorForName(*colorName_);
  return autoColor_;
}

void CpanButton::setColorName(std::optional<std::string> name) {
  if (name == colorName_) return;
  willChangeValueForKey("color");
  changeProperty("colorName", colorName_, std::move(name));
  didChangeValueForKey("color");
  updateAutoColor(false);
  if (colorName_)
    platform::NotificationCenter::defaultCenter().post(std::string(kCpanButtonColorDidChangeNotification),
                                                       shared_from_this());
}

void CpanButton::setAutoColor(std::optional<platform::RGBAColor> color) {
  willChangeValueForKey("color");
  autoColor_ = color;
  didChangeValueForKey("color");
  platform::NotificationCenter::defaultCenter().post(std::string(kCpanButtonColorDidChangeNotification),
                                                     shared_from_this());
}

void CpanButton::updateAutoColor(bool synchronously) {
  if (colorName_ || !cue_) return;
  if (synchronously) {
    setAutoColor(CueColorHelper::determineColorFromObjects(cue_->contents()));
    return;
  }
  std::weak_ptr<CpanButton> weakSelf = std::static_pointer_cast<CpanButton>(shared_from_this());
  auto& scheduler = platform::Scheduler::real();
  scheduler.globalQueue(platform::QoS::utility)->async([weakSelf, contents = cue_->contents(), &scheduler] {
    auto color = CueColorHelper::determineColorFromObjects(contents);
    scheduler.mainQueue()->async([weakSelf, color] {
      if (auto button = weakSelf.lock()) button->setAutoColor(color);
    });
  });
}

std::string CpanButton::description() const {
  return fmt::format("[CpanButton: {}]", cue_ ? cue_->description() : std::string());
}

// ---- Cluster flag and rect follow-ups

void CpanButton::setClusterRequiresSelection(bool required) {
  const bool old = clusterRequiresSelection_;
  changeProperty("clusterRequiresSelection", clusterRequiresSelection_, required);
  if (old == required) return;
  if (auto* undo = undoManager(); undo && (undo->isUndoing() || undo->isRedoing())) return;
  if (auto cluster = cluster_.lock()) cluster->setRequiresSelection(required);
}

void CpanButton::setRect(platform::Rect rect) {
  const auto old = this->rect();
  CanvasItem::setRect(rect);
  if (rect == old) return;
  if (auto frame = frame_.lock()) frame->memberRectDidChange();
  if (auto panel = controlPanel()) panel->setNeighborsAndExpansionEdgesNeedUpdate();
}

void CpanButton::raiseToMinimumSize() {
  const auto r = rect();
  const auto minimum = minimumSize();
  const platform::Rect raised{
      r.origin, {std::max(r.size.width, minimum.width), std::max(r.size.height, minimum.height)}};
  if (raised != r) setRect(raised);
}

// ---- Neighbours

CpanButton::Touching CpanButton::computeTouchedEdges(const ItemSet& buttons) const {
  Touching touching;
  const auto r = rect();
  for (const auto& item : buttons) {
    if (!item || item.get() == this) continue;
    const auto o = item->rect();
    // Along a shared side the shorter extent must lie within the longer.
    auto within = [](double aMin, double aMax, double bMin, double bMax) {
      const double aLength = aMax - aMin, bLength = bMax - bMin;
      if (aLength <= bLength) return aMin >= bMin && aMax <= bMax;
      return bMin >= aMin && bMax <= aMax;
    };
    std::uint64_t edges = 0;
    const bool xOverlap = within(r.minX(), r.maxX(), o.minX(), o.maxX());
    const bool yOverlap = within(r.minY(), r.maxY(), o.minY(), o.maxY());
    if (o.maxY() == r.minY() && xOverlap) edges |= CpanButtonEdge::minY;
    if (o.minY() == r.maxY() && xOverlap) edges |= CpanButtonEdge::maxY;
    if (o.maxX() == r.minX() && yOverlap) edges |= CpanButtonEdge::minX;
    if (o.minX() == r.maxX() && yOverlap) edges |= CpanButtonEdge::maxX;
    if (edges) {
      touching.neighbours.insert(item);
      touching.edges |= edges;
    }
    std::uint64_t corners = 0;
    if (o.maxX() == r.minX()) {
      if (o.maxY() == r.maxY()) corners |= CpanButtonCorner::minXMaxY;
      if (o.minY() == r.minY()) corners |= CpanButtonCorner::minXMinY;
    } else if (r.maxX() == o.minX()) {
      if (o.minY() == r.minY()) corners |= CpanButtonCorner::maxXMinY;
      if (o.maxY() == r.maxY()) corners |= CpanButtonCorner::maxXMaxY;
    }
    if (o.maxY() == r.minY()) {
      if (o.minX() == r.minX()) corners |= CpanButtonCorner::minXMinY;
      if (o.maxX() == r.maxX()) corners |= CpanButtonCorner::maxXMinY;
    } else if (o.minY() == r.maxY()) {
      if (o.minX() == r.minX()) corners |= CpanButtonCorner::minXMaxY;
      if (o.maxX() == r.maxX()) corners |= CpanButtonCorner::maxXMaxY;
    }
    touching.corners |= corners;
  }
  return touching;
}

// ---- Playing

void CpanButton::performCueActivation(bool activate) {
  // The application lock is the business of the cue's controller, which
  // refuses while locked and the cue requires the unlocked application.
  auto controller = std::dynamic_pointer_cast<CueOutputControllerInterface>(cue_->controllerForPreview());
  if (!controller) return;
  if (activate)
    controller->activate(std::nullopt, std::nullopt, nullptr);
  else
    controller->deactivate(std::nullopt, std::nullopt, nullptr);
}

void CpanButton::activateCue() {
  performCueActivation(true);
}

void CpanButton::deactivateCue() {
  performCueActivation(false);
}

// ---- Canvas item answers

platform::Size CpanButton::minimumSize() const {
  const bool widgets = cue_ && !cue_->visibleMetaModifiers().empty();
  const double width = widgets && !isVertical_ ? 72 : 36;
  double height = type_ == ZQCpanButtonType::fader ? 36 : 24;
  if (widgets && isVertical_) height += 36;
  return {width, height};
}

platform::Size CpanButton::initialSize() const {
  auto document = currentProject();
  if (!document) return {120, 36};
  const auto preferred = document->liveArea()->defaultButtonSize();
  const auto minimum = minimumSize();
  constexpr double greatest = std::numeric_limits<double>::max();
  return {std::min(std::max(preferred.width, minimum.width), greatest),
          std::min(std::max(preferred.height, minimum.height), greatest)};
}

platform::Rect CpanButton::adjustedOriginForCanvas(const ZQCanvas& canvas, platform::Point origin,
                                                   platform::Size size) {
  if (!dynamic_cast<const ZQControlPanelCanvas*>(&canvas)) return {origin, size};
  return {{snappedToLivePageGrid(origin.x, 5), snappedToLivePageGrid(origin.y, 7)}, size};
}

void CpanButton::willBeginManipulation(CanvasItemManipulationKind kind) {
  if (kind != CanvasItemManipulationKind::movement && kind != CanvasItemManipulationKind::resizing) return;
  if (auto frame = frame_.lock(); frame && !frame->savedReferenceRect()) {
    const auto frameRect = frame->rect();
    if (auto* undo = frame->undoManager())
      undo->registerUndo<CpanFrame>(frame, [frameRect](CpanFrame& target) { target.setRect(frameRect); });
    frame->setSavedReferenceRect(frameRect);
  }
  CanvasItem::willBeginManipulation(kind);
}

void CpanButton::didEndManipulation(CanvasItemManipulationKind kind) {
  if (kind != CanvasItemManipulationKind::movement && kind != CanvasItemManipulationKind::resizing) return;
  if (auto frame = frame_.lock()) frame->setSavedReferenceRect(std::nullopt);
}

void CpanButton::makeDefaultStyle() {
  auto panel = controlPanel();
  auto document = panel ? panel->document() : nullptr;
  if (!document) return;
  auto& area = *document->liveArea();
  area.setDefaultButtonSize(rect().size);
  area.setDefaultButtonFont(titleFont_);
  area.setDefaultButtonUnderlineStyle(titleUnderlineStyle_);
  area.setDefaultButtonAlignment(titleAlignment_);
  area.setDefaultButtonColorName(colorName_);
}

void CpanButton::resetDefaultStyle() {
  auto panel = controlPanel();
  auto document = panel ? panel->document() : nullptr;
  if (!document) return;
  auto& area = *document->liveArea();
  area.setDefaultButtonSize({120, 36});
  area.setDefaultButtonFont(std::nullopt);
  area.setDefaultButtonUnderlineStyle(0);
  area.setDefaultButtonAlignment(0);
  area.setDefaultButtonColorName(std::nullopt);
}

std::optional<platform::FontDescriptor> CpanButton::textFont() const {
  return titleFont_ ? titleFont_ : platform::FontDescriptor::systemFont();
}

void enumerateCornerAnchors(CanvasItem& item, ZQDimension dimension,
                            const CanvasItem::AnchorVisitor& visitor) {
  const auto r = item.rect();
  const bool horizontal = dimension == ZQDimension::horizontal;
  bool stop = false;
  const std::pair<SnappingAnchorTag, double> anchors[] = {
      {SnappingAnchorTag::minYMinXItemCorner, horizontal ? r.minX() : r.minY()},
      {SnappingAnchorTag::maxYMinXItemCorner, horizontal ? r.minX() : r.maxY()},
      {SnappingAnchorTag::minYMaxXItemCorner, horizontal ? r.maxX() : r.minY()},
      {SnappingAnchorTag::maxYMaxXItemCorner, horizontal ? r.maxX() : r.maxY()},
  };
  for (const auto& [tag, location] : anchors) {
    visitor(item, tag, stop, location);
    if (stop) return;
  }
}

void CpanButton::enumerateSnappingAnchors(ZQDimension dimension, bool, const AnchorVisitor& visitor) {
  enumerateCornerAnchors(*this, dimension, visitor);
}

// ---- Undo

std::vector<std::string> CpanButton::keysToObserveForUndo() const {
  std::vector<std::string> keys{"rect",           "type",      "behavior",
                                "isVertical",     "titleFont", "titleUnderlineStyle",
                                "titleAlignment", "colorName", "clusterRequiresSelection"};
  for (auto key : {"name", "priority", "holdDuration", "fadeDuration", "fadeInDuration", "fadeOutDuration",
                   "intensityFeatures", "activateAtStartup", "activateAtShutdown", "requiresUnlockedApp",
                   "excludeFromLiveTriggers"})
    keys.push_back(std::string("cue.") + key);
  return keys;
}

std::optional<std::string> CpanButton::classLocalizedUndoActionNameForKey(std::string_view keyPath) const {
  if (keyPath == "titleFont" || keyPath == "titleUnderlineStyle" || keyPath == "titleAlignment")
    return platform::localizedString("LiveUI-UndoAction-ChangeFormatting");
  if (keyPath.starts_with("cue.") && cue_)
    if (auto name = cue_->classLocalizedUndoActionNameForKey(keyPath.substr(4))) return name;
  return platform::localizedString("Cue-UndoAction-CueOptions");
}

std::expected<void, platform::Error> CpanButton::setNilValueForKey(std::string_view key) {
  // A missing scalar keeps the value the button has.
  if (key == "behavior" || key == "type" || key == "isVertical" || key == "titleUnderlineStyle" ||
      key == "titleAlignment" || key == "clusterRequiresSelection")
    return {};
  return CanvasItem::setNilValueForKey(key);
}

// ---- Archive

void CpanButton::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeRect(rect(), "rect");
  coder.encodeObject(cue_, "cue");
  coder.encodeInt64(static_cast<std::int64_t>(type_), "type");
  coder.encodeInt64(static_cast<std::int64_t>(behavior_), "behavior");
  coder.encodeBool(isVertical_, "vertical");
  if (titleFont_) platform::encodeFont(coder, titleFont_, "titleFont");
  coder.encodeInt64(titleUnderlineStyle_, "titleUnderlineStyle");
  coder.encodeInt64(titleAlignment_, "titleAlignment");
  if (colorName_) coder.encodeString(*colorName_, "colorName");
  coder.encodeBool(clusterRequiresSelection_, "clusterRequiresSelection");
}

bool CpanButton::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::OnRefusal;
  auto cue = coder.decodeObjectOfClass<Cue>("cue", OnRefusal::readAsMissing);
  if (!cue) {
    platform::Logger::main().error("*** ERROR: A live-page button without a readable cue was not read.");
    return false;
  }
  takeCue(std::move(cue), true);
  setRect(coder.decodeRect("rect", OnRefusal::readAsMissing).value_or(platform::Rect{}));
  type_ = buttonTypeFromRaw(coder.decodeInt64("type", OnRefusal::readAsMissing));
  behavior_ = behaviorFromRaw(coder.decodeInt64("behavior", OnRefusal::readAsMissing));
  isVertical_ = coder.decodeBool("vertical", OnRefusal::readAsMissing);
  titleFont_ = platform::decodeFont(coder, "titleFont");
  titleUnderlineStyle_ = coder.decodeInt64("titleUnderlineStyle", OnRefusal::readAsMissing);
  titleAlignment_ = coder.decodeInt64("titleAlignment", OnRefusal::readAsMissing);
  colorName_ = coder.decodeString("colorName", OnRefusal::readAsMissing);
  clusterRequiresSelection_ = coder.decodeBool("clusterRequiresSelection", OnRefusal::readAsMissing);
  raiseToMinimumSize();
  cue_->migrateSpeedControl();
  updateAutoColor(false);
  return true;
}

// ---- Pasteboard

std::string CpanButton::pasteboardType() {
  return "org.tarnovel.tarnovel.cpanbutton";
}

std::vector<std::string> CpanButton::writableTypesForPasteboard() const {
  return {pasteboardType(), ZQCueBase::pasteboardType(), std::string(kPlainTextType)};
}

std::vector<std::string> CpanButton::readableTypesForPasteboard() {
  return {pasteboardType(), ZQCueBase::pasteboardType()};
}

std::optional<platform::CodingValue> CpanButton::pasteboardPropertyListForType(std::string_view type) const {
  if (type == ZQCueBase::pasteboardType() || type == kPlainTextType)
    return cue_->pasteboardPropertyListForType(type);
  if (type != pasteboardType()) return std::nullopt;
  platform::CodingDictionary list;
  list.set("version", std::string(platform::kBuildVersion));
  list.set("rect", platform::stringFromRect(rect()));
  if (auto cueList = cue_->cuePropertyList()) list.set("cue", std::move(*cueList));
  if (titleFont_)
    if (auto data = platform::KeyedArchiver::archivedData(platform::ArchivedFont::make(*titleFont_)))
      list.set("titleFont", std::move(*data));
  list.set("type", static_cast<std::int64_t>(type_));
  list.set("behavior", static_cast<std::int64_t>(behavior_));
  list.set("isVertical", isVertical_);
  list.set("titleUnderlineStyle", titleUnderlineStyle_);
  list.set("titleAlignment", titleAlignment_);
  if (colorName_) list.set("colorName", *colorName_);
  list.set("clusterRequiresSelection", clusterRequiresSelection_);
  return platform::CodingValue(std::move(list));
}

std::shared_ptr<CpanButton> CpanButton::initWithPasteboardPropertyList(const platform::CodingValue& list,
                                                                       std::string_view type) {
  if (type == ZQCueBase::pasteboardType()) {
    auto cue = Cue::initFromPropertyList(list, type);
    if (!cue) return nullptr;
    auto button = makeWithCue(std::move(cue));
    button->setRect({{-5000, -5000}, button->initialSize()});
    return button;
  }
  if (type != pasteboardType()) return nullptr;
  const auto* dictionary = list.dictionaryValue();
  if (!dictionary) return nullptr;
  const auto* cueList = dictionary->find("cue");
  const auto* rectText = dictionary->find("rect");
  if (!cueList || !rectText || !rectText->stringValue()) return nullptr;
  const auto rect = platform::rectFromString(*rectText->stringValue());
  if (!rect) return nullptr;
  auto cue = Cue::initFromPropertyList(*cueList, ZQCueBase::pasteboardType());
  if (!cue) return nullptr;
  auto button = makeWithCue(std::move(cue));
  button->setRect(*rect);
  if (const auto* fontData = dictionary->find("titleFont"); fontData && fontData->dataValue()) {
    auto font =
        platform::KeyedUnarchiver::unarchivedObjectOfClass<platform::ArchivedFont>(*fontData->dataValue());
    button->titleFont_ = font && *font ? std::optional((*font)->font()) : std::nullopt;
  }
  // Each present value goes through its setter; an absent one keeps the
  // initial value (and an absent colour name the automatic colour).
  auto integer = [&](std::string_view key) -> std::optional<std::int64_t> {
    const auto* value = dictionary->find(key);
    return value ? value->int64Value() : std::nullopt;
  };
  auto boolean = [&](std::string_view key) -> std::optional<bool> {
    const auto* value = dictionary->find(key);
    if (!value) return std::nullopt;
    if (auto flag = value->boolValue()) return flag;
    if (auto number = value->int64Value()) return *number != 0;
    return std::nullopt;
  };
  if (auto value = integer("type")) button->setButtonType(buttonTypeFromRaw(*value));
  if (auto value = integer("behavior")) button->setBehavior(behaviorFromRaw(*value));
  if (auto value = boolean("isVertical")) button->setIsVertical(*value);
  if (auto value = integer("titleUnderlineStyle")) button->setTitleUnderlineStyle(*value);
  if (auto value = integer("titleAlignment")) button->setTitleAlignment(*value);
  if (const auto* value = dictionary->find("colorName"); value && value->stringValue())
    button->setColorName(*value->stringValue());
  if (auto value = boolean("clusterRequiresSelection")) button->setClusterRequiresSelection(*value);
  return button;
}

const platform::ObservableClass& CpanButton::staticClass() {
  using B = CpanButton;
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<B, CanvasItem>("ZQCpanButton")
          .property("rect", &B::rect, [](B& b, platform::Rect r) { b.setRect(r); })
          .readOnly<std::shared_ptr<Cue>>("cue", [](const B& b) { return b.cue_; })
          .readOnly<std::shared_ptr<ZQCanvas>>("canvas",
                                               [](const B& b) { return b.ZQCanvasItemBase::canvas(); })
          .property("type", &B::buttonType, &B::setButtonType)
          .property("behavior", &B::behavior, &B::setBehavior)
          .property("isVertical", &B::isVertical, &B::setIsVertical)
          .property(
              "titleFont", [](const B& b) { return b.titleFont_; },
              [](B& b, std::optional<platform::FontDescriptor> f) { b.setTitleFont(std::move(f)); })
          .property("titleUnderlineStyle", &B::titleUnderlineStyle, &B::setTitleUnderlineStyle)
          .property("titleAlignment", &B::titleAlignment, &B::setTitleAlignment)
          .property(
              "colorName", [](const B& b) { return b.colorName_; },
              [](B& b, std::optional<std::string> n) { b.setColorName(std::move(n)); })
          .property("clusterRequiresSelection", &B::clusterRequiresSelection, &B::setClusterRequiresSelection)
          .property("touchedEdges", &B::touchedEdges, &B::setTouchedEdges)
          .property("touchedCorners", &B::touchedCorners, &B::setTouchedCorners)
          .readOnly<bool>("isInCluster", [](const B& b) { return b.isInCluster(); })
          .readOnly<std::optional<platform::RGBAColor>>("color", [](const B& b) { return b.color(); });
  return description;
}

}  // namespace tarnovel
