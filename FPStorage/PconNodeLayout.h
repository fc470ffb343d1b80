#pragma once

// Where each payload of one node (the fixture level, or one beam segment)
// lies in the node's bytes. A node layout is a sorted list of bins, one per
// feature, each the feature and the byte offset of its payload's slot:
//
//   auto layout = PconNodeLayout<SessionFeature>::init(
//       {SessionFeature::standard(StandardFeature::intensity),
//       SessionFeature::standard(StandardFeature::color),
//        SessionFeature::custom(0)});
//   // intensity at 0, colour at 8, the custom feature at 104; totalBytes 120
//   if (auto offset = layout->offsetOfFeature(feature)) storePayload(node + *offset, payload);
//
// Rules:
// - Bins are sorted by the identifier kind's order and hold each feature
//   once; the first bin is at offset 0 and each slot is the feature's record
//   size rounded up to 8 (PayloadBytes.h), so totalBytes is a multiple of 8.
// - A layout is a value: copies share one immutable, reference-counted block
//   of bins; nothing changes it after it is made. Any thread may read it.
// - Lookups allocate nothing. A session layout is searched by bisection over
//   bytes. In a Feature layout standard features are found by bisection too;
//   custom features, which sit after every standard one, are compared by
//   identifier from the end of the list (Feature's order of custom
//   identifiers folds case and would have to build folded texts).
// - The storages (single- and multi-level) keep the bytes; a layout never
//   sees them except to fill fresh ones with default payloads.

#include "FPStorage/PayloadBytes.h"
#include "FPStorage/PconError.h"
#include "FPStorage/SessionFeature.h"
#include "TarnovelBase/Feature.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace tarnovel {

class FixtureSpec;

template <PconFeature F>
class PconNodeLayout;

// Re-keys a layout between the two identifier kinds through the fixture
// spec: bins whose feature does not convert are dropped, the others keep
// their offsets and are sorted again; totalBytes stays the same (the bytes
// of dropped bins stay in place and are never read).
PconNodeLayout<SessionFeature> convertedForSession(const PconNodeLayout<Feature>& layout,
                                                   const FixtureSpec& fixtureSpec);
PconNodeLayout<Feature> convertedFromSession(const PconNodeLayout<SessionFeature>& layout,
                                             const FixtureSpec& fixtureSpec);

template <PconFeature F>
class PconNodeLayout {
 public:
  struct Bin {
    F feature;
    std::int64_t offset = 0;

    friend bool operator==(const Bin&, const Bin&) = default;
  };
  using const_iterator = const Bin*;

  // No bins, totalBytes 0.
  PconNodeLayout() = default;

  // The features in any order; duplicateFeatures when one is given twice.
  static PconResult<PconNodeLayout> init(std::span<const F> features);
  static PconResult<PconNodeLayout> init(std::initializer_list<F> features) {
    return init(std::span<const F>(features.begin(), features.size()));
  }

  std::int64_t totalBytes() const { return totalBytes_; }
  std::size_t count() const { return bins_ ? bins_->size() : 0; }
  bool isEmpty() const { return count() == 0; }

  // The (feature, offset) bins in order.
  std::span<const Bin> bins() const { return bins_ ? std::span<const Bin>(*bins_) : std::span<const Bin>(); }
  const_iterator begin() const { return bins().data(); }
  const_iterator end() const { return bins().data() + count(); }
  std::vector<F> features() const;

  // The offset of the feature's slot, or none; allocates nothing.
  std::optional<std::int64_t> offsetOfFeature(const F& feature) const;
  // The same with the error of a missing feature: unexpectedFeature carrying it.
  PconResult<std::int64_t> findBinForFeature(const F& feature) const {
    if (std::optional<std::int64_t> offset = offsetOfFeature(feature)) return *offset;
    return std::unexpected(PconError::unexpectedFeature(feature));
  }
  PconResult<std::int64_t> findBinForSessionFeature(
      SessionFeature feature) const requires std::same_as<F, SessionFeature> {
    return findBinForFeature(feature);
  }
  bool containsFeature(const F& feature) const { return offsetOfFeature(feature).has_value(); }

  // Writes the default payload of every bin's payload type at node start +
  // the bin's offset; the padding between payloads is left as it is.
  void writeDefaultPayloads(std::byte* nodeStart) const {
    for (const Bin& bin : bins()) storeDefaultPayload(nodeStart + bin.offset, pconPayloadType(bin.feature));
  }

  // "[PconNodeLayout<SessionFeature>: [SessionFeature 2 (Intensity)], [SessionFeature 3 (Color)]]",
  // "[PconNodeLayout<Feature>: empty]"; offsets are not shown.
  std::string description() const;

  // Same totalBytes and the same bins.
  friend bool operator==(const PconNodeLayout& a, const PconNodeLayout& b) {
    if (a.totalBytes_ != b.totalBytes_) return false;
    if (a.bins_ == b.bins_) return true;
    return std::ranges::equal(a.bins(), b.bins());
  }

 private:
  friend PconNodeLayout<SessionFeature> convertedForSession(const PconNodeLayout<Feature>&,
                                                            const FixtureSpec&);
  friend PconNodeLayout<Feature> convertedFromSession(const PconNodeLayout<SessionFeature>&,
                                                      const FixtureSpec&);

  // Bins already sorted and distinct.
  PconNodeLayout(std::vector<Bin> bins, std::int64_t totalBytes);

  std::shared_ptr<const std::vector<Bin>> bins_;  // null when there is none
  std::int64_t totalBytes_ = 0;
};

template <PconFeature F>
inline std::optional<std::int64_t> PconNodeLayout<F>::offsetOfFeature(const F& feature) const {
  std::span<const Bin> all = bins();
  if constexpr (std::is_same_v<F, Feature>) {
    if (feature.isCustom()) {
      for (auto bin = all.rbegin(); bin != all.rend() && bin->feature.isCustom(); ++bin)
        if (bin->feature == feature) return bin->offset;
      return std::nullopt;
    }
  }
  const Bin* base = all.data();
  std::size_t count = all.size();
  while (count > 0) {
    const Bin& bin = base[count / 2];
    const auto order = bin.feature <=> feature;
    if (order == 0) return bin.offset;
    if (order < 0) {
      base = &bin + 1;
      count = (count - 1) / 2;
    } else {
      count /= 2;
    }
  }
  return std::nullopt;
}

template <PconFeature F>
std::ostream& operator<<(std::ostream& stream, const PconNodeLayout<F>& layout) {
  return stream << layout.description();
}

// Defined for these two kinds.
extern template class PconNodeLayout<Feature>;
extern template class PconNodeLayout<SessionFeature>;

}  // namespace tarnovel
