// The game's own random generator and the shuffle of a numbered deal, free of the table so that tools can deal too.
#pragma once

#include <array>
#include <cstdint>

namespace core {

// One step of the 32-bit linear congruential generator, then a number in 0..range - 1 taken from the new seed.
int32_t RandomBelow(uint32_t& seed, uint32_t range);

// The faces (1..52) of cards 1..104 after the two shuffling passes, index 0 unused; advances the seed as the deal
// does, so the next proposal of the game-number dialog follows from it.
std::array<uint8_t, 105> ShuffledFaces(uint32_t& seed);

// The faces of game n: cards 1..50 lie on the table (card 10 * (row - 1) + column), 51..104 are the stock.
std::array<uint8_t, 105> DealFaces(int32_t game);

}  // namespace core
