// The text of a solution path, line by line, as the game writes it for its own history.
#pragma once

#include "solver/Board.h"

#include <string>
#include <vector>

namespace tarmelune::solver {

std::string SuitName(int suit);  // "Kreuz ", "Karo ", "Herz ", "Pik "
std::string RankName(int rank);  // "As", "2".."10", "Bube", "Dame", "König"

// The lines of the solution path of game `number` (UTF-8, without line ends).
std::vector<std::string> SolutionLines(int32_t number, const std::vector<Step>& line);

}  // namespace tarmelune::solver
