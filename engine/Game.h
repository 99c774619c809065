// The game: deal and generator, selection and moves, stock and families, history and the booking of a win.
#pragma once

#include "dialogs/Misch.h"
#include "engine/History.h"
#include "engine/Services.h"
#include "store/Statistics.h"
#include "table/Card.h"
#include "table/Table.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tarmelune {
struct SaveContent;
}

// The controls and services of the main window that the game acts on.
struct GameUi {
  vcl::TForm* Form = nullptr;
  vcl::TLabel* Stapelzahl = nullptr;
  vcl::TLabel* Zugzahllabel = nullptr;
  vcl::TLabel* Label2 = nullptr;
  vcl::TImage* Image1 = nullptr;
  vcl::TMenuItem* zurcknehmen1 = nullptr;
  vcl::TMenuItem* Statistik1 = nullptr;
  vcl::TMenuItem* erweitert = nullptr;
  vcl::TMenuItem* auchaufLeer = nullptr;
  vcl::TMenuItem* nachnamenfragen = nullptr;
  vcl::TMenuItem* beimBeendenspeichern1 = nullptr;
  vcl::TMenuItem* engeAuslage1 = nullptr;
  std::function<void()> ArrangeTable;  // places the fixed controls for the layout in force
  IWindows* Windows = nullptr;
  IClock* Clock = nullptr;
  std::function<void(const std::string& text, unsigned kind)> Remark;
};

class Game {
 public:
  Game(Table& table, GameUi ui);

  Table& T;
  GameUi Ui;
  TMisch Misch{GameNumber, RandomSeed};

  int32_t GameNumber = 0;
  bool GameActive = false;
  uint32_t RandomSeed = 0;
  int32_t MoveCount = 0;
  tarmelune::Statistics Stats;  // Wins, Losses and the record tables
  History Hist;

  // Selection and drag state.
  int32_t SelectedCard = 0;
  int32_t RunRow = 0, RunCol = 0, RunLast = 0;
  bool EmptyAllowed = true;
  bool DragMoved = false, DropDone = false;
  int32_t GrabX = 0, GrabY = 0;

  // Generator and deal.
  int32_t RandomBelow(uint32_t range);
  void SeedFromClock();
  void Mische();

  // History.
  void RecordMove(int32_t card, int32_t from, int32_t to);
  void ClearHistory();

  // Rules and moves.
  bool FindRun(int32_t card, bool extended);
  bool Fits(int32_t col) const;
  void ApplyMove(int32_t card, int32_t dstRow, int32_t dstCol);
  void DropOnColumn(int32_t col);
  void CancelSelection();
  void StashRun(int32_t srcRow, int32_t srcCol, int32_t dstRow, int32_t n, int32_t dstCol);
  void UnstashRuns(int32_t row, int32_t col);
  void Card1MouseDown(vcl::TControl* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
  void Platz1Click(vcl::TControl* Sender);
  void Card1EndDrag(vcl::TControl* Sender, vcl::TControl* Target, int X, int Y);

  // Stock and families.
  void KartenstapelClick(vcl::TControl* Sender);
  void Card1DblClick(vcl::TControl* Sender);
  void FertigbereichClick(vcl::TControl* Sender);
  void RemoveFamily(int32_t row, int32_t col);

  // The win and the statistics.
  void GameWon();
  void Statistik1Click(vcl::TControl* Sender);

  // The save file. The program keeps its state between runs in this one, beside it in the working directory.
  static constexpr const char* AutoSaveFile = "tarmelune.dat";
  // A failed save says so with a remark and returns false; a load reports nothing.
  bool SaveGame(const std::string& fileName, bool withGame);
  void LoadGame(const std::string& fileName, bool withStatistics);
  void FormClose();
  void Speichern1Click(vcl::TControl* Sender);
  void Laden1Click(vcl::TControl* Sender);

  // Extended moves take over here for a free run of mixed suits when the option is ticked; without them such a
  // run is refused like a card that is not free.
  std::function<bool()> ExtendedPath;

 private:
  TCard* C(int32_t card) const { return T.Cards[card]; }
  // Moves the n + 1 cards from a cell downward, head first, and shows them plain and enabled.
  void ShiftPiecePlain(int32_t srcRow, int32_t srcCol, int32_t dstRow, int32_t n, int32_t dstCol);
  void Relayout();
  void TakeOverGame(const tarmelune::SaveContent& file);
  void Remark(const std::string& text, unsigned kind) {
    if (Ui.Remark) Ui.Remark(text, kind);
  }
};
