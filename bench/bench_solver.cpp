// Benchmarks of the solver: a whole deal at the work limit of the full table of verdicts, and its inner steps.
#include "solver/Solver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace tarmelune::solver;

// Games 1..40 in turn, each at 150,000 positions, the limit the first table of all 65,536 verdicts was made with.
void BM_SolveDeal(benchmark::State& state) {
  int32_t n = 0;
  int64_t won = 0, tried = 0;
  for (auto _ : state) {
    const Result r = Solve(DealProblem(1 + n++ % 40, {}), Limits{150000, 0});
    won += r.verdict == Verdict::Winnable;
    ++tried;
  }
  state.counters["won"] = benchmark::Counter(static_cast<double>(won) / static_cast<double>(tried));
}
BENCHMARK(BM_SolveDeal)->Unit(benchmark::kMillisecond)->Iterations(40);

// Hard deals: the fifty that took the most processor time to win when the verdict table's unknowns (at 150,000
// positions) from -32768 to -17346 were solved again at the default limit, and 5150, still unknown at that limit. Each
// is solved once at the default limit; the counters give the median and the worst processor seconds of one deal and how
// many were won.
const std::vector<int32_t> kHard = {
    -32653, -32466, -32258, -32097, -31982, -31912, -31765, -31246, -31214, -31170, -30989, -30723, -30441,
    -30350, -30349, -30219, -29250, -29141, -28843, -28631, -28245, -28020, -27638, -27577, -27065, -26684,
    -26572, -26370, -26252, -26138, -25954, -25624, -25571, -25285, -24578, -24289, -24091, -23626, -22589,
    -21544, -21411, -21246, -21224, -21102, -20588, -20587, -20533, -20384, -17684, -17523, 5150};

void BM_SolveHardDeals(benchmark::State& state) {
  std::vector<double> seconds;
  int64_t won = 0;
  for (auto _ : state) {
    for (int32_t n : kHard) {
      const Result r = Solve(DealProblem(n, {}), Limits{});
      seconds.push_back(r.seconds);
      won += r.verdict == Verdict::Winnable;
    }
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_s"] = seconds[seconds.size() / 2];
  state.counters["worst_s"] = seconds.back();
  state.counters["won"] = static_cast<double>(won);
  state.counters["deals"] = static_cast<double>(seconds.size());
}
BENCHMARK(BM_SolveHardDeals)->Unit(benchmark::kSecond)->Iterations(1);

void BM_GenerateMoves(benchmark::State& state) {
  const Problem p = DealProblem(17, {state.range(0) != 0, false});
  MoveList ml;
  for (auto _ : state) {
    GenerateMoves(p.start, p, Breadth::All, ml);
    benchmark::DoNotOptimize(ml.moves.data());
  }
}
BENCHMARK(BM_GenerateMoves)->Arg(0)->Arg(1);

void BM_ApplyUndoAndKey(benchmark::State& state) {
  const Problem p = DealProblem(17, {});
  Board b = p.start;
  MoveList ml;
  GenerateMoves(b, p, Breadth::All, ml);
  for (auto _ : state) {
    for (Move m : ml.moves) {
      Apply(b, m, p);
      benchmark::DoNotOptimize(KeyOf(b, p));
      Undo(b, m, p);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ml.moves.size()));
}
BENCHMARK(BM_ApplyUndoAndKey);

}  // namespace

BENCHMARK_MAIN();
