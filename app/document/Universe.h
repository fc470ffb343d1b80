#pragma once

// A universe is one output line of a project: a DMX512 universe (DMXUniverse)
// or a Philips Hue bridge (HueUniverse). The base gives every universe a
// UUID for the life of the project and a weak link to its document. The
// universes store is the document's list of them: the list in the order it
// was given, the DMX and Hue lists apart for the output side, and look-ups by
// UUID and by bridge ID.
//
// Threads: every write on the main thread. The output reads the three lists
// through atomic boxes; the table by UUID and the document links are
// main-thread data.

#include "TarnovelBase/Atomic.h"
#include "platform/archive/Archivable.h"
#include "platform/core/UUID.h"
#include "platform/notify/ObservableObject.h"

#include <compare>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnovel {

class Document;
class DMXUniverse;
class Fixture;
class HueUniverse;

inline constexpr std::string_view kDocumentUniversesDidChangeNotification = "documentUniversesDidChange";

class Universe : public platform::ObservableObject, public platform::Archivable {
 public:
  std::shared_ptr<Document> document() const { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) { document_ = document; }
  platform::UUID uuid() const { return uuid_; }

  // The text that names the universe to the user.
  virtual std::string displayName() const = 0;
  // The fixtures patched on it, in their order.
  virtual std::vector<std::shared_ptr<Fixture>> fixtures() const = 0;

 protected:
  Universe() = default;
  explicit Universe(platform::UUID uuid) : uuid_(uuid) {}
  void setUUID(platform::UUID uuid) { uuid_ = uuid; }
  // The shared decoding step: "UUID" when present (a value of another class
  // fails the read), else a fresh UUID.
  void decodeUniverseUUID(platform::KeyedUnarchiver& coder);

 private:
  std::weak_ptr<Document> document_;
  platform::UUID uuid_ = platform::UUID::random();
};

// The display order: DMX universes by index, then Hue bridges by name
// (file-browser order). Ascending means a comes before b.
std::weak_ordering compareUniversesForSorting(const Universe& a, const Universe& b);

class UniversesStore {
 public:
  using Universes = std::vector<std::shared_ptr<Universe>>;

  std::shared_ptr<Document> document() const { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) { document_ = document; }

  Universes allUniverses() const { return universes_.value(); }
  // Replaces the list: new universes get the document, dropped ones lose
  // it, the DMX and Hue lists and the table are rebuilt, and
  // "documentUniversesDidChange" is posted. The same objects in the same
  // order change nothing. Of two universes with one UUID the table keeps the
  // first.
  void setAllUniverses(Universes universes);
  std::vector<std::shared_ptr<DMXUniverse>> allDMXUniverses() const { return dmxUniverses_.value(); }
  std::vector<std::shared_ptr<HueUniverse>> allHueUniverses() const { return hueUniverses_.value(); }

  std::shared_ptr<Universe> universeWithUUID(const platform::UUID& uuid) const;
  // The first Hue universe of the list with exactly that bridge ID.
  std::shared_ptr<HueUniverse> hueUniverseWithBridgeID(std::string_view bridgeID) const;

 private:
  std::weak_ptr<Document> document_;
  Atomic<Universes> universes_;
  Atomic<std::vector<std::shared_ptr<DMXUniverse>>> dmxUniverses_;
  Atomic<std::vector<std::shared_ptr<HueUniverse>>> hueUniverses_;
  std::unordered_map<platform::UUID, std::shared_ptr<Universe>> universesByUUID_;
};

}  // namespace tarnovel
