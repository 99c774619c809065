// The game's handlers: start values, numbered deal, moves by clicks, stock deals, families, the win and the layout.
#include "engine/Game.h"

#include "core/Deal.h"
#include "core/Play.h"
#include "core/Rules.h"

#include <climits>
#include <iterator>
#include <utility>

namespace {

// Stops at INT32_MAX, since adding one more would be signed overflow.
int32_t Increment(int32_t n) { return n < INT32_MAX ? n + 1 : n; }

}  // namespace

// The fixed controls are taken from Window, not from ui, which has already been moved from. The
// journal pointer lets the table note its card moves in moves_, which Record then hands out.
Game::Game(Table& table, GameWindow ui) : Board(table), Window(std::move(ui)) {
  Board.Fixed = static_cast<const TableControls&>(Window);
  Board.Journal = &moves_;
  moves_.reserve(Table::LastCard());
  Window.erweitert->Checked.Bind(Options.Extended);
  Window.auchaufLeer->Checked.Bind(Options.DealOnEmpty);
  Window.beimBeendenspeichern1->Checked.Bind(Options.SaveOnExit);
  Window.engeAuslage1->Checked.Bind(Options.Narrow);
  Window.nachnamenfragen->Checked.Bind(Options.AskName);
}

// The table is only referenced here and can outlive the game, so it must not keep a pointer to
// moves_.
Game::~Game() { Board.Journal = nullptr; }

// ---- what happened ----

void Game::Record(Change change) {
  // The journal keeps its room from one action to the next; the record gets just what it needs.
  change.Moves.assign(moves_.begin(), moves_.end());
  // Emptied so that the next record does not repeat these moves. A record therefore owns whatever
  // moved since the one before it, and callers must record after the cards have moved, not before.
  moves_.clear();
  changes_.push_back(std::move(change));
  if (changes_.size() > KeptChanges) changes_.pop_front();
}

std::vector<Change> Game::TakeChanges() {
  std::vector<Change> out(std::make_move_iterator(changes_.begin()), std::make_move_iterator(changes_.end()));
  changes_.clear();
  return out;
}

void Game::Remark(const std::string& text, RemarkSound sound) {
  // An empty refusal, as EndDrag sends it, passes its sound to the window but leaves no record.
  if (sound == RemarkSound::Refusal && !text.empty()) Record(Change(Change::Kind::Refused, text));
  if (Window.Remark) Window.Remark(text, sound);
}

void Game::Say(const std::string& text) {
  Record(Change(Change::Kind::Said, text));
  if (Window.Say)
    Window.Say(text);
  else if (Window.Remark)
    Window.Remark(text, RemarkSound::None);
}

void Game::StartValues() {
  Stats.BestMark = 0;
  Stats.LongMark = 0;
  SeedFromClock();
  Taken.SelectedCard = 0;
  Taken.EmptyAllowed = true;
  Stats.Wins = 0;
  Stats.Losses = 0;
  Current.GameNumber = 0;
  Window.Statistik1->Enabled = false;
  ClearHistory();
  Window.LsungsweginFilespeichern1->Enabled = true;
}

// ---- generator and deal ----

int32_t Game::RandomBelow(uint32_t range) { return core::RandomBelow(Current.RandomSeed, range); }

void Game::SeedFromClock() { Current.RandomSeed = Window.Clock ? Window.Clock->MillisecondsOfDayUtc() : 0; }

