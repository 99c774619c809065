// The keyboard cursor: where it may stand and what its keys do. Every step goes through the game's actions, the
// same ones the mouse handlers call.
#include "engine/Cursor.h"

#include "core/Rules.h"
#include "engine/Game.h"

// Settles twice: first because the table may have changed since the last key, then because the key
// itself may have moved the cursor or the cards.
bool Cursor::Key(vcl::TKey key, vcl::TShiftState shift) {
  using vcl::TKey;
  const bool wasShown = shown_;
  shown_ = true;
  Settle();
  switch (key) {
    // The places form a ring: Left from column 1 reaches the stock and Right from the stock
    // reaches column 1.
    case TKey::Left: Enter(place_ == 1 ? Stock : place_ - 1); break;
    case TKey::Right: Enter(place_ == Stock ? 1 : place_ + 1); break;
    case TKey::Up:
      if (row_ > 1 && Takeable(row_ - 1)) --row_;
      break;
    case TKey::Down:
      if (row_ != 0 && game_.Board.Cell(row_ + 1, place_) != 0) ++row_;
      break;
    case TKey::Enter:
      if (shift & vcl::ssShift)
        DoublePress();
      else
        Press();
      break;
    case TKey::Space: Press(); break;
    case TKey::Escape:
      // Escape does not bring out a hidden cursor. With nothing selected the key counts as unused,
      // so the caller may give it another meaning.
      shown_ = wasShown;
      if (game_.Taken.SelectedCard == 0) return false;
      game_.CancelSelection();
      break;
    // Every key not named above is taken for a digit: 0 means column 10, and 7 gives 7 as its
    // distance from D0.
    default: Enter(key == TKey::D0 ? 10 : static_cast<int32_t>(key) - static_cast<int32_t>(TKey::D0)); break;
  }
  Settle();
  return true;
}

void Cursor::ShowAt(int32_t place, int32_t row) {
  if (place < 1 || place > Stock) return;
  Enter(place);
  if (row != 0) row_ = row;
  shown_ = true;
  Settle();
}

int32_t Cursor::Card() const { return place_ != Stock && row_ != 0 ? game_.Board.Cell(row_, place_) : 0; }

void Cursor::Enter(int32_t place) {
  place_ = place;
  row_ = place == Stock ? 0 : game_.Board.Height(place);
}

// A run of mixed suits counts only while extended moves are ticked, so changing that option can
// make Settle move the cursor.
bool Cursor::Takeable(int32_t row) const {
  const core::Run run = core::RunFrom(game_.Board, row, place_);
  return run.last >= 0 && (run.oneSuit || game_.Options.Extended);
}

void Cursor::Settle() {
  if (place_ == Stock) return;
  const int32_t height = game_.Board.Height(place_);
  // On an empty column the height is 0, so row_ becomes 0 and Card() answers 0.
  if (row_ < 1 || row_ > height || !Takeable(row_)) row_ = height;
}

void Cursor::Press() { game_.PressOn(place_, place_ == Stock ? 0 : row_); }

void Cursor::DoublePress() {
  if (const int32_t card = Card()) game_.RemoveFamilyOf(card);
}

vcl::TFrame Cursor::Frame() const {
  if (!shown_) return {};
  const vcl::TControl* at = nullptr;
  if (place_ == Stock)
    at = game_.Board.Cards[105];
  else if (const int32_t card = Card())
    at = game_.Board.Cards[card];
  vcl::TFrame f;
  if (at) {
    f = {at->Left, at->Top, at->Width, at->Height};
  } else {
    // An empty column: where its first card would lie.
    Table& t = game_.Board;
    f = {t.Geo().ColumnX(place_), t.Geo().RowY(1), t.Cards[1]->Width, t.Cards[1]->Height};
  }
  // The margin counts on both sides: a card 70 pixels wide gets a frame of 70 + 2 * 3 = 76.
  return {f.Left - Margin, f.Top - Margin, f.Width + 2 * Margin, f.Height + 2 * Margin};
}
