#include "app/excon/model/ExconLog.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

#include <fmt/format.h>
#include <algorithm>

namespace tarnovel {

ExconLog::ExconLog(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

void ExconLog::append(Entry entry) {
  if (scheduler_.isMainThread()) return insert(std::move(entry));
  std::weak_ptr<ObservableObject> weak = weak_from_this();
  scheduler_.mainQueue()->async([weak, entry = std::move(entry)]() mutable {
    if (auto self = weak.lock()) static_cast<ExconLog&>(*self).insert(std::move(entry));
  });
}

void ExconLog::insert(Entry entry) {
  if (entry.id == 0) entry.id = nextID_++;
  willChangeValueForKey("entries");
  if (entries_.size() >= kMaximumEntries) entries_.pop_front();
  // After the last entry with an order index not above this one: the search
  // from the end is short, since entries nearly always come in order.
  auto position = entries_.end();
  while (position != entries_.begin() && std::prev(position)->orderIndex > entry.orderIndex) --position;
  entries_.insert(position, std::move(entry));
  didChangeValueForKey("entries");
}

const ExconLog::Entry* ExconLog::entryWithID(std::uint64_t id) const {
  auto found =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.id == id; });
  return found == entries_.end() ? nullptr : &*found;
}

void ExconLog::clear() {
  willChangeValueForKey("entries");
  entries_.clear();
  didChangeValueForKey("entries");
}

std::string commentText(const ExconLog::Entry::Comment& comment) {
  using Entry = ExconLog::Entry;
  return std::visit(
      [](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return {};
        else if constexpr (std::is_same_v<T, Entry::PerformedAction>)
          return platform::formatString(platform::localizedString("ExconLog-PerformedActionsFormat"),
                                        {value.index, value.numMatches});
        else if constexpr (std::is_same_v<T, Entry::InvalidAction>)
          return platform::localizedString("ExconLog-InvalidAction");
        else if constexpr (std::is_same_v<T, Entry::ShiftButton>)
          return platform::localizedString("ExconLog-ShiftButton");
        else
          return value.text;
      },
      comment);
}

const platform::ObservableClass& ExconLog::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ExconLog>("ExconLog").readOnly("entries", [](const ExconLog& log) {
        return static_cast<std::int64_t>(log.entries().size());
      });
  return description;
}

}  // namespace tarnovel
