// Benchmarks of the solver: a whole deal at the work limit of the full table of verdicts, and its inner steps.
#include "solver/Solver.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tarmelune::solver;

// Games 1..40 in turn, each with the limit that the table of all 65,536 verdicts was made with.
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
