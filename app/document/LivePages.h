#pragma once

// What the document model uses of the live pages and their items, which the
// control-panel subsystems build: the page (derives from ZQLivePageBase), its
// cue buttons, frames and clusters, its cuelist widget and the cuelist of
// projects from before live pages existed (read only, then turned into a
// page). The live-page factory makes new pages and cuelist widgets.

#include "app/document/Outputable.h"
#include "app/document/ZQCopyingWithOptions.h"
#include "platform/archive/Archivable.h"
#include "platform/core/Geometry.h"
#include "platform/core/UUID.h"
#include "platform/notify/ObservableObject.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tarnovel {

class Document;
class ZQCanvasItemBase;
class ZQControlPanelCanvas;
class ZQCueBase;
class ZQRootCueGroup;

// A cue button of a page.
class CpanButtonInterface {
 public:
  virtual ~CpanButtonInterface() = default;
  virtual std::shared_ptr<ZQCueBase> cue() const = 0;
};

// A frame of a page: bindings find it by its uuid ("groupUUID").
class CpanFrameInterface : public Outputable {
 public:
  virtual platform::UUID uuid() const = 0;
  // Clears the meta modifiers (and their defaults) that registered undo
  // since the last undo checkpoint.
  virtual void endMetaModifierUndoCoalescing() = 0;
};

// The cuelist widget of a page: the item that holds a cuelist's cue tree.
class CuelistWidgetInterface : public Outputable {
 public:
  // The root of the cue tree; the widget is its cuelist.
  virtual std::shared_ptr<ZQRootCueGroup> rootCueGroup() const = 0;
  // The page's document; observable as "document" on the widget's object.
  virtual std::shared_ptr<Document> document() const = 0;
  // Drops the widget's cached list of nodes after its tree changed.
  virtual void noteNodesChanged() = 0;
  // The UUIDs of the groups shown unfolded.
  virtual void setExpandedNodeUUIDs(std::set<platform::UUID> uuids) = 0;
  virtual void setRect(platform::Rect rect) = 0;
  virtual void setShowsXfadeSlider(bool shows) = 0;
  // The widget as an item of its page's canvas.
  virtual std::shared_ptr<ZQCanvasItemBase> canvasItem() = 0;
};

// The runtime base of a live page (the control-panel subsystem's
// ControlPanel derives from it): the back reference to the document, set and
// cleared by the live area, and what the model uses of a page.
class ZQLivePageBase : public platform::ObservableObject, public platform::Archivable, public Outputable {
 public:
  std::shared_ptr<Document> document() const { return document_.lock(); }
  virtual void setDocument(const std::shared_ptr<Document>& document) { document_ = document; }

  virtual platform::UUID uuid() const = 0;
  virtual void setUUID(const platform::UUID& uuid) = 0;
  virtual std::string name() const = 0;
  virtual void setName(std::string name) = 0;
  // Seconds.
  virtual double fadeDuration() const = 0;
  virtual void setFadeDuration(double seconds) = 0;

  virtual std::vector<std::shared_ptr<CpanButtonInterface>> buttons() const = 0;
  virtual std::vector<std::shared_ptr<CpanFrameInterface>> frames() const = 0;
  virtual std::vector<std::shared_ptr<Outputable>> clusters() const = 0;
  virtual std::shared_ptr<CuelistWidgetInterface> cuelist() const = 0;
  virtual std::shared_ptr<ZQControlPanelCanvas> canvas() const = 0;

  // With the flag set, first resets the meta modifiers of the page's frames
  // to their defaults; then activates, as of the time, the cues marked for
  // start-up.
  virtual void activateCuesAtStartup(bool reset, double time) = 0;
  // Switches on the cues marked for shut-down (the output curtain's last
  // look); whether the page has any.
  virtual bool activateCuesAtShutdown() = 0;
  // A copy of the page and its items and cues; the options go to the cues'
  // copies. `uuidsMap`, when given, receives each old UUID with its new one.
  virtual std::shared_ptr<ZQLivePageBase> copyWithOptions(
      const CopyOptions& options, std::map<platform::UUID, platform::UUID>* uuidsMap) const = 0;

  // Every cue of the page: the buttons' cues in order, then the cuelist's
  // cues in tree order.
  void enumerateCues(const std::function<void(ZQCueBase& cue, bool& stop)>& visitor, bool& stop) const;

 private:
  std::weak_ptr<Document> document_;
};

// The cuelist of projects from before live pages existed (archived as
// "ZQCuelist"); reading turns each into a live page.
class ObsoleteCuelistInterface : public platform::Archivable {
 public:
  virtual platform::UUID uuid() const = 0;
  virtual std::string name() const = 0;
  virtual std::shared_ptr<ZQRootCueGroup> rootCueGroup() const = 0;
  virtual std::set<platform::UUID> expandedNodeUUIDs() const = 0;
  virtual double fadeDuration() const = 0;
};

// Installed by the control-panel subsystem.
class LivePageFactory {
 public:
  virtual ~LivePageFactory() = default;
  // A new empty page (new UUID, default name and fade duration, its own
  // controllers).
  virtual std::shared_ptr<ZQLivePageBase> makeControlPanel(const CopyOptions& options) = 0;
  // A cuelist widget for a root cue group (it becomes the group's cuelist).
  virtual std::shared_ptr<CuelistWidgetInterface> makeCuelistWidget(
      const std::shared_ptr<ZQRootCueGroup>& root) = 0;
};

}  // namespace tarnovel
