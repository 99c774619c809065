// The solver's compact table: faces in ten columns, the stock position, the legal steps and a state fingerprint.
#pragma once

#include "core/Cards.h"
#include "core/Step.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarmelune::solver {

using core::kColumns;
using core::kRows;
using core::RankOf;
using core::Step;
using core::SuitOf;

// The two rule switches of the options menu.
struct Options {
  bool extended = false;     // "&erweiterte Züge"
  bool dealOnEmpty = false;  // "&auch auf Leerplätze nachlegen"
};

// A step as the search applies and takes back; columns are 0-based here.
struct Move {
  Step::Kind kind = Step::Move;
  uint8_t from = 0;
  uint8_t to = 0;      // Remove: the suit of the family, for taking it back
  uint8_t count = 0;   // cards moved; 13 for a family
  uint16_t dealt = 0;  // Deal: the columns that got a card, filled in when applied
};

// 128 bits, so that two different positions practically never share a fingerprint.
struct Key {
  uint64_t a = 0, b = 0;
  bool operator==(const Key&) const = default;
};

struct Board {
  std::array<uint8_t, kColumns> len{};
  uint8_t stockPos = 0;  // index of the next stock card to deal
  uint8_t families = 0;
  std::array<uint64_t, kColumns> hashA{}, hashB{};  // per column, independent of the column's place
  std::array<int32_t, kColumns> disorder{};         // per column, see ColumnDisorder
  std::array<std::array<uint8_t, kRows>, kColumns> col{};
  std::array<std::array<uint8_t, kRows>, kColumns> stretch{};  // length of the one-suit stretch ending in this row

  uint8_t Top(int c) const { return len[c] ? col[c][len[c] - 1] : 0; }
  // The board as the rules of core/Rules.h ask it, with columns 1..10 and rows 1..100.
  int Height(int c) const { return len[c - 1]; }
  int Face(int row, int c) const { return col[c - 1][row - 1]; }
  int Empties() const;
  int CardsOnTable() const;
};

// A position to solve: the start, the stock in dealing order and the rules in force.
struct Problem {
  Board start;
  std::vector<uint8_t> stock;
  Options options;
  int32_t number = 0;  // the game number, for the solution text; 0 for a hand-made position

  bool Won(const Board& b) const { return b.stockPos == stock.size() && b.CardsOnTable() == 0; }
  bool StockEmpty(const Board& b) const { return b.stockPos >= stock.size(); }
};

// The columns of a board, each from its top card down.
std::vector<std::vector<uint8_t>> ColumnsOf(const Board& b);

// The deal of game n, as the game deals it.
Problem DealProblem(int32_t number, Options options);
// A hand-made position: columns listed from their top card down, faces 1..52; the stock in dealing order.
// Throws std::invalid_argument for a face outside 1..52, more than 100 cards in a column or more than ten columns.
Problem MakeProblem(const std::vector<std::vector<uint8_t>>& columns, const std::vector<uint8_t>& stock,
                    Options options);

// How far a column is from order, for the guided search, kept up to date card by card: each place where the
// order breaks costs (a card of the next rank but another suit less), long one-suit stretches earn (with the
// square of their length), and cards beyond the fourteenth row cost.
namespace disorder {
constexpr int32_t kColumn = 100, kOtherSuit = 200, kBreak = 300, kStretch = 40, kLong = 200, kLongFrom = 14;
}

void PushCard(Board& b, int c, uint8_t face);
uint8_t PopCard(Board& b, int c);

struct MoveList {
  std::vector<Move> moves;
};
enum class Breadth {
  All,        // every legal step
  Canonical,  // without the steps that only trade one empty column for another once the stock is empty, when no
              // deal can tell the columns apart any more
  Focused,    // for the guided search: a complete family leaves at once, a one-suit run is split only onto a card
              // of its suit, and a run goes to an empty column only whole, not from the top of a column, and only
              // to the first empty column
};
void GenerateMoves(const Board& b, const Problem& p, Breadth breadth, MoveList& out);

void Apply(Board& b, Move& m, const Problem& p);
void Undo(Board& b, const Move& m, const Problem& p);

// The fingerprint of a position. Once the stock is empty the order of the columns no longer matters.
Key KeyOf(const Board& b, const Problem& p);

// The step as the game records it (without the game's card number), read off the board before the move is
// applied.
Step StepOf(const Board& b, const Move& m);

}  // namespace tarmelune::solver
