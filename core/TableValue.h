// The table as a plain value: which card lies in every cell, where every card lies, the foundation, the stock's
// next card and the families removed. Steps are made on it and taken back from it by the same code as on the
// game's table (core/Play.h), without any picture.
#pragma once

#include "core/Play.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace core {

class TableValue {
 public:
  // Cards 1..Faces.size() - 1 with their faces; none lies anywhere yet and the stock begins after the last card.
  explicit TableValue(std::vector<uint8_t> faces)
      : Faces(std::move(faces)), CardPos(Faces.size()), StockNext(LastCard() + 1) {}

  // A table laid out from its columns, each from its top card down, and the stock in dealing order: the column
  // cards are numbered first, column by column, then the stock's.
  static TableValue Laid(const std::vector<std::vector<uint8_t>>& columns, const std::vector<uint8_t>& stock) {
    std::vector<uint8_t> faces{0};
    for (const auto& column : columns) faces.insert(faces.end(), column.begin(), column.end());
    const auto firstStock = static_cast<int32_t>(faces.size());
    faces.insert(faces.end(), stock.begin(), stock.end());
    TableValue t(std::move(faces));
    int32_t card = 1;
    for (size_t c = 0; c < columns.size() && c < static_cast<size_t>(kColumns); ++c)
      for (size_t r = 0; r < columns[c].size(); ++r)
        t.PutCard(card++, static_cast<int32_t>(r) + 1, static_cast<int32_t>(c) + 1);
    t.StockNext = firstStock;
    return t;
  }

  std::vector<uint8_t> Faces;                  // [card], 1..52; [0] unused
  int32_t Grid[kRows + 2][kColumns + 1] = {};  // [row 1..100][column 1..10]; row 101 stays empty
  std::vector<CellPos> CardPos;                // [card]: the cell; (0, 0) in the stock; (-position, -family)
  int32_t Foundation[14][9] = {};              // [position 1..13][family 1..8]
  int32_t StockNext = 0;
  int32_t FamiliesDone = 0;
  struct Piece {
    int32_t Row = 0, Col = 0, Count = 0;
  };
  int32_t StashDepth = 0;
  std::array<Piece, 13> Stash{};  // 1..12

  int32_t LastCard() const { return static_cast<int32_t>(Faces.size()) - 1; }
  int32_t Cell(int32_t row, int32_t col) const {
    return row >= 1 && row <= kRows && col >= 1 && col <= kColumns ? Grid[row][col] : 0;
  }
  int32_t NextRow(int32_t col) const {
    int32_t r = 1;
    while (r <= kRows && Grid[r][col] != 0) ++r;
    return r;
  }
  int Height(int col) const { return NextRow(col) - 1; }
  int Face(int row, int col) const { return Faces[static_cast<size_t>(Cell(row, col))]; }

  // The placement operations of core/Play.h.
  void PutCard(int32_t card, int32_t row, int32_t col) {
    if (row < 1 || row > kRows || col < 1 || col > kColumns) return;
    Grid[row][col] = card;
    CardPos[static_cast<size_t>(card)] = {row, col};
  }
  void TakeCard(int32_t row, int32_t col) {
    if (row >= 1 && row <= kRows && col >= 1 && col <= kColumns) Grid[row][col] = 0;
  }
  void ShiftCard(int32_t srcRow, int32_t srcCol, int32_t dstRow, int32_t dstCol) {
    const int32_t card = Cell(srcRow, srcCol);
    if (card == 0 || dstRow < 1 || dstRow > kRows) return;
    PutCard(card, dstRow, dstCol);
    TakeCard(srcRow, srcCol);
  }
  void ShiftPiece(int32_t srcRow, int32_t srcCol, int32_t dstRow, int32_t n, int32_t dstCol) {
    for (int32_t i = 0; i <= n; ++i) ShiftCard(srcRow + i, srcCol, dstRow + i, dstCol);
  }
  void ToFoundation(int32_t card, int32_t position, int32_t family) {
    const CellPos at = CardPos[static_cast<size_t>(card)];
    CardPos[static_cast<size_t>(card)] = {-position, -family};
    Foundation[position][family] = card;
    TakeCard(at.Row, at.Col);
  }
  void ReturnFromFoundation(int32_t card, int32_t row, int32_t col) { PutCard(card, row, col); }
  void ReturnToStock(int32_t card) {
    const CellPos at = CardPos[static_cast<size_t>(card)];
    TakeCard(at.Row, at.Col);
    CardPos[static_cast<size_t>(card)] = {0, 0};
  }

  // Makes a planned or recorded step as the game's actions make it: the run headed by the card with the step's
  // face in its column (the lowest of that face), taken with the parking of an extended move and placed on the
  // target; a deal; the family whose King the step names. Returns what refused it, or nothing when it was made.
  enum class Refusal { None, NoColumn, NoCard, NotFree, TooMuchOnIt, DoesNotFit, EmptyStock, NoFamily };
  Refusal Apply(const Step& s, bool extended, bool dealOnEmpty);
  void TakeBackStep(const Step& s) { TakeBack(*this, s); }
  // The row of the lowest card with this face in a column, 0 when it holds none.
  int32_t RowOfFace(int32_t col, int face) const;
};

inline int32_t TableValue::RowOfFace(int32_t col, int face) const {
  int32_t row = 0;
  for (int32_t r = 1; r <= kRows && Grid[r][col] != 0; ++r)
    if (Face(r, col) == face) row = r;
  return row;
}

inline TableValue::Refusal TableValue::Apply(const Step& s, bool extended, bool dealOnEmpty) {
  if (s.kind == Step::Deal) {
    if (StockNext > LastCard()) return Refusal::EmptyStock;
    DealRound(*this, dealOnEmpty);
    return Refusal::None;
  }
  if (s.from < 1 || s.from > kColumns || (s.kind == Step::Move && (s.to < 1 || s.to > kColumns)))
    return Refusal::NoColumn;
  const int32_t at = RowOfFace(s.from, s.face);
  if (at == 0) return s.kind == Step::Move ? Refusal::NoCard : Refusal::NoFamily;
  Selection sel;
  if (s.kind == Step::Remove) {
    if (RankOf(s.face) != 13) return Refusal::NoFamily;
    if (FindRun(*this, sel, at, s.from, false) != Press::Taken) return Refusal::NotFree;
    if (sel.RunLast != 12) return Refusal::NoFamily;
    RemoveFamily(*this, at, s.from);
    return Refusal::None;
  }
  const Press press = FindRun(*this, sel, at, s.from, extended);
  if (press == Press::TooMuchOnIt) return Refusal::TooMuchOnIt;
  if (press != Press::Taken) return Refusal::NotFree;
  if (!FitsRun(*this, sel, s.to, s.face)) {
    UnstashRuns(*this, sel.RunRow + sel.RunLast + 1, sel.RunCol);
    return Refusal::DoesNotFit;
  }
  PlaceRun(*this, sel, s.to);
  return Refusal::None;
}

}  // namespace core
