// The solver's table: the steps the game allows, applied and taken back, and the fingerprint of a position.
#include "solver/Board.h"

#include "core/Deal.h"
#include "core/Rules.h"

#include <stdexcept>

namespace tarmelune::solver {

namespace {

// Keeps a table of ten columns that a search can change and restore in place instead of copying
// it. DealProblem or MakeProblem lays the start card by card; GenerateMoves lists candidate steps,
// Apply carries one out and Undo reverses it. Cards come and go through PushCard and PopCard,
// which keep a column's length, stretches, disorder and hashes in agreement, so KeyOf only has to
// combine finished column hashes. Undo relies on what Apply recorded in the Move and on the board
// standing as Apply left it, so steps must be taken back last first.
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t MixA(uint64_t z) {
  z = (z ^ (z >> 33)) * 0xFF51AFD7ED558CCDull;
  z = (z ^ (z >> 33)) * 0xC4CEB9FE1A85EC53ull;
  return z ^ (z >> 33);
}

uint64_t MixB(uint64_t z) {
  z = (z ^ (z >> 31)) * 0x7FB5D329728EA185ull;
  z = (z ^ (z >> 27)) * 0x81DADEF4BC2DD44Dull;
  return z ^ (z >> 33);
}

// Random numbers for every face in every row, two independent sets; fixed, so fingerprints are reproducible.
struct Zobrist {
  // Faces 1..52 index directly, hence 53 slots; rows count from 0.
  uint64_t a[kRows][53];
  uint64_t b[kRows][53];
  uint64_t saltA[kColumns], saltB[kColumns];
  // Both sets draw in turn from one stream, so changing the loops or their order changes the
  // fingerprints.
  Zobrist() {
    uint64_t s = 0x5EED7A4E1E5EEDull;
    for (int r = 0; r < kRows; ++r)
      for (int f = 0; f < 53; ++f) {
        a[r][f] = SplitMix(s);
        b[r][f] = SplitMix(s);
      }
    for (int c = 0; c < kColumns; ++c) {
      saltA[c] = SplitMix(s);
      saltB[c] = SplitMix(s);
    }
  }
};

const Zobrist& Z() {
  static const Zobrist z;
  return z;
}

}  // namespace

int Board::Empties() const {
  int n = 0;
  for (uint8_t l : len) n += l == 0;
  return n;
}

int Board::CardsOnTable() const {
  int n = 0;
  for (uint8_t l : len) n += l;
  return n;
}

namespace {

// What a card adds to its column's disorder when it comes to lie in row r + 1; sets its stretch.
int32_t Added(Board& b, int c, int r, uint8_t face) {
  using namespace disorder;
  int32_t d = r >= kLongFrom ? kLong : 0;
  if (r == 0) {
    b.stretch[c][0] = 1;
    return d + kColumn - kStretch;
  }
  const uint8_t above = b.col[c][r - 1];
  if (core::FollowsInSuit(above, face)) {
    const int32_t l = b.stretch[c][r - 1];
    b.stretch[c][r] = static_cast<uint8_t>(l + 1);
    // A stretch of n cards earns kStretch times n squared, so growing from l to l + 1 is worth 2 *
    // l + 1 units: the fourth card of a run adds -40 * 7 = -280, taking the stretch from -360 to
    // -640.
    return d - kStretch * (2 * l + 1);
  }
  b.stretch[c][r] = 1;
  return d + (core::Follows(above, face) ? kOtherSuit : kBreak) - kStretch;
}

}  // namespace

// The column must hold fewer than kRows cards. Added judges the new card by the one above it and
// that card's stretch, so both must be up to date.
void PushCard(Board& b, int c, uint8_t face) {
  const uint8_t r = b.len[c];
  b.disorder[c] += Added(b, c, r, face);
  b.col[c][r] = face;
  // XOR is its own inverse: PopCard applies the same row and face again and gets the old hash
  // back.
  b.hashA[c] ^= Z().a[r][face];
  b.hashB[c] ^= Z().b[r][face];
  b.len[c] = static_cast<uint8_t>(r + 1);
}

// The column must not be empty, or the row would wrap to 255. The card stays in the array beyond
// the new length, so readers must go by len.
uint8_t PopCard(Board& b, int c) {
  using namespace disorder;
  const uint8_t r = static_cast<uint8_t>(b.len[c] - 1);
  const uint8_t face = b.col[c][r];
  // What the card added when it came, read off its stretch.
  int32_t d = r >= kLongFrom ? kLong : 0;
  // This length already includes the leaving card, while Added saw the one before it; 2 * l - 1
  // here equals 2 * l + 1 there, 7 for the fourth card.
  const int32_t l = b.stretch[c][r];
  if (l > 1)
    d -= kStretch * (2 * l - 1);
  else if (r == 0)
    d += kColumn - kStretch;
  else
    d += (core::Follows(b.col[c][r - 1], face) ? kOtherSuit : kBreak) - kStretch;
  b.disorder[c] -= d;
  b.hashA[c] ^= Z().a[r][face];
  b.hashB[c] ^= Z().b[r][face];
  b.len[c] = r;
  return face;
}

std::vector<std::vector<uint8_t>> ColumnsOf(const Board& b) {
  std::vector<std::vector<uint8_t>> columns(kColumns);
  for (int c = 0; c < kColumns; ++c)
    columns[static_cast<size_t>(c)].assign(b.col[c].begin(), b.col[c].begin() + b.len[c]);
  return columns;
}

Problem DealProblem(int32_t number, Options options) {
  const std::array<uint8_t, 105> face = core::DealFaces(number);
  Problem p;
  p.number = number;
  p.options = options;
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 10; ++c) PushCard(p.start, c - 1, face[10 * (r - 1) + c]);
  // Entries 1..50 fill five rows of ten; the remaining 54, from 51 to 104, are the stock.
  p.stock.assign(face.begin() + 51, face.end());
  return p;
}

