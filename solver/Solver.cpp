// The searches: stage by stage between stock deals, guided by a score of the table; a beam over all stages at
// once; and an exhaustive walk over every reachable position, which alone may call a position lost.
#include "solver/Solver.h"

#include "solver/Replay.h"
#include "solver/States.h"

#include <queue>

#include <algorithm>
#include <array>
#include <ctime>

namespace tarmelune::solver {

namespace {

// Processor time of the calling thread: the search runs in one thread, and on a shared machine wall time would
// measure the neighbours.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

class Budget {
 public:
  explicit Budget(const Limits& l)
      : start_(ThreadSeconds()),
        limitNodes_(l.nodes == 0 && l.seconds <= 0 ? kDefaultNodes : l.nodes),
        limitSeconds_(l.seconds),
        cancel_(l.cancel) {}

  // Counts one generated position; false once the work is used up.
  bool Spend() {
    ++nodes;
    if ((limitNodes_ && nodes >= limitNodes_) || (capNodes_ && nodes >= capNodes_)) out_ = true;
    if ((nodes & 1023) == 0 && limitSeconds_ > 0 && Seconds() >= limitSeconds_) out_ = true;
    if ((nodes & 1023) == 0 && cancel_ && cancel_->load(std::memory_order_relaxed)) out_ = true;
    return !out_;
  }
  bool Out() const { return out_; }

  // Lets the next phase generate at most this many more positions (within the limits).
  void CapAfter(uint64_t more) {
    capNodes_ = nodes + more;
    out_ = Spent() || more == 0;
  }
  void Uncap() {
    capNodes_ = 0;
    out_ = Spent();
  }
  // Whether the limits themselves, not a phase's cap, are used up.
  bool Spent() const {
    return (limitNodes_ && nodes >= limitNodes_) || (limitSeconds_ > 0 && Seconds() >= limitSeconds_) ||
           (cancel_ && cancel_->load(std::memory_order_relaxed));
  }

  double Seconds() const { return ThreadSeconds() - start_; }

  uint64_t nodes = 0;

 private:
  double start_;
  uint64_t limitNodes_;
  double limitSeconds_;
  const std::atomic<bool>* cancel_;
  uint64_t capNodes_ = 0;
  bool out_ = false;
};

// The score of a table for the guided search: the columns' disorder (see Board.h), empty columns and removed
// families; each step taken within a stage costs a little, so that shorter ways to a table are preferred.
constexpr float kEmptyColumn = 6.0f, kFamily = 60.0f, kStepCost = 1.0f;

float Score(const Board& b) {
  int32_t cost = 0;
  int empties = 0;
  for (int c = 0; c < kColumns; ++c) {
    cost += b.disorder[c];
    empties += b.len[c] == 0;
  }
  return -0.01f * static_cast<float>(cost) + static_cast<float>(empties) * kEmptyColumn +
         static_cast<float>(b.families) * kFamily;
}

// The steps from the root of a search tree to node i; a node knows its parent (-1 at the root) and the move that
// led to it.
template <class Node>
void PathTo(const std::vector<Node>& nodes, int32_t i, std::vector<Move>& path) {
  path.clear();
  for (; nodes[i].parent >= 0; i = nodes[i].parent) path.push_back(nodes[i].move);
  std::reverse(path.begin(), path.end());
}

// Best-first within each stage between two stock deals; the most promising tables before a deal are dealt and
// searched further, depth first over the stages.
class StagedSearch {
 public:
  StagedSearch(const Problem& p, Budget& budget, int stageNodes, int branch)
      : p_(p), budget_(budget), stageNodes_(stageNodes), branch_(branch) {}

  bool Run(std::vector<Move>& line) { return Stage(p_.start, line); }
  // Whether the last run saw every table it could reach, cut neither by a stage's size, the branching nor the
  // budget: a wider run would see the same.
  bool Complete() const { return !cut_ && !budget_.Out(); }

 private:
  struct Node {
    int32_t parent;
    Move move;
    int32_t depth;
  };

  const Problem& p_;
  Budget& budget_;
  int stageNodes_, branch_;
  bool cut_ = false;
  KeySet tried_;  // tables right after a deal that were searched already
  MoveList moves_;

