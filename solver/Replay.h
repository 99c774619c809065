// A plain, step-by-step model of the game's handlers that replays a line of play and tells whether it wins.
#pragma once

#include "core/TableValue.h"
#include "solver/Board.h"

#include <string>
#include <vector>

namespace tarmelune::solver {

// Plays the line on a value of the table through the same code as the game's actions: a press on the
// run's head (with the parking of an extended move), a click on the target column's place, a click on the stock,
// a double-click on the King of a family. Cards are found by the face and column that the solution text names.
// Returns an empty text when every step is legal and the table and stock are empty at the end, else the fault.
std::string ReplayLine(const Problem& problem, const std::vector<Step>& line);

// The table of a problem as a plain value: the column cards numbered first, column by column, then the stock's,
// with the families already removed.
core::TableValue TableValueOf(const Problem& problem);

}  // namespace tarmelune::solver
