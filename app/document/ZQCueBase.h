#pragma once

// The runtime base of the cue class (the cues subsystem's Cue derives from
// it): the links of a cue back to the cuelist node and the live-page button
// that hold it, and what the document model uses of a cue. A cue is an
// observable, archivable outputable; its name is observable ("name"), and
// its undo keys are observed by the cue node that holds it.

#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "app/document/Outputable.h"
#include "app/document/ZQCopyingWithOptions.h"
#include "platform/archive/Archivable.h"
#include "platform/coding/CodingValue.h"
#include "platform/core/UUID.h"
#include "platform/notify/ObservableObject.h"

#include <memory>
#include <optional>
#include <string>

namespace tarnovel {

class CpanButtonInterface;
class PresetInterface;
class ZQCueNode;

class ZQCueBase : public platform::ObservableObject,
                  public platform::Archivable,
                  public ZQUndoSupportingObject,
                  public Outputable {
 public:
  // The live-page button that holds the cue, if any.
  std::shared_ptr<CpanButtonInterface> button() const { return button_.lock(); }
  void setButton(const std::shared_ptr<CpanButtonInterface>& button) { button_ = button; }
  // The cuelist node that holds the cue, if any; kept by the node.
  std::shared_ptr<ZQCueNode> node() const { return node_.lock(); }
  void setNode(const std::shared_ptr<ZQCueNode>& node) { node_ = node; }

  virtual platform::UUID uuid() const = 0;
  // Observable as "name".
  virtual std::string name() const = 0;
  virtual void setName(std::string name) = 0;
  // 1.0 is full.
  virtual void setIntensity(double intensity) = 0;
  virtual bool requiresUnlockedApp() const = 0;
  virtual void setRequiresUnlockedApp(bool required) = 0;
  // The cue's own (ad-hoc) preset: the first preset of its contents whose
  // parent is its orphan presets group; none when it has none.
  virtual std::shared_ptr<PresetInterface> adHocPreset() const = 0;
  // Clears the keys and meta modifiers that registered undo since the last
  // undo checkpoint.
  virtual void endUndoCoalescing() = 0;
  // Carries an old speed setting into the cue's meta modifiers; called once
  // after the cue was read.
  virtual void migrateSpeedControl() = 0;
  // A new cue equal to this one, made with the copy options of the tree.
  virtual std::shared_ptr<ZQCueBase> copyCue(const CopyOptions& options) const = 0;
  // The property list of the cue pasteboard type (".tarnovel.cue").
  virtual std::optional<platform::CodingValue> cuePropertyList() const = 0;

  static std::string pasteboardType();  // ".tarnovel.cue"

 private:
  std::weak_ptr<CpanButtonInterface> button_;
  std::weak_ptr<ZQCueNode> node_;
};

// Makes a cue from the property list of the cue pasteboard type (none when
// the list does not make one). Installed by the cues subsystem.
class CueFactory {
 public:
  virtual ~CueFactory() = default;
  virtual std::shared_ptr<ZQCueBase> makeCueFromPropertyList(const platform::CodingValue& propertyList) = 0;
};

}  // namespace tarnovel
