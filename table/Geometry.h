// Geometry of the table: the metrics of both layouts, cell coordinates and the places of the fixed controls.
#pragma once

#include "platform/Vcl.h"

#include <array>
#include <cstdint>

class TCard;

enum Metric : int {
  ColStep = 0,
  ColLeft = 1,
  FanRows = 2,
  RowStep = 3,
  RowTop = 4,
  FoundTop = 5,
  FoundStep = 6,
  StockLeft = 7,
  CounterTop = 8,
  StockTop = 9,
  RemarkHeight = 10,
  PlaceHeight = 11,
};

// One pair (normal, narrow) per metric.
inline constexpr uint16_t Layout[12][2] = {
    {88, 71}, {16, 0},    {19, 19}, {32, 24}, {4, 1},    {132, 120},
    {32, 24}, {896, 711}, {8, 1},   {32, 24}, {100, 90}, {650, 500},
};

// The fixed controls that the layout places.
struct TableControls {
  TCard* Kartenstapel = nullptr;
  vcl::TLabel* Stapelzahl = nullptr;
  vcl::TLabel* Zugzahllabel = nullptr;
  vcl::TLabel* Fertigbereich = nullptr;
  vcl::TLabel* Bemerkung = nullptr;
  std::array<vcl::TLabel*, 11> Places{};  // 1..10
  vcl::TLabel* Gewinnbarkeit = nullptr;   // whether the table can still be won, between foundation and remark line
};

class Geometry {
 public:
  explicit Geometry(const vcl::TForm& form) : form_(form) {}

  int32_t Narrow = 0;  // 0 normal, 1 narrow

  int32_t M(Metric m) const { return Layout[m][Narrow ? 1 : 0]; }
  int32_t ColumnX(int32_t col) const;
  int32_t RowY(int32_t row) const;
  // Where position p of family f of the foundation is drawn (window pixels, not scrolled).
  int32_t FoundationLeft(int32_t p) const { return M(StockLeft) + p; }
  int32_t FoundationTop(int32_t f) const { return M(FoundTop) + f * M(FoundStep); }

  void ArrangeTable(const TableControls& c) const;

  // The area the table uses in the current layout, from the window's top-left corner: the columns at their longest
  // before they fan, the stock, the foundation and the remark line, with a margin on the right and at the bottom.
  int32_t TableWidth() const;
  int32_t TableHeight() const;

 private:
  const vcl::TForm& form_;
};
