#include "FixtureSpecs/FPCNodeSelector.h"

#include "TarnovelBase/Hashing.h"

#include <ostream>

namespace tarnovel {

std::string FPCNodeSelector::description() const {
  if (isFixture()) return "fixture";
  return "segment(" + std::to_string(word_) + ")";
}

std::size_t FPCNodeSelector::hashValue() const {
  std::size_t seed = 0;
  if (isFixture()) {
    hashCombine(seed, 0);
  } else {
    hashCombine(seed, 1);
    hashCombine(seed, std::hash<std::uint16_t>{}(static_cast<std::uint16_t>(word_)));
  }
  return seed;
}

std::ostream& operator<<(std::ostream& stream, FPCNodeSelector selector) {
  return stream << selector.description();
}

}  // namespace tarnovel
