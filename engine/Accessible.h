// The table as a screen reader reads it: the columns with their cards named as the solution path names them, the
// stock, the families removed, the move counter, the remark line, the Info panel with what it says and whether the
// table can still be won; the keyboard cursor's place has the focus.
#pragma once

#include "engine/Change.h"
#include "platform/Vcl.h"

#include <string>
#include <vector>

class Cursor;
class Game;
class Table;

// What a screen reader says after an input: the result of each thing that happened, short, in German, in the order
// it happened ("Herz Dame bis Herz 9 genommen", "Nachgelegt, noch 44 Karten"); empty when nothing did.
std::string SpokenResult(const std::vector<Change>& changes, const Table& table);

class AccessibleTable : public vcl::IAccessibleModel {
 public:
  // The objects' numbers: 0 the table, 1..10 the columns, then these, InfoParts + i for the Info panel's i-th
  // control, and Cards + n for card n.
  static constexpr int StockNode = 11, FoundationNode = 12, CounterNode = 13, RemarkNode = 14, InfoNode = 15,
                       InfoParts = 16, Cards = 100, VerdictNode = Cards + 105;

  // The Info panel, when given, is read with its labels, its text and its button, while it shows; the line that
  // tells whether the table can still be won, when given, is read while it shows.
  AccessibleTable(const Game& game, const Cursor& cursor, const vcl::TPanel* info = nullptr,
                  const vcl::TLabel* verdict = nullptr)
      : game_(game), cursor_(cursor), info_(info), verdict_(verdict) {}

  std::vector<int> Children(int node) const override;
  int Parent(int node) const override;
  std::string Name(int node) const override;
  Role RoleOf(int node) const override;
  vcl::TFrame Place(int node) const override;
  bool Selected(int node) const override;
  bool Invisible(int node) const override;
  int Focus() const override;

 private:
  // The Info panel's control of a node, or nullptr.
  const vcl::TControl* InfoPart(int node) const;

  const Game& game_;
  const Cursor& cursor_;
  const vcl::TPanel* info_;
  const vcl::TLabel* verdict_;
};
