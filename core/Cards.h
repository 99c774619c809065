// Faces, suits and ranks, and the one relation every rule of the game is built on: a card one rank lower.
#pragma once

#include <cstdint>

namespace core {

constexpr int kColumns = 10;
constexpr int kRows = 100;  // a column of the table never holds more cards than this
constexpr int kFamilies = 8;

// A face is 1..52 = 13 * suit + rank; suit 0 clubs, 1 diamonds, 2 hearts, 3 spades; rank 1 Ace .. 13 King.
constexpr int SuitOf(int face) { return (face - 1) / 13; }
constexpr int RankOf(int face) { return (face - 1) % 13 + 1; }

// Whether the lower card may lie on the upper one: exactly one rank lower, whatever the suit.
constexpr bool Follows(int upper, int lower) { return RankOf(upper) == RankOf(lower) + 1; }
// The same, and of the upper card's suit: the lower card continues a run that moves as a whole.
constexpr bool FollowsInSuit(int upper, int lower) { return Follows(upper, lower) && SuitOf(upper) == SuitOf(lower); }

}  // namespace core
