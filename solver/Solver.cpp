// The searches: stage by stage between stock deals, guided by a score of the table; and an exhaustive walk over
// every reachable position, which alone may call a deal lost.
#include "solver/Solver.h"

#include "solver/Replay.h"

#include <queue>

#include <algorithm>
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
    if ((nodes & 1023) == 0 && (limitSeconds_ > 0 || capSeconds_ > 0)) {
      const double t = Seconds();
      if ((limitSeconds_ > 0 && t >= limitSeconds_) || (capSeconds_ > 0 && t >= capSeconds_)) out_ = true;
    }
    if ((nodes & 1023) == 0 && cancel_ && cancel_->load(std::memory_order_relaxed)) out_ = true;
    return !out_;
  }
  bool Out() const { return out_; }

  // Lets the next phase use at most this share of what is left.
  void Cap(double share) {
    capNodes_ = limitNodes_ ? nodes + static_cast<uint64_t>(static_cast<double>(limitNodes_ - nodes) * share) : 0;
    capSeconds_ = limitSeconds_ > 0 ? Seconds() + (limitSeconds_ - Seconds()) * share : 0;
    out_ = (limitNodes_ && nodes >= limitNodes_) || (limitSeconds_ > 0 && Seconds() >= limitSeconds_) ||
           (cancel_ && cancel_->load(std::memory_order_relaxed));
  }
  void Uncap() { Cap(1.0); }

  double Seconds() const { return ThreadSeconds() - start_; }

  uint64_t nodes = 0;

 private:
  double start_;
  uint64_t limitNodes_;
  double limitSeconds_;
  const std::atomic<bool>* cancel_;
  uint64_t capNodes_ = 0;
  double capSeconds_ = 0;
  bool out_ = false;
};

// Open addressing over non-zero 64-bit keys.
class KeySet64 {
 public:
  KeySet64() { Reset(); }
  void Reset() {
    slots_.assign(1 << 12, 0);
    size_ = 0;
  }
  bool Insert(uint64_t k) {
    if (k == 0) k = 1;
    if (2 * (size_ + 1) > slots_.size()) Grow();
    return Place(slots_, k);
  }

 private:
  std::vector<uint64_t> slots_;
  size_t size_ = 0;
  bool Place(std::vector<uint64_t>& s, uint64_t k) {
    const size_t mask = s.size() - 1;
    for (size_t i = k & mask;; i = (i + 1) & mask) {
      if (s[i] == k) return false;
      if (s[i] == 0) {
        s[i] = k;
        ++size_;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<uint64_t> bigger(slots_.size() * 2, 0);
    size_ = 0;
    for (uint64_t k : slots_)
      if (k) Place(bigger, k);
    slots_.swap(bigger);
  }
};

// The same for 128-bit fingerprints, where a false "seen" would cost an exact verdict.
class KeySet128 {
 public:
  KeySet128() : slots_(1 << 14) {}
  bool Insert(Key k) {
    if (k.a == 0 && k.b == 0) k.b = 1;
    if (2 * (size_ + 1) > slots_.size()) Grow();
    return Place(slots_, k);
  }

 private:
  std::vector<Key> slots_;
  size_t size_ = 0;
  bool Place(std::vector<Key>& s, const Key& k) {
    const size_t mask = s.size() - 1;
    for (size_t i = k.a & mask;; i = (i + 1) & mask) {
      if (s[i] == k) return false;
      if (s[i].a == 0 && s[i].b == 0) {
        s[i] = k;
        ++size_;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<Key> bigger(slots_.size() * 2);
    size_ = 0;
    for (const Key& k : slots_)
      if (k.a || k.b) Place(bigger, k);
    slots_.swap(bigger);
  }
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

// Best-first within each stage between two stock deals; the most promising tables before a deal are dealt and
// searched further, depth first over the stages.
class StagedSearch {
 public:
  StagedSearch(const Problem& p, Budget& budget, int stageNodes, int branch)
      : p_(p), budget_(budget), stageNodes_(stageNodes), branch_(branch) {}

  bool Run(std::vector<Move>& line) { return Stage(p_.start, line); }

 private:
  struct Node {
    int32_t parent;
    Move move;
    int32_t depth;
  };

  const Problem& p_;
  Budget& budget_;
  int stageNodes_, branch_;
  KeySet64 tried_;  // tables right after a deal that were searched already
  MoveList moves_;

  static void PathTo(const std::vector<Node>& nodes, int32_t i, std::vector<Move>& path) {
    path.clear();
    for (; nodes[i].parent >= 0; i = nodes[i].parent) path.push_back(nodes[i].move);
    std::reverse(path.begin(), path.end());
  }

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
    KeySet64 seen;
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
    if (lastStage || budget_.Out()) return false;

    std::sort(before.begin(), before.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    struct Candidate {
      std::vector<Move> path;
      Board dealt;
    };
    std::vector<Candidate> chosen;
    KeySet64 taken;
    for (const auto& [value, i] : before) {
      if (static_cast<int>(chosen.size()) >= branch_) break;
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

enum class Walk { Won, Exhausted, Stopped };

// Depth first over every position reachable from the start, each visited once. Finishing without a win proves
// the deal lost.
Walk Exhaust(const Problem& p, Budget& budget, std::vector<Move>& line) {
  struct Frame {
    Move applied;
    uint32_t begin, end, next;
  };
  KeySet128 visited;
  std::vector<Move> arena;
  std::vector<Frame> frames;
  MoveList ml;
  Board b = p.start;
  if (p.Won(b)) return Walk::Won;
  visited.Insert(KeyOf(b, p));
  auto expand = [&](const Move& applied) {
    GenerateMoves(b, p, Breadth::Canonical, ml);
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
    if (!visited.Insert(KeyOf(b, p))) {
      Undo(b, m, p);
      continue;
    }
    expand(m);
  }
  return Walk::Exhausted;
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

Result Solve(const Problem& problem, const Limits& limits) {
  Budget budget(limits);
  Result r;
  auto finish = [&](const std::vector<Move>& moves) {
    std::vector<Step> steps = Steps(problem, moves);
    std::string fault = ReplayLine(problem, steps);
    if (fault.empty()) {
      r.verdict = Verdict::Winnable;
      r.line = std::move(steps);
    } else {
      r.fault = fault;
    }
  };

  std::vector<Move> moves;
  // A short exhaustive walk first: a deal with few possibilities is settled either way before the guided search.
  budget.Cap(0.05);
  Walk w = Exhaust(problem, budget, moves);
  budget.Uncap();
  if (w == Walk::Won) {
    finish(moves);
  } else if (w == Walk::Exhausted) {
    r.verdict = Verdict::NotWinnable;
  } else if (w == Walk::Stopped) {
    // Ever wider stages and more tables tried before each deal, until a line wins or the work is used up.
    for (int stageNodes = 2000, branch = 2; !budget.Out(); stageNodes = std::min(2 * stageNodes, 1 << 24), ++branch) {
      StagedSearch search(problem, budget, stageNodes, branch);
      if (search.Run(moves)) {
        finish(moves);
        break;
      }
    }
  }
  r.nodes = budget.nodes;
  r.seconds = budget.Seconds();
  return r;
}

}  // namespace tarmelune::solver
