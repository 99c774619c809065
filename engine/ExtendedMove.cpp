// Extended moves: a free run of mixed suits is taken apart by parking its lower pieces on fitting columns and one
// empty column, so that its one-suit top part can be selected and moved like any run.
#include "engine/Game.h"

bool Game::FindRunExtended() {
  // The empty columns are counted once: parking only ever lays pieces onto columns that hold a card, so their
  // number does not change until the final piece goes into one of them.
  int32_t g = 0;
  for (int32_t c = 1; c <= 10; ++c)
    if (T.ColumnTop[c] == 0) ++g;
  // Moving a piece through g empty columns by hand needs a triangular number of interim places: with the target
  // an empty column too, one column fewer is free for them.
  const int32_t breaksKeepingEmpty = g * (g - 1) / 2;
  const int32_t breaksAtAll = g * (g + 1) / 2;

  int32_t j = 0;  // suit breaks counted since the last piece was parked on a fitting column
  int32_t d = 0;  // offset of the highest of those breaks
  bool tooMany = false;
  for (int32_t p = RunLast; p >= 1; --p) {
    const TCard* card = C(T.Cell(RunRow + p, RunCol));
    const int32_t pieceCards = RunLast - p + 1;
    // The highest-numbered column whose last card is one rank higher takes the piece from offset p down. A column
    // without room for the whole piece is passed over, so that no card is pushed past the grid.
    int32_t t = 0;
    for (int32_t c = 10; c >= 1 && t == 0; --c) {
      const int32_t top = T.ColumnTop[c];
      if (c != RunCol && top != 0 && C(top)->Rank == card->Rank + 1 && T.HasRoom(c, pieceCards)) t = c;
    }
    if (t != 0) {
      StashRun(RunRow + p, RunCol, T.NextRow(t), RunLast - p, t);
      RunLast = p - 1;
      j = 0;
      d = 0;
    } else if (card->Suit != C(T.Cell(RunRow + p - 1, RunCol))->Suit) {
      d = p;
      ++j;
      // Once cleared it stays cleared for the selection, even when a later parking starts the count afresh.
      if (j > breaksKeepingEmpty) EmptyAllowed = false;
      if (j > breaksAtAll) tooMany = true;
    }
    if (tooMany) break;
  }

  if (tooMany) {
    UnstashRuns(RunRow + RunLast + 1, RunCol);
    Remark("Ich habs ja versucht aber da ist zuviel drauf", 1);
    return false;
  }
  if (d > 0) {
    // d > 0 means a break was counted, which the limits allow only with an empty column.
    int32_t e = 1;
    while (e <= 10 && T.ColumnTop[e] != 0) ++e;
    StashRun(RunRow + d, RunCol, 1, RunLast - d, e);
    RunLast = d - 1;
  }
  return true;
}
