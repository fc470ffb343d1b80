#include "app/document/LiveArea.h"

#include "app/document/Document.h"
#include "app/document/LivePages.h"
#include "app/document/ServiceSlot.h"
#include "app/document/ZQCanvas.h"
#include "app/document/ZQCueBase.h"
#include "app/document/ZQCuelistNode.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tarnovel {

namespace {

bool containsPage(const LiveArea::Pages& pages, const LiveArea::Page& page) {
  return std::find(pages.begin(), pages.end(), page) != pages.end();
}

// The curve named by "DefaultLivePageFadeCurve" among the built-in ones, else linear.
Curve livePageFadeCurve() {
  if (auto identifier = platform::Defaults::standard().stringForKey("DefaultLivePageFadeCurve"))
    if (auto catalogue = ServiceSlot<BuiltInFadeCurveCatalogue>::current())
      if (auto curve = catalogue->curveWithIdentifier(*identifier)) return *curve;
  return FadeCurveItem::linearCurve();
}

void switchPage(const LiveArea::Page& page, bool active, double time, const FadeParameters& fade) {
  auto output = page->controllerForOutput();
  auto preview = page->controllerForPreview();
  if (!output || !preview) return;
  output->setActive(active, time, fade);
  if (preview != output) preview->setActive(active, time, fade);
}

}  // namespace

void ZQLivePageBase::enumerateCues(const std::function<void(ZQCueBase& cue, bool& stop)>& visitor,
                                   bool& stop) const {
  for (const auto& button : buttons()) {
    if (auto cue = button ? button->cue() : nullptr) visitor(*cue, stop);
    if (stop) return;
  }
  if (auto widget = cuelist())
    if (auto root = widget->rootCueGroup()) root->enumerateDescendingCues(visitor, stop);
}

std::shared_ptr<LiveArea> LiveArea::make() {
  auto area = std::make_shared<LiveArea>();
  area->controllers_.makeControllers(area, ControllerActivation::atOnce);
  area->undoSupportHelper_.startObservingObject(*area);
  return area;
}

LiveArea::LiveArea() = default;

LiveArea::~LiveArea() {
  undoSupportHelper_.stopObservingObject(*this);
  controllers_.detachControllers();
}

void LiveArea::setDocument(const std::shared_ptr<Document>& document) {
  document_ = document;
  updateParentControllers();
}

platform::UndoManager* LiveArea::undoManager() const {
  auto document = this->document();
  return document ? document->undoManager() : nullptr;
}

std::shared_ptr<Outputable> LiveArea::parentOutputable() const {
  return document();
}

void LiveArea::setControlPanels(Pages pages) {
  const Pages current = controlPanels();
  auto document = this->document();
  auto* undo = undoManager();
  if (undo) {
    std::weak_ptr<LiveArea> weakSelf = std::static_pointer_cast<LiveArea>(shared_from_this());
    undo->registerUndo(this, [weakSelf, current] {
      if (auto self = weakSelf.lock()) self->setControlPanels(current);
    });
  }
  for (const auto& page : pages)
    if (page && !containsPage(current, page)) page->setDocument(document);
  for (const auto& page : current)
    if (page && !containsPage(pages, page)) page->setDocument(nullptr);
  controlPanels_.setValue(std::move(pages));
  cuesByUUID_.reset();
  if (!current.empty())
    if (auto triggers = ServiceSlot<LiveTriggersService>::current())
      triggers->setLiveBindingsNeedUpdate(true);
  if (undo) undo->setActionName(platform::localizedString("UndoAction-EditLivePages"));
}

LiveArea::Page LiveArea::selectedControlPanel() const {
  auto page = selectedControlPanel_.value();
  if (!page) platform::fatal("The live area has no selected control panel.");
  return page;
}

void LiveArea::setSelectedControlPanel(const Page& page) {
  selectControlPanel(page, modelNow(), -1);
}

void LiveArea::selectControlPanel(const Page& page, double time, double fadeDuration) {
  const Page old = selectedControlPanel_.value();
  if (page == old) return;
  auto document = this->document();
  auto* undo = undoManager();
  if (old && undo) {
    std::weak_ptr<LiveArea> weakSelf = std::static_pointer_cast<LiveArea>(shared_from_this());
    undo->registerUndo(this, [weakSelf, old] {
      if (auto self = weakSelf.lock()) self->selectControlPanel(old, modelNow(), -1);
    });
  }
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(std::string(kDocumentSelectedControlPanelWillChangeNotification), document);
  selectedControlPanel_.setValue(page);

  const double duration =
      (std::isnan(fadeDuration) || fadeDuration < 0) ? (page ? page->fadeDuration() : 0) : fadeDuration;
  const FadeCurveItem fadeIn = FadeCurveItem::make(livePageFadeCurve());
  const FadeCurveItem fadeOut = fadeIn.mirrored();
  if (old) switchPage(old, false, time, FadeParameters{duration, fadeOut});
  if (page) switchPage(page, true, time, FadeParameters{duration, fadeIn});

  if (undo) undo->setActionName(platform::localizedString("UndoAction-SelectLivePage"));
  center.post(std::string(kDocumentSelectedControlPanelDidChangeNotification), document);
}

LiveArea::Page LiveArea::controlPanelWithUUID(const std::optional<platform::UUID>& uuid) const {
  if (!uuid) return nullptr;
  for (const auto& page : controlPanels())
    if (page && page->uuid() == *uuid) return page;
  return nullptr;
}