// Asks for a game number and deals that game. Until the answer is Ok or Retry the running game
// stays as it is; only the generator's state is replaced, even on a cancel.
void Game::Mische() {
  const int32_t proposed = RandomBelow(32767);
  const GameNumberReply reply =
      Window.Windows->AskGameNumber(GameNumberRequest{proposed, &Current.GameNumber, Current.RandomSeed});
  Current.RandomSeed = reply.Seed;
  const vcl::TModalResult result = reply.Result;
  if (result != vcl::TModalResult::mrOk && result != vcl::TModalResult::mrRetry) return;

  Current.GameNumber = reply.Chosen;
  Window.Form->Caption = "Tarmelune " + std::to_string(Current.GameNumber);
  // Replacing a running game by Ok books a loss; Retry does not, nor does a game the solver played
  // out. This must come before MoveCount is set to 0, because Counted() reads it.
  if (Current.GameActive && result != vcl::TModalResult::mrRetry && Counted()) {
    Stats.Losses = Increment(Stats.Losses);
    Window.Statistik1->Enabled = true;
  }
  Current.GameActive = true;
  Window.Label2->Visible = false;
  Window.Image1->Visible = false;

  if (Taken.SelectedCard > 0) {
    for (int32_t i = 1; i <= 104; ++i)
      if (Sprite(i)->Marked) Sprite(i)->UnmarkCard();
    // Parked pieces are forgotten instead of brought back, since the whole grid is cleared below
    // anyway.
    Board.StashDepth = 0;
    Taken.SelectedCard = 0;
  }
  Current.MoveCount = 0;
  for (int32_t c = 1; c <= 10; ++c) {
    Board.ColumnFan[c] = FanState{Board.Geo().M(FanRows), false};
    Board.ColumnTop[c] = 0;
  }
  for (int32_t i = 1; i <= 104; ++i) {
    Sprite(i)->Visible = false;
    // TakeRun disables the sprites of a taken run, so each card has to be enabled again for the
    // new game.
    Sprite(i)->Enabled = true;
    Board.CardPos[i] = CellPos{0, 0};
  }
  for (auto& row : Board.Grid)
    for (int32_t& cell : row) cell = 0;

  const std::array<uint8_t, 105> faces = core::ShuffledFaces(Current.RandomSeed);
  for (int32_t i = 1; i <= 104; ++i) Board.SetFace(i, faces[i]);
  // Cards 1 to 50 fill five rows of ten: row 2, column 3 gets card 10 * 1 + 3 = 13. Cards 51 to
  // 104 remain as the stock, hence the count 105 - 51 = 54.
  for (int32_t r = 1; r <= 5; ++r)
    for (int32_t c = 1; c <= 10; ++c) Board.PutCard(10 * (r - 1) + c, r, c);

  Board.StockNext = 51;
  Board.ShowStock();
  Window.Stapelzahl->SetCaption(std::to_string(105 - Board.StockNext));
  Board.FamiliesDone = 0;
  ClearHistory();
  Record(Change(Change::Kind::NewGame, 0, 0, Current.GameNumber));
}

// ---- history ----

void Game::RecordMove(int32_t card, int32_t from, int32_t to) {
  Steps.RecordMove(core::Step::Recorded(card, from, to, Board.FaceOf(card)));
  // Any recorded step ends the won state, so a win has to be shown after its last step is
  // recorded, as RemoveFamily does.
  won_ = false;
  // A step of the player's own replaces what could be made again; a step made again keeps the rest.
  if (!redoing_) redo_.clear();
}

void Game::ClearHistory() {
  Steps.ClearHistory();
  won_ = false;
  redo_.clear();
}

// ---- rules and moves ----

bool Game::FindRun(int32_t card, bool extended) {
  // Mixed runs are taken apart only when both the caller and the option allow it. On success the
  // run's cell and length stand in Taken, where TakeRun and RemoveFamilyOf read them.
  switch (core::FindRun(Board, Taken, Board.CardPos[card].Row, Board.CardPos[card].Col, extended && Options.Extended)) {
    case core::Press::Taken: return true;
    case core::Press::OffTable: return false;
    case core::Press::NotFree: Remark("Karte nicht frei!", RemarkSound::Refusal); return false;
    case core::Press::TooMuchOnIt:
      Remark("Ich habs ja versucht aber da ist zuviel drauf", RemarkSound::Refusal);
      return false;
  }
  return false;
}

