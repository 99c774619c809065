// Decides whether a deal can be won and finds a winning line: guided searches, and an exhaustive walk for proofs.
#pragma once

#include "solver/Board.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarmelune::solver {

enum class Verdict { Winnable, NotWinnable, Unknown };

// Bounds of the work for one position; 0 leaves a bound open, but one of them always holds: with neither given,
// the search stops after kDefaultNodes.
struct Limits {
  uint64_t nodes = 0;    // positions generated
  double seconds = 0.0;  // processor time of the solving thread
  // Set from another thread to stop the search soon; the verdict is then Unknown.
  const std::atomic<bool>* cancel = nullptr;
  // The seed of the beam's first try (0: the plain values; see Solve), from which the seeds of its later tries are
  // drawn: another search at a deal that the plain one does not win. The same seed gives the same search.
  uint32_t vary = 0;
};
// About 7 s of processor time on the machine the verdict table was made on: enough for all but two of the 50
// hardest wins of the table.
constexpr uint64_t kDefaultNodes = 20'000'000;
// Positions of the short exhaustive walk that Solve starts with.
constexpr uint64_t kFirstWalk = 50'000;

struct Result {
  Verdict verdict = Verdict::Unknown;
  std::vector<Step> line;  // the winning line, replayed and checked
  uint64_t nodes = 0;
  double seconds = 0.0;  // processor time
  std::string fault;     // a line that failed its replay (a fault of the solver; the verdict then stays Unknown)
};

// "Winnable" comes only with a line that the replay model has played to a won table; "not winnable" only when the
// exhaustive search has seen every position reachable from the start, apart from positions proven lost on their
// own (QueensLocked).
Result Solve(const Problem& problem, const Limits& limits);

// Only the exhaustive walk, within the limits: "lost" when it has seen every reachable position without a win,
// "winnable" when it meets a win on the way, otherwise unknown. Positions are compared exactly, card by card.
Result Prove(const Problem& problem, const Limits& limits);

// Whether, under the plain rules, no Queen can ever come free, so that no card can leave the table again: the
// stock holds no more Queens, every Queen on the table lies somewhere below a King or below a Jack that does not
// lie on the Queen of its own suit, and every column holds a Jack, Queen or King. The exhaustive walk leaves such
// positions out as lost.
bool QueensLocked(const Board& b, const Problem& p);

const char* VerdictWord(Verdict v);  // "winnable", "lost", "unknown"

}  // namespace tarmelune::solver
