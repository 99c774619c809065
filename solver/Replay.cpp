// The replay model: a literal walk through selection, parking, moves, stock deals and family removal on a grid.
#include "solver/Replay.h"

#include "core/Rules.h"

#include <array>

namespace tarmelune::solver {

namespace {

class Table {
 public:
  explicit Table(const Problem& p) : p_(p) {
    for (int c = 0; c < kColumns; ++c)
      for (int r = 0; r < p.start.len[c]; ++r) grid_[r + 1][c + 1] = p.start.col[c][r];
  }

  std::string Play(const std::vector<Step>& line) {
    int n = 0;
    for (const Step& s : line) {
      ++n;
      std::string fault;
      switch (s.kind) {
        case Step::Move: fault = MoveRun(s); break;
        case Step::Deal: fault = DealStock(); break;
        case Step::Remove: fault = RemoveFamily(s); break;
        default: fault = "unknown kind of step";
      }
      if (!fault.empty()) return "step " + std::to_string(n) + ": " + fault;
    }
    for (int c = 1; c <= kColumns; ++c)
      if (grid_[1][c] != 0) return "cards are left in column " + std::to_string(c);
    if (stockNext_ < p_.stock.size()) return "cards are left in the stock";
    return "";
  }

  // The grid as the rules of core/Rules.h ask it.
  int Height(int c) const { return NextRow(c) - 1; }
  int Face(int row, int c) const { return grid_[row][c]; }

 private:
  const Problem& p_;
  std::array<std::array<uint8_t, kColumns + 1>, kRows + 2> grid_{};  // [row 1..100][column 1..10]; row 101 stays 0
  size_t stockNext_ = 0;
  int runRow_ = 0, runCol_ = 0, runLast_ = 0;
  bool emptyAllowed_ = true;
  struct Piece {
    int row, col, count;
  };
  std::vector<Piece> stash_;

  int NextRow(int c) const {
    int r = 1;
    while (r <= kRows && grid_[r][c] != 0) ++r;
    return r;
  }

  // The row of the card with this face that heads the column's free end: the lowest one of that face.
  int FindCard(int c, uint8_t face) const {
    int row = 0;
    for (int r = 1; r <= kRows && grid_[r][c] != 0; ++r)
      if (grid_[r][c] == face) row = r;
    return row;
  }

  bool Shift(int srcRow, int srcCol, int dstRow, int dstCol) {
    if (dstRow < 1 || dstRow > kRows || grid_[srcRow][srcCol] == 0) return false;
    grid_[dstRow][dstCol] = grid_[srcRow][srcCol];
    grid_[srcRow][srcCol] = 0;
    return true;
  }

  bool StashRun(int srcRow, int srcCol, int dstRow, int n, int dstCol) {
    for (int i = 0; i <= n; ++i)
      if (!Shift(srcRow + i, srcCol, dstRow + i, dstCol)) return false;
    stash_.push_back(Piece{dstRow, dstCol, n});
    return true;
  }

  bool UnstashRuns(int row, int col) {
    while (!stash_.empty()) {
      const Piece piece = stash_.back();
      stash_.pop_back();
      for (int i = 0; i <= piece.count; ++i)
        if (!Shift(piece.row + i, piece.col, row + i, col)) return false;
      row += piece.count + 1;
    }
    return true;
  }

  // 1: selected, 0: refused, -1: a piece would leave the grid.
  int FindRun(int row, int col, bool extended) {
    runRow_ = row;
    runCol_ = col;
    const core::Run run = core::RunFrom(*this, row, col);
    runLast_ = run.last;
    if (extended && p_.options.extended && runLast_ >= 0 && !run.oneSuit) return ExtendedPath();
    return runLast_ >= 0 && run.oneSuit ? 1 : 0;
  }

  int ExtendedPath() {
    const core::ExtendedPlan plan = core::PlanExtended(*this, runRow_, runCol_, runLast_);
    for (int i = 0; i < plan.pieces; ++i) {
      const core::Parking& piece = plan.parked[i];
      if (!StashRun(runRow_ + piece.offset, runCol_, NextRow(piece.col), piece.count, piece.col)) return -1;
    }
    runLast_ = plan.last;
    if (!plan.emptyAllowed) emptyAllowed_ = false;
    if (!plan.ok) return UnstashRuns(runRow_ + runLast_ + 1, runCol_) ? 0 : -1;
    return 1;
  }

  bool Fits(int col, uint8_t head) const {
    int arriving = runLast_ + 1;
    for (const Piece& piece : stash_) arriving += piece.count + 1;
    return core::Fits(*this, col, head, arriving, emptyAllowed_);
  }

  std::string MoveRun(const Step& s) {
    if (s.from < 1 || s.from > kColumns || s.to < 1 || s.to > kColumns) return "no such column";
    const int row = FindCard(s.from, s.face);
    if (row == 0) return "the card is not in column " + std::to_string(s.from);
    if (row != s.row) return "the card lies in another row than the search said";
    emptyAllowed_ = true;
    const int found = FindRun(row, s.from, true);
    if (found < 0) return "a parked piece would leave the grid";
    if (found == 0) return "the card cannot be selected";
    if (!Fits(s.to, s.face)) {
      UnstashRuns(runRow_ + runLast_ + 1, runCol_);
      return "the run does not fit onto column " + std::to_string(s.to);
    }
    const int dst = NextRow(s.to);
    for (int i = 0; i <= runLast_; ++i)
      if (!Shift(runRow_ + i, runCol_, dst + i, s.to)) return "the run leaves the grid";
    if (!UnstashRuns(dst + runLast_ + 1, s.to)) return "a parked piece leaves the grid";
    return "";
  }

  std::string DealStock() {
    if (stockNext_ >= p_.stock.size()) return "the stock is empty";
    for (int c = 1; c <= kColumns && stockNext_ < p_.stock.size(); ++c) {
      if (core::TakesDeal(Height(c), p_.options.dealOnEmpty)) grid_[NextRow(c)][c] = p_.stock[stockNext_++];
    }
    return "";
  }

  std::string RemoveFamily(const Step& s) {
    if (s.from < 1 || s.from > kColumns) return "no such column";
    const int row = FindCard(s.from, s.face);
    if (row == 0 || RankOf(s.face) != 13) return "no such King in column " + std::to_string(s.from);
    if (FindRun(row, s.from, false) != 1) return "the King is not free";
    if (runLast_ != 12) return "the family does not end with its Ace";
    for (int r = row + 12; r >= row; --r) grid_[r][s.from] = 0;
    return "";
  }
};

}  // namespace

std::string ReplayLine(const Problem& problem, const std::vector<Step>& line) { return Table(problem).Play(line); }

}  // namespace tarmelune::solver
