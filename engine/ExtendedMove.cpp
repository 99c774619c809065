// Extended moves: a free run of mixed suits is taken apart by parking its lower pieces on fitting columns and one
// empty column, so that its one-suit top part can be selected and moved like any run.
#include "core/Rules.h"
#include "engine/Game.h"

bool Game::FindRunExtended() {
  const core::ExtendedPlan plan = core::PlanExtended(T, RunRow, RunCol, RunLast);
  for (int i = 0; i < plan.pieces; ++i) {
    const core::Parking& piece = plan.parked[i];
    StashRun(RunRow + piece.offset, RunCol, T.NextRow(piece.col), piece.count, piece.col);
  }
  RunLast = plan.last;
  if (!plan.emptyAllowed) EmptyAllowed = false;
  if (!plan.ok) {
    // The pieces parked before the count ran out come back where they were.
    UnstashRuns(RunRow + RunLast + 1, RunCol);
    Remark("Ich habs ja versucht aber da ist zuviel drauf", RemarkSound::Refusal);
    return false;
  }
  return true;
}
