#pragma once

// Three small stores of a project: the effect templates the user saved in it,
// the user's fade curves, and the merge mode chosen per feature. Each is made
// empty by the document and holds a weak reference back to it; each changes
// on the main thread only and registers its changes with the document's
// undo manager. A store whose document is gone does nothing on the change
// requests that need the document.

#include "TarnovelBase/Curve.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "platform/archive/Archivable.h"
#include "platform/coding/CodingError.h"
#include "platform/core/Data.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace tarnovel::platform {
class Encoder;
class Decoder;
class KeyedArchiver;
class KeyedUnarchiver;
}  // namespace tarnovel::platform

namespace tarnovel {

class Document;

inline constexpr std::string_view kDocumentEffectTemplatesDidChangeNotification =
    "documentEffectTemplatesDidChange";

// A saved effect template as the store holds it (the effect runtime's
// EffectTemplate derives from it). Two templates are equal by the template's
// own equality, which is the object's identity unless a class says otherwise.
class EffectTemplateInterface : public platform::Archivable {
 public:
  virtual bool isEqualToTemplate(const EffectTemplateInterface& other) const { return this == &other; }
};

class DocumentEffectTemplatesStore : public std::enable_shared_from_this<DocumentEffectTemplatesStore> {
 public:
  using Template = std::shared_ptr<EffectTemplateInterface>;

  std::shared_ptr<Document> document() const { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) { document_ = document; }

  // In the order they were added.
  const std::vector<Template>& allEffectTemplates() const { return allEffectTemplates_; }
  // Used by the project reader: no undo, no notification.
  void setAllEffectTemplates(std::vector<Template> templates) { allEffectTemplates_ = std::move(templates); }

  // Appends, with undo named "UndoAction-AddEffectTemplate", and posts
  // "documentEffectTemplatesDidChange".
  void addEffectTemplate(const Template& effectTemplate);
  // Removes the first equal template (none when there is none), with an undo
  // that appends it again, named "UndoAction-RemoveEffectTemplate", and posts.
  void removeEffectTemplate(const Template& effectTemplate);

  // The project's form: the list under a key ("effectTemplates"). Reading
  // inside a read of the project: a list of another kind fails the read;
  // none when the key is absent.
  void encodeTemplates(platform::KeyedArchiver& coder, std::string_view key) const;
  static std::optional<std::vector<Template>> decodeTemplates(platform::KeyedUnarchiver& coder,
                                                              std::string_view key);

 private:
  std::weak_ptr<Document> document_;
  std::vector<Template> allEffectTemplates_;
};

class FadeCurvesStore : public std::enable_shared_from_this<FadeCurvesStore> {
 public:
  std::shared_ptr<Document> document() const { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) { document_ = document; }

  const std::vector<Curve>& curves() const { return curves_; }
  // Registers the undo of the previous list (which registers the redo the
  // same way) when the document has an undo manager; no name, no notification.
  void setCurves(std::vector<Curve> curves);

  // The project's form of a list of curves: the binary property list of its
  // keyed serialised form.
  static std::expected<platform::Data, platform::CodingError> propertyListOfCurves(
      const std::vector<Curve>& curves);
  static std::expected<std::vector<Curve>, platform::CodingError> curvesFromPropertyList(
      std::span<const std::uint8_t> data);

 private:
  std::weak_ptr<Document> document_;
  std::vector<Curve> curves_;
};

class FeatureSettingsStore : public std::enable_shared_from_this<FeatureSettingsStore> {
 public:
  std::shared_ptr<Document> document() const { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) { document_ = document; }

  // The entry of the feature, or `standard`.
  MergeMode mixingMode(const Feature& feature) const;
  // Undoable (when the document has an undo manager); an effective change
  // resets the output session for the document. The caller names the undo
  // action ("FeatureActionMenu-MergeMode").
  void setMixingMode(MergeMode mode, const Feature& feature);
  // The features set to `htp` (an absent entry means `standard`). The output
  // session reads it when it builds its merge-mode map.
  const std::map<Feature, MergeMode>& mixingModesDict() const { return mixingModesDict_; }

  // The keyed form {"mixingModesDict": {feature text: raw merge mode}};
  // reading keeps the `htp` entries of features it can name and drops the
  // rest (logged).
  void encode(platform::Encoder& encoder) const;
  void decodeInto(platform::Decoder& decoder);

 private:
  std::weak_ptr<Document> document_;
  std::map<Feature, MergeMode> mixingModesDict_;
};

// For two custom features: whether the first identifier sorts before the
// second with digit runs compared by value, without a locale. Asked of a
// standard feature it stops the program.
bool compareCustomFeatureNames(const Feature& first, const Feature& second);

}  // namespace tarnovel
