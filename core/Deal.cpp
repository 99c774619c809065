// The game's random generator and the two-pass shuffle of 104 faces.
#include "core/Deal.h"

#include <utility>

namespace core {

int32_t RandomBelow(uint32_t& seed, uint32_t range) {
  seed = seed * 134775813u + 1u;
  return static_cast<int32_t>((static_cast<uint64_t>(seed) * range) >> 32);
}

std::array<uint8_t, 105> ShuffledFaces(uint32_t& seed) {
  std::array<uint8_t, 105> face{};
  for (int32_t i = 1; i <= 104; ++i) face[i] = static_cast<uint8_t>((i + 1) / 2);
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t j = 1; j <= 104; ++j) {
      const int32_t k = RandomBelow(seed, 104) + 1;
      std::swap(face[j], face[k]);
    }
  }
  return face;
}

std::array<uint8_t, 105> DealFaces(int32_t game) {
  uint32_t seed = static_cast<uint32_t>(game);  // two's complement: game -1 seeds 4294967295
  return ShuffledFaces(seed);
}

}  // namespace core
