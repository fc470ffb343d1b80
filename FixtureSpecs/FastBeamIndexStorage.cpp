#include "FixtureSpecs/FastBeamIndexStorage.h"

#include "FixtureSpecs/FixtureSpecError.h"
#include "platform/log/Assert.h"

#include <mutex>

namespace tarnovel {

namespace {
constexpr std::uint64_t kFormMask = 0xFFFF;

[[noreturn]] void storageIsCorrupted() {
  platform::fatal("Storage is corrupted.");
}

std::uint64_t makeWord(FastBeamIndexStorage::Form form, std::uint16_t tag, std::uint16_t lowest,
                       std::uint16_t fourth) {
  return static_cast<std::uint64_t>(form) | (std::uint64_t{tag} << 16) | (std::uint64_t{lowest} << 32) |
         (std::uint64_t{fourth} << 48);
}

std::uint16_t field(std::uint64_t word, int shift) {
  return static_cast<std::uint16_t>(word >> shift);
}
}  // namespace

// ---- The table of irregular sets

BeamIndexSetTable::BeamIndexSetTable(std::size_t capacity)
    : capacity_(std::min(capacity, kMaximumCount)),
      entries_(std::make_unique<std::atomic<const platform::IndexSet*>[]>(capacity_)) {
  for (std::size_t i = 0; i < capacity_; ++i) entries_[i].store(nullptr, std::memory_order_relaxed);
}

BeamIndexSetTable::~BeamIndexSetTable() {
  for (std::size_t i = 0; i < count_.load(); ++i) delete entries_[i].load();
}

BeamIndexSetTable& BeamIndexSetTable::shared() {
  // Storages of the shared table live as long as the process: never destroyed.
  static BeamIndexSetTable* table = new BeamIndexSetTable();
  return *table;
}

std::uint16_t BeamIndexSetTable::intern(const platform::IndexSet& set) {
  std::lock_guard guard(lock_);
  if (auto found = positions_.find(set); found != positions_.end()) return found->second;
  std::size_t position = count_.load(std::memory_order_relaxed);
  if (position >= capacity_)
    throw FixtureSpecError::internalInconsistency("The table of beam index sets is full.");
  auto stored = std::make_unique<const platform::IndexSet>(set);
  positions_.emplace(set, static_cast<std::uint16_t>(position));
  entries_[position].store(stored.release(), std::memory_order_release);
  count_.store(position + 1, std::memory_order_release);
  return static_cast<std::uint16_t>(position);
}

const platform::IndexSet& BeamIndexSetTable::at(std::uint16_t position) const {
  if (position >= capacity_) storageIsCorrupted();
  const platform::IndexSet* set = entries_[position].load(std::memory_order_acquire);
  if (!set) storageIsCorrupted();
  return *set;
}

// ---- Storage

FastBeamIndexStorage::FastBeamIndexStorage(const platform::IndexSet& indexes, std::uint16_t tag)
    : storage_(0) {
  std::optional<std::uint64_t> lowest = indexes.first();
  std::optional<std::uint64_t> highest = indexes.last();
  if (!lowest) throw FixtureSpecError::internalInconsistency("Empty beam groups are not allowed.");
  if (*lowest > 0xFFFF || *highest > 0xFFFF)
    throw FixtureSpecError::internalInconsistency("Index beyond bounds.");
  auto low = static_cast<std::uint16_t>(*lowest);
  auto high = static_cast<std::uint16_t>(*highest);
  if (indexes.ranges().size() == 1)
    storage_ = makeWord(Form::range, tag, low, high);
  else if (indexes.count() == 2)
    storage_ = makeWord(Form::pair, tag, low, high);
  else
    storage_ = makeWord(Form::sharedTable, tag, low, BeamIndexSetTable::shared().intern(indexes));
}

FastBeamIndexStorage::Form FastBeamIndexStorage::form() const {
  switch (storage_ & kFormMask) {
    case static_cast<std::uint64_t>(Form::range):
      return Form::range;
    case static_cast<std::uint64_t>(Form::pair):
      return Form::pair;
    case static_cast<std::uint64_t>(Form::sharedTable):
      return Form::sharedTable;
  }
  storageIsCorrupted();
}

platform::IndexSet FastBeamIndexStorage::indexSet() const {
  std::uint16_t low = lowestIndex();
  std::uint16_t fourth = field(storage_, 48);
  switch (form()) {
    case Form::range:
      return platform::IndexSet(platform::IndexRange{low, std::uint64_t{fourth} - low + 1});
    case Form::pair:
      return platform::IndexSet{low, fourth};
    case Form::sharedTable:
      return BeamIndexSetTable::shared().at(fourth);
  }
  storageIsCorrupted();
}

bool FastBeamIndexStorage::contains(std::uint16_t index) const {
  std::uint16_t low = lowestIndex();
  std::uint16_t fourth = field(storage_, 48);
  switch (form()) {
    case Form::range:
      return low <= index && index <= fourth;
    case Form::pair:
      return index == low || index == fourth;
    case Form::sharedTable:
      return BeamIndexSetTable::shared().at(fourth).contains(index);
  }
  storageIsCorrupted();
}

bool FastBeamIndexStorage::intersects(const platform::IndexSet& indexes) const {
  std::uint16_t low = lowestIndex();
  std::uint16_t fourth = field(storage_, 48);
  switch (form()) {
    case Form::range:
      for (const platform::IndexRange& range : indexes.ranges())
        if (range.location <= fourth && range.end() > low) return true;
      return false;
    case Form::pair:
      return indexes.contains(low) || indexes.contains(fourth);
    case Form::sharedTable:
      return BeamIndexSetTable::shared().at(fourth).intersects(indexes);
  }
  storageIsCorrupted();
}

std::string FastBeamIndexStorage::description() const {
  std::uint16_t low = lowestIndex();
  std::uint16_t fourth = field(storage_, 48);
  switch (form()) {
    case Form::range:
      if (low == fourth) return "[" + std::to_string(low) + "]";
      return "[" + std::to_string(low) + "..." + std::to_string(fourth) + "]";
    case Form::pair:
      return "[" + std::to_string(low) + ", " + std::to_string(fourth) + "]";
    case Form::sharedTable: {
      std::string text = "[";
      bool first = true;
      for (std::uint64_t index : BeamIndexSetTable::shared().at(fourth).indexes()) {
        if (!first) text += ", ";
        first = false;
        text += std::to_string(index);
      }
      return text + "]";
    }
  }
  storageIsCorrupted();
}

FastBeamIndexStorage::Iterator FastBeamIndexStorage::makeIterator() const {
  (void)form();  // a corrupted word stops here
  return Iterator(storage_, lowestIndex());
}

std::optional<std::uint16_t> FastBeamIndexStorage::Iterator::next() {
  if (!nextIndex_) return std::nullopt;
  std::uint16_t current = *nextIndex_;
  std::uint16_t fourth = field(storage_, 48);
  switch (FastBeamIndexStorage(storage_).form()) {
    case Form::range:
      nextIndex_ = current < fourth ? std::optional<std::uint16_t>(current + 1) : std::nullopt;
      break;
    case Form::pair:
      nextIndex_ = current < fourth ? std::optional<std::uint16_t>(fourth) : std::nullopt;
      break;
    case Form::sharedTable: {
      std::optional<std::uint64_t> following =
          BeamIndexSetTable::shared().at(fourth).indexGreaterThan(current);
      nextIndex_ =
          following ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*following)) : std::nullopt;
      break;
    }
  }
  return current;
}

std::vector<std::uint16_t> FastBeamIndexStorage::indexes() const {
  std::vector<std::uint16_t> result;
  for (std::uint16_t index : *this) result.push_back(index);
  return result;
}

}  // namespace tarnovel
