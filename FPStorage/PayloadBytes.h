#pragma once

// The byte form of payloads in the storages' buffers. Payload records are
// plain data that own nothing (FeaturePayload.h): a buffer holds each one as
// its record's bytes in a slot at a fixed offset, copies them in and out
// bytewise and never destroys them one by one.
//
// A slot is the record's size rounded up to a multiple of 8, and every slot
// offset and node size is a multiple of 8, so in a buffer whose payload
// region starts on an 8-byte boundary every payload suits its alignment.
// The sizes are the records' own (sizeof), not a table of expected sizes: a
// record that grows moves the offsets by the same rule.
//
//   storePayload(region + offset, IntensityPayload{0.5});
//   IntensityPayload read = loadPayload<IntensityPayload>(region + offset);
//   copyPayloadBytes(target + to, source + from, FeaturePayloadKind::color);

#include "TarnovelBase/FeaturePayload.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tarnovel {

template <FeaturePayload P>
inline constexpr std::int64_t payloadSlotSizeOf = static_cast<std::int64_t>((sizeof(P) + 7) / 8 * 8);

// The record's size, its alignment and the size of its slot.
constexpr std::size_t payloadByteSize(FeaturePayloadKind kind) {
  return withPayloadType(kind, []<class P>(std::type_identity<P>) { return sizeof(P); });
}
constexpr std::size_t payloadAlignment(FeaturePayloadKind kind) {
  return withPayloadType(kind, []<class P>(std::type_identity<P>) { return alignof(P); });
}
constexpr std::int64_t payloadSlotSize(FeaturePayloadKind kind) {
  return withPayloadType(kind, []<class P>(std::type_identity<P>) { return payloadSlotSizeOf<P>; });
}

// Whether a slot at this offset suits P's alignment.
template <FeaturePayload P>
constexpr bool isAlignedFor(std::int64_t offset) {
  return offset % static_cast<std::int64_t>(alignof(P)) == 0;
}

// The record whose bytes stand at `source` (sizeof(P) bytes are read).
template <FeaturePayload P>
P loadPayload(const std::byte* source) {
  P payload;
  std::memcpy(static_cast<void*>(&payload), source, sizeof(P));
  return payload;
}

// Writes the record's bytes at `target` (sizeof(P) bytes; the slot's padding
// is left as it is).
template <FeaturePayload P>
void storePayload(std::byte* target, const P& payload) {
  std::memcpy(target, static_cast<const void*>(&payload), sizeof(P));
}

// Copies one record of the kind from slot to slot, without going through
// its type.
inline void copyPayloadBytes(std::byte* target, const std::byte* source, FeaturePayloadKind kind) {
  std::memcpy(target, source, payloadByteSize(kind));
}

// Writes the kind's starting value (its `zero`) at `target`.
inline void storeDefaultPayload(std::byte* target, FeaturePayloadKind kind) {
  withPayloadType(kind, [target]<class P>(std::type_identity<P>) { storePayload(target, P::zero); });
}

static_assert(payloadSlotSize(FeaturePayloadKind::onOff) == 8);
static_assert(payloadSlotSize(FeaturePayloadKind::color) == 96);
static_assert(payloadSlotSize(FeaturePayloadKind::colorWheel) == 96);
static_assert(payloadSlotSize(FeaturePayloadKind::goboWheel) == 88);

}  // namespace tarnovel