std::shared_ptr<ZQCueBase> LiveArea::cueWithUUID(const std::optional<platform::UUID>& uuid) {
  if (!uuid) return nullptr;
  if (!cuesByUUID_) {
    std::unordered_map<platform::UUID, std::shared_ptr<ZQCueBase>> table;
    enumerateCues([&](ZQCueBase& cue, bool&) {
      table[cue.uuid()] = std::static_pointer_cast<ZQCueBase>(cue.shared_from_this());
    });
    cuesByUUID_ = std::move(table);
  }
  auto it = cuesByUUID_->find(*uuid);
  return it == cuesByUUID_->end() ? nullptr : it->second;
}

void LiveArea::enumerateCues(const std::function<void(ZQCueBase& cue, bool& stop)>& visitor) const {
  bool stop = false;
  for (const auto& page : controlPanels()) {
    if (page) page->enumerateCues(visitor, stop);
    if (stop) return;
  }
}

LiveArea::Page LiveArea::migrateCuelistToControlPanel(const ObsoleteCuelistInterface& cuelist) {
  auto factory = ServiceSlot<LivePageFactory>::current();
  if (!factory) platform::fatal("No live pages are installed: an old cuelist cannot become a page.");
  auto page = factory->makeControlPanel({});
  page->setUUID(cuelist.uuid());
  page->setName(cuelist.name());
  page->setFadeDuration(cuelist.fadeDuration());
  std::shared_ptr<ZQRootCueGroup> root;
  if (auto oldRoot = cuelist.rootCueGroup())
    root = std::dynamic_pointer_cast<ZQRootCueGroup>(
        oldRoot->copyWithOptions({{std::string(kCopyOptionKeepUUIDs), true}}));
  if (!root) root = ZQTreeNode::make<ZQRootCueGroup>();
  auto widget = factory->makeCuelistWidget(root);
  widget->setExpandedNodeUUIDs(cuelist.expandedNodeUUIDs());
  // The width of a cuelist item that shows its cross-fade slider, which a
  // new item does; the slider setting does not change the frame.
  widget->setRect(platform::Rect{{5, 7}, {600, 240}});
  widget->setShowsXfadeSlider(platform::Defaults::standard().boolForKey("ShowXfadeSlider"));
  if (auto canvas = page->canvas()) canvas->addItem(widget->canvasItem());
  return page;
}

const platform::FontDescriptor& LiveArea::regularFont() {
  static const platform::FontDescriptor font = platform::FontDescriptor::systemFont();
  return font;
}

const platform::FontDescriptor& LiveArea::semiboldFont() {
  static const platform::FontDescriptor font = platform::FontDescriptor::semiboldSystemFont();
  return font;
}

const platform::FontDescriptor& LiveArea::boldFont() {
  static const platform::FontDescriptor font = platform::FontDescriptor::boldSystemFont();
  return font;
}

std::vector<std::string> LiveArea::keysToObserveForUndo() const {
  return {"defaultButtonSize",          "defaultButtonFont",      "defaultButtonUnderlineStyle",
          "defaultButtonAlignment",     "defaultButtonColorName", "defaultFrameFont",
          "defaultFrameUnderlineStyle", "defaultFrameAlignment",  "defaultTextFont",
          "defaultTextUnderlineStyle",  "defaultTextAlignment",   "defaultTextColor"};
}

const platform::ObservableClass& LiveArea::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<LiveArea>("ZQLiveArea")
          .property("defaultButtonSize", &LiveArea::defaultButtonSize, &LiveArea::setDefaultButtonSize)
          .property("defaultButtonFont", &LiveArea::defaultButtonFont, &LiveArea::setDefaultButtonFont)
          .property("defaultButtonUnderlineStyle", &LiveArea::defaultButtonUnderlineStyle,
                    &LiveArea::setDefaultButtonUnderlineStyle)
          .property("defaultButtonAlignment", &LiveArea::defaultButtonAlignment,
                    &LiveArea::setDefaultButtonAlignment)
          .property("defaultButtonColorName", &LiveArea::defaultButtonColorName,
                    &LiveArea::setDefaultButtonColorName)
          .property("defaultFrameFont", &LiveArea::defaultFrameFont, &LiveArea::setDefaultFrameFont)
          .property("defaultFrameUnderlineStyle", &LiveArea::defaultFrameUnderlineStyle,
                    &LiveArea::setDefaultFrameUnderlineStyle)
          .property("defaultFrameAlignment", &LiveArea::defaultFrameAlignment,
                    &LiveArea::setDefaultFrameAlignment)
          .property("defaultTextFont", &LiveArea::defaultTextFont, &LiveArea::setDefaultTextFont)
          .property("defaultTextUnderlineStyle", &LiveArea::defaultTextUnderlineStyle,
                    &LiveArea::setDefaultTextUnderlineStyle)
          .property("defaultTextAlignment", &LiveArea::defaultTextAlignment,
                    &LiveArea::setDefaultTextAlignment)
          .property("defaultTextColor", &LiveArea::defaultTextColor, &LiveArea::setDefaultTextColor);
  return description;
}

std::optional<std::string> ZQLiveButtonTypeName(std::int64_t type) {
  switch (type) {
    case 0:
      return platform::localizedString("LiveButtonType-PushButton");
    case 1:
      return platform::localizedString("LiveButtonType-HorizontalFader");
    case 2:
      return platform::localizedString("LiveButtonType-VerticalFader");
    default:
      return std::nullopt;
  }
}

}  // namespace tarnovel
