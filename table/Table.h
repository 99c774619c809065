// Where every card lies (stock, tableau cell or foundation) and the placement operations that keep sprites in step.
#pragma once

#include "core/Play.h"
#include "table/Geometry.h"

#include <array>
#include <cstdint>
#include <vector>

class TCard;

using core::CardMove;
using core::CellPos;

struct FanState {
  int32_t FanRow = 0;  // last row drawn straight; every deal sets it, 0 before the first
  bool Fanned = false;
};

struct StashEntry {
  int32_t Row = 0;
  int32_t Col = 0;
  int32_t Count = 0;  // cards below the piece's first card
};

class Table {
 public:
  static constexpr int32_t MaxRows = 100;
  // The places a press or a drag can reach besides the columns 1..10.
  static constexpr int32_t StockPlace = 11, FoundationPlace = 12;
  static constexpr int32_t FanStep = 16;  // pixels between fan cards, in both layouts

  explicit Table(Geometry& geometry) : geo_(geometry) {}

  std::array<TCard*, 106> Cards{};   // 1..104 playing cards, 105 the stock sprite
  TableControls Fixed;               // the controls the layout places besides the cards
  std::array<uint8_t, 105> Faces{};  // [card 1..104]: 1..52 = 13 * suit + rank
  std::array<CellPos, 105> CardPos{};
  int32_t Grid[MaxRows + 1][11] = {};    // [row 1..100][col 1..10]
  int32_t Foundation[14][9] = {};        // [position 1..13][family 1..8]
  std::array<int32_t, 11> ColumnTop{};   // 1..10
  std::array<FanState, 11> ColumnFan{};  // 1..10
  int32_t StockNext = 0;
  int32_t StashDepth = 0;
  std::array<StashEntry, 13> Stash{};  // 1..12
  int32_t FamiliesDone = 0;
  // Where the cards' moves are written down as they happen, when someone listens.
  std::vector<CardMove>* Journal = nullptr;

  // The card in a cell; 0 for every cell outside the grid, so scans may run past its edges.
  int32_t Cell(int32_t row, int32_t col) const {
    return row >= 1 && row <= MaxRows && col >= 1 && col <= 10 ? Grid[row][col] : 0;
  }
  // The row just below the last card of a column.
  int32_t NextRow(int32_t col) const;
  // Whether a column can take n more cards without growing beyond the grid.
  bool HasRoom(int32_t col, int32_t n) const { return NextRow(col) + n - 1 <= MaxRows; }
  // The table as the rules of core/Rules.h ask it: how many cards a column holds and the face in one of its rows.
  int Height(int col) const { return NextRow(col) - 1; }
  int Face(int row, int col) const { return Faces[static_cast<size_t>(Cell(row, col))]; }
  int FaceOf(int32_t card) const { return card >= 1 && card <= 104 ? Faces[static_cast<size_t>(card)] : 0; }
  // Gives a card its face, and its sprite the picture of it.
  void SetFace(int32_t card, uint8_t face);
  // Whether the stock still holds cards to deal (before the first game it stands for a new one).
  bool StockHasCards() const { return StockNext <= LastCard(); }
  // Shows the stock's sprite while it has cards.
  void ShowStock();

  void PutCard(int32_t card, int32_t row, int32_t col);
  void TakeCard(int32_t row, int32_t col);
  void ShiftCard(int32_t srcRow, int32_t srcCol, int32_t dstRow, int32_t dstCol);
  void PositionCard(int32_t card, int32_t row, int32_t col);

  // The rest of what the shared rules of play (core/Play.h) ask of a table, with the sprites kept in step.
  static constexpr int32_t LastCard() { return 104; }
  // Moves the n + 1 cards from a cell downward, head first, and shows them plain and enabled.
  void ShiftPiece(int32_t srcRow, int32_t srcCol, int32_t dstRow, int32_t n, int32_t dstCol);
  // A card of a removed family goes to its place in the foundation, drawn there on top and no longer pressable.
  void ToFoundation(int32_t card, int32_t position, int32_t family);
  void ReturnFromFoundation(int32_t card, int32_t row, int32_t col);
  void ReturnToStock(int32_t card);  // hidden again

  // Fanning of long columns.
  void FanColumn(int32_t col);
  void UnfanColumn(int32_t col);
  void LayoutColumn(int32_t row, int32_t col);
  void RestackFans(int32_t col);

  // Draws a foundation card at its pile position (window pixels, no scroll offset).
  void PositionFoundationCard(int32_t card);

  // Lays the whole table out in the current layout: the fixed controls, every column and the foundation.
  void Relayout();

  Geometry& Geo() { return geo_; }
  const Geometry& Geo() const { return geo_; }

 private:
  // Every change of a card's place goes through here.
  void MoveTo(int32_t card, CellPos to);
  Geometry& geo_;
};
