#pragma once

// One external-control event on its way to the external-control log: made
// when the event arrives (only while event logging is on), carried through
// its handling, where handlers fill the comment, debugging text and binding,
// and written to the log when it is dropped.
//
//   if (auto item = ExconLogItem::makeForDMXInput(1, 7, 255, now)) {
//     item->comment = ExconLog::Entry::InvalidAction{};
//   }                                       // written here
//
// Every item and marker takes the next index of one order counter shared by
// the DMX, MIDI and OSC logs, so late appends still sort into place.
//
// Threads: items are made and dropped on any thread; entries are appended
// on the main thread (ExconLog::append). The switch and counter are atomic.

#include "app/excon/midi/MIDIExconHooks.h"
#include "app/excon/model/ExconLog.h"
#include "platform/core/Date.h"
#include "platform/core/UUID.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarnovel {

enum class ExconLogCategory : std::uint8_t { dmx, midi, osc };

// The three logs the entries go to; the log window installs its own.
struct ExconLogs {
  std::shared_ptr<ExconLog> dmx;
  std::shared_ptr<ExconLog> midi;
  std::shared_ptr<ExconLog> osc;
};
// The installed logs; until one is installed, three logs on the real
// scheduler, made on first use.
ExconLogs exconLogs();
void setExconLogs(ExconLogs logs);

bool isExconEventLoggingActive();
// Switching off writes a paused marker into each log (DMX, MIDI, OSC).
void setExconEventLoggingActive(bool active);
// A marker in one log; nothing while logging is off.
void insertExconLogMarker(ExconLogCategory category);
// The opened-project marker in all three logs ("?" for a missing name).
void logOpenedProjectMarker(const std::optional<std::string>& displayName);

class ExconLogItem {
 public:
  struct DMXEvent {
    std::int64_t universe = 0;
    std::uint64_t channel = 0;
    std::uint8_t value = 0;
  };
  struct MIDIEvent {
    std::string endpointName;
    std::vector<std::string> localizedCommandDescriptions;
    bool isOutgoing = false;
  };
  struct OSCEvent {
    std::string message;
  };
  using Event = std::variant<DMXEvent, MIDIEvent, OSCEvent>;

  static std::optional<ExconLogItem> makeForMIDICommand(const platform::MIDICommand& command,
                                                        const platform::MIDIEndpoint& source);
  static std::optional<ExconLogItem> makeForMIDICommands(const std::vector<platform::MIDICommand>& commands,
                                                         const platform::MIDIEndpoint& destination);
  static std::optional<ExconLogItem> makeForDMXInput(std::int64_t universe, std::uint64_t channel,
                                                     std::uint8_t value, platform::Date time);
  static std::optional<ExconLogItem> makeForOSCMessage(std::string message, platform::Date date);

  ExconLogItem(ExconLogItem&& other) noexcept;
  ExconLogItem& operator=(ExconLogItem&&) = delete;
  ExconLogItem(const ExconLogItem&) = delete;
  ExconLogItem& operator=(const ExconLogItem&) = delete;
  ~ExconLogItem();

  std::uint64_t orderIndex() const { return orderIndex_; }
  platform::Date timestamp() const { return timestamp_; }
  const Event& event() const { return event_; }

  std::optional<ExconLog::Entry::Comment> comment;
  std::optional<std::string> debugInfo;
  std::optional<platform::UUID> associatedBindingUUID;

  // The entries this item writes, with their log.
  std::vector<std::pair<ExconLogCategory, ExconLog::Entry>> entries() const;

 private:
  ExconLogItem(platform::Date timestamp, Event event);
  void writeEntries();

  std::uint64_t orderIndex_;
  platform::Date timestamp_;
  Event event_;
  bool moved_ = false;
};

// The item of an incoming MIDI command as the MIDI layer carries it to the
// trigger handlers, which fill its comment through exconLogItem().
class ExconMIDILogItem final : public MIDILogItem {
 public:
  explicit ExconMIDILogItem(ExconLogItem item) : item(std::move(item)) {}
  ExconLogItem item;
};
// The log item inside what the MIDI layer handed over, or none.
ExconLogItem* exconLogItem(MIDILogItem* item);

// The MIDI layer's side of the log (MIDILayer::setExconLog); the shell
// installs it at start.
std::shared_ptr<MIDIExconLog> makeMIDIExconLog();

}  // namespace tarnovel
