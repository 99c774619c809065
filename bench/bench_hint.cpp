// The time to a hint: the search of the window's hint from the dealt table and from a table 30 steps into a winning
// line, for game numbers 1..N; prints the median and the worst in processor milliseconds, and how many found one.
#include "engine/Hint.h"
#include "solver/Solver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using namespace tarmelune::solver;

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

struct Figures {
  std::vector<double> ms;
  int found = 0;
  void Print(const char* what) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-22s %4zu tables  hint found %4d  median %8.1f ms  worst %8.1f ms\n", what, ms.size(), found,
                ms[ms.size() / 2], ms.back());
  }
};

// The table after the first `steps` steps of a winning line.
Problem After(const Problem& p, const std::vector<core::Step>& line, size_t steps) {
  Problem q = p;
  for (size_t i = 0; i < steps && i < line.size(); ++i) {
    const core::Step& s = line[i];
    Move m{s.kind, static_cast<uint8_t>(s.from - 1), 0, 0, 0};
    if (s.kind == Step::Move) {
      m.to = static_cast<uint8_t>(s.to - 1);
      m.count = static_cast<uint8_t>(q.start.len[m.from] - s.row + 1);
    } else if (s.kind == Step::Remove) {
      m.to = static_cast<uint8_t>(SuitOf(s.face));
      m.count = 13;
    }
    Apply(q.start, m, q);
  }
  // The stock still to come becomes the stock of the new table.
  q.stock.erase(q.stock.begin(), q.stock.begin() + q.start.stockPos);
  q.start.stockPos = 0;
  return q;
}

}  // namespace

int main(int argc, char** argv) {
  const int numbers = argc > 1 ? std::atoi(argv[1]) : 100;
  const double bound = 2.0;  // the window's bound
  Figures dealt, mid;
  for (int n = 1; n <= numbers; ++n) {
    const Problem p = DealProblem(n, {});
    double t0 = ThreadMs();
    const hint::Answer a = hint::Search(p, {}, bound);
    dealt.ms.push_back(ThreadMs() - t0);
    dealt.found += a.kind == hint::Answer::Line;
    if (a.kind != hint::Answer::Line) continue;
    const Problem q = After(p, a.line, 30);
    t0 = ThreadMs();
    const hint::Answer b = hint::Search(q, {}, bound);
    mid.ms.push_back(ThreadMs() - t0);
    mid.found += b.kind == hint::Answer::Line;
  }
  dealt.Print("dealt table");
  if (!mid.ms.empty()) mid.Print("30 steps into a line");
  return 0;
}
