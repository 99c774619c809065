// One step of a game: a run moved, a stock deal or a family removed. The history records it, the solver plans
// with it and the solution path names it.
#pragma once

#include <cstdint>

namespace core {

struct Step {
  enum Kind : uint8_t { Move, Deal, Remove };
  Kind kind = Deal;
  uint8_t from = 0;  // the column the run or family leaves, 1..10; 0 for a deal
  uint8_t to = 0;    // Move: the column 1..10 it goes onto; Remove: the family's place 1..8; 0 for a deal
  uint8_t card = 0;  // the game's card number (1..104): the run's head, the family's King, the first card dealt;
                     // 0 where a step is known by its face only
  uint8_t face = 0;  // 1..52, the face of the run's head or of the family's King; 0 for a deal
  uint8_t row = 0;   // the row of that card before the step, 1..100; 0 where it does not matter

  // The game's own code of the target: 0 a deal, 1..10 a move onto that column, 11..18 a family to that place.
  int32_t Target() const { return kind == Deal ? 0 : kind == Move ? to : to + 10; }
  static Step Recorded(int32_t card, int32_t from, int32_t target, int32_t face) {
    Step s;
    s.kind = target == 0 ? Deal : target <= 10 ? Move : Remove;
    s.from = static_cast<uint8_t>(from);
    s.to = static_cast<uint8_t>(s.kind == Remove ? target - 10 : target);
    s.card = static_cast<uint8_t>(card);
    s.face = s.kind == Deal ? 0 : static_cast<uint8_t>(face);
    return s;
  }
  bool operator==(const Step&) const = default;
};

}  // namespace core
