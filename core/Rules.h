// The rules of the game as questions about a table: which run a press takes, whether a column takes a run, how an
// extended move parks its pieces, which columns a stock deal serves and whether a family is complete. The game and
// the solver ask the same functions, each through a small read-only view of its own table.
#pragma once

#include "core/Cards.h"

#include <array>

namespace core {

// A view V answers two questions, with columns 1..10 and rows 1..100 counted from the top:
//   int Height(int col) const;          how many cards the column holds
//   int Face(int row, int col) const;   the face 1..52 of the card in a row 1..Height(col)
// The functions are templates so that the solver's search pays no call through a pointer.

// The run a press on the card in (row, col) takes: the cards from it to the end of its column, when each is one
// rank lower than the one above it. `last` counts the cards below the head (0 for a single card) and is -2 when
// the cards below do not descend; `oneSuit` tells whether they all share the head's suit.
struct Run {
  int32_t last = -2;
  bool oneSuit = true;
};

template <class V>
Run RunFrom(const V& v, int row, int col) {
  Run r;
  if (col < 1 || col > kColumns || row < 1 || row > v.Height(col)) return r;
  const int height = v.Height(col);
  for (int k = row + 1; k <= height; ++k) {
    const int upper = v.Face(k - 1, col), lower = v.Face(k, col);
    if (!Follows(upper, lower)) return r;
    if (SuitOf(upper) != SuitOf(lower)) r.oneSuit = false;
  }
  r.last = height - row;
  return r;
}

// How long the free end of a column is: the cards from its end upward that descend by one rank each, and the
// part of them that keeps one suit. A press on any of the last `descending` cards takes a run.
struct Tail {
  int descending = 0;
  int oneSuit = 0;
};

template <class V>
Tail TailOf(const V& v, int col) {
  Tail t;
  int row = v.Height(col);
  if (row == 0) return t;
  t.descending = t.oneSuit = 1;
  bool suitHolds = true;
  for (; row > 1 && Follows(v.Face(row - 1, col), v.Face(row, col)); --row) {
    ++t.descending;
    suitHolds = suitHolds && SuitOf(v.Face(row - 1, col)) == SuitOf(v.Face(row, col));
    if (suitHolds) ++t.oneSuit;
  }
  return t;
}

// Whether column col takes a run whose head has face `head`, with `arriving` cards in all (the run and the pieces
// parked for it): the column must have room for all of them, and an empty column takes it only where allowed.
template <class V>
bool Fits(const V& v, int col, int head, int arriving, bool emptyAllowed) {
  const int height = v.Height(col);
  if (height + arriving > kRows) return false;
  if (height == 0) return emptyAllowed;
  return Follows(v.Face(height, col), head);
}

// The plan of an extended move: a free run of mixed suits is taken apart by parking its lower pieces, bottom up,
// on the highest-numbered column whose last card is one rank higher and that has room for the piece, and at most
// one piece (the last) on the lowest empty column. What is left on top is one suit and is selected.
struct Parking {
  int offset = 0;  // the piece's first card, counted below the run's head
  int count = 0;   // cards below that first card
  int col = 0;     // where it goes
};
struct ExtendedPlan {
  bool ok = false;           // false: too many suit breaks for the empty columns; the pieces parked come back
  bool emptyAllowed = true;  // whether an empty column may still take the selected run
  int last = 0;              // the run's `last` after parking
  int emptyCol = 0;          // the empty column that takes a piece, 0 for none
  int pieces = 0;
  std::array<Parking, 13> parked{};  // in the order they are parked
};

template <class V>
ExtendedPlan PlanExtended(const V& v, int row, int col, int last) {
  ExtendedPlan plan;
  plan.last = last;
  // The empty columns are counted once: parking only ever lays pieces onto columns that hold a card, so their
  // number does not change until the final piece goes into one of them. Parking also never makes another column
  // fit a higher piece (a parked piece ends lower than any card above it), so the table can be judged as it is.
  // The same holds for the columns a piece may go to, so they are found once: by the rank of their last card, as
  // bits of the column numbers.
  int g = 0;
  std::array<unsigned, 15> endsWithRank{};
  for (int c = 1; c <= kColumns; ++c) {
    const int height = v.Height(c);
    if (height == 0)
      ++g;
    else if (c != col)
      endsWithRank[RankOf(v.Face(height, c))] |= 1u << c;
  }
  // Moving a piece through g empty columns by hand needs a triangular number of interim places: with the target
  // an empty column too, one column fewer is free for them.
  const int breaksKeepingEmpty = g * (g - 1) / 2;
  const int breaksAtAll = g * (g + 1) / 2;

  int j = 0;  // suit breaks counted since the last piece was parked on a fitting column
  int d = 0;  // offset of the highest of those breaks
  for (int p = plan.last; p >= 1; --p) {
    const int face = v.Face(row + p, col);
    const int pieceCards = plan.last - p + 1;
    // The highest-numbered column ending one rank higher that has room for the piece.
    int t = 0;
    for (unsigned fit = endsWithRank[RankOf(face) + 1]; fit != 0 && t == 0;) {
      const int c = 31 - __builtin_clz(fit);
      fit &= ~(1u << c);
      if (v.Height(c) + pieceCards <= kRows) t = c;
    }
    if (t != 0) {
      plan.parked[plan.pieces++] = Parking{p, plan.last - p, t};
      plan.last = p - 1;
      j = 0;
      d = 0;
    } else if (SuitOf(face) != SuitOf(v.Face(row + p - 1, col))) {
      d = p;
      ++j;
      // Once cleared it stays cleared for the selection, even when a later parking starts the count afresh.
      if (j > breaksKeepingEmpty) plan.emptyAllowed = false;
      if (j > breaksAtAll) return plan;
    }
  }
  if (d > 0) {
    // A counted break means the limits allowed it, which they do only with an empty column.
    int e = 1;
    while (e <= kColumns && v.Height(e) != 0) ++e;
    plan.emptyCol = e;
    plan.parked[plan.pieces++] = Parking{d, plan.last - d, e};
    plan.last = d - 1;
  }
  plan.ok = true;
  return plan;
}

// Whether a stock deal lays a card onto a column of this height: a full column is passed over like an empty one
// that is not served.
constexpr bool TakesDeal(int height, bool dealOnEmpty) { return (height > 0 || dealOnEmpty) && height < kRows; }

// How far the suit of the card in (row, col) reaches upward, one rank higher each: `top` is one rank above the
// highest card reached (14 when it reaches a King) and `kingRow` the row of that highest card.
struct Reach {
  int top = 0;
  int kingRow = 0;
};

template <class V>
Reach ReachUp(const V& v, int row, int col) {
  const int face = v.Face(row, col);
  const int rank = RankOf(face);
  int k = 1;
  while (rank + k < 14 && row - k > 0) {
    const int above = v.Face(row - k, col);
    if (RankOf(above) != rank + k || SuitOf(above) != SuitOf(face)) break;
    ++k;
  }
  return Reach{rank + k, row - k + 1};
}

// Whether a complete family, King down to Ace of one suit, ends column col; its King then lies 12 rows up.
template <class V>
bool FamilyEnds(const V& v, int col) {
  const int height = v.Height(col);
  return height >= 13 && RankOf(v.Face(height, col)) == 1 && ReachUp(v, height, col).top == 14;
}

}  // namespace core
