#include "app/excon/bindings/ExconLogItem.h"

#include "app/excon/midi/MIDIEndpointNames.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

#include <fmt/format.h>
#include <atomic>
#include <mutex>

namespace tarnovel {

namespace {

constexpr std::string_view kExconLogTable = "ExconLog";
constexpr ExconLogCategory kAllCategories[] = {ExconLogCategory::dmx, ExconLogCategory::midi,
                                               ExconLogCategory::osc};

std::atomic<bool> eventLoggingActive{false};
std::atomic<std::uint64_t> orderCounter{0};

std::mutex& logsMutex() {
  static std::mutex mutex;
  return mutex;
}
std::optional<ExconLogs>& installedLogs() {
  static std::optional<ExconLogs> logs;
  return logs;
}

std::shared_ptr<ExconLog> logFor(ExconLogCategory category) {
  const auto logs = exconLogs();
  switch (category) {
    case ExconLogCategory::dmx:
      return logs.dmx;
    case ExconLogCategory::midi:
      return logs.midi;
    case ExconLogCategory::osc:
      return logs.osc;
  }
  return nullptr;
}

void append(ExconLogCategory category, ExconLog::Entry entry) {
  if (auto log = logFor(category)) log->append(std::move(entry));
}

void writeMarker(ExconLogCategory category, const std::string& text) {
  ExconLog::Entry entry;
  entry.orderIndex = static_cast<std::int64_t>(orderCounter.fetch_add(1));
  entry.date = platform::Scheduler::real().wallNow();
  entry.direction = ExconLog::Entry::Direction::none;
  entry.comment = ExconLog::Entry::Marker{"\u2014 " + text + " \u2014"};
  append(category, std::move(entry));
}

class MIDIExconLogImpl final : public MIDIExconLog {
 public:
  bool isEventLoggingActive() const override { return isExconEventLoggingActive(); }
  std::shared_ptr<MIDILogItem> makeForMIDICommand(const platform::MIDICommand& command,
                                                  const platform::MIDIEndpoint& source) override {
    auto item = ExconLogItem::makeForMIDICommand(command, source);
    if (!item) return nullptr;
    return std::make_shared<ExconMIDILogItem>(std::move(*item));
  }
  void logSentMIDICommands(const std::vector<platform::MIDICommand>& commands,
                           const platform::MIDIEndpoint& destination,
                           MIDILogInformation information) override {
    auto item = ExconLogItem::makeForMIDICommands(commands, destination);
    if (!item) return;
    item->comment = ExconLog::Entry::Generic{std::move(information.comment)};
    item->debugInfo = std::move(information.debugText);
    item->associatedBindingUUID = information.bindingUUID;
  }
};

}  // namespace

ExconLogs exconLogs() {
  std::lock_guard guard(logsMutex());
  if (!installedLogs()) {
    auto& scheduler = platform::Scheduler::real();
    installedLogs() = ExconLogs{std::make_shared<ExconLog>(scheduler), std::make_shared<ExconLog>(scheduler),
                                std::make_shared<ExconLog>(scheduler)};
  }
  return *installedLogs();
}

void setExconLogs(ExconLogs logs) {
  std::lock_guard guard(logsMutex());
  installedLogs() = std::move(logs);
}

bool isExconEventLoggingActive() {
  return eventLoggingActive.load(std::memory_order_relaxed);
}

void setExconEventLoggingActive(bool active) {
  if (eventLoggingActive.exchange(active) == active) return;
  if (active) {
    platform::Logger::main().debug("Excon event logging started.");
    return;
  }
  platform::Logger::main().debug("Excon event logging paused.");
  const auto text = platform::localizedString("LogMarker-LoggingPaused", kExconLogTable);
  for (auto category : kAllCategories) writeMarker(category, text);
}

void insertExconLogMarker(ExconLogCategory category) {
  if (!isExconEventLoggingActive()) return;
  writeMarker(category, platform::localizedString("LogMarker-Marker", kExconLogTable));
}

void logOpenedProjectMarker(const std::optional<std::string>& displayName) {
  if (!isExconEventLoggingActive()) return;
  const auto text = platform::formatString(
      platform::localizedString("LogMarker-OpenedProject", kExconLogTable), {displayName.value_or("?")});
  for (auto category : kAllCategories) writeMarker(category, text);
}

ExconLogItem::ExconLogItem(platform::Date timestamp, Event event)
    : orderIndex_(orderCounter.fetch_add(1)), timestamp_(timestamp), event_(std::move(event)) {}

ExconLogItem::ExconLogItem(ExconLogItem&& other) noexcept
    : comment(std::move(other.comment)),
      debugInfo(std::move(other.debugInfo)),
      associatedBindingUUID(other.associatedBindingUUID),
      orderIndex_(other.orderIndex_),
      timestamp_(other.timestamp_),
      event_(std::move(other.event_)) {
  other.moved_ = true;
}

ExconLogItem::~ExconLogItem() {
  if (!moved_) writeEntries();
}

std::optional<ExconLogItem> ExconLogItem::makeForMIDICommand(const platform::MIDICommand& command,
                                                             const platform::MIDIEndpoint& source) {
  if (!isExconEventLoggingActive()) return std::nullopt;
  auto& scheduler = platform::Scheduler::real();
  const auto time = command.timestamp() != 0 ? scheduler.wallTime(command.timestamp()) : scheduler.wallNow();
  return ExconLogItem(time, MIDIEvent{source.displayName().value_or(""), {logDescription(command)}, false});
}

std::optional<ExconLogItem> ExconLogItem::makeForMIDICommands(
    const std::vector<platform::MIDICommand>& commands, const platform::MIDIEndpoint& destination) {
  if (!isExconEventLoggingActive()) return std::nullopt;
  MIDIEvent event{destination.displayName().value_or(""), {}, true};
  for (const auto& command : commands) event.localizedCommandDescriptions.push_back(logDescription(command));
  return ExconLogItem(platform::Scheduler::real().wallNow(), std::move(event));
}

std::optional<ExconLogItem> ExconLogItem::makeForDMXInput(std::int64_t universe, std::uint64_t channel,
                                                          std::uint8_t value, platform::Date time) {
  if (!isExconEventLoggingActive()) return std::nullopt;
  return ExconLogItem(time, DMXEvent{universe, channel, value});
}

std::optional<ExconLogItem> ExconLogItem::makeForOSCMessage(std::string message, platform::Date date) {
  if (!isExconEventLoggingActive()) return std::nullopt;
  return ExconLogItem(date, OSCEvent{std::move(message)});
}

std::vector<std::pair<ExconLogCategory, ExconLog::Entry>> ExconLogItem::entries() const {
  ExconLog::Entry base;
  base.orderIndex = static_cast<std::int64_t>(orderIndex_);
  base.date = timestamp_;
  base.comment = comment.value_or(ExconLog::Entry::Generic{});
  base.debugInfo = debugInfo.value_or("");
  base.associatedBindingUUID = associatedBindingUUID;
  base.direction = ExconLog::Entry::Direction::incoming;

  std::vector<std::pair<ExconLogCategory, ExconLog::Entry>> entries;
  if (const auto* dmx = std::get_if<DMXEvent>(&event_)) {
    auto entry = base;
    entry.endpointName = "DMX-In";
    entry.message = platform::localizedString("Generic-Universe") +
                    fmt::format(" {}:\u3008{:03}\u3009= {}", dmx->universe, dmx->channel, dmx->value);
    entries.emplace_back(ExconLogCategory::dmx, std::move(entry));
  } else if (const auto* midi = std::get_if<MIDIEvent>(&event_)) {
    for (std::size_t i = 0; i < midi->localizedCommandDescriptions.size(); ++i) {
      auto entry = base;
      entry.endpointName = midi->endpointName;
      entry.direction =
          midi->isOutgoing ? ExconLog::Entry::Direction::outgoing : ExconLog::Entry::Direction::incoming;
      entry.message = midi->localizedCommandDescriptions[i];
      if (i > 0) entry.debugInfo = "...continued";
      entries.emplace_back(ExconLogCategory::midi, std::move(entry));
    }
  } else if (const auto* osc = std::get_if<OSCEvent>(&event_)) {
    auto entry = base;
    entry.endpointName = "OSC";
    entry.message = osc->message;
    entries.emplace_back(ExconLogCategory::osc, std::move(entry));
  }
  return entries;
}

void ExconLogItem::writeEntries() {
  for (auto& [category, entry] : entries()) append(category, std::move(entry));
}

ExconLogItem* exconLogItem(MIDILogItem* item) {
  auto* box = dynamic_cast<ExconMIDILogItem*>(item);
  return box ? &box->item : nullptr;
}

std::shared_ptr<MIDIExconLog> makeMIDIExconLog() {
  return std::make_shared<MIDIExconLogImpl>();
}

}  // namespace tarnovel
