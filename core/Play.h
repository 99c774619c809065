// How a table changes: a press that takes a run (parking the pieces of an extended move), the run placed on a
// column, a stock deal, a family removed, and a recorded step taken back. Written once for every table that
// offers the placement operations below: the game's table, which keeps its sprites in step, and the plain value
// of core/TableValue.h, which the hint walks backwards and the solver's replay plays forwards.
#pragma once

#include "core/Rules.h"
#include "core/Step.h"

#include <cstdint>

namespace core {

// A table T offers:
//   the rules' view (Height, Face), Cell(row, col) with 0 outside the grid, NextRow(col) and LastCard();
//   the fields StockNext, FamiliesDone, StashDepth, Stash[1..12] {Row, Col, Count}, CardPos[card] {Row, Col} and
//   Foundation[position][family];
//   PutCard(card, row, col), TakeCard(row, col), ShiftCard(srcRow, srcCol, dstRow, dstCol);
//   ShiftPiece(srcRow, srcCol, dstRow, n, dstCol): the n + 1 cards from a cell downward, head first, shown plain;
//   ToFoundation(card, position, family), ReturnFromFoundation(card, row, col) and ReturnToStock(card).

struct CellPos {
  int32_t Row = 0;
  int32_t Col = 0;
  bool operator==(const CellPos&) const = default;
};

// One card that went from one place to another. A place is a cell (row, column 1..10), the stock (0, 0) or the
// foundation (-position, -family).
struct CardMove {
  int32_t Card = 0;
  CellPos From, To;
  bool operator==(const CardMove&) const = default;
};

// The selected run: its head's card and cell, the cards below it, and whether an empty column may take it.
struct Selection {
  int32_t SelectedCard = 0;
  int32_t RunRow = 0, RunCol = 0, RunLast = 0;
  bool EmptyAllowed = true;
};

// Parks a piece of an extended move at the end of another column and notes it, so that it comes back after the
// move. One run never parks more than twelve pieces.
template <class T>
void StashRun(T& t, int32_t srcRow, int32_t srcCol, int32_t dstRow, int32_t n, int32_t dstCol) {
  t.ShiftPiece(srcRow, srcCol, dstRow, n, dstCol);
  if (t.StashDepth >= 12) return;
  t.StashDepth += 1;
  t.Stash[t.StashDepth] = {dstRow, dstCol, n};
}

// Brings the parked pieces back below (row, col), the last parked first.
template <class T>
void UnstashRuns(T& t, int32_t row, int32_t col) {
  while (t.StashDepth > 0) {
    const auto piece = t.Stash[t.StashDepth];
    for (int32_t i = 0; i <= piece.Count; ++i) t.ShiftCard(piece.Row + i, piece.Col, row + i, col);
    t.StashDepth -= 1;
    row += piece.Count + 1;
  }
}

// What a press on a card finds.
enum class Press {
  Taken,       // the run from the card is the selection
  OffTable,    // the card lies in no column: nothing hangs from it
  NotFree,     // the cards below it do not descend, or (without the extended path) are of mixed suits
  TooMuchOnIt  // an extended move would need more empty columns than there are; every piece came back
};

// The run a press on the card in (row, col) takes, into the selection's RunRow, RunCol and RunLast. With
// `extended`, a free run of mixed suits parks its lower pieces first and leaves RunLast on its one-suit top part.
template <class T>
Press FindRun(T& t, Selection& s, int32_t row, int32_t col, bool extended) {
  s.RunRow = row;
  s.RunCol = col;
  if (col < 1 || col > kColumns) {
    s.RunLast = -2;
    return Press::OffTable;
  }
  const Run run = RunFrom(t, row, col);
  s.RunLast = run.last;
  if (extended && s.RunLast >= 0 && !run.oneSuit) {
    const ExtendedPlan plan = PlanExtended(t, row, col, s.RunLast);
    for (int i = 0; i < plan.pieces; ++i) {
      const Parking& piece = plan.parked[i];
      StashRun(t, row + piece.offset, col, t.NextRow(piece.col), piece.count, piece.col);
    }
    s.RunLast = plan.last;
    if (!plan.emptyAllowed) s.EmptyAllowed = false;
    if (plan.ok) return Press::Taken;
    // The pieces parked before the count ran out come back where they were.
    UnstashRuns(t, row + s.RunLast + 1, col);
    return Press::TooMuchOnIt;
  }
  return s.RunLast >= 0 && run.oneSuit ? Press::Taken : Press::NotFree;
}

// Whether column col takes the selected run, whose head has face `head`, with the pieces parked for it.
template <class T>
bool FitsRun(const T& t, const Selection& s, int32_t col, int head) {
  // A column never grows past the grid: the run and any parked pieces that follow it must find room.
  int32_t arriving = s.RunLast + 1;
  for (int32_t i = 1; i <= t.StashDepth; ++i) arriving += t.Stash[i].Count + 1;
  return Fits(t, col, head, arriving, s.EmptyAllowed);
}

// Moves the selected run onto the end of column col, and the parked pieces after it.
template <class T>
void PlaceRun(T& t, const Selection& s, int32_t col) {
  const int32_t row = t.NextRow(col);
  t.ShiftPiece(s.RunRow, s.RunCol, row, s.RunLast, col);
  UnstashRuns(t, row + s.RunLast + 1, col);
}

// Deals the stock's next cards onto the columns that take one, left to right, while the stock lasts.
template <class T>
void DealRound(T& t, bool dealOnEmpty) {
  for (int32_t c = 1; c <= kColumns && t.StockNext <= t.LastCard(); ++c) {
    if (!TakesDeal(t.Height(c), dealOnEmpty)) continue;
    t.PutCard(t.StockNext, t.NextRow(c), c);
    t.StockNext += 1;
  }
}

// Removes the family whose King lies in (row, col) to the next place of the foundation, Ace first. Returns the
// King's card.
template <class T>
int32_t RemoveFamily(T& t, int32_t row, int32_t col) {
  t.FamiliesDone += 1;
  const int32_t k = t.FamiliesDone;
  int32_t king = 0;
  for (int32_t i = 1; i <= 13; ++i) {
    king = t.Cell(row + 13 - i, col);
    t.ToFoundation(king, i, k);
  }
  return king;
}

// Takes a recorded step back: a deal's cards return to the stock, the last dealt first; a family comes back to
// the end of its column, King first; a run returns with everything below its head (the pieces an extended move
// parked came back under the head).
template <class T>
void TakeBack(T& t, const Step& s) {
  if (s.kind == Step::Deal) {
    while (s.card < t.StockNext) {
      t.StockNext -= 1;
      t.ReturnToStock(t.StockNext);
    }
    return;
  }
  const int32_t d = t.NextRow(s.from);
  if (s.kind == Step::Remove) {
    for (int32_t p = 13; p >= 1; --p) t.ReturnFromFoundation(t.Foundation[p][s.to], d + 13 - p, s.from);
    t.FamiliesDone -= 1;
    return;
  }
  const int32_t r = t.CardPos[s.card].Row;
  int32_t n = 0;
  while (t.Cell(r + n + 1, s.to) != 0) ++n;
  for (int32_t i = 0; i <= n; ++i) t.ShiftCard(r + i, s.to, d + i, s.from);
}

}  // namespace core
