#include "app/playback/SeedableRandomNumberGenerator.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace tarnovel {

std::uint64_t secureRandomSeed() {
  std::uint64_t seed = 0;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&seed);
  std::size_t filled = 0;
  while (filled < sizeof seed) {
    const ssize_t got = ::getrandom(bytes + filled, sizeof seed - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      // No getrandom: the standard library's device reads the same source.
      std::random_device device;
      return (static_cast<std::uint64_t>(device()) << 32) | device();
    }
  }
  return seed;
}

}  // namespace tarnovel
