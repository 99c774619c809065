// The game: start values, deal, selection and moves, stock and families, history, the win and the layout switch.
#pragma once

#include "engine/Change.h"
#include "engine/History.h"
#include "engine/Services.h"
#include "store/Statistics.h"
#include "table/Card.h"
#include "table/Table.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SaveContent;
namespace hint {
struct Answer;
}

// The controls and services of the main window that the game acts on, filled once when the window has made them.
// The fixed controls of the table (stock sprite, counters, foundation area, remark line, places) are the table's
// part of it.
struct GameWindow : TableControls {
  vcl::TForm* Form = nullptr;
  vcl::TLabel* Label2 = nullptr;
  vcl::TImage* Image1 = nullptr;
  vcl::TMenuItem* LsungsweginFilespeichern1 = nullptr;
  vcl::TMenuItem* Statistik1 = nullptr;
  vcl::TMenuItem* erweitert = nullptr;
  vcl::TMenuItem* auchaufLeer = nullptr;
  vcl::TMenuItem* beimBeendenspeichern1 = nullptr;
  vcl::TMenuItem* engeAuslage1 = nullptr;
  vcl::TMenuItem* nachnamenfragen = nullptr;
  IWindows* Windows = nullptr;
  IClock* Clock = nullptr;
  std::function<void(const std::string& text, RemarkSound sound)> Remark;
  // A remark that stays until the next press, key or menu choice (a hint's words); a plain remark without it.
  std::function<void(const std::string& text)> Say;
  // Tells the screen readers what has happened so far, before a box opens.
  std::function<void()> Tell;
};

// The options of the menu as values of the game; the menu's ticks show them.
struct GameOptions {
  bool Extended = false;     // "&erweiterte Züge"
  bool DealOnEmpty = false;  // "&auch auf Leerplätze nachlegen"
  bool SaveOnExit = false;   // "&beim Beenden speichern"
  bool Narrow = false;       // "e&nge Auslage"; the table's geometry keeps it as Narrow = 0 or 1
  bool AskName = false;      // "nach Namen fragen"
};

// The game's state in named parts, each read, compared and reset as a whole.
struct GameCounters {
  int32_t GameNumber = 0;  // 0 before the first game
  bool GameActive = false;
  uint32_t RandomSeed = 0;  // the state of the game's generator
  int32_t MoveCount = 0;    // negative: the game is not counted
};

// The selected run: the cell of its head, the cards below it, and whether an empty column may take it.
using Selection = core::Selection;

// The drag that a selecting press starts.
struct DragState {
  bool DragMoved = false, DropDone = false;
  int32_t GrabX = 0, GrabY = 0;
  // Where the run's cards were last moved to, in client pixels; kept from one drag to the next.
  int32_t DragLastX = 0, DragLastY = 0;
};

class Game {
 public:
  // Hands the table its fixed controls.
  Game(Table& table, GameWindow ui);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  GameCounters Current;  // the game on the table: its number, whether it runs, its generator and its moves
  Selection Taken;       // the run the player has taken, if any
  DragState Drag;        // the drag that a taking press starts

  Table& Board;
  GameWindow Window;
  GameOptions Options;
  Statistics Stats;  // Wins, Losses and the record tables
  History Steps;

  // The values of a fresh start, before a saved game is read.
  void StartValues();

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
  void StashRun(int32_t srcRow, int32_t srcCol, int32_t dstRow, int32_t n, int32_t dstCol) {
    core::StashRun(Board, srcRow, srcCol, dstRow, n, dstCol);
  }
  void UnstashRuns(int32_t row, int32_t col) { core::UnstashRuns(Board, row, col); }

  // Actions: what a player does, the same whether the mouse, a key, the solver or redo asks for it. Each refuses
  // and says why, as the click that asks for it would.
  // Takes the run headed by card as the selection; with extended moves, lower pieces of a mixed run are parked.
  bool TakeRun(int32_t card);
  // Places the selected run on column col: a click on the column's last card (Card) and one on its place label
  // (Place) do the same, and differ only in the words of a refusal. A refused run is given up.
  enum class PlaceVia { Card, Place };
  bool PlaceRun(int32_t col, PlaceVia via);
  // What a click on column col reaches: its last card, or its place label when it is empty.
  PlaceVia ClickTargetOf(int32_t col) const;
  // A press on a place of the table, by the mouse or a key. On the card in a row of a column it takes the card's
  // run, gives up the selection that the card heads or places the selection on the column; on a column's place
  // (row 0, or a row without a card) it places the selection there; on the stock it deals while the stock shows.
  void PressOn(int32_t place, int32_t row);
  // Whether a place takes the run being dragged: a column that it fits, the foundation a whole family.
  bool TakesDragAt(int32_t place) const;
  // Deals a card onto the columns; without a running game it asks for a new one instead.
  void DealFromStock();
  // Removes the complete family whose run holds card (the double-click on any of its cards).
  bool RemoveFamilyOf(int32_t card);
  // Takes back the latest recorded step, and makes the latest one taken back again, as the player made it.
  bool TakeBack();
  bool Redo();
  // What the menu offers: a recorded step of a game that is not won, and a step taken back.
  bool CanTakeBack() const { return !Steps.Empty() && !won_; }
  bool CanRedo() const { return !redo_.empty(); }
  // Makes a recorded or planned step through the actions; false when the table does not allow it.
  bool MakeStep(const core::Step& step);
  // What happened since the last call, in order, with the cards each thing moved. Only the latest ones are kept
  // for whoever does not ask.
  std::vector<Change> TakeChanges();
  static constexpr size_t KeptChanges = 256;