  // Walks the board from node `at` to node `to` of the stage's tree, up to their common ancestor and down again.
  void MoveTo(Board& b, int32_t& at, const std::vector<Node>& nodes, int32_t to) {
    down_.clear();
    int32_t x = at, y = to;
    while (nodes[x].depth > nodes[y].depth) {
      Undo(b, nodes[x].move, p_);
      x = nodes[x].parent;
    }
    while (nodes[y].depth > nodes[x].depth) {
      down_.push_back(y);
      y = nodes[y].parent;
    }
    while (x != y) {
      Undo(b, nodes[x].move, p_);
      x = nodes[x].parent;
      down_.push_back(y);
      y = nodes[y].parent;
    }
    for (auto k = down_.rbegin(); k != down_.rend(); ++k) {
      Move m = nodes[*k].move;
      Apply(b, m, p_);
    }
    at = to;
  }
  std::vector<int32_t> down_;

  bool Stage(const Board& root, std::vector<Move>& line) {
    if (p_.Won(root)) return true;
    std::vector<Node> nodes = {Node{-1, Move{}, 0}};
    KeySet seen;
    seen.Insert(KeyOf(root, p_).a);
    using Entry = std::pair<float, int32_t>;
    std::priority_queue<Entry> open;
    open.push({0.0f, 0});
    std::vector<std::pair<float, int32_t>> before;  // tables worth dealing onto, with their value
    std::vector<Move> path;
    const bool lastStage = p_.StockEmpty(root);
    int expanded = 0;
    Board b = root;
    int32_t at = 0;
    while (!open.empty() && expanded < stageNodes_ && !budget_.Out()) {
      const int32_t i = open.top().second;
      open.pop();
      ++expanded;
      MoveTo(b, at, nodes, i);
      GenerateMoves(b, p_, Breadth::Focused, moves_);
      for (Move m : moves_.moves) {
        if (m.kind == Step::Deal) {
          Apply(b, m, p_);
          const float dealt = Score(b);
          Undo(b, m, p_);
          before.push_back({dealt + Score(b), i});
          continue;
        }
        Apply(b, m, p_);
        budget_.Spend();
        if (p_.Won(b)) {
          PathTo(nodes, i, path);
          path.push_back(m);
          line = path;
          return true;
        }
        if (seen.Insert(KeyOf(b, p_).a)) {
          const int32_t depth = nodes[i].depth + 1;
          nodes.push_back(Node{i, m, depth});
          open.push({Score(b) - kStepCost * static_cast<float>(depth), static_cast<int32_t>(nodes.size() - 1)});
        }
        Undo(b, m, p_);
      }
    }
    if (!open.empty() && expanded >= stageNodes_) cut_ = true;
    if (lastStage || budget_.Out()) return false;

    std::sort(before.begin(), before.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    struct Candidate {
      std::vector<Move> path;
      Board dealt;
    };
    std::vector<Candidate> chosen;
    KeySet taken;
    for (const auto& [value, i] : before) {
      if (static_cast<int>(chosen.size()) >= branch_) {
        cut_ = true;
        break;
      }
      MoveTo(b, at, nodes, i);
      Move deal{Step::Deal, 0, 0, 0, 0};
      Apply(b, deal, p_);
      const uint64_t k = KeyOf(b, p_).a;
      if (taken.Insert(k) && tried_.Insert(k)) {
        PathTo(nodes, i, path);
        path.push_back(deal);
        chosen.push_back(Candidate{path, b});
      }
      Undo(b, deal, p_);
    }
    nodes = {};
    before = {};
    for (Candidate& c : chosen) {
      std::vector<Move> rest;
      if (Stage(c.dealt, rest)) {
        line = c.path;
        line.insert(line.end(), rest.begin(), rest.end());
        return true;
      }
      if (budget_.Out()) return false;
    }
    return false;
  }
};

// A beam over the stock stages, level by level: every table of the beam is expanded by one step, and of the new
// tables each stage (each number of stock cards dealt) keeps its best ones, a quota per stage, so that tables
// after a deal, which look worse at first, are not crowded out by tables that have not dealt yet. The next best
// tables of each level are set aside; when the beam runs dry it widens, doubling the quota, and goes on from the
// tables set aside. Tables seen once are never searched again, and calling Run again goes on where the last call
// stopped.
class BeamSearch {
 public:
  // The beam's set of tables seen stops growing at 4 GB (about 270 million tables) and forgets from then on.
  static constexpr size_t kBeamSlots = size_t{1} << 29;

