#pragma once

// A project's external-control bindings, in three categories (DMX input,
// MIDI, keys), and the questions asked across all of them: the category of
// an identifier, the binding of a UUID, and the bindings that point at a
// preset, a sequence or a live-page frame. The categories, their
// configurations and bindings belong to the external-control model, which
// implements the three interfaces below.
//
// Every search runs through the categories in the order DMX, MIDI, key;
// within a category through its configurations in order and through each
// configuration's bindings in order; results are concatenated in that order.
//
// Threads: main thread; the store has no lock of its own.

#include "platform/archive/Archivable.h"
#include "platform/core/UUID.h"
#include "platform/notify/PropertyValue.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class Document;
class PresetInterface;
class SequenceInterface;

inline constexpr std::string_view kDMXBindingsCategoryID = "ZQDMXBindingsCategory";
inline constexpr std::string_view kMIDIBindingsCategoryID = "ZQMIDIBindingsCategory";
inline constexpr std::string_view kKeyBindingsCategoryID = "ZQKeyBindingsCategory";

// An action's parameters by name ("presetUUID", "sequenceUUID", "groupUUID",
// whose values are UUIDs).
using ActionParameters = platform::UserInfo;

class BindingInterface {
 public:
  virtual ~BindingInterface() = default;
  virtual platform::UUID uuid() const = 0;
  virtual ActionParameters actionParameters() const = 0;
};

class BindingsConfigurationInterface {
 public:
  virtual ~BindingsConfigurationInterface() = default;
  virtual std::vector<std::shared_ptr<BindingInterface>> bindings() const = 0;
  virtual std::shared_ptr<BindingInterface> bindingWithUUID(const platform::UUID& uuid) const = 0;
  // The bindings whose action has every given parameter with an equal value,
  // in binding order.
  virtual std::vector<std::shared_ptr<BindingInterface>> bindingsMatchingActionParameters(
      const ActionParameters& parameters) const = 0;
};

// Archived by the project under its own key (see BindingsStore::encode).
class BindingsCategoryInterface : public platform::Archivable {
 public:
  virtual std::string identifier() const = 0;
  virtual std::vector<std::shared_ptr<BindingsConfigurationInterface>> configurations() const = 0;
  virtual std::shared_ptr<BindingsConfigurationInterface> currentConfiguration() const = 0;
  virtual std::shared_ptr<Document> document() const = 0;
  virtual void setDocument(const std::shared_ptr<Document>& document) = 0;
};

// Makes a new category of an identifier (one first configuration, no document
// yet). Installed by the external-control model.
class BindingsCategoryFactory {
 public:
  virtual ~BindingsCategoryFactory() = default;
  virtual std::shared_ptr<BindingsCategoryInterface> makeCategory(std::string_view identifier) = 0;
};

// Whether a binding's action has every wanted parameter with an equal value
// (an empty set of wanted parameters matches every binding).
bool actionParametersMatch(const ActionParameters& actionParameters, const ActionParameters& wanted);

class BindingsStore {
 public:
  using Bindings = std::vector<std::shared_ptr<BindingInterface>>;
  using Category = std::shared_ptr<BindingsCategoryInterface>;

  // The store is only ever made with its three categories.
  BindingsStore(Category dmxCategory, Category midiCategory, Category keyCategory);

  const Category& dmxCategory() const { return dmxCategory_; }
  const Category& midiCategory() const { return midiCategory_; }
  const Category& keyCategory() const { return keyCategory_; }
  // DMX, MIDI, key.
  std::vector<Category> categories() const { return {dmxCategory_, midiCategory_, keyCategory_}; }
  // Exact identifier match; any other text gives none.
  Category categoryWithID(std::string_view identifier) const;

  std::shared_ptr<BindingInterface> bindingWithUUID(const platform::UUID& uuid) const;
  // Across every configuration, current or not.
  Bindings findBindingsReferencingPreset(const PresetInterface& preset) const;
  Bindings findBindingsReferencingSequence(const SequenceInterface& sequence) const;
  // The bindings whose "groupUUID" is the frame's uuid, through each
  // configuration's own match.
  Bindings bindingsForGroup(const platform::UUID& frameUUID) const;
  // Only each category's current configuration.
  Bindings bindingsMatchingActionParameters(const ActionParameters& parameters) const;

  // The project's form: the categories under "DMXBindingsCategory",
  // "MIDIBindingsCategory" and "keyBindingsCategory". Reading makes a new
  // category (through the installed factory) for each that is absent or not
  // a category, and gives every category the document.
  void encode(platform::KeyedArchiver& coder) const;
  static std::shared_ptr<BindingsStore> decode(platform::KeyedUnarchiver& coder,
                                               const std::shared_ptr<Document>& document);
  // A new project's store: three new categories with the document.
  static std::shared_ptr<BindingsStore> makeNew(const std::shared_ptr<Document>& document);

 private:
  Bindings findBindingsWithParameter(std::string_view name, const std::optional<platform::UUID>& uuid) const;

  Category dmxCategory_;
  Category midiCategory_;
  Category keyCategory_;
};

}  // namespace tarnovel