// Needs a selection, because the face of the selected card is looked up.
bool Game::Fits(int32_t col) const { return core::FitsRun(Board, Taken, col, Board.FaceOf(Taken.SelectedCard)); }

void Game::ApplyMove(int32_t card, int32_t dstRow, int32_t dstCol) {
  RecordMove(card, Taken.RunCol, dstCol);
  // A negative count marks a game that is not counted and must stay as it is; counting up from -1
  // would make it a counted game again.
  if (Current.MoveCount >= 0) {
    Current.MoveCount = Increment(Current.MoveCount);
    Window.Zugzahllabel->SetCaption(std::to_string(Current.MoveCount));
  }
  Board.ShiftPiece(Taken.RunRow, Taken.RunCol, dstRow, Taken.RunLast, dstCol);
}

// The source column and the run's last card are read before the move, while the run still lies in
// its old cells; the card left open there is read afterwards.
void Game::MoveSelectionTo(int32_t col) {
  const int32_t row = Board.NextRow(col);
  Change placed(Change::Kind::Placed, Taken.SelectedCard, col, Taken.RunLast + 1);
  placed.From = Taken.RunCol;
  placed.Last = Board.Cell(Taken.RunRow + Taken.RunLast, Taken.RunCol);
  ApplyMove(Taken.SelectedCard, row, col);
  // Parked pieces follow directly below the moved run: placed at row 5 with RunLast 2 it fills
  // rows 5 to 7, and the pieces come back from row 8.
  UnstashRuns(row + Taken.RunLast + 1, col);
  Taken.SelectedCard = 0;
  placed.Open = Board.ColumnTop[placed.From];
  Record(placed);
}

void Game::DropOnColumn(int32_t col) {
  // Tells EndDrag that the run has found its place, so that it does not put anything back.
  Drag.DropDone = true;
  MoveSelectionTo(col);
}

void Game::CancelSelection() {
  if (Taken.SelectedCard <= 0) return;
  for (int32_t i = 0; i <= Taken.RunLast; ++i)
    if (int32_t card = Board.Cell(Taken.RunRow + i, Taken.RunCol)) Sprite(card)->UnmarkCard();
  // Built while SelectedCard still names the head, but recorded only after the parked pieces are
  // back, so that their way home belongs to this record.
  const Change givenUp(Change::Kind::GivenUp, Taken.SelectedCard, Taken.RunCol);
  Taken.SelectedCard = 0;
  UnstashRuns(Taken.RunRow + Taken.RunLast + 1, Taken.RunCol);
  Record(givenUp);
}

// ---- actions: what a player does, whichever input asked for it ----

bool Game::TakeRun(int32_t card) {
  if (Taken.SelectedCard != 0 || card < 1 || card > 104) return false;
  // Reset before the search, because parking pieces in FindRun can withdraw the permission to use
  // an empty column.
  Taken.EmptyAllowed = true;
  if (!FindRun(card, true)) return false;
  Taken.SelectedCard = card;
  for (int32_t i = 0; i <= Taken.RunLast; ++i) {
    TCard* sprite = Sprite(Board.Cell(Taken.RunRow + i, Taken.RunCol));
    sprite->BringToFront();
    sprite->MarkCard();
    sprite->Enabled = false;
  }
  // RunLast counts the cards below the head, so a single card has 0 and a whole family 12; the
  // record wants the full number.
  Change taken(Change::Kind::Taken, card, Taken.RunCol, Taken.RunLast + 1);
  taken.Last = Board.Cell(Taken.RunRow + Taken.RunLast, Taken.RunCol);
  Record(taken);
  return true;
}