  BeamSearch(const Problem& p, Budget& budget, uint32_t vary) : p_(p), budget_(budget), vary_(vary) {
    nodes_.push_back(Node{-1, Move{}});
    seen_.Insert(KeyOf(p.start, p).a);
    beam_.Add(p.start, 0);
  }

  // Searches until a line wins (true), the budget's cap ends or no table is left to try.
  bool Run(std::vector<Move>& line) {
    if (p_.Won(p_.start)) {
      line.clear();
      return true;
    }
    while (!budget_.Out()) {
      if (next_ == beam_.size()) {
        NextLevel();
        if (beam_.empty() && !Widen()) return false;
        continue;
      }
      Board& b = work_;
      beam_.Get(next_, b);
      GenerateMoves(b, p_, Breadth::Focused, moves_);
      for (Move m : moves_.moves) {
        Apply(b, m, p_);
        budget_.Spend();
        if (p_.Won(b)) {
          PathTo(nodes_, beam_.node[next_], line);
          line.push_back(m);
          return true;
        }
        const uint64_t key = KeyOf(b, p_).a;
        if (seen_.Insert(key)) found_.push_back(Found{Value(b, key), static_cast<int32_t>(next_), b.stockPos, m});
        Undo(b, m, p_);
      }
      ++next_;
    }
    return false;
  }

 private:
  struct Node {
    int32_t parent;
    Move move;
  };
  struct Found {
    float value;
    int32_t from;  // in the beam
    uint8_t stage;
    Move move;
  };
  struct Aside {
    float value;
    int32_t node;
    uint8_t stage;
  };
  // Stage by stage, the best tables of each first.
  struct StageThenBest {
    template <class T>
    bool operator()(const T& x, const T& y) const {
      return x.stage != y.stage ? x.stage < y.stage : x.value > y.value;
    }
  };
  const Problem& p_;
  Budget& budget_;
  uint32_t vary_;
  size_t quota_ = 16;
  std::vector<Node> nodes_;
  KeySet seen_{kBeamSlots};
  PackedTables beam_;
  PackedTables spare_;  // the level before, kept for its memory: a wide beam is megabytes of tables
  Board work_;
  size_t next_ = 0;  // the next table of the beam to expand
  std::vector<Found> found_;
  std::vector<Aside> aside_;
  MoveList moves_;

  // Half an empty column at most: enough to reorder tables of about the same value, never to turn the order over.
  static constexpr float kVary = 3.0f;
  float Value(const Board& b, uint64_t key) const {
    if (vary_ == 0) return Score(b);
    const uint64_t mixed = (key ^ vary_) * 0x9E3779B97F4A7C15ull;
    return Score(b) + kVary * static_cast<float>(mixed >> 40) / static_cast<float>(1 << 24);
  }

  void NextLevel() {
    std::sort(found_.begin(), found_.end(), StageThenBest{});
    PackedTables& next = spare_;
    int32_t unpacked = -1;  // the table of the beam in work_
    next.clear();
    size_t inStage = 0;
    for (size_t k = 0; k < found_.size(); ++k) {
      const Found& f = found_[k];
      inStage = k > 0 && found_[k - 1].stage == f.stage ? inStage + 1 : 0;
      if (inStage >= 2 * quota_) continue;
      nodes_.push_back(Node{beam_.node[f.from], f.move});
      const auto node = static_cast<int32_t>(nodes_.size() - 1);
      if (inStage < quota_) {
        if (unpacked != f.from) beam_.Get(f.from, work_);
        unpacked = f.from;
        Move m = f.move;
        Apply(work_, m, p_);
        next.Add(work_, node);
        Undo(work_, m, p_);
      } else {
        aside_.push_back(Aside{f.value, node, f.stage});
      }
    }
    found_.clear();
    std::swap(beam_, next);
    next_ = 0;
  }

