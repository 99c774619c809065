// The replay: the line played on a plain value of the table, through the same press, parking and placement code
// as the game's actions.
#include "solver/Replay.h"

#include "core/TableValue.h"

namespace tarmelune::solver {

namespace {

// Checks a solver's line by playing it on a TableValue. ReplayLine builds the table through
// TableValueOf, hands each step to Make and stops at the first fault, reported with the step's
// number counted from 1. Make compares a step with the table before applying it, so later steps
// meet the table as the earlier ones left it.
std::string Make(core::TableValue& t, const Problem& p, const Step& s) {
  using Refusal = core::TableValue::Refusal;
  const std::string column = std::to_string(s.from);
  if (s.kind != Step::Deal) {
    // The destination is a column only for a Move; for a Remove, StepOf stores the family's number
    // there.
    if (s.from < 1 || s.from > kColumns || (s.kind == Step::Move && (s.to < 1 || s.to > kColumns)))
      return "no such column";
    const int32_t row = t.RowOfFace(s.from, s.face);
    if (s.kind == Step::Remove && (row == 0 || RankOf(s.face) != 13)) return "no such King in column " + column;
    if (row == 0) return "the card is not in column " + column;
    // The face alone is not enough: if it occurs twice in the column, it could name a different
    // card from the one the search moved.
    if (s.kind == Step::Move && row != s.row) return "the card lies in another row than the search said";
  }
  switch (t.Apply(s, p.options.extended, p.options.dealOnEmpty)) {
    case Refusal::None: return "";
    case Refusal::NoColumn: return "no such column";
    case Refusal::NoCard: return "the card is not in column " + column;
    case Refusal::NotFree: return s.kind == Step::Remove ? "the King is not free" : "the card cannot be selected";
    case Refusal::TooMuchOnIt: return "the card cannot be selected";
    case Refusal::DoesNotFit: return "the run does not fit onto column " + std::to_string(s.to);
    case Refusal::EmptyStock: return "the stock is empty";
    case Refusal::NoFamily: return "the family does not end with its Ace";
  }
  return "unknown kind of step";
}

}  // namespace

core::TableValue TableValueOf(const Problem& problem) {
  core::TableValue t = core::TableValue::Laid(ColumnsOf(problem.start), problem.stock);
  // Laid receives only columns and stock, so families already put away are carried over here.
  t.FamiliesDone = problem.start.families;
  return t;
}

std::string ReplayLine(const Problem& problem, const std::vector<Step>& line) {
  core::TableValue t = TableValueOf(problem);
  int n = 0;
  for (const Step& s : line) {
    ++n;
    if (s.kind != Step::Move && s.kind != Step::Deal && s.kind != Step::Remove)
      return "step " + std::to_string(n) + ": unknown kind of step";
    const std::string fault = Make(t, problem, s);
    if (!fault.empty()) return "step " + std::to_string(n) + ": " + fault;
  }
  // Row 1 is enough to look at, as columns fill from the top without gaps.
  for (int c = 1; c <= kColumns; ++c)
    if (t.Cell(1, c) != 0) return "cards are left in column " + std::to_string(c);
  if (t.StockNext <= t.LastCard()) return "cards are left in the stock";
  return "";
}

}  // namespace tarmelune::solver