Problem MakeProblem(const std::vector<std::vector<uint8_t>>& columns, const std::vector<uint8_t>& stock,
                    Options options) {
  if (columns.size() > static_cast<size_t>(kColumns)) throw std::invalid_argument("more than ten columns");
  if (stock.size() > 104) throw std::invalid_argument("stock of more than 104 cards");
  auto check = [](uint8_t f) {
    if (f < 1 || f > 52) throw std::invalid_argument("face outside 1..52");
  };
  Problem p;
  p.options = options;
  for (size_t c = 0; c < columns.size(); ++c) {
    // Tested before the column's first card is laid, because col and stretch have only kRows
    // places per column.
    if (columns[c].size() > static_cast<size_t>(kRows)) throw std::invalid_argument("column of more than 100 cards");
    for (uint8_t f : columns[c]) {
      check(f);
      PushCard(p.start, static_cast<int>(c), f);
    }
  }
  for (uint8_t f : stock) check(f);
  p.stock = stock;
  return p;
}

void GenerateMoves(const Board& b, const Problem& p, Breadth breadth, MoveList& out) {
  out.moves.clear();
  const bool focused = breadth == Breadth::Focused;
  // While a deal is still to come, it tells the columns apart, so Canonical may treat empty
  // columns as interchangeable only afterwards; Focused does so from the start.
  const bool symmetric = focused || (breadth == Breadth::Canonical && p.StockEmpty(b));
  unsigned byRank[15] = {};  // the columns whose last card has this rank, as bits: where a head may go
  unsigned empties = 0;
  int desc[kColumns], suit[kColumns];
  for (int c = 0; c < kColumns; ++c) {
    if (b.len[c] == 0) {
      empties |= 1u << c;
      desc[c] = suit[c] = 0;
      continue;
    }
    byRank[RankOf(b.Top(c))] |= 1u << c;
    if (p.options.extended) {
      const core::Tail tail = core::TailOf(b, c + 1);
      desc[c] = tail.descending;
      suit[c] = tail.oneSuit;
    } else {
      // Without extended moves both lengths are the one-suit stretch, so the planning branch below
      // is not entered.
      desc[c] = suit[c] = b.stretch[c][b.len[c] - 1];
    }
    if (core::FamilyEnds(b, c + 1))
      out.moves.push_back(Move{Step::Remove, static_cast<uint8_t>(c), static_cast<uint8_t>(SuitOf(b.Top(c))), 13, 0});
  }
  if (focused && !out.moves.empty()) return;  // a complete family goes at once
  for (int s = 0; s < kColumns; ++s) {
    for (int k = 1; k <= desc[s]; ++k) {
      const int row = b.len[s] - k + 1;
      const uint8_t head = b.col[s][row - 1];
      bool emptyOk = true;
      int parked = -1;
      if (k > suit[s]) {
        // A run longer than its one-suit part needs a plan. The plan may rule out empty targets
        // altogether or claim one empty column, which is then struck from the targets.
        const core::ExtendedPlan plan = core::PlanExtended(b, row, s + 1, k - 1);
        if (!plan.ok) continue;
        emptyOk = plan.emptyAllowed;
        parked = plan.emptyCol - 1;
      }
      // A King asks for rank 14, which no card has, leaving it only the empty columns.
      const unsigned fit = byRank[RankOf(head) + 1] & ~(1u << s);
      const unsigned open = empties & ~(parked >= 0 ? 1u << parked : 0u);
      const bool split = focused && k < suit[s];
      // Starting as true bars empty columns for partial runs: with a suit length of 3 and a
      // descending length of 7, only k = 3 and k = 7 may go to one.
      bool emptyTaken = focused && k != suit[s] && k != desc[s];
      for (unsigned targets = fit | open; targets != 0; targets &= targets - 1) {
        const int d = __builtin_ctz(targets);
        if (!core::Fits(b, d + 1, head, k, emptyOk)) continue;
        if (fit & (1u << d)) {
          if (split && b.Top(d) != head + 1) continue;
        } else {
          // Moving an entire column to an empty one merely swaps their places, and a second empty
          // target repeats the first.
          if (symmetric && (emptyTaken || k == b.len[s])) continue;
          emptyTaken = true;
        }
        out.moves.push_back(
            Move{Step::Move, static_cast<uint8_t>(s), static_cast<uint8_t>(d), static_cast<uint8_t>(k), 0});
      }
    }
  }
  if (!p.StockEmpty(b)) {
    for (int c = 0; c < kColumns; ++c)
      if (core::TakesDeal(b.len[c], p.options.dealOnEmpty)) {
        out.moves.push_back(Move{Step::Deal, 0, 0, 0, 0});
        break;
      }
  }
}

