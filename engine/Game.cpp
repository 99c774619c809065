// The game's handlers: start values, numbered deal, moves by clicks, stock deals, families, the win and the layout.
#include "engine/Game.h"

#include "core/Deal.h"
#include "core/Play.h"
#include "core/Rules.h"

#include <climits>

namespace {

int32_t Increment(int32_t n) { return n < INT32_MAX ? n + 1 : n; }

}  // namespace

Game::Game(Table& table, GameUi ui) : T(table), Ui(std::move(ui)) {
  T.Fixed = static_cast<const TableControls&>(Ui);
  Ui.erweitert->Checked.Bind(Options.Extended);
  Ui.auchaufLeer->Checked.Bind(Options.DealOnEmpty);
  Ui.beimBeendenspeichern1->Checked.Bind(Options.SaveOnExit);
  Ui.engeAuslage1->Checked.Bind(Options.Narrow);
  Ui.nachnamenfragen->Checked.Bind(Options.AskName);
}

void Game::StartValues() {
  Stats.BestMark = 0;
  Stats.LongMark = 0;
  SeedFromClock();
  SelectedCard = 0;
  EmptyAllowed = true;
  Stats.Wins = 0;
  Stats.Losses = 0;
  GameNumber = 0;
  Ui.Statistik1->Enabled = false;
  ClearHistory();
  Ui.LsungsweginFilespeichern1->Enabled = true;
}

// ---- generator and deal ----

int32_t Game::RandomBelow(uint32_t range) { return core::RandomBelow(RandomSeed, range); }

void Game::SeedFromClock() { RandomSeed = Ui.Clock ? Ui.Clock->MillisecondsOfDayUtc() : 0; }

void Game::Mische() {
  const int32_t proposed = RandomBelow(32767);
  const GameNumberReply reply = Ui.Windows->AskGameNumber(GameNumberRequest{proposed, &GameNumber, RandomSeed});
  RandomSeed = reply.Seed;
  const vcl::TModalResult result = reply.Result;
  if (result != vcl::TModalResult::mrOk && result != vcl::TModalResult::mrRetry) return;

  GameNumber = reply.Chosen;
  Ui.Form->Caption = "Tarmelune " + std::to_string(GameNumber);
  if (GameActive && result != vcl::TModalResult::mrRetry && Counted()) {
    Stats.Losses = Increment(Stats.Losses);
    Ui.Statistik1->Enabled = true;
  }
  GameActive = true;
  Ui.Label2->Visible = false;
  Ui.Image1->Visible = false;
  T.Cards[105]->Visible = true;

  if (SelectedCard > 0) {
    for (int32_t i = 1; i <= 104; ++i)
      if (C(i)->Marked) C(i)->UnmarkCard();
    T.StashDepth = 0;
    SelectedCard = 0;
  }
  MoveCount = 0;
  for (int32_t c = 1; c <= 10; ++c) {
    T.ColumnFan[c] = FanState{T.Geo().M(FanRows), false};
    T.ColumnTop[c] = 0;
  }
  for (int32_t i = 1; i <= 104; ++i) {
    C(i)->Visible = false;
    C(i)->Enabled = true;
    T.CardPos[i] = CellPos{0, 0};
  }
  for (auto& row : T.Grid)
    for (int32_t& cell : row) cell = 0;

  const std::array<uint8_t, 105> faces = core::ShuffledFaces(RandomSeed);
  for (int32_t i = 1; i <= 104; ++i) C(i)->CardValue = faces[i];
  for (int32_t i = 1; i <= 104; ++i) C(i)->SetFace();
  for (int32_t r = 1; r <= 5; ++r)
    for (int32_t c = 1; c <= 10; ++c) T.PutCard(10 * (r - 1) + c, r, c);

  T.StockNext = 51;
  Ui.Stapelzahl->SetCaption(std::to_string(105 - T.StockNext));
  T.FamiliesDone = 0;
  ClearHistory();
}

// ---- history ----

void Game::RecordMove(int32_t card, int32_t from, int32_t to) {
  Hist.RecordMove(core::Step::Recorded(card, from, to, C(card)->CardValue));
  won_ = false;
  // A step of the player's own replaces what could be made again; a step made again keeps the rest.
  if (!redoing_) redo_.clear();
}

