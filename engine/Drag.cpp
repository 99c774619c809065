// Drag and drop of the selected run: the cards following the pointer, what each part of the table answers while
// the run is over it, and the drops.
#include "engine/Game.h"

#include <cstdlib>

// Every drag-over handler names the place under the pointer and turns the position into client pixels of the
// main window before the run follows it.

void Game::FormDragOver(vcl::TControl*, vcl::TControl*, int X, int Y, vcl::TDragState, bool& Accept) {
  DragOver(0, X, Y, Accept);
}

void Game::Platz1DragOver(vcl::TControl* Sender, vcl::TControl*, int X, int Y, vcl::TDragState, bool& Accept) {
  DragOver(Sender->Tag, X + Sender->Left, Y + Sender->Top, Accept);
}

void Game::Card1DragOver(vcl::TControl* Sender, vcl::TControl*, int X, int Y, vcl::TDragState, bool& Accept) {
  const int32_t card = Sender->Tag;
  DragOver(card >= 1 && card <= 104 ? Board.CardPos[card].Col : 0, X + Sender->Left, Y + Sender->Top, Accept);
}

void Game::KartenstapelDragOver(vcl::TControl* Sender, vcl::TControl*, int X, int Y, vcl::TDragState, bool& Accept) {
  DragOver(Table::StockPlace, X + Sender->Left, Y + Sender->Top, Accept);
}

void Game::BemerkungDragOver(vcl::TControl* Sender, vcl::TControl*, int X, int Y, vcl::TDragState, bool& Accept) {
  DragOver(0, X + Sender->Left, Y + Sender->Top, Accept);
}

void Game::FertigbereichDragOver(vcl::TControl* Sender, vcl::TControl*, int X, int Y, vcl::TDragState, bool& Accept) {
  DragOver(Table::FoundationPlace, X + Sender->Left, Y + Sender->Top, Accept);
}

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

// A drop reaches only a column that takes the run (the drag-over said so), so it places as a click there does.
void Game::Card1DragDrop(vcl::TControl* Sender, vcl::TControl*, int, int) {
  PlaceRun(Board.CardPos[Sender->Tag].Col, PlaceVia::Place);
}

void Game::Platz1DragDrop(vcl::TControl* Sender, vcl::TControl*, int, int) { PlaceRun(Sender->Tag, PlaceVia::Place); }

void Game::FertigbereichDragDrop(vcl::TControl*, vcl::TControl*, int, int) {
  RemoveFamily(Taken.RunRow, Taken.RunCol);
  Drag.DropDone = true;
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