void Apply(Board& b, Move& m, const Problem& p) {
  switch (m.kind) {
    case Step::Move: {
      const int base = b.len[m.from] - m.count;
      // Pushing first works because the source cards stay put until popped; going from the head
      // down keeps their order.
      for (int i = 0; i < m.count; ++i) PushCard(b, m.to, b.col[m.from][base + i]);
      for (int i = 0; i < m.count; ++i) PopCard(b, m.from);
      break;
    }
    case Step::Remove:
      for (int i = 0; i < 13; ++i) PopCard(b, m.from);
      ++b.families;
      break;
    case Step::Deal:
      // The mask is rebuilt on each application. When the stock runs short the deal ends early:
      // with 4 cards left and all columns taking one, columns 0..3 are served and dealt is 15.
      m.dealt = 0;
      for (int c = 0; c < kColumns && b.stockPos < p.stock.size(); ++c)
        if (core::TakesDeal(b.len[c], p.options.dealOnEmpty)) {
          PushCard(b, c, p.stock[b.stockPos++]);
          m.dealt = static_cast<uint16_t>(m.dealt | (1u << c));
        }
      break;
  }
}

void Undo(Board& b, const Move& m, const Problem&) {
  switch (m.kind) {
    case Step::Move: {
      const int base = b.len[m.to] - m.count;
      for (int i = 0; i < m.count; ++i) PushCard(b, m.from, b.col[m.to][base + i]);
      for (int i = 0; i < m.count; ++i) PopCard(b, m.to);
      break;
    }
    case Step::Remove:
      // The family is rebuilt from its suit alone, King first: suit 2 gives faces 39 down to 27.
      for (int r = 13; r >= 1; --r) PushCard(b, m.from, static_cast<uint8_t>(13 * m.to + r));
      --b.families;
      break;
    case Step::Deal:
      for (int c = kColumns - 1; c >= 0; --c)
        if (m.dealt & (1u << c)) {
          PopCard(b, c);
          // The stock itself is never altered by a deal, so stepping the index back returns the
          // card.
          --b.stockPos;
        }
      break;
  }
}

Key KeyOf(const Board& b, const Problem& p) {
  const bool symmetric = p.StockEmpty(b);
  Key k{b.stockPos * 0x9E3779B97F4A7C15ull, b.stockPos * 0xC2B2AE3D27D4EB4Full + 1};
  for (int c = 0; c < kColumns; ++c) {
    // The sum ignores column order, so the salt must go in before mixing; added outside, it would
    // contribute the same total for any arrangement.
    k.a += MixA(b.hashA[c] + (symmetric ? 0 : Z().saltA[c]));
    k.b += MixB(b.hashB[c] + (symmetric ? 0 : Z().saltB[c]));
  }
  return k;
}

Step StepOf(const Board& b, const Move& m) {
  Step s;
  s.kind = m.kind;
  if (m.kind == Step::Deal) return s;
  // For 7 cards and a count of 3 the head has index 4, recorded as row 5. A removal records the
  // number of the coming family as its destination.
  const int head = b.len[m.from] - m.count;
  s.from = static_cast<uint8_t>(m.from + 1);
  s.to = static_cast<uint8_t>(m.kind == Step::Move ? m.to + 1 : b.families + 1);
  s.face = b.col[m.from][head];
  s.row = static_cast<uint8_t>(head + 1);
  return s;
}

}  // namespace tarmelune::solver
