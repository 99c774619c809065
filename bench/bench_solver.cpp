// Benchmarks of the solver: a whole deal at the work limit of the full table of verdicts, and its inner steps.
#include "solver/Solver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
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
// positions) from -32768 to -17346 were solved again at the old default limit of 2,000,000 positions, and 5150,
// unknown at that limit.
const std::vector<int32_t> kHard = {
    -32653, -32466, -32258, -32097, -31982, -31912, -31765, -31246, -31214, -31170, -30989, -30723, -30441,
    -30350, -30349, -30219, -29250, -29141, -28843, -28631, -28245, -28020, -27638, -27577, -27065, -26684,
    -26572, -26370, -26252, -26138, -25954, -25624, -25571, -25285, -24578, -24289, -24091, -23626, -22589,
    -21544, -21411, -21246, -21224, -21102, -20588, -20587, -20533, -20384, -17684, -17523, 5150};

// The hardest wins of the whole verdict table: the 26 that an earlier solver (the table of commit 343f0cb) left
// unknown at 20,000,000 positions, and of the other 398 it had left unknown at 2,000,000 the 24 that the solver
// of the current table (64062b3) took longest to win at 20,000,000.
const std::vector<int32_t> kHardest = {-31782, -30841, -30497, -30285, -28514, -27296, -25084, -24857, -24704, -21145,
                                       -20516, -19771, -19297, -18786, -18455, -17022, -13388, -12379, -8772,  -7305,
                                       -3599,  -2892,  -2563,  -1688,  -945,   984,    1921,   3262,   5150,   9303,
                                       9754,   10024,  10750,  11190,  16325,  16532,  16830,  17412,  18011,  18098,
                                       18683,  21102,  23593,  24032,  24536,  24914,  25637,  26634,  30996,  32356};

// Each deal is solved once at the default limit, in a child process of its own, so that the peak memory is that of
// one search as the hint or tarmelune-solve would run it, not the most the allocator kept over all of them. The
// counters give how many were won, the median and the worst processor seconds of one deal, and the peak memory
// (MB, resident) of the largest search.
struct Outcome {
  bool won = false;
  double seconds = 0;
  double peakMB = 0;
};

Outcome SolveInChild(int32_t n) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    close(fds[0]);
    const Result r = Solve(DealProblem(n, {}), Limits{});
    const double sent[2] = {r.verdict == Verdict::Winnable ? 1.0 : 0.0, r.seconds};
    const bool ok = write(fds[1], sent, sizeof sent) == static_cast<ssize_t>(sizeof sent);
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  double got[2] = {0, 0};
  const bool ok = read(fds[0], got, sizeof got) == static_cast<ssize_t>(sizeof got);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return Outcome{got[0] != 0, got[1], static_cast<double>(usage.ru_maxrss) / 1024.0};
}

void SolveAll(benchmark::State& state, const std::vector<int32_t>& numbers) {
  std::vector<double> seconds;
  int64_t won = 0;
  double peak = 0;
  for (auto _ : state) {
    for (int32_t n : numbers) {
      const Outcome o = SolveInChild(n);
      seconds.push_back(o.seconds);
      won += o.won;
      peak = std::max(peak, o.peakMB);
    }
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_s"] = seconds[seconds.size() / 2];
  state.counters["worst_s"] = seconds.back();
  state.counters["won"] = static_cast<double>(won);
  state.counters["deals"] = static_cast<double>(seconds.size());
  state.counters["peak_MB"] = peak;
}

void BM_SolveHardDeals(benchmark::State& state) { SolveAll(state, kHard); }
BENCHMARK(BM_SolveHardDeals)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SolveHardestOfTable(benchmark::State& state) { SolveAll(state, kHardest); }
BENCHMARK(BM_SolveHardestOfTable)->Unit(benchmark::kSecond)->Iterations(1);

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
