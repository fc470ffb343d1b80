#pragma once

// Small holders of values.
//
// Forwarded: a property of an owner whose storage lives elsewhere (usually
// in the view model of a view the owner hosts), read and written through an
// accessor pair:
//
//   Forwarded<ColorFavoritesView, std::optional<ExtendedComponentColor>> selectedColor{
//       [](const ColorFavoritesView& v) { return v.model().selectedColor; },
//       [](ColorFavoritesView& v, std::optional<ExtendedComponentColor> c) { v.model().selectedColor = c; }};
//   selectedColor.set(view, red);     // the model sees red at once
//
// Assign: one owner's slot for a value, neither copied nor moved, with no
// locking. AtomicAssign: the same guarded by a lock, for a slot that several
// threads reach through its owner (TarnovelBase's Atomic box).

#include "TarnovelBase/Atomic.h"

#include <functional>
#include <memory>
#include <utility>

namespace tarnovel {

template <class Owner, class Value>
class Forwarded {
 public:
  using Getter = std::function<Value(const Owner&)>;
  using Setter = std::function<void(Owner&, Value)>;

  Forwarded(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}

  Value get(const Owner& owner) const { return get_(owner); }
  void set(Owner& owner, Value value) const { set_(owner, std::move(value)); }

 private:
  Getter get_;
  Setter set_;
};

template <class T>
class Assign {
 public:
  explicit Assign(T value = T{}) : slot_(std::make_unique<T>(std::move(value))) {}
  Assign(const Assign&) = delete;
  Assign& operator=(const Assign&) = delete;

  const T& value() const { return *slot_; }
  void setValue(T value) { *slot_ = std::move(value); }
  // Changes the value in place.
  template <class Change>
  void modify(Change&& change) {
    std::forward<Change>(change)(*slot_);
  }

 private:
  std::unique_ptr<T> slot_;
};

template <class T>
using AtomicAssign = Atomic<T>;

}  // namespace tarnovel
