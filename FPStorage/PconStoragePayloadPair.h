#pragma once

// The old and new payload of one slot that a storage write changed. It
// travels inside the change descriptors of the single-level and multi-level
// storages, type-erased as AnyPconStoragePayloadPair (a variant over the
// seventeen payload types: no allocation). A receiver that wants the values
// takes the alternative of the payload type it expects:
//
//   if (auto* pair = std::get_if<PconStoragePayloadPairS<IntensityPayload>>(&descriptor.payloads)) ...
//
// A pair never holds two equal payloads: a write of an equal value produces
// no pair, and make() refuses one.

#include "TarnovelBase/FeaturePayload.h"

#include <concepts>
#include <optional>
#include <variant>

namespace tarnovel {

template <FeaturePayload P>
class PconStoragePayloadPairS {
 public:
  using Payload = P;

  // None when the payloads are equal by the payload type's equality.
  static std::optional<PconStoragePayloadPairS> make(const P& oldPayload, const P& newPayload) {
    if (oldPayload == newPayload) return std::nullopt;
    return PconStoragePayloadPairS(oldPayload, newPayload);
  }

  const P& oldPayload() const { return oldPayload_; }
  const P& newPayload() const { return newPayload_; }
  // The pair of the change that undoes this one.
  PconStoragePayloadPairS reversed() const { return PconStoragePayloadPairS(newPayload_, oldPayload_); }

 private:
  PconStoragePayloadPairS(const P& oldPayload, const P& newPayload)
      : oldPayload_(oldPayload), newPayload_(newPayload) {}

  P oldPayload_;
  P newPayload_;
};

template <class T>
concept PconStoragePayloadPair = requires(const T& pair) {
  typename T::Payload;
  requires FeaturePayload<typename T::Payload>;
  { pair.oldPayload() } -> std::same_as<const typename T::Payload&>;
  { pair.newPayload() } -> std::same_as<const typename T::Payload&>;
};

namespace payload_pair_detail {
template <class Variant>
struct PairsOf;
template <class... P>
struct PairsOf<std::variant<P...>> {
  using type = std::variant<PconStoragePayloadPairS<P>...>;
};
}  // namespace payload_pair_detail

// A pair of any payload type; the alternatives follow AnyFeaturePayload's.
using AnyPconStoragePayloadPair = payload_pair_detail::PairsOf<AnyFeaturePayload>::type;

// The payload type of the pair held.
constexpr FeaturePayloadKind payloadKind(const AnyPconStoragePayloadPair& pair) {
  return static_cast<FeaturePayloadKind>(pair.index());
}

static_assert(PconStoragePayloadPair<PconStoragePayloadPairS<ColorPayload>>);
static_assert(std::is_trivially_copyable_v<AnyPconStoragePayloadPair>);

}  // namespace tarnovel
