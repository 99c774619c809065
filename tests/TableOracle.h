// The one judge of a table in the tests: where every card must lie and be drawn, with the pixel places of both
// layouts written out here, independently of the geometry code under test.
#pragma once

#include "tests/TestSupport.h"

#include <optional>
#include <string>
#include <vector>

namespace oracle {

struct Px {
  int left = 0, top = 0;
  bool operator==(const Px&) const = default;
};

// The place of a card drawn straight in a column, and of a card in the foundation (position 1..13 of family 1..8).
Px CellPx(bool narrow, int row, int col);
Px FoundationPx(bool narrow, int pos, int family);

struct Checks {
  // The cards that must wait in the stock; by default 51..104 from StockNext on.
  std::optional<std::vector<int>> stock;
  // Every card of the deck lies somewhere. A table laid by hand leaves the cards it does not use aside instead:
  // hidden, in no cell, and then the stock's sprite and counter tell nothing.
  bool wholeDeck = true;
  // A fan lies over every card of the columns to its right. Only placements restore this: a selecting press
  // brings its run to the front, and a selection that ends without a placement leaves it there.
  bool fansOverTheRight = true;
  // The cards of a run that the pointer is dragging lie where the pointer put them.
  bool skipDraggedRun = false;
};

// What is wrong with the table, empty when nothing is: cells and CardPos both ways, columns without gaps and their
// ColumnTop, the stock, the foundation, every card in exactly one place; fan thresholds and pivots, every card drawn
// at its place over the card above it; nothing marked, disabled or parked while nothing is selected.
std::string TableFaults(TestTable& t, const Checks& checks = {});

// What the cards are and where they lie, one line per column, card and counter, so that a difference names its
// place: the cells of every column, every card's CardPos, visibility, enabled state and mark, the families in the
// foundation, the stock with its sprite and counter, the selection. The move counter is left out.
std::vector<std::string> TableState(TestTable& t);
// How the table is drawn: the fan of every column and the pixel place of every card that is shown.
std::vector<std::string> Picture(TestTable& t);
// The lines that differ, empty when the two states are the same.
std::string Differences(const std::vector<std::string>& want, const std::vector<std::string>& got);

}  // namespace oracle
