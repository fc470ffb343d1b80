#pragma once

// A named set of bindings of one category (DMX input, MIDI or keys); a
// category holds several and uses one at a time. Changes of the list and of
// the name are undoable through the project's undo manager and observable
// ("bindings" as an ordered to-many key, "name").
//
//   auto configuration = BindingsConfiguration::initWithCategoryID(kMIDIBindingsCategoryID);
//   configuration->addBinding(Binding::make({{"type", "TapBeat"}}));
//
// Archive ("ZQBindingsConfiguration"): "uuid" (UUID), "name" (text, absent
// for an unnamed configuration), "categoryID" (text), "isLocked" (boolean),
// "bindings" (array of ZQBinding). A configuration without a readable UUID
// gets a new one; one naming no known category reads as none; bindings
// that cannot be read, or whose trigger belongs to another category, are
// left out; a list of another kind reads as no bindings.
//
// The bindings file (".tarnovelbindings") is a keyed archive holding the
// configuration under "bindingsConfiguration" and the writer's version under
// "appVersion"; the same archive is the configuration's pasteboard form.
//
// Threads: main thread.

#include "app/document/BindingsStore.h"
#include "platform/archive/Archivable.h"
#include "platform/notify/ObservableObject.h"

#include "platform/core/Error.h"
#include "platform/pasteboard/Pasteboard.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnovel::platform {
class UndoManager;
}  // namespace tarnovel::platform

namespace tarnovel {

class Binding;
class BindingsCategory;

class BindingsConfiguration final : public platform::ObservableObject,
                                    public BindingsConfigurationInterface,
                                    public platform::Archivable {
 public:
  // Unlocked, unnamed, a new UUID, no bindings.
  static std::shared_ptr<BindingsConfiguration> initWithCategoryID(std::string categoryID);
  // For the class registry's reader only.
  BindingsConfiguration() = default;

  platform::UUID uuid() const { return uuid_; }
  const std::optional<std::string>& name() const { return name_; }
  void setName(std::optional<std::string> name);
  const std::string& categoryID() const { return categoryID_; }
  bool isLocked() const { return isLocked_; }
  void setIsLocked(bool locked) { changeProperty("isLocked", isLocked_, locked); }

  std::shared_ptr<BindingsCategory> category() const { return category_.lock(); }
  void setCategory(const std::shared_ptr<BindingsCategory>& category) { category_ = category; }

  std::vector<std::shared_ptr<BindingInterface>> bindings() const override;
  const std::vector<std::shared_ptr<Binding>>& allBindings() const { return bindings_; }
  std::shared_ptr<BindingInterface> bindingWithUUID(const platform::UUID& uuid) const override;
  std::vector<std::shared_ptr<BindingInterface>> bindingsMatchingActionParameters(
      const ActionParameters& parameters) const override;

  // Each with undo.
  void addBinding(const std::shared_ptr<Binding>& binding);
  void insertBinding(const std::shared_ptr<Binding>& binding, std::size_t index);
  void removeBinding(const std::shared_ptr<Binding>& binding);
  void setBindings(std::vector<std::shared_ptr<Binding>> bindings);

  // The live pages window's upkeep: every binding whose action names one of
  // the UUIDs goes; for each binding naming a UUID of the map, a copy naming
  // the mapped UUID is added.
  void deleteLivePageBindingsReferencingUUIDs(const std::vector<platform::UUID>& uuids);
  void duplicateLivePageBindingsWithUUIDsMap(const std::map<platform::UUID, platform::UUID>& uuidsMap);

  // Another configuration of the same category and name with copies of the
  // bindings, under a new UUID.
  std::shared_ptr<BindingsConfiguration> copy() const;

  // Told by a binding before its trigger or action changes; calls the
  // subscribers with the binding.
  void bindingWillChange(Binding& binding);
  std::uint64_t subscribeWillChange(std::function<void(BindingsConfiguration&)> handler);
  void unsubscribeWillChange(std::uint64_t token);

  // The bindings file. A damaged or foreign file gives the file system's
  // error, the unarchiver's error or invalidArchiveError(); the configuration
  // read belongs to no category.
  static std::expected<std::shared_ptr<BindingsConfiguration>, platform::Error>
  configurationWithContentsOfURL(const std::filesystem::path& path);
  static std::expected<std::shared_ptr<BindingsConfiguration>, platform::Error> configurationWithData(
      std::span<const std::uint8_t> bytes);
  std::expected<platform::Data, platform::Error> fileData() const;
  std::expected<void, platform::Error> writeToURL(const std::filesystem::path& path) const;
  static platform::Error invalidArchiveError();

  // The pasteboard form, under kPasteboardType.
  static const std::string& pasteboardType();
  std::optional<platform::PasteboardItem> pasteboardItem() const;
  static std::shared_ptr<BindingsConfiguration> readFromPasteboardItem(const platform::PasteboardItem& item);

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  std::shared_ptr<platform::Archivable> awakeAfterDecoding(std::shared_ptr<platform::Archivable> self,
                                                           platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  platform::UndoManager* undoManager() const;
  void adopt(const std::shared_ptr<Binding>& binding);

  platform::UUID uuid_ = platform::UUID::random();
  std::optional<std::string> name_;
  std::string categoryID_;
  bool isLocked_ = false;
  std::vector<std::shared_ptr<Binding>> bindings_;
  std::map<platform::UUID, std::shared_ptr<Binding>> bindingsByUUID_;
  std::weak_ptr<BindingsCategory> category_;
  std::vector<std::pair<std::uint64_t, std::function<void(BindingsConfiguration&)>>> willChangeHandlers_;
  std::uint64_t nextToken_ = 1;
};

inline constexpr std::string_view kBindingsFileExtension = "tarnovelbindings";
inline constexpr std::string_view kBindingsConfigurationDecodingErrorDomain =
    "BindingsConfiguration.DecodingError";

}  // namespace tarnovel
