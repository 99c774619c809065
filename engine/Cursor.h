// Play by keyboard: a cursor on one place of the table, whose keys call the same actions as the mouse.
#pragma once

#include "platform/Vcl.h"
#include "table/Table.h"

#include <cstdint>

class Game;

class Cursor {
 public:
  static constexpr int32_t Stock = Table::StockPlace;  // the places are columns 1..10 and the stock

  explicit Cursor(Game& game) : game_(game) {}

  // Left and Right step through the columns and the stock, digits go straight to a column, Up and Down step
  // through the cards of a column that a press could take, Enter or Space do what a click there does, Shift with
  // Enter what a double-click does, Escape gives up a selection. The first key shows the cursor. True when the
  // key was used.
  bool Key(vcl::TKey key, vcl::TShiftState shift);
  // A mouse press hides the cursor until the next key.
  void Hide() { shown_ = false; }
  // Shows the cursor on a place, on the card of the given row there (0: the column's last card), as a hint points
  // at the place its step goes to.
  void ShowAt(int32_t place, int32_t row);
  bool Shown() const { return shown_; }

  int32_t Place() const { return place_; }
  // The card the cursor stands on: 0 on an empty column and on the stock.
  int32_t Card() const;
  // After any change of the table: a cursor on a card that a press can no longer take goes to the column's end.
  void Settle();
  // Where the cursor is drawn, a few pixels around its card or place; empty while hidden.
  vcl::TFrame Frame() const;
  static constexpr int32_t Margin = 3;  // pixels of frame outside the card

 private:
  void Enter(int32_t place);
  void Press();
  void DoublePress();
  // Whether a press on the card in this row of the cursor's column takes a run under the ticked options.
  bool Takeable(int32_t row) const;

  Game& game_;
  bool shown_ = false;
  int32_t place_ = 1;
  int32_t row_ = 0;  // the card's row in the column, 0 for none
};