bool Game::PlaceRun(int32_t col, PlaceVia via) {
  if (Taken.SelectedCard == 0 || col < 1 || col > 10) return false;
  if (Fits(col)) {
    if (via == PlaceVia::Place)
      DropOnColumn(col);
    else
      MoveSelectionTo(col);
    return true;
  }
  // The two ways differ in order too: here the selection is given up before the refusal is
  // recorded, below after it. EmptyAllowed survives the cancelling and still picks the right
  // words.
  if (via == PlaceVia::Place) {
    CancelSelection();
    Remark(Taken.EmptyAllowed ? "die passt nicht" : "soviele Leerplätze hat's nicht.", RemarkSound::Refusal);
  } else {
    Remark("die passt ja gar nicht.", RemarkSound::Refusal);
    CancelSelection();
  }
  return false;
}

Game::PlaceVia Game::ClickTargetOf(int32_t col) const {
  return col >= 1 && col <= 10 && Board.ColumnTop[col] != 0 ? PlaceVia::Card : PlaceVia::Place;
}

// ---- the mouse ----

void Game::PressOn(int32_t place, int32_t row) {
  if (place == Table::StockPlace) {
    // The stock takes a press only while it is shown: before the first game it asks for one.
    if (Board.StockHasCards()) DealFromStock();
    return;
  }
  if (place < 1 || place > 10) return;
  const int32_t card = Board.Cell(row, place);
  if (card == 0)
    PlaceRun(place, PlaceVia::Place);
  else if (Taken.SelectedCard == 0)
    TakeRun(card);
  else if (card == Taken.SelectedCard)
    CancelSelection();
  else
    PlaceRun(place, PlaceVia::Card);
}

bool Game::PressCard(int32_t card, int32_t x, int32_t y) {
  if (card < 1 || card > 104) return false;
  // Read before the press, which may change the selection: only a press that found nothing
  // selected and took this card may start a drag.
  const bool free = Taken.SelectedCard == 0;
  PressOn(Board.CardPos[card].Col, Board.CardPos[card].Row);
  if (!free || Taken.SelectedCard != card) return false;
  // A press that takes a run may drag it.
  Drag.DragMoved = false;
  Drag.DropDone = false;
  Drag.GrabX = x;
  Drag.GrabY = y;
  return true;
}

void Game::EndDrag() {
  if (Drag.DropDone || Taken.SelectedCard == 0) return;
  for (int32_t i = 0; i <= Taken.RunLast; ++i) {
    TCard* sprite = Sprite(Board.Cell(Taken.RunRow + i, Taken.RunCol));
    if (Drag.DragMoved)
      sprite->UnmarkCard();
    else
      sprite->MarkCard();
    sprite->Enabled = true;
  }
  // A run that never moved stays selected, with its sprites enabled again, so that a later click
  // can place it.
  if (!Drag.DragMoved) return;
  Remark("", RemarkSound::Refusal);
  const Change givenUp(Change::Kind::GivenUp, Taken.SelectedCard, Taken.RunCol);
  UnstashRuns(Taken.RunRow + Taken.RunLast + 1, Taken.RunCol);
  // Dragging moved only the sprites; the grid still holds the run in its old cells, and laying out
  // the column from there puts the cards back.
  Board.LayoutColumn(Taken.RunRow, Taken.RunCol);
  Taken.SelectedCard = 0;
  Record(givenUp);
}

// ---- stock and families ----

void Game::DealFromStock() {
  if (!Current.GameActive) {
    Mische();
    return;
  }
  CancelSelection();
  Remark("", RemarkSound::Deal);
  // Recorded before the deal, while StockNext still names the first card to go out. A first round
  // of ten cards is noted as card 51 and leaves 105 - 61 = 44.
  RecordMove(Board.StockNext, 0, 0);
  core::DealRound(Board, Options.DealOnEmpty);
  Board.ShowStock();
  Window.Stapelzahl->SetCaption(std::to_string(105 - Board.StockNext));
  Record(Change(Change::Kind::Dealt, 0, 0, 105 - Board.StockNext));
}

