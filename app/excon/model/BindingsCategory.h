#pragma once

// The bindings of one kind of external control in a project: DMX input
// ("ZQDMXBindingsCategory"), MIDI ("ZQMIDIBindingsCategory") or keys
// ("ZQKeyBindingsCategory"). A category holds its configurations in order,
// always at least one, uses one of them (the current configuration) and may
// hold the configuration generated for a live set (the live configuration).
//
//   auto midi = BindingsCategory::initWithID(kMIDIBindingsCategoryID);
//   midi->setCurrentConfiguration(midi->configurations()[1]);   // undoable, posted
//
// Changing the current configuration names the undo action
// "BindingsConfigurationsUndoAction-SelectConfiguration" and posts
// "bindingsCategoryCurrentConfigurationDidChange" with the category. Adding
// and removing configurations are undoable; "configurations",
// "currentConfiguration" and "liveBindingsConfiguration" are observable.
//
// Archive ("ZQBindingsCategory"; the project keeps its three under
// "DMXBindingsCategory", "MIDIBindingsCategory" and "keyBindingsCategory"):
// "id" (text), "configurations" (array of ZQBindingsConfiguration),
// "currentConfigurationUUID" (UUID) and "liveBindingsConfiguration" (a
// ZQBindingsConfiguration, absent when there is none). An archive without a
// known identifier reads as none (the project then makes a new category);
// one without readable configurations gets one new configuration; a current
// UUID that names none of them selects the first.
//
// Threads: main thread.

#include "app/document/BindingsStore.h"
#include "platform/archive/Archivable.h"
#include "platform/notify/ObservableObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::platform {
class UndoManager;
}  // namespace tarnovel::platform

namespace tarnovel {

class BindingsConfiguration;

inline constexpr std::string_view kBindingsCategoryCurrentConfigurationDidChangeNotification =
    "bindingsCategoryCurrentConfigurationDidChange";

class BindingsCategory final : public platform::ObservableObject, public BindingsCategoryInterface {
 public:
  // One first configuration, no live configuration, no document yet. An
  // identifier other than the three is a programming error.
  static std::shared_ptr<BindingsCategory> initWithID(std::string_view identifier);
  // For the class registry's reader only.
  BindingsCategory() = default;

  std::string identifier() const override { return identifier_; }
  std::vector<std::shared_ptr<BindingsConfigurationInterface>> configurations() const override;
  const std::vector<std::shared_ptr<BindingsConfiguration>>& allConfigurations() const {
    return configurations_;
  }
  std::shared_ptr<BindingsConfigurationInterface> currentConfiguration() const override;
  const std::shared_ptr<BindingsConfiguration>& current() const { return currentConfiguration_; }
  // A configuration that is not one of the category's is refused (false).
  bool setCurrentConfiguration(const std::shared_ptr<BindingsConfiguration>& configuration);
  const std::shared_ptr<BindingsConfiguration>& liveBindingsConfiguration() const {
    return liveConfiguration_;
  }
  void setLiveBindingsConfiguration(std::shared_ptr<BindingsConfiguration> configuration);
  std::shared_ptr<BindingsConfiguration> configurationWithUUID(const platform::UUID& uuid) const;

  // Each with undo. Removing the current configuration makes the first of
  // the rest current; the last configuration is never removed (false).
  void addConfiguration(const std::shared_ptr<BindingsConfiguration>& configuration);
  // Replaces the list (undo named "BindingsConfigurationsUndoAction-
  // EditConfigurations"); removed configurations leave the category, and
  // when the current one goes the first of the new list becomes current. An
  // empty list is refused (false); a configuration of another category is a
  // programming error.
  bool setConfigurations(std::vector<std::shared_ptr<BindingsConfiguration>> configurations);
  bool removeConfiguration(const std::shared_ptr<BindingsConfiguration>& configuration);

  std::shared_ptr<Document> document() const override { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) override { document_ = document; }

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  std::shared_ptr<platform::Archivable> awakeAfterDecoding(std::shared_ptr<platform::Archivable> self,
                                                           platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  void insertConfiguration(const std::shared_ptr<BindingsConfiguration>& configuration, std::size_t index);
  platform::UndoManager* undoManager() const;

  std::string identifier_;
  std::vector<std::shared_ptr<BindingsConfiguration>> configurations_;
  std::shared_ptr<BindingsConfiguration> currentConfiguration_;
  std::shared_ptr<BindingsConfiguration> liveConfiguration_;
  std::weak_ptr<Document> document_;
};

// Makes the project's new categories (installed at start-up).
class BindingsCategoryMaker final : public BindingsCategoryFactory {
 public:
  std::shared_ptr<BindingsCategoryInterface> makeCategory(std::string_view identifier) override {
    return BindingsCategory::initWithID(identifier);
  }
};

// Registers "ZQBindingsCategory", "ZQBindingsConfiguration", "ZQBinding"
// and the trigger classes (and the document's classes); calling it again
// changes nothing.
void registerExconModelArchivedClasses();
// Installs BindingsCategoryMaker as the project's category factory.
void installBindingsCategoryFactory();

}  // namespace tarnovel
