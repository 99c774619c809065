// Follows F2 alone through the game's own handlers, as a player who only does what the hint says: from the deal
// of game numbers 1..N, and from the table after K random steps of the player's own. Prints how many games were
// won, the processor time of each hint (answered from the plan, or by a search) and the peak memory.
//   tarmelune_follow_hints [N [K]]
#include "tests/TestSupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

void Print(const char* what, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  std::printf("%-28s %6zu hints  median %9.3f ms  worst %9.1f ms\n", what, ms.size(), ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int numbers = argc > 1 ? std::atoi(argv[1]) : 20;
  const int randomSteps = argc > 2 ? std::atoi(argv[2]) : 0;
  std::vector<double> onPlan, searched;
  int won = 0, stuck = 0;
  uint32_t seed = 12345;
  for (int n = 1; n <= numbers; ++n) {
    TestTable t;
    t.form->Hints->Seconds = 2.0;  // the window's bound
    t.Deal(n);
    for (int i = 0; i < randomSteps; ++i) {
      const std::optional<core::Step> step = RandomLegalStep(t.TheGame(), seed);
      if (!step) break;
      t.TheGame().MakeStep(*step);
    }
    int presses = 0;
    while (t.T().FamiliesDone < 8 && presses < 3000) {
      const int before = t.form->Hints->Searches();
      const double t0 = ThreadMs();
      t.form->Tipp1->Click();
      const double ms = ThreadMs() - t0;
      (t.form->Hints->Searches() == before ? onPlan : searched).push_back(ms);
      ++presses;
      if (!DoWhatTheHintSays(t)) {
        std::printf("game %d: %s\n", n, t.form->Bemerkung->Caption.c_str());
        break;
      }
    }
    if (t.T().FamiliesDone == 8)
      ++won;
    else
      ++stuck;
  }
  std::printf("games %d, won by following F2 alone %d, not won %d (after %d random steps)\n", numbers, won, stuck,
              randomSteps);
  Print("answered from the plan", onPlan);
  Print("answered by a search", searched);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
