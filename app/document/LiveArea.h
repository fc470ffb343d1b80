#pragma once

// The part of a project from which the show is run: the ordered live pages,
// the one page that is selected and shown, the style defaults that new
// buttons, frames and text items start with, and every cue of the pages by
// UUID. The live area is an outputable whose controllers sit between the
// document's and the pages'.
//
// Switching pages fades the previous page out and the new one in, with the
// new page's fade duration and the fade curve of "DefaultLivePageFadeCurve";
// the switch is undoable and announced before and after.
//
//   area->selectControlPanel(page, modelNow(), -1);   // -1: the page's own fade duration
//   auto cue = area->cueWithUUID(uuid);
//
// Threads: main thread. The controllers, the page list and the selection are
// atomic boxes because output code reads them.

#include "TarnovelBase/Atomic.h"
#include "TarnovelBase/Curve.h"
#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "app/document/Outputable.h"
#include "platform/core/Geometry.h"
#include "platform/core/UUID.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/RGBAColor.h"
#include "platform/notify/ObservableObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnovel {

class Document;
class ObsoleteCuelistInterface;
class ZQCueBase;
class ZQLivePageBase;

inline constexpr std::string_view kDocumentSelectedControlPanelWillChangeNotification =
    "documentSelectedControlPanelWillChange";
inline constexpr std::string_view kDocumentSelectedControlPanelDidChangeNotification =
    "documentSelectedControlPanelDidChange";

// The Ableton Live triggers of the application, which are made again after
// the pages changed. Installed by the beat clock.
class LiveTriggersService {
 public:
  virtual ~LiveTriggersService() = default;
  virtual void setLiveBindingsNeedUpdate(bool needsUpdate) = 0;
};

// The built-in fade curves by identifier ("linear", "easeInOutSine", ...).
// Installed by the fade curves subsystem.
class BuiltInFadeCurveCatalogue {
 public:
  virtual ~BuiltInFadeCurveCatalogue() = default;
  virtual std::optional<Curve> curveWithIdentifier(std::string_view identifier) const = 0;
};

class LiveArea final : public platform::ObservableObject, public ZQUndoSupportingObject, public Outputable {
 public:
  using Page = std::shared_ptr<ZQLivePageBase>;
  using Pages = std::vector<Page>;

  // With its controllers (switched on at once) and its undo observation.
  static std::shared_ptr<LiveArea> make();
  LiveArea();
  ~LiveArea() override;

  std::shared_ptr<Document> document() const { return document_.lock(); }
  // Stores the reference, then links the controllers below the document's.
  void setDocument(const std::shared_ptr<Document>& document);
  platform::UndoManager* undoManager() const override;

  // ---- Pages

  Pages controlPanels() const { return controlPanels_.value(); }
  // Undoable ("UndoAction-EditLivePages"); new pages get the document,
  // dropped ones lose it (by identity).
  void setControlPanels(Pages pages);
  // A project always has one once it is set up; asking before is a
  // programming error.
  Page selectedControlPanel() const;
  // None before a page was selected.
  Page selectedControlPanelIfAny() const { return selectedControlPanel_.value(); }
  // selectControlPanel with now and the page's own fade duration.
  void setSelectedControlPanel(const Page& page);
  // Switches pages as of `time` (seconds since the reference date); a
  // negative (or NaN) fade duration stands for the new page's own.
  void selectControlPanel(const Page& page, double time, double fadeDuration);
  Page controlPanelWithUUID(const std::optional<platform::UUID>& uuid) const;

  // ---- Cues

  std::shared_ptr<ZQCueBase> cueWithUUID(const std::optional<platform::UUID>& uuid);
  // Drops the cues-by-UUID cache (after a cuelist's or a page's cues changed).
  void noteCuesChanged() { cuesByUUID_.reset(); }
  // Each page in order: its buttons' cues, then its cuelist's cues.
  void enumerateCues(const std::function<void(ZQCueBase& cue, bool& stop)>& visitor) const;

  // A new page made from an obsolete cuelist, keeping its UUID, name, fade
  // duration and every cue's UUID.
  static Page migrateCuelistToControlPanel(const ObsoleteCuelistInterface& cuelist);

  // ---- Style defaults of new items (undoable, without an action name)

