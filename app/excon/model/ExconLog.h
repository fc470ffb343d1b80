#pragma once

// The external-control log of one kind of input (DMX, MIDI or OSC): what
// came in and went out, with what the bindings made of it. The log window
// shows it; the trigger handlers fill it.
//
//   log->append(ExconLog::Entry{.orderIndex = index, .message = "Note On 60"});
//
// Entries are kept in the order of their order index (an entry goes after
// the last one with a smaller or equal index), at most kMaximumEntries: when
// the log is full the oldest entry goes first. append may be called from any
// thread; the entry is added on the main thread, where "entries" is
// announced.

#include "platform/core/Date.h"
#include "platform/core/UUID.h"
#include "platform/notify/ObservableObject.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace tarnovel::platform {
class Scheduler;
}  // namespace tarnovel::platform

namespace tarnovel {

class ExconLog final : public platform::ObservableObject {
 public:
  static constexpr std::size_t kMaximumEntries = 1000;

  struct Entry {
    enum class Direction : std::uint8_t { incoming, outgoing, none };
    struct Generic {
      std::string text;
      bool operator==(const Generic&) const = default;
    };
    struct PerformedAction {
      std::int64_t index = 0;
      std::int64_t numMatches = 0;
      bool operator==(const PerformedAction&) const = default;
    };
    struct OSCError {
      std::string text;
      bool operator==(const OSCError&) const = default;
    };
    struct Neutral {
      std::string text;
      bool operator==(const Neutral&) const = default;
    };
    struct Marker {
      std::string text;
      bool operator==(const Marker&) const = default;
    };
    struct InvalidAction {
      bool operator==(const InvalidAction&) const = default;
    };
    struct ShiftButton {
      bool operator==(const ShiftButton&) const = default;
    };
    using Comment = std::variant<std::monostate, Generic, PerformedAction, OSCError, Neutral, Marker,
                                 InvalidAction, ShiftButton>;

    std::uint64_t id = 0;  // given by the log when 0
    std::int64_t orderIndex = 0;
    platform::Date date{};
    std::string endpointName;
    Direction direction = Direction::none;
    std::string message;
    Comment comment;
    std::string debugInfo;
    std::optional<platform::UUID> associatedBindingUUID;
  };

  explicit ExconLog(platform::Scheduler& scheduler);

  void append(Entry entry);
  const std::deque<Entry>& entries() const { return entries_; }
  const Entry* entryWithID(std::uint64_t id) const;
  void clear();

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  void insert(Entry entry);

  platform::Scheduler& scheduler_;
  std::deque<Entry> entries_;
  std::uint64_t nextID_ = 1;
};

// The text of a comment as the log window shows it.
std::string commentText(const ExconLog::Entry::Comment& comment);

}  // namespace tarnovel