  // Doubles the quota and fills the beam from the tables set aside, the best of each stage first.
  bool Widen() {
    if (aside_.empty()) return false;
    quota_ *= 2;
    std::sort(aside_.begin(), aside_.end(), StageThenBest{});
    std::vector<Aside> rest;
    std::vector<Move> path;
    size_t inStage = 0;
    for (size_t k = 0; k < aside_.size(); ++k) {
      const Aside& a = aside_[k];
      inStage = k > 0 && aside_[k - 1].stage == a.stage ? inStage + 1 : 0;
      if (inStage >= quota_) {
        rest.push_back(a);
        continue;
      }
      work_ = p_.start;
      PathTo(nodes_, a.node, path);
      for (Move m : path) Apply(work_, m, p_);
      beam_.Add(work_, a.node);
    }
    aside_.swap(rest);
    next_ = 0;
    return true;
  }
};

enum class Walk { Won, Exhausted, Stopped };

}  // namespace

// Cards leave only in complete families, and a family leaves with its Queen at the head of a run that reaches the
// end of the column: a free Queen. No Queen ever comes free when the conditions below hold. A King moves only
// into an empty column or with its family. A Jack that does not lie on the Queen of its own suit moves only at the
// head of a run onto a free Queen in another column, since nothing below it continues its suit. A column empties
// only once each of its Jacks, Queens and Kings has moved, which takes a free Queen or an empty column before, and
// a family leaves only with a free Queen. So whichever of "a Queen comes free", "a column empties" and "a family
// leaves" happened first would need one of them before it: none ever happens. With extended moves a Jack also
// leaves inside a run of mixed suits, so this is for the plain rules only.
bool QueensLocked(const Board& b, const Problem& p) {
  if (p.options.extended) return false;
  for (size_t k = b.stockPos; k < p.stock.size(); ++k)
    if (RankOf(p.stock[k]) == 12) return false;  // a dealt Queen lies free at once
  for (int c = 0; c < kColumns; ++c) {
    bool locked = false, high = false;
    for (int r = b.len[c] - 1; r >= 0; --r) {
      const int face = b.col[c][r], rank = RankOf(face);
      if (rank < 11) continue;
      high = true;
      if (rank == 12 && !locked) return false;
      if (rank == 13) locked = true;
      if (rank == 11 && (r == 0 || !core::FollowsInSuit(b.col[c][r - 1], face))) locked = true;
    }
    if (!high) return false;
  }
  return true;
}

namespace {

// Depth first over every position reachable from the start, each visited once; finishing without a win proves
// the position lost. The only cuts are ones that cannot lose a win:
// - a position seen before is not searched again: what can follow depends on the position alone, and positions
//   are compared card by card, not by fingerprint;
// - once the stock is empty and the plain rules hold, tables that differ only in the order of their columns are
//   one position, and a step that only trades one empty column for another is left out: no rule then asks for a
//   column's place. (With extended moves the parking asks for the highest-numbered fitting column and the first
//   empty one, so there the order of the columns counts and nothing is merged.)
// - under the plain rules, a position where no Queen can ever come free (see QueensLocked) is lost and not
//   searched further.
// Every legal step is tried, a family's removal among them, so removing a family is never forced.
Walk ExhaustExact(const Problem& p, Budget& budget, std::vector<Move>& line) {
  struct Frame {
    Move applied;
    uint32_t begin, end, next;
  };
  const bool plain = !p.options.extended;
  StateSet visited;
  std::vector<Move> arena;
  std::vector<Frame> frames;
  MoveList ml;
  Board b = p.start;
  if (p.Won(b)) {
    line.clear();
    return Walk::Won;
  }
  auto lost = [&] { return QueensLocked(b, p); };
  if (lost()) return Walk::Exhausted;
  auto insert = [&] {
    visited.Pack(b, plain && p.StockEmpty(b));
    return visited.InsertPacked();
  };
  insert();
  auto expand = [&](const Move& applied) {
    GenerateMoves(b, p, plain ? Breadth::Canonical : Breadth::All, ml);
    const auto begin = static_cast<uint32_t>(arena.size());
    arena.insert(arena.end(), ml.moves.begin(), ml.moves.end());
    frames.push_back(Frame{applied, begin, static_cast<uint32_t>(arena.size()), begin});
  };
  expand(Move{});
  while (!frames.empty()) {
    Frame& f = frames.back();
    if (f.next == f.end) {
      arena.resize(f.begin);
      if (frames.size() > 1) Undo(b, f.applied, p);
      frames.pop_back();
      continue;
    }
    Move m = arena[f.next++];
    Apply(b, m, p);
    if (!budget.Spend()) return Walk::Stopped;
    if (p.Won(b)) {
      line.clear();
      for (size_t i = 1; i < frames.size(); ++i) line.push_back(frames[i].applied);
      line.push_back(m);
      return Walk::Won;
    }
    if (!insert() || lost()) {
      Undo(b, m, p);
      continue;
    }
    expand(m);
  }
  return Walk::Exhausted;
}

// Cards leave the game only as complete families, King to Ace of one suit, so a position whose cards (on the table
// and in the stock) are not a number of whole families can never be cleared, whatever is played.
bool CardsMakeFamilies(const Problem& p) {
  std::array<int, 53> count{};
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < p.start.len[c]; ++r) ++count[p.start.col[c][r]];
  for (size_t k = p.start.stockPos; k < p.stock.size(); ++k) ++count[p.stock[k]];
  for (int suit = 0; suit < 4; ++suit)
    for (int rank = 2; rank <= 13; ++rank)
      if (count[13 * suit + rank] != count[13 * suit + 1]) return false;
  return true;
}

std::vector<Step> Steps(const Problem& p, std::vector<Move> moves) {
  std::vector<Step> steps;
  Board b = p.start;
  for (Move& m : moves) {
    steps.push_back(StepOf(b, m));
    Apply(b, m, p);
  }
  return steps;
}

}  // namespace

const char* VerdictWord(Verdict v) {
  switch (v) {
    case Verdict::Winnable: return "winnable";
    case Verdict::NotWinnable: return "lost";
    default: return "unknown";
  }
}

namespace {

Result Finish(const Problem& problem, const Budget& budget, Result r, std::vector<Move> moves) {
  std::vector<Step> steps = Steps(problem, std::move(moves));
  std::string fault = ReplayLine(problem, steps);
  if (fault.empty()) {
    r.verdict = Verdict::Winnable;
    r.line = std::move(steps);
  } else {
    r.fault = fault;
  }
  r.nodes = budget.nodes;
  r.seconds = budget.Seconds();
  return r;
}

}  // namespace

Result Solve(const Problem& problem, const Limits& limits) {
  Budget budget(limits);
  Result r;
  std::vector<Move> moves;
  // A short exhaustive walk first, of a fixed size: a position with few possibilities is settled either way before
  // the guided searches.
  budget.CapAfter(kFirstWalk);
  const Walk w = ExhaustExact(problem, budget, moves);
  budget.Uncap();
  if (w == Walk::Won) return Finish(problem, budget, r, moves);
  if (w == Walk::Exhausted) {
    r.verdict = Verdict::NotWinnable;
  } else {
    // The beam and the staged search take turns with doubling shares of the work, the beam with four times the
    // staged search's share (it wins far more of the hard deals); the beam goes on where it stopped, the staged
    // search widens and starts afresh each turn.
    BeamSearch beam(problem, budget, limits.vary);
    bool beamLeft = true;
    uint64_t share = 100'000;
    for (int round = 0; !budget.Spent(); ++round, share = std::min<uint64_t>(2 * share, 1ull << 40)) {
      budget.CapAfter(share);
      StagedSearch staged(problem, budget, std::min(2000 << std::min(round, 13), 1 << 24), 2 + round);
      if (staged.Run(moves)) return Finish(problem, budget, r, moves);
      const bool stagedComplete = staged.Complete();
      if (beamLeft) {
        budget.CapAfter(4 * share);
        if (beam.Run(moves)) return Finish(problem, budget, r, moves);
        beamLeft = budget.Out();  // otherwise it has tried every table it could reach
      }
      // Both have seen all that their focused steps reach, and another turn would spend nothing new: the rest of
      // the work goes to the exhaustive walk, which tries every step.
      if (!beamLeft && stagedComplete) break;
    }
    budget.Uncap();
    if (!budget.Spent()) {
      const Walk rest = ExhaustExact(problem, budget, moves);
      if (rest == Walk::Won) return Finish(problem, budget, r, moves);
      if (rest == Walk::Exhausted) r.verdict = Verdict::NotWinnable;
    }
  }
  r.nodes = budget.nodes;
  r.seconds = budget.Seconds();
  return r;
}

Result Prove(const Problem& problem, const Limits& limits) {
  Budget budget(limits);
  Result r;
  std::vector<Move> moves;
  if (!CardsMakeFamilies(problem)) {
    r.verdict = Verdict::NotWinnable;
    return r;
  }
  const Walk w = ExhaustExact(problem, budget, moves);
  if (w == Walk::Won) return Finish(problem, budget, r, moves);
  if (w == Walk::Exhausted) r.verdict = Verdict::NotWinnable;
  r.nodes = budget.nodes;
  r.seconds = budget.Seconds();
  return r;
}

}  // namespace tarmelune::solver
