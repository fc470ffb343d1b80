#include "platform/pasteboard/Pasteboard.h"

#include <algorithm>
#include <mutex>

namespace tarnovel::platform {

void PasteboardItem::setData(std::string type, Data data) {
  if (data_.find(type) == data_.end()) order_.push_back(type);
  data_[std::move(type)] = std::move(data);
}

void PasteboardItem::setString(std::string type, std::string_view text) {
  setData(std::move(type), Data(text.begin(), text.end()));
}

std::optional<Data> PasteboardItem::data(std::string_view type) const {
  auto it = data_.find(type);
  if (it == data_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> PasteboardItem::string(std::string_view type) const {
  auto bytes = data(type);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> PasteboardItem::availableType(const std::vector<std::string>& types) const {
  for (const auto& type : types)
    if (hasType(type)) return type;
  return std::nullopt;
}

std::vector<std::string> Pasteboard::types() const {
  std::vector<std::string> all;
  for (const auto& item : items())
    for (const auto& type : item.types())
      if (std::find(all.begin(), all.end(), type) == all.end()) all.push_back(type);
  return all;
}

std::optional<std::string> Pasteboard::availableType(const std::vector<std::string>& types) const {
  const auto present = this->types();
  for (const auto& type : types)
    if (std::find(present.begin(), present.end(), type) != present.end()) return type;
  return std::nullopt;
}

bool Pasteboard::canReadType(std::string_view type) const {
  return availableType({std::string(type)}).has_value();
}

std::optional<Data> Pasteboard::data(std::string_view type) const {
  for (const auto& item : items())
    if (auto bytes = item.data(type)) return bytes;
  return std::nullopt;
}

std::optional<std::string> Pasteboard::string(std::string_view type) const {
  for (const auto& item : items())
    if (auto text = item.string(type)) return text;
  return std::nullopt;
}

bool Pasteboard::setData(std::string type, Data data) {
  clearContents();
  PasteboardItem item;
  item.setData(std::move(type), std::move(data));
  return writeItems({item});
}

bool Pasteboard::setString(std::string type, std::string_view text) {
  return setData(std::move(type), Data(text.begin(), text.end()));
}

struct MemoryPasteboard::State {
  mutable std::mutex mutex;
  std::vector<PasteboardItem> items;
  std::int64_t changeCount = 0;
};

MemoryPasteboard::MemoryPasteboard(std::string name)
    : name_(std::move(name)), state_(std::make_shared<State>()) {}

std::int64_t MemoryPasteboard::changeCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->changeCount;
}

std::int64_t MemoryPasteboard::clearContents() {
  std::lock_guard lock(state_->mutex);
  state_->items.clear();
  return ++state_->changeCount;
}

bool MemoryPasteboard::writeItems(const std::vector<PasteboardItem>& items) {
  std::lock_guard lock(state_->mutex);
  state_->items.insert(state_->items.end(), items.begin(), items.end());
  ++state_->changeCount;
  return true;
}

std::vector<PasteboardItem> MemoryPasteboard::items() const {
  std::lock_guard lock(state_->mutex);
  return state_->items;
}

namespace {

struct Registry {
  std::mutex mutex;
  std::shared_ptr<Pasteboard> general = std::make_shared<MemoryPasteboard>(kGeneralPasteboardName);
  std::map<std::string, std::shared_ptr<Pasteboard>, std::less<>> named;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

Pasteboard& Pasteboard::general() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return *r.general;
}

void Pasteboard::setGeneral(std::shared_ptr<Pasteboard> pasteboard) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.general = pasteboard ? std::move(pasteboard) : std::make_shared<MemoryPasteboard>(kGeneralPasteboardName);
}

std::shared_ptr<Pasteboard> Pasteboard::withName(std::string_view name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (name == kGeneralPasteboardName) return r.general;
  auto it = r.named.find(name);
  if (it != r.named.end()) return it->second;
  auto made = std::make_shared<MemoryPasteboard>(std::string(name));
  r.named.emplace(std::string(name), made);
  return made;
}

}  // namespace tarnovel::platform
