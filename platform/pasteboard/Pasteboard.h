#pragma once

// The pasteboard: what copy, paste and drag and drop move around. A
// pasteboard holds items; each item holds data under type identifiers, the
// same data in several forms where the writer offers them:
//
//   PasteboardItem item;
//   item.setData("org.tarnovel.tarnovel.cue", archivedCue);         // our own form
//   item.setString(kPasteboardTypeString, cue.name());              // for other programs
//   Pasteboard& pasteboard = Pasteboard::general();
//   pasteboard.clearContents();
//   pasteboard.writeItems({item});
//
//   if (auto type = pasteboard.availableType({"org.tarnovel.tarnovel.cue"}))
//     for (const auto& item : pasteboard.items()) paste(*item.data(*type));
//
// Type identifiers are the application's reverse-domain identifier followed
// by the kind (".tarnovel.cue"), or the standard ones below. The general
// pasteboard lives in memory until the user interface installs the
// system clipboard's back end (platform/ui); named pasteboards (the drag
// pasteboard, private ones) live in memory. Thread-safe.

#include "platform/core/Data.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::platform {

inline constexpr const char* kPasteboardTypeString = "public.utf8-plain-text";
inline constexpr const char* kPasteboardTypeURL = "public.url";
inline constexpr const char* kPasteboardTypeFileURL = "public.file-url";
inline constexpr const char* kPasteboardTypeColor = "org.tarnovel.color";

inline constexpr const char* kGeneralPasteboardName = "general";
inline constexpr const char* kDragPasteboardName = "drag";

class PasteboardItem {
 public:
  // Replaces the data of the type.
  void setData(std::string type, Data data);
  void setString(std::string type, std::string_view text);
  std::optional<Data> data(std::string_view type) const;
  std::optional<std::string> string(std::string_view type) const;
  // In the order they were set.
  const std::vector<std::string>& types() const { return order_; }
  bool hasType(std::string_view type) const { return data_.find(type) != data_.end(); }
  // The first of the types that the item has.
  std::optional<std::string> availableType(const std::vector<std::string>& types) const;

  friend bool operator==(const PasteboardItem&, const PasteboardItem&) = default;

 private:
  std::map<std::string, Data, std::less<>> data_;
  std::vector<std::string> order_;
};

class Pasteboard {
 public:
  virtual ~Pasteboard() = default;

  // The system-wide pasteboard of copy and paste.
  static Pasteboard& general();
  // A pasteboard by name, made on first use ("general" is the general one).
  static std::shared_ptr<Pasteboard> withName(std::string_view name);
  // The back end of the general pasteboard (null: memory again).
  static void setGeneral(std::shared_ptr<Pasteboard> pasteboard);

  virtual std::string name() const = 0;
  // Rises with every change, also by other programs where the back end can tell.
  virtual std::int64_t changeCount() const = 0;
  // Empties the pasteboard; the new change count.
  virtual std::int64_t clearContents() = 0;
  // Adds the items after those already there; false when nothing could be written.
  virtual bool writeItems(const std::vector<PasteboardItem>& items) = 0;
  virtual std::vector<PasteboardItem> items() const = 0;

  // Every type of every item, each once, in order.
  std::vector<std::string> types() const;
  // The first of the types that some item has.
  std::optional<std::string> availableType(const std::vector<std::string>& types) const;
  bool canReadType(std::string_view type) const;
  // The first item's data of the type.
  std::optional<Data> data(std::string_view type) const;
  std::optional<std::string> string(std::string_view type) const;
  // One item with one type (clears first).
  bool setData(std::string type, Data data);
  bool setString(std::string type, std::string_view text);
};

// A pasteboard in memory: the stand-in for tests and the home of named pasteboards.
class MemoryPasteboard final : public Pasteboard {
 public:
  explicit MemoryPasteboard(std::string name = kGeneralPasteboardName);

  std::string name() const override { return name_; }
  std::int64_t changeCount() const override;
  std::int64_t clearContents() override;
  bool writeItems(const std::vector<PasteboardItem>& items) override;
  std::vector<PasteboardItem> items() const override;

  struct State;

 private:
  std::string name_;
  std::shared_ptr<State> state_;
};

}  // namespace tarnovel::platform
