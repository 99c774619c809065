// The solution path: the steps of a game as readable German text, one line per step.
#pragma once

#include "core/Step.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

// "Kreuz ", "Karo ", "Herz ", "Pik " for suits 0..3, each with its trailing blank; "" for any other.
std::string SuitName(int suit);
// "As", "2".."10", "Bube", "Dame", "König" for ranks 1..13; "" for any other.
std::string RankName(int rank);
// The name of a card by its face 1..52: "Herz Dame".
std::string CardName(int face);

// The lines of the solution path of game `number`, in UTF-8 and without line ends: heading, syntax line, one line
// per step (named by the step's face) and the count.
std::vector<std::string> SolutionLines(int32_t number, const std::vector<Step>& steps);

}  // namespace core
