#include "platform/archive/Archivable.h"

#include "platform/archive/BuiltinClasses.h"
#include "platform/log/Assert.h"

#include <fmt/format.h>

#include <deque>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace tarnovel::platform {

std::shared_ptr<Archivable> Archivable::awakeAfterDecoding(std::shared_ptr<Archivable> self,
                                                           KeyedUnarchiver&) {
  return self;
}

// --- Allowed classes

namespace {
std::uint32_t bit(ValueClass valueClass) {
  return 1u << static_cast<unsigned>(valueClass);
}
}  // namespace

AllowedClasses::AllowedClasses(std::initializer_list<AllowedClass> classes) {
  for (const auto& allowed : classes) add(allowed);
}

AllowedClasses AllowedClasses::anyClass() {
  AllowedClasses classes;
  classes.any_ = true;
  return classes;
}

AllowedClasses& AllowedClasses::add(AllowedClass allowed) {
  if (auto valueClass = allowed.valueClass()) valueMask_ |= bit(*valueClass);
  if (auto type = allowed.type()) types_.push_back(*type);
  return *this;
}

bool AllowedClasses::admits(ValueClass valueClass) const {
  return any_ || (valueMask_ & bit(valueClass)) != 0;
}

bool AllowedClasses::admitsObjectOfType(std::type_index type) const {
  if (any_) return true;
  if (types_.empty()) return false;
  const ClassInfo* info = ClassRegistry::shared().classForType(type);
  if (!info) {
    // Not registered: only an exact match can pass.
    for (const auto& allowed : types_)
      if (allowed == type) return true;
    return false;
  }
  for (const auto& allowed : types_)
    if (info->isSubclassOf(allowed)) return true;
  return false;
}

std::string AllowedClasses::description() const {
  if (any_) return "any class";
  std::string text;
  auto append = [&](std::string_view name) {
    if (!text.empty()) text += ", ";
    text += name;
  };
  for (unsigned i = 0; i <= static_cast<unsigned>(ValueClass::dictionary); ++i)
    if (valueMask_ & (1u << i)) append(archive::valueClassName(static_cast<ValueClass>(i)));
  for (const auto& type : types_) {
    const ClassInfo* info = ClassRegistry::shared().classForType(type);
    append(info ? std::string_view(info->name) : std::string_view(type.name()));
  }
  return text.empty() ? "nothing" : text;
}

bool ClassInfo::isSubclassOf(std::type_index other) const {
  for (const ClassInfo* info = this; info; info = info->superclass)
    if (info->type == other) return true;
  return false;
}

// --- Registry

struct ClassRegistry::Impl {
  mutable std::shared_mutex mutex;
  std::deque<ClassInfo> classes;  // addresses stay valid as it grows
  std::map<std::string, const ClassInfo*, std::less<>> byName;
  std::unordered_map<std::type_index, const ClassInfo*> byType;
};

ClassRegistry::ClassRegistry() : impl_(std::make_unique<Impl>()) {}
ClassRegistry::~ClassRegistry() = default;

ClassRegistry& ClassRegistry::shared() {
  // Never destroyed: archivers may still run on other threads while the
  // program exits.
  static ClassRegistry* registry = new ClassRegistry();
  return *registry;
}

const ClassInfo& ClassRegistry::add(std::string name, std::type_index type,
                                    std::optional<std::type_index> superclass, ClassOptions options) {
  std::unique_lock lock(impl_->mutex);
  if (auto existing = impl_->byType.find(type); existing != impl_->byType.end()) {
    const ClassInfo& info = *existing->second;
    const std::string archivedName = options.archivedAs.empty() ? name : options.archivedAs;
    if (info.name == name && info.archivedName == archivedName) return info;
    fatal(fmt::format("Archivable class {} registered again as {}", info.name, name));
  }
  if (name.empty() || archive::isBuiltinClassName(name))
    fatal(fmt::format("\"{}\" cannot be the name of an archivable class", name));
  if (impl_->byName.contains(name)) fatal(fmt::format("Two archivable classes are named {}", name));
  const ClassInfo* superInfo = nullptr;
  if (superclass) {
    auto found = impl_->byType.find(*superclass);
    if (found == impl_->byType.end())
      fatal(fmt::format("The superclass of archivable class {} must be registered first", name));
    superInfo = found->second;
  }
  ClassInfo& info = impl_->classes.emplace_back(ClassInfo{
      .name = name,
      .archivedName = options.archivedAs.empty() ? name : std::move(options.archivedAs),
      .type = type,
      .superclass = superInfo,
      .make = std::move(options.make),
  });
  impl_->byName.emplace(std::move(name), &info);
  impl_->byType.emplace(type, &info);
  return info;
}

const ClassInfo* ClassRegistry::classNamed(std::string_view name) const {
  std::shared_lock lock(impl_->mutex);
  auto found = impl_->byName.find(name);
  return found == impl_->byName.end() ? nullptr : found->second;
}

const ClassInfo* ClassRegistry::classForType(std::type_index type) const {
  std::shared_lock lock(impl_->mutex);
  auto found = impl_->byType.find(type);
  return found == impl_->byType.end() ? nullptr : found->second;
}

}  // namespace tarnovel::platform