  platform::Size defaultButtonSize() const { return defaultButtonSize_; }
  void setDefaultButtonSize(platform::Size size) {
    changeProperty("defaultButtonSize", defaultButtonSize_, size);
  }
  const std::optional<platform::FontDescriptor>& defaultButtonFont() const { return defaultButtonFont_; }
  void setDefaultButtonFont(std::optional<platform::FontDescriptor> font) {
    changeProperty("defaultButtonFont", defaultButtonFont_, std::move(font));
  }
  std::int64_t defaultButtonUnderlineStyle() const { return defaultButtonUnderlineStyle_; }
  void setDefaultButtonUnderlineStyle(std::int64_t style) {
    changeProperty("defaultButtonUnderlineStyle", defaultButtonUnderlineStyle_, style);
  }
  std::int64_t defaultButtonAlignment() const { return defaultButtonAlignment_; }
  void setDefaultButtonAlignment(std::int64_t alignment) {
    changeProperty("defaultButtonAlignment", defaultButtonAlignment_, alignment);
  }
  const std::optional<std::string>& defaultButtonColorName() const { return defaultButtonColorName_; }
  void setDefaultButtonColorName(std::optional<std::string> name) {
    changeProperty("defaultButtonColorName", defaultButtonColorName_, std::move(name));
  }
  const std::optional<platform::FontDescriptor>& defaultFrameFont() const { return defaultFrameFont_; }
  void setDefaultFrameFont(std::optional<platform::FontDescriptor> font) {
    changeProperty("defaultFrameFont", defaultFrameFont_, std::move(font));
  }
  std::int64_t defaultFrameUnderlineStyle() const { return defaultFrameUnderlineStyle_; }
  void setDefaultFrameUnderlineStyle(std::int64_t style) {
    changeProperty("defaultFrameUnderlineStyle", defaultFrameUnderlineStyle_, style);
  }
  std::int64_t defaultFrameAlignment() const { return defaultFrameAlignment_; }
  void setDefaultFrameAlignment(std::int64_t alignment) {
    changeProperty("defaultFrameAlignment", defaultFrameAlignment_, alignment);
  }
  const std::optional<platform::FontDescriptor>& defaultTextFont() const { return defaultTextFont_; }
  void setDefaultTextFont(std::optional<platform::FontDescriptor> font) {
    changeProperty("defaultTextFont", defaultTextFont_, std::move(font));
  }
  std::int64_t defaultTextUnderlineStyle() const { return defaultTextUnderlineStyle_; }
  void setDefaultTextUnderlineStyle(std::int64_t style) {
    changeProperty("defaultTextUnderlineStyle", defaultTextUnderlineStyle_, style);
  }
  std::int64_t defaultTextAlignment() const { return defaultTextAlignment_; }
  void setDefaultTextAlignment(std::int64_t alignment) {
    changeProperty("defaultTextAlignment", defaultTextAlignment_, alignment);
  }
  platform::RGBAColor defaultTextColor() const { return defaultTextColor_; }
  void setDefaultTextColor(platform::RGBAColor color) {
    changeProperty("defaultTextColor", defaultTextColor_, color);
  }

  // The fonts pages and items fall back to where a default font is none.
  static const platform::FontDescriptor& regularFont();
  static const platform::FontDescriptor& semiboldFont();
  static const platform::FontDescriptor& boldFont();

  std::vector<std::string> keysToObserveForUndo() const override;

  // ---- Outputable
  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForOutput(std::shared_ptr<OutputController> controller) {
    controllers_.setOutput(std::move(controller));
  }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllers_.setPreview(std::move(controller));
  }
  std::shared_ptr<Outputable> parentOutputable() const override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  std::weak_ptr<Document> document_;
  platform::Size defaultButtonSize_{120, 36};
  std::optional<platform::FontDescriptor> defaultButtonFont_;
  std::int64_t defaultButtonUnderlineStyle_ = 0;
  std::int64_t defaultButtonAlignment_ = 0;
  std::optional<std::string> defaultButtonColorName_;
  std::optional<platform::FontDescriptor> defaultFrameFont_;
  std::int64_t defaultFrameUnderlineStyle_ = 0;
  std::int64_t defaultFrameAlignment_ = 0;
  std::optional<platform::FontDescriptor> defaultTextFont_;
  std::int64_t defaultTextUnderlineStyle_ = 0;
  std::int64_t defaultTextAlignment_ = 0;
  platform::RGBAColor defaultTextColor_ = platform::RGBAColor::white();
  OutputControllerBoxes controllers_;
  ZQUndoSupportHelper undoSupportHelper_;
  Atomic<Pages> controlPanels_;
  Atomic<Page> selectedControlPanel_;
  std::optional<std::unordered_map<platform::UUID, std::shared_ptr<ZQCueBase>>> cuesByUUID_;
};

// The localized names of the live button types 0, 1 and 2 (push button,
// horizontal and vertical fader); none for any other number.
std::optional<std::string> ZQLiveButtonTypeName(std::int64_t type);

}  // namespace tarnovel