bool Game::RemoveFamilyOf(int32_t card) {
  if (Taken.SelectedCard > 0) CancelSelection();
  Taken.SelectedCard = 0;
  if (card < 1 || card > 104 || !FindRun(card, false)) return false;
  // A Seven needs exactly six cards below it: 7 - 1 = 6.
  if (core::RankOf(Board.FaceOf(card)) - 1 != Taken.RunLast) return false;  // the run must end with its Ace
  const core::Reach reach = core::ReachUp(Board, Taken.RunRow, Taken.RunCol);
  // reach.top is one above the highest rank reached, so 14 means the King was found; a run that
  // ends at the Nine gives 10 and the remark says 9.
  if (reach.top == 14) {
    RemoveFamily(reach.kingRow, Taken.RunCol);
    return true;
  }
  Remark("Serie geht nur bis " + std::to_string(reach.top - 1) + " statt bis 13", RemarkSound::Refusal);
  return false;
}

void Game::PressFoundation() {
  if (Taken.SelectedCard > 0 && Taken.RunLast == 12) {
    RemoveFamily(Taken.RunRow, Taken.RunCol);
    return;
  }
  Remark("die Serie ist nicht fertig", RemarkSound::Refusal);
  CancelSelection();
}

void Game::RemoveFamily(int32_t row, int32_t col) {
  if (Board.FamiliesDone >= 8) return;  // there are only eight families
  Remark("toll, nicht?", RemarkSound::Family);
  const int32_t king = core::RemoveFamily(Board, row, col);
  Taken.SelectedCard = 0;
  // Families are recorded as going to places 11 to 18: the first gives 1 + 10, FamiliesDone having
  // already been counted up.
  RecordMove(king, col, Board.FamiliesDone + 10);
  Record(Change(Change::Kind::Family, king, col, Board.FamiliesDone));
  if (Board.FamiliesDone == 8 && Current.MoveCount >= 0) GameWon();
}

// ---- the win ----

void Game::GameWon() {
  // The game is over before any box opens: a program ended meanwhile saves the win, not a running game.
  Current.GameActive = false;
  const std::string stamp = Window.Clock ? Window.Clock->WinStamp() : std::string();
  // A screen reader hears the win before the record's box, which it reads as it opens.
  Record(Change(Change::Kind::Won));
  if (Window.Tell) Window.Tell();
  const bool input = Options.AskName;
  const bool asked = BookWin(Stats, Current.MoveCount, Current.GameNumber, stamp,
                             {input, [this, input] {
                                // With the name option off the player only sees the news and the
                                // record gets an empty name.
                                if (input) return Window.Windows->InputBox("Neuer Rekord", "Name eingeben:", "");
                                Window.Windows->InfoBox("Neuer Rekord");
                                return std::string();
                              }});
  Window.Statistik1->Enabled = true;
  ShowWon(true);
  if (asked) Window.Windows->ShowStatistik();
}

void Game::ShowWon(bool told) {
  Window.Label2->SetCaption("Geschafft!");
  Window.Label2->Visible = true;
  Window.Label2->BringToFront();
  Remark("Geschafft!", RemarkSound::Won);
  won_ = true;
  // GameWon has already recorded the win and passes true; recording it here as well would announce
  // it twice.
  if (!told) Record(Change(Change::Kind::Won));
}

void Game::ShowStatistics() {
  Remark("", RemarkSound::WindowOpens);
  Window.Windows->ShowStatistik();
  Remark("", RemarkSound::WindowCloses);
}

// ---- the layout ----

void Game::SetSaveOnExit(bool on) {
  Options.SaveOnExit = on;
  // Writes the file without a game, so the next start finds only what is kept besides it.
  if (!Options.SaveOnExit) SaveGame(AutoSaveFile, false);
}

void Game::SetNarrow(bool on) {
  Options.Narrow = on;
  // Set before Relayout, which places the cards by this geometry.
  Board.Geo().Narrow = Options.Narrow ? 1 : 0;
  Board.Relayout();
}
