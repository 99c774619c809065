// Cards that glide to their places: from where each card was drawn before a change to where the change put it,
// through the interim places of an extended move, a deal's cards one after another, a family's card by card.
#pragma once

#include "engine/Change.h"
#include "platform/Vcl.h"

#include <array>
#include <cstdint>
#include <vector>

class Table;

namespace glide {

// How long the cards travel, in milliseconds: a whole deal and a whole family end within the play-out's step.
inline constexpr int32_t MoveMs = 200;
inline constexpr int32_t DealMs = 150, DealStaggerMs = 25;
inline constexpr int32_t FamilyMs = 180, FamilyStaggerMs = 15;

// Where each sprite (cards 1..104, the stock 105) is drawn.
struct Drawn {
  int32_t Left = 0, Top = 0;
  bool Visible = false;
  bool operator==(const Drawn&) const = default;
};
using Picture = std::array<Drawn, 106>;
Picture DrawnNow(const Table& table);

// The glides for the cards that the changes moved, from the picture before them to the table as it is now.
std::vector<vcl::TGlide> Plan(const std::vector<Change>& changes, const Picture& before, const Table& table);

}  // namespace glide