  // The pointer's left button pressed on a card at (x, y) within it: a press there, as PressOn. True when it took
  // the card's run, which the pointer may then drag, holding it at that point.
  bool PressCard(int32_t card, int32_t x, int32_t y);
  // The pointer let go of a drag that no place took: the run goes back to its column and is given up; let go
  // where it started, it stays taken.
  void EndDrag();
  // Drag and drop: which place takes the dragged run, and the drop on it, which places as a click there does.
  // The place under the pointer of a card's sprite: the card's column.
  int32_t PlaceOfCard(int32_t card) const;
  void DropOn(int32_t place);
  // The dragged run is over a place (0: none that takes anything) with the pointer at (x, y) in client pixels:
  // it follows the pointer, shown plain where it would be taken.
  void DragOver(int32_t place, int32_t x, int32_t y, bool& accept);
  // Moves the dragged run so that the grabbed point lies at (x, y), shown plain where it would be taken.
  void DragFollow(int32_t x, int32_t y, bool accept);

  // Families: a press on the foundation removes the taken run when it is a whole family, or gives it up.
  void PressFoundation();
  void RemoveFamily(int32_t row, int32_t col);

  // Writes the recorded steps as the solution path into a file the player chooses.
  void SaveSolutionPath();

  // The win and the statistics.
  void GameWon();
  void ShowStatistics();

  // The solver's help. A hint selects the run of the next step as a press on its head would, or says what to do.
  // Returns the place the step goes to (a column, 11 for the stock) and the row of the card it names there, for
  // a mark on the table; place 0 when there is nothing to point at.
  struct HintMark {
    int32_t place = 0, row = 0;
  };
  HintMark ShowHint(const hint::Answer& answer);
  // The move count of a game the solver played out: it books neither a win nor, when it is given up, a loss.
  static constexpr int32_t PlayedOutCount = -1;
  bool Counted() const { return Current.MoveCount != PlayedOutCount; }
  // From here the solver plays the game out: it is no longer counted, and its end books neither a win nor a loss.
  void StartPlayOut();
  // The solver has won the game it played out: over, and shown as won.
  void PlayedOut();
  // Tells the player that a game the solver began to play out no longer counts.
  void ShowNotCounted() { Say("Vorgespielt: dieses Spiel zählt weder als gewonnen noch als verloren"); }
  // Tells the player that the step just made turned a table that could be won into one that cannot.
  void ShowLosingStep() { Say("Dieser Zug verliert das Spiel: F1 nimmt ihn zurück"); }

  // The options that do more than change their value: unticking the save at the end drops the game stored for the
  // next start at once; the layout switch lays the whole table out again.
  void SetSaveOnExit(bool on);
  void SetNarrow(bool on);

  // The save file. The program keeps its state between runs in this one, beside it in the working directory.
  static constexpr const char* AutoSaveFile = "tarmelune.dat";
  // The name under which a damaged game file is kept at start, before the close writes a new one.
  static constexpr const char* DamagedSuffix = ".beschädigt";
  // A failed save says so with a remark and returns false, with the reason in error; a load reports nothing.
  bool SaveGame(const std::string& fileName, bool withGame, int* error = nullptr);
  enum class LoadOutcome { Loaded, StatisticsOnly, Missing, Failed };
  LoadOutcome LoadGame(const std::string& fileName, bool withStatistics);
  // The load at start, after clearing away what killed saves left behind. Returns what the player should be
  // told: a data directory that cannot be written, a damaged file.
  std::vector<std::string> StartLoad();
  // Books the running game as the option says and writes the program's own file: 0, or the reason it failed.
  int FormClose();
  // Writes the same file again after a failed write at the close.
  int WriteAtClose();
  // Saves into a file the player chooses, and loads the game of one.
  void SaveToChosenFile();
  void LoadChosenFile();

 private:
  TCard* Sprite(int32_t card) const { return Board.Cards[card]; }
  // The one step that moves the selected run (and the pieces parked for it) onto a column that takes it.
  void MoveSelectionTo(int32_t col);
  void TakeOverGame(const SaveContent& file);
  // How a won game looks, booked or not: the title says so, and nothing can be taken back. Told: the screen
  // readers have already heard of the win.
  void ShowWon(bool told = false);
  // The card that a step of the solver names by its face and cell, 0 when the table holds another there.
  int32_t CardOfStep(const core::Step& s) const;
  SaveContent Contents(bool withGame) const;
  bool WriteSave(const std::string& fileName, const SaveContent& content, bool withGame, int* error);
  // A game the player saved by "&Speichern" into the program's own file while the option was unticked: the
  // close keeps it there instead of cutting the file to the statistics.
  std::shared_ptr<const SaveContent> keptGame_;
  // The program's own file was damaged at start: the next save of it replaces the name in the data directory,
  // not what a link there points to.
  bool replaceOwnName_ = false;
  // The steps taken back that can be made again, the latest last, and whether one is being made again now.
  std::vector<core::Step> redo_;
  bool redoing_ = false;
  // The game on the table is won and shown so, until the next recorded step or a new history.
  bool won_ = false;
  // What happened and has not been asked for yet, and the cards moved since the last of it.
  std::deque<Change> changes_;
  std::vector<CardMove> moves_;
  // Notes what happened, with the cards moved for it.
  void Record(Change change);
  void Remark(const std::string& text, RemarkSound sound);
  void Say(const std::string& text);
};
