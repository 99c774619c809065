// The searches: stage by stage between stock deals and a beam over all stages at once, both guided by a score of
// the table, the beam tried afresh again and again with seeded values; and an exhaustive walk over every reachable
// position, which alone may call a position lost.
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

// Whether step m only moves back the run that the step `last` moved: that leads to the table before `last`, which
// a guided search has seen already, and is not worth a position of the budget.
bool TakesBack(const Move& last, const Move& m) {
  return last.kind == Step::Move && m.kind == Step::Move && last.count > 0 && m.count == last.count &&
         m.from == last.to && m.to == last.from;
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
        if (TakesBack(nodes[i].move, m)) continue;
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
  BeamSearch(const Problem& p, Budget& budget) : p_(p), budget_(budget) {}

  // Starts a try afresh from the start, with the values moved by `vary` (0: the plain values) and `slots` in its
  // set of seen tables, which forgets old tables beyond them (see KeySet). The memory of the last try is kept for
  // this one: tries of a few million positions that each took their own would leave the heap in pieces.
  void Restart(uint32_t vary, size_t slots) {
    vary_ = vary;
    quota_ = kQuota;
    nodes_.clear();
    aside_.clear();
    found_.clear();
    beam_.clear();
    spare_.clear();
    next_ = 0;
    seen_.Reset(slots);
    nodes_.emplace_back(-1, Move{});
    seen_.Insert(KeyOf(p_.start, p_).a);
    beam_.Add(p_.start, 0);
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
      // The new tables' fingerprints first, with their slots of the set of seen tables fetched ahead, then the
      // look-ups: at millions of tables nearly every look-up misses the cache, and the misses of one table's
      // steps overlap this way instead of following one another.
      batch_.clear();
      const Move last = nodes_[static_cast<size_t>(beam_.node[next_])].Unpacked();
      for (Move m : moves_.moves) {
        if (TakesBack(last, m)) continue;
        Apply(b, m, p_);
        budget_.Spend();
        if (p_.Won(b)) {
          PathTo(beam_.node[next_], line);
          line.push_back(m);
          return true;
        }
        const uint64_t key = KeyOf(b, p_).a;
        seen_.Prefetch(key);
        batch_.push_back(Fresh{key, Found{Value(b, key), static_cast<int32_t>(next_), b.stockPos, m}});
        Undo(b, m, p_);
      }
      for (const Fresh& f : batch_)
        if (seen_.Insert(f.key)) found_.push_back(f.found);
      ++next_;
    }
    return false;
  }

 private:
  // A table of the search tree: its parent (-1 at the root) and the move that led to it, packed into 32 bits, as
  // a long try keeps millions of them.
  struct Node {
    int32_t parent;
    uint32_t move;
    Node(int32_t parent, const Move& m)
        : parent(parent), move(m.kind | m.from << 2 | m.to << 6 | static_cast<uint32_t>(m.count) << 10) {}
    Move Unpacked() const {
      return Move{static_cast<Step::Kind>(move & 3), static_cast<uint8_t>(move >> 2 & 15),
                  static_cast<uint8_t>(move >> 6 & 15), static_cast<uint8_t>(move >> 10), 0};
    }
  };
  // The steps from the start to node i.
  void PathTo(int32_t i, std::vector<Move>& path) const {
    path.clear();
    for (; nodes_[i].parent >= 0; i = nodes_[i].parent) path.push_back(nodes_[i].Unpacked());
    std::reverse(path.begin(), path.end());
  }
  struct Found {
    float value;
    int32_t from;  // in the beam
    uint8_t stage;
    Move move;
  };
  struct Fresh {
    uint64_t key;
    Found found;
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
  static constexpr size_t kQuota = 16;
  uint32_t vary_ = 0;
  size_t quota_ = kQuota;
  // In blocks, so that a tree of millions of tables never needs one large block and a copy of it to grow.
  class Tree {
   public:
    void clear() { used_ = 0; }
    size_t size() const { return used_; }
    const Node& operator[](size_t i) const { return blocks_[i >> kShift][i & kMask]; }
    void emplace_back(int32_t parent, const Move& m) {
      if ((used_ >> kShift) == blocks_.size()) blocks_.emplace_back().reserve(kMask + 1);
      std::vector<Node>& block = blocks_[used_ >> kShift];
      if ((used_ & kMask) < block.size())
        block[used_ & kMask] = Node(parent, m);
      else
        block.emplace_back(parent, m);
      ++used_;
    }

   private:
    static constexpr size_t kShift = 16, kMask = (size_t{1} << kShift) - 1;
    std::vector<std::vector<Node>> blocks_;
    size_t used_ = 0;
  };
  Tree nodes_;
  KeySet seen_;
  PackedTables beam_;
  PackedTables spare_;  // the level before, kept for its memory: a wide beam is megabytes of tables
  Board work_;
  size_t next_ = 0;  // the next table of the beam to expand
  std::vector<Found> found_;
  std::vector<Fresh> batch_;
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
      nodes_.emplace_back(beam_.node[f.from], f.move);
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
    // The tables left aside move up in place: a second list of millions of them would double the memory.
    std::vector<Move> path;
    size_t inStage = 0, kept = 0;
    for (size_t k = 0; k < aside_.size(); ++k) {
      const Aside a = aside_[k];
      inStage = k > 0 && aside_[k - 1].stage == a.stage ? inStage + 1 : 0;
      if (inStage >= quota_) {
        aside_[kept++] = a;
        continue;
      }
      work_ = p_.start;
      PathTo(a.node, path);
      for (Move m : path) Apply(work_, m, p_);
      beam_.Add(work_, a.node);
    }
    aside_.resize(kept);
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
// The walk keeps its place between calls, so that Solve can hand it more work in turns; each call goes on where
// the last one stopped.
class ExhaustiveWalk {
 public:
  explicit ExhaustiveWalk(const Problem& p) : p_(p), plain_(!p.options.extended), b_(p.start) {}

  // Beyond this many bytes of stored positions (or what it holds already, if more) the walk stops for good, its
  // verdict open.
  void Bound(size_t maxBytes) { maxBytes_ = std::max(maxBytes, Bytes()); }

  Walk Run(Budget& budget, std::vector<Move>& line) {
    if (!started_) {
      started_ = true;
      if (p_.Won(b_)) {
        line.clear();
        return Walk::Won;
      }
      if (QueensLocked(b_, p_)) done_ = true;
      if (done_) return Walk::Exhausted;
      Insert();
      Expand(Move{});
    }
    if (done_) return Walk::Exhausted;
    while (!frames_.empty()) {
      if (full_ || Bytes() > maxBytes_) {
        full_ = true;
        return Walk::Stopped;
      }
      Frame& f = frames_.back();
      if (f.next == f.end) {
        arena_.resize(f.begin);
        if (frames_.size() > 1) Undo(b_, f.applied, p_);
        frames_.pop_back();
        continue;
      }
      Move m = arena_[f.next++];
      Apply(b_, m, p_);
      if (!budget.Spend()) {
        // Taken back untried, so that the next call starts with it.
        Undo(b_, m, p_);
        --f.next;
        return Walk::Stopped;
      }
      if (p_.Won(b_)) {
        line.clear();
        for (size_t i = 1; i < frames_.size(); ++i) line.push_back(frames_[i].applied);
        line.push_back(m);
        Undo(b_, m, p_);
        return Walk::Won;
      }
      if (!Insert() || QueensLocked(b_, p_)) {
        Undo(b_, m, p_);
        continue;
      }
      Expand(m);
    }
    done_ = true;
    return Walk::Exhausted;
  }

  size_t Bytes() const { return visited_.Bytes() + arena_.capacity() * sizeof(Move); }

 private:
  struct Frame {
    Move applied;
    uint32_t begin, end, next;
  };
  const Problem& p_;
  const bool plain_;
  Board b_;
  size_t maxBytes_ = SIZE_MAX;
  bool started_ = false, done_ = false, full_ = false;
  StateSet visited_;
  std::vector<Move> arena_;
  std::vector<Frame> frames_;
  MoveList ml_;

  bool Insert() {
    visited_.Pack(b_, plain_ && p_.StockEmpty(b_));
    return visited_.InsertPacked();
  }
  void Expand(const Move& applied) {
    GenerateMoves(b_, p_, plain_ ? Breadth::Canonical : Breadth::All, ml_);
    const auto begin = static_cast<uint32_t>(arena_.size());
    arena_.insert(arena_.end(), ml_.moves.begin(), ml_.moves.end());
    frames_.push_back(Frame{applied, begin, static_cast<uint32_t>(arena_.size()), begin});
  }
};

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

namespace {

// The exhaustive walk's store and the beam's set of seen tables (8 MB) at the default limit; a larger limit of
// positions allows them more in proportion.
constexpr size_t kWalkBytes = size_t{3} << 20, kTrySlots = size_t{1} << 21;
// A beam's try is a million positions times the Luby sequence, at most two million at the default limit: on the
// hardest deals of the verdict table shorter tries won less often (a narrow beam needs some hundred thousand
// positions only to reach the last stock stage), and longer ones won no more for the work.
constexpr uint64_t kTryUnit = 1'000'000, kStagedTurn = 100'000;

// The Luby sequence 1, 1, 2, 1, 1, 2, 4, 1, 1, 2, ... (i from 1): the lengths of restarts that waste at most a
// logarithmic factor against the best fixed length, whatever the spread of the work a try needs.
uint64_t Luby(uint64_t i) {
  for (;;) {
    int k = 1;
    while (((uint64_t{1} << k) - 1) < i) ++k;
    if (i == (uint64_t{1} << k) - 1) return uint64_t{1} << (k - 1);
    i -= (uint64_t{1} << (k - 1)) - 1;
  }
}

// The seed of the beam's k-th try (k from 0): the first is the caller's (0 for the plain values), the others drawn
// from it, never 0.
uint32_t TrySeed(uint32_t vary, uint64_t k) {
  if (k == 0) return vary;
  uint64_t z = (uint64_t{vary} << 32 | k) * 0x9E3779B97F4A7C15ull;
  z ^= z >> 29;
  const auto seed = static_cast<uint32_t>(z >> 32);
  return seed ? seed : 1;
}

}  // namespace

Result Solve(const Problem& problem, const Limits& limits) {
  Budget budget(limits);
  Result r;
  std::vector<Move> moves;
  auto settle = [&](Verdict v) {
    r.verdict = v;
    r.nodes = budget.nodes;
    r.seconds = budget.Seconds();
    return r;
  };
  if (!CardsMakeFamilies(problem)) return settle(Verdict::NotWinnable);
  // A short exhaustive walk first, of a fixed size: a position with few possibilities is settled either way before
  // the guided searches. It goes on later in small turns, within a bound of memory that grows with the work a
  // caller allows, so that a position lost within a few hundred thousand positions is still said to be lost.
  const uint64_t scale = std::max<uint64_t>(1, limits.nodes / kDefaultNodes);
  ExhaustiveWalk walk(problem);
  budget.CapAfter(kFirstWalk);
  Walk w = walk.Run(budget, moves);
  budget.Uncap();
  if (w == Walk::Won) return Finish(problem, budget, r, moves);
  if (w == Walk::Exhausted) return settle(Verdict::NotWinnable);
  walk.Bound(kWalkBytes * scale);
  // Three short turns of the staged search, of 100,000, 200,000 and 400,000 positions: it wins most deals within
  // them, far sooner than a beam, whose strength is the deals that need millions.
  for (int round = 0; round < 3; ++round) {
    budget.CapAfter(kStagedTurn << round);
    StagedSearch staged(problem, budget, 2000 << round, 2 + round);
    if (staged.Run(moves)) return Finish(problem, budget, r, moves);
  }
  // Then fresh beams, each with values moved by a seed of its own, in tries of Luby lengths: how much work a beam
  // needs to win a hard deal varies wildly with the small reorderings a seed makes, so several tries win far
  // sooner than one beam that is only given more. Each try starts afresh, so that memory is that of the longest
  // try; its set of seen tables is bounded and forgets beyond the bound. Before each try the exhaustive walk goes
  // on for a sixteenth of the try's work.
  const size_t maxSlots = std::min<size_t>(kTrySlots * scale, size_t{1} << 29);
  BeamSearch beam(problem, budget);
  for (uint64_t k = 0; !budget.Spent(); ++k) {
    const uint64_t share = kTryUnit * std::min<uint64_t>(Luby(k + 1), 2 * scale);
    budget.CapAfter(share / 16);
    w = walk.Run(budget, moves);
    if (w == Walk::Won) return Finish(problem, budget, r, moves);
    if (w == Walk::Exhausted) return settle(Verdict::NotWinnable);
    budget.CapAfter(share);
    size_t slots = 1 << 6;
    while (slots < maxSlots && slots < 2 * share) slots *= 2;
    beam.Restart(TrySeed(limits.vary, k), slots);
    if (beam.Run(moves)) return Finish(problem, budget, r, moves);
    if (!budget.Out()) {
      // The beam has tried every table its steps reach (short of a rare table its set of 32-bit fingerprints took
      // for seen), and another seed would only reorder them: the rest of the work goes to the exhaustive walk,
      // which tries every step.
      budget.Uncap();
      w = walk.Run(budget, moves);
      if (w == Walk::Won) return Finish(problem, budget, r, moves);
      if (w == Walk::Exhausted) return settle(Verdict::NotWinnable);
      break;
    }
  }
  return settle(Verdict::Unknown);
}

Result Prove(const Problem& problem, const Limits& limits) {
  Budget budget(limits);
  Result r;
  std::vector<Move> moves;
  if (!CardsMakeFamilies(problem)) {
    r.verdict = Verdict::NotWinnable;
    return r;
  }
  ExhaustiveWalk walk(problem);
  const Walk w = walk.Run(budget, moves);
  if (w == Walk::Won) return Finish(problem, budget, r, moves);
  if (w == Walk::Exhausted) r.verdict = Verdict::NotWinnable;
  r.nodes = budget.nodes;
  r.seconds = budget.Seconds();
  return r;
}

}  // namespace tarmelune::solver
