// Drag and drop of the selected run: the cards following the pointer, what each part of the table answers while
// the run is over it, and the drops.
#include "engine/Game.h"

#include <cstdlib>

int32_t Game::PlaceOfCard(int32_t card) const { return card >= 1 && card <= 104 ? Board.CardPos[card].Col : 0; }

bool Game::TakesDragAt(int32_t place) const {
  if (Taken.SelectedCard <= 0) return false;
  // Only a complete family, King down to Ace, goes to the foundation; the stock and the rest take nothing.
  if (place == Table::FoundationPlace) return Taken.RunLast == 12;
  return place >= 1 && place <= 10 && Fits(place);
}

void Game::DragOver(int32_t place, int32_t x, int32_t y, bool& accept) {
  accept = TakesDragAt(place);
  DragFollow(x, y, accept);
}

// A drop reaches only a place that takes the run (the drag-over said so): a column, where it places as a click
// there does, or the foundation, which takes a whole family.
void Game::DropOn(int32_t place) {
  if (place == Table::FoundationPlace) {
    RemoveFamily(Taken.RunRow, Taken.RunCol);
    Drag.DropDone = true;
    return;
  }
  PlaceRun(place, PlaceVia::Place);
}

void Game::DragFollow(int32_t x, int32_t y, bool accept) {
  // The run moves in steps: small jitter of the pointer leaves the cards where they are. The last position is
  // not reset between drags, so the first step of a new drag compares with where the previous one ended.
  if (std::abs(int64_t{x} - Drag.DragLastX) <= 10 && std::abs(int64_t{y} - Drag.DragLastY) <= 10) return;
  Drag.DragMoved = true;
  const int32_t step = Board.Geo().M(RowStep);
  for (int32_t i = 0; i <= Taken.RunLast; ++i) {
    const int32_t card = Board.Cell(Taken.RunRow + i, Taken.RunCol);
    if (card == 0) continue;
    TCard* sprite = Sprite(card);
    sprite->Left = x - Drag.GrabX;
    sprite->Top = y - Drag.GrabY + i * step;
    if (accept)
      sprite->UnmarkCard();
    else
      sprite->MarkCard();
  }
  Drag.DragLastX = x;
  Drag.DragLastY = y;
}
