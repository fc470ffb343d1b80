#include "platform/archive/DecodingContext.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace tarnovel::platform {

namespace {

struct ThreadContext {
  std::map<std::string, std::any, std::less<>> entries;
  std::vector<DecodingContextScope*> scopes;
};

ThreadContext& threadContext() {
  thread_local ThreadContext context;
  return context;
}

}  // namespace

const std::any* DecodingContext::find(std::string_view key) {
  auto& entries = threadContext().entries;
  auto it = entries.find(key);
  return it == entries.end() ? nullptr : &it->second;
}

std::optional<std::string> DecodingContext::string(std::string_view key) {
  if (auto* text = get<std::string>(key)) return *text;
  return std::nullopt;
}

std::optional<bool> DecodingContext::boolean(std::string_view key) {
  const std::any* entry = find(key);
  if (!entry) return std::nullopt;
  if (auto* flag = std::any_cast<bool>(entry)) return *flag;
  if (auto* number = std::any_cast<int>(entry)) return *number != 0;
  if (auto* number = std::any_cast<std::int64_t>(entry)) return *number != 0;
  return std::nullopt;
}

std::optional<double> DecodingContext::number(std::string_view key) {
  const std::any* entry = find(key);
  if (!entry) return std::nullopt;
  if (auto* flag = std::any_cast<bool>(entry)) return *flag ? 1.0 : 0.0;
  if (auto* number = std::any_cast<int>(entry)) return *number;
  if (auto* number = std::any_cast<std::int64_t>(entry)) return static_cast<double>(*number);
  if (auto* number = std::any_cast<double>(entry)) return *number;
  return std::nullopt;
}

bool DecodingContext::setInInnermostScope(std::string key, std::any value) {
  auto& scopes = threadContext().scopes;
  if (scopes.empty()) return false;
  scopes.back()->set(std::move(key), std::move(value));
  return true;
}

DecodingContextScope::DecodingContextScope() {
  threadContext().scopes.push_back(this);
}

DecodingContextScope::~DecodingContextScope() {
  auto& context = threadContext();
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->previous)
      context.entries.insert_or_assign(it->key, std::move(*it->previous));
    else
      context.entries.erase(it->key);
  }
  auto& scopes = context.scopes;
  auto found = std::find(scopes.rbegin(), scopes.rend(), this);
  if (found != scopes.rend()) scopes.erase(std::next(found).base());
}

void DecodingContextScope::save(const std::string& key) {
  // Only the value from before this scope matters; later changes made by the
  // same scope are simply undone with it.
  for (const auto& saved : saved_)
    if (saved.key == key) return;
  Saved saved{key, std::nullopt};
  if (const std::any* current = DecodingContext::find(key)) saved.previous = *current;
  saved_.push_back(std::move(saved));
}

void DecodingContextScope::set(std::string key, std::any value) {
  save(key);
  threadContext().entries.insert_or_assign(std::move(key), std::move(value));
}

void DecodingContextScope::remove(std::string key) {
  save(key);
  threadContext().entries.erase(key);
}

}  // namespace tarnovel::platform