void Game::ClearHistory() {
  Hist.ClearHistory();
  won_ = false;
  redo_.clear();
}

// ---- rules and moves ----

bool Game::FindRun(int32_t card, bool extended) {
  switch (core::FindRun(T, *this, T.CardPos[card].Row, T.CardPos[card].Col, extended && Options.Extended)) {
    case core::Press::Taken: return true;
    case core::Press::OffTable: return false;
    case core::Press::NotFree: Remark("Karte nicht frei!", RemarkSound::Refusal); return false;
    case core::Press::TooMuchOnIt:
      Remark("Ich habs ja versucht aber da ist zuviel drauf", RemarkSound::Refusal);
      return false;
  }
  return false;
}

bool Game::Fits(int32_t col) const { return core::FitsRun(T, *this, col, C(SelectedCard)->CardValue); }

void Game::ApplyMove(int32_t card, int32_t dstRow, int32_t dstCol) {
  RecordMove(card, RunCol, dstCol);
  if (MoveCount >= 0) {
    MoveCount = Increment(MoveCount);
    Ui.Zugzahllabel->SetCaption(std::to_string(MoveCount));
  }
  T.ShiftPiece(RunRow, RunCol, dstRow, RunLast, dstCol);
}

void Game::MoveSelectionTo(int32_t col) {
  const int32_t row = T.NextRow(col);
  ApplyMove(SelectedCard, row, col);
  UnstashRuns(row + RunLast + 1, col);
  SelectedCard = 0;
}

void Game::DropOnColumn(int32_t col) {
  DropDone = true;
  MoveSelectionTo(col);
}

void Game::CancelSelection() {
  if (SelectedCard <= 0) return;
  for (int32_t i = 0; i <= RunLast; ++i)
    if (int32_t card = T.Cell(RunRow + i, RunCol)) C(card)->UnmarkCard();
  SelectedCard = 0;
  UnstashRuns(RunRow + RunLast + 1, RunCol);
}

// ---- actions: what a player does, whichever input asked for it ----

bool Game::TakeRun(int32_t card) {
  if (SelectedCard != 0 || card < 1 || card > 104) return false;
  EmptyAllowed = true;
  if (!FindRun(card, true)) return false;
  SelectedCard = card;
  for (int32_t i = 0; i <= RunLast; ++i) {
    TCard* sprite = C(T.Cell(RunRow + i, RunCol));
    sprite->BringToFront();
    sprite->MarkCard();
    sprite->Enabled = false;
  }
  return true;
}

bool Game::PlaceRun(int32_t col, PlaceVia via) {
  if (SelectedCard == 0 || col < 1 || col > 10) return false;
  if (Fits(col)) {
    if (via == PlaceVia::Place)
      DropOnColumn(col);
    else
      MoveSelectionTo(col);
    return true;
  }
  if (via == PlaceVia::Place) {
    CancelSelection();
    Remark(EmptyAllowed ? "die passt nicht" : "soviele Leerplätze hat's nicht.", RemarkSound::Refusal);
  } else {
    Remark("die passt ja gar nicht.", RemarkSound::Refusal);
    CancelSelection();
  }
  return false;
}

Game::PlaceVia Game::ClickTargetOf(int32_t col) const {
  return col >= 1 && col <= 10 && T.ColumnTop[col] != 0 ? PlaceVia::Card : PlaceVia::Place;
}

// ---- the mouse ----

void Game::Card1MouseDown(vcl::TControl* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
  if (Button != vcl::TMouseButton::mbLeft || (Shift & vcl::ssDouble)) return;
  const int32_t card = Sender->Tag;
  if (SelectedCard == 0) {
    if (!TakeRun(card)) return;
    Sender->BeginDrag(false);
    DragMoved = false;
    DropDone = false;
    GrabX = X;
    GrabY = Y;
    return;
  }
  if (card == SelectedCard) {
    CancelSelection();
    return;
  }
  const int32_t c = T.CardPos[card].Col;
  if (c < 1 || c > 10) return;
  PlaceRun(c, PlaceVia::Card);
}

void Game::Platz1Click(vcl::TControl* Sender) { PlaceRun(Sender->Tag, PlaceVia::Place); }

