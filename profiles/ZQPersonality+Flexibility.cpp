// The personality's side of flexible profiles: pixel channels repeated for
// every pixel of the width and height chosen when the fixture is patched.

#include "profiles/ZQPersonality.h"

#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <limits>
#include <string>

namespace tarnovel {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > kMax / a) return kMax;
  return a * b;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
  return b > kMax - a ? kMax : a + b;
}

// The number of pixels; sizes below 1 are reported and count as 1.
std::uint64_t numberOfPixels(std::uint64_t flexWidth, std::uint64_t flexHeight) {
  platform::softAssert(flexWidth >= 1, "A flexible width is at least 1");
  platform::softAssert(flexHeight >= 1, "A flexible height is at least 1");
  return saturatingMultiply(std::max<std::uint64_t>(flexWidth, 1), std::max<std::uint64_t>(flexHeight, 1));
}

std::uint64_t expandedFootprint(std::uint64_t footprint, std::uint64_t pixels, std::uint64_t flexChannels) {
  return std::min(saturatingAdd(footprint, saturatingMultiply(pixels - 1, flexChannels)),
                  ZQPersonality::kMaxFootprint);
}

}  // namespace

void ZQPersonality::enumerateFlexibleCapabilitiesUsingBlock(
    const std::function<void(std::uint64_t channel, const ZQCapabilityPtr& capability)>& block) const {
  if (!block) return;
  const std::uint64_t footprint = this->footprint();
  // Canonical order is by channel first, and within a channel the order that
  // capabilitiesForChannel gives.
  const Capabilities ordered = orderedCapabilities();
  for (auto first = ordered.begin(); first != ordered.end();) {
    const std::uint64_t channel = (*first)->channel();
    auto last =
        std::find_if(first, ordered.end(), [&](const ZQCapabilityPtr& c) { return c->channel() != channel; });
    if (channel >= footprint) break;
    const bool flexible =
        std::any_of(first, last, [](const ZQCapabilityPtr& c) { return c->allowsBeamSelection(); });
    if (flexible)
      for (auto it = first; it != last; ++it) block(channel, *it);
    first = last;
  }
}

std::uint64_t ZQPersonality::numberOfFlexChannels() const {
  std::uint64_t count = 0;
  std::uint64_t previous = kNoChannel;
  bool any = false;
  enumerateFlexibleCapabilitiesUsingBlock([&](std::uint64_t channel, const ZQCapabilityPtr&) {
    if (!any || channel != previous) ++count;
    any = true;
    previous = channel;
  });
  return count;
}

std::uint64_t ZQPersonality::footprintForFlexWidth(std::uint64_t flexWidth, std::uint64_t flexHeight) const {
  const std::uint64_t pixels = numberOfPixels(flexWidth, flexHeight);
  if (pixels == 1) return footprint();
  return expandedFootprint(footprint(), pixels, numberOfFlexChannels());
}

std::shared_ptr<const ZQPersonality> ZQPersonality::applyingFlexWidth(std::uint64_t flexWidth,
                                                                      std::uint64_t flexHeight) const {
  if (numberOfPixels(flexWidth, flexHeight) == 1)
    return std::static_pointer_cast<const ZQPersonality>(shared_from_this());
  return mutableCopyApplyingFlexWidth(flexWidth, flexHeight);
}

std::shared_ptr<ZQMutablePersonality> ZQPersonality::mutableCopyApplyingFlexWidth(
    std::uint64_t flexWidth, std::uint64_t flexHeight) const {
  const std::uint64_t pixels = numberOfPixels(flexWidth, flexHeight);
  const std::uint64_t originalFootprint = footprint();
  const std::uint64_t flexChannels = numberOfFlexChannels();
  const std::uint64_t newFootprint = expandedFootprint(originalFootprint, pixels, flexChannels);

  auto copy = ZQMutablePersonality::initWithPersonality(
      std::static_pointer_cast<const ZQPersonality>(shared_from_this()));
  std::vector<std::pair<std::uint64_t, ZQCapabilityPtr>> flexible;
  copy->enumerateFlexibleCapabilitiesUsingBlock(
      [&](std::uint64_t channel, const ZQCapabilityPtr& capability) {
        flexible.emplace_back(channel, capability);
      });

  copy->beginCapabilityChanges();
  std::uint64_t k = 0;
  for (std::size_t i = 0; i < flexible.size(); ++i) {
    const auto& [channel, capability] = flexible[i];
    if (i > 0 && channel != flexible[i - 1].first) ++k;
    if (channel >= originalFootprint)
      platform::fatal("A flexible capability's channel " + std::to_string(channel) +
                      " lies past the mode's footprint of " + std::to_string(originalFootprint) +
                      " channels");
    if (!capability->isMutable())
      platform::fatal("The copied mode's flexible capability on channel " + std::to_string(channel) +
                      " is not mutable");

    capability->setBeamIndexes(platform::IndexSet{0});
    for (std::uint64_t pixel = 1; pixel < pixels; ++pixel) {
      const std::uint64_t newChannel =
          saturatingAdd(originalFootprint + k, saturatingMultiply(pixel - 1, flexChannels));
      if (newChannel >= kMaxFootprint) break;
      auto copied = ZQCapability::initWithCapability(capability, true);
      copied->setChannel(newChannel);
      copied->setBeamIndexes(platform::IndexSet{pixel});
      if (copied->channel() >= newFootprint) platform::fatal("newCap.channel < newFootprint");
      copy->addCapability(copied);
    }
  }
  copy->endCapabilityChanges();

  copy->setFootprint(newFootprint);
  if (!copy->validateFootprint())
    platform::Logger::main().error(
        "*** ERROR: Footprint does not match capabilities after applying flex parameters!");
  return copy;
}

}  // namespace tarnovel