void Game::Card1EndDrag(vcl::TControl*, vcl::TControl*, int, int) {
  if (DropDone || SelectedCard == 0) return;
  for (int32_t i = 0; i <= RunLast; ++i) {
    TCard* sprite = C(T.Cell(RunRow + i, RunCol));
    if (DragMoved)
      sprite->UnmarkCard();
    else
      sprite->MarkCard();
    sprite->Enabled = true;
  }
  if (!DragMoved) return;
  Remark("", RemarkSound::Refusal);
  UnstashRuns(RunRow + RunLast + 1, RunCol);
  T.LayoutColumn(RunRow, RunCol);
  SelectedCard = 0;
}

// ---- stock and families ----

void Game::KartenstapelClick(vcl::TControl*) { DealFromStock(); }

void Game::DealFromStock() {
  if (!GameActive) {
    Mische();
    return;
  }
  CancelSelection();
  Remark("", RemarkSound::Deal);
  RecordMove(T.StockNext, 0, 0);
  core::DealRound(T, Options.DealOnEmpty);
  if (T.StockNext == 105) T.Cards[105]->Visible = false;
  Ui.Stapelzahl->SetCaption(std::to_string(105 - T.StockNext));
}

void Game::Card1DblClick(vcl::TControl* Sender) { RemoveFamilyOf(Sender->Tag); }

bool Game::RemoveFamilyOf(int32_t card) {
  if (SelectedCard > 0) CancelSelection();
  SelectedCard = 0;
  if (card < 1 || card > 104 || !FindRun(card, false)) return false;
  if (C(card)->Rank - 1 != RunLast) return false;  // the run must end with its Ace
  const core::Reach reach = core::ReachUp(T, RunRow, RunCol);
  if (reach.top == 14) {
    RemoveFamily(reach.kingRow, RunCol);
    return true;
  }
  Remark("Serie geht nur bis " + std::to_string(reach.top - 1) + " statt bis 13", RemarkSound::Refusal);
  return false;
}

void Game::FertigbereichClick(vcl::TControl*) {
  if (SelectedCard > 0 && RunLast == 12) {
    RemoveFamily(RunRow, RunCol);
    return;
  }
  Remark("die Serie ist nicht fertig", RemarkSound::Refusal);
  CancelSelection();
}

void Game::RemoveFamily(int32_t row, int32_t col) {
  if (T.FamiliesDone >= 8) return;  // there are only eight families
  Remark("toll, nicht?", RemarkSound::Family);
  const int32_t king = core::RemoveFamily(T, row, col);
  SelectedCard = 0;
  RecordMove(king, col, T.FamiliesDone + 10);
  if (T.FamiliesDone == 8 && MoveCount >= 0) GameWon();
}

// ---- the win ----

void Game::GameWon() {
  // The game is over before any box opens: a program ended meanwhile saves the win, not a running game.
  GameActive = false;
  const std::string stamp = Ui.Clock ? Ui.Clock->WinStamp() : std::string();
  const bool input = Options.AskName;
  const bool asked = BookWin(Stats, MoveCount, GameNumber, stamp, {input, [this, input] {
                                                                     if (input)
                                                                       return Ui.Windows->InputBox(
                                                                           "Neuer Rekord", "Name eingeben:", "");
                                                                     Ui.Windows->InfoBox("Neuer Rekord");
                                                                     return std::string();
                                                                   }});
  Ui.Statistik1->Enabled = true;
  ShowWon();
  if (asked) Ui.Windows->ShowStatistik();
}

void Game::ShowWon() {
  Ui.Label2->SetCaption("Geschafft!");
  Ui.Label2->Visible = true;
  Ui.Label2->BringToFront();
  Remark("Geschafft!", RemarkSound::Won);
  won_ = true;
}

void Game::Statistik1Click(vcl::TControl*) {
  Remark("", RemarkSound::WindowOpens);
  Ui.Windows->ShowStatistik();
  Remark("", RemarkSound::WindowCloses);
}

// ---- the layout ----

void Game::beimBeendenspeichern1Click(vcl::TControl*) {
  Options.SaveOnExit = !Options.SaveOnExit;
  if (!Options.SaveOnExit) SaveGame(AutoSaveFile, false);
}

void Game::engeAuslage1Click(vcl::TControl*) {
  Options.Narrow = !Options.Narrow;
  T.Geo().Narrow = Options.Narrow ? 1 : 0;
  T.Relayout();
}
