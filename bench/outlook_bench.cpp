// The processor time of "&Gewinnbarkeit anzeigen" a step over whole games: games 1..N played as a player might,
// mostly along the line the check knows and now and then a random step off it (every K-th step on average), a
// losing step taken back as the remark line says. Prints the median and the worst time a step (the check in all,
// and the part that the window's thread itself spends before a search goes off), the claims made and the peak
// memory of the process.
#include "tests/TestSupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// Runs the search in the calling thread and notes its processor time apart.
struct TimedRunner : hint::Runner {
  double searchMs = 0;
  void Run(Job job, Done done) override {
    const std::atomic<bool> never{false};
    const double t0 = ThreadMs();
    const hint::Answer a = job(never);
    searchMs += ThreadMs() - t0;
    done(a);
  }
  void Cancel() override {}
};

void Print(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-28s %6zu steps  median %8.3f ms  worst %8.1f ms\n", what, ms.size(), ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int games = argc > 1 ? std::atoi(argv[1]) : 20;
  const int offEvery = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  std::vector<double> all, window;
  int won = 0, winnable = 0, lost = 0, none = 0, losing = 0, searches = 0;
  uint32_t seed = 2027;
  for (int n = 1; n <= games; ++n) {
    TestTable t;
    TimedRunner runner;
    t.form->SetOutlookRunner(&runner);
    t.form->Gewinnbar1->Click();
    t.Deal(n);
    const auto check = [&] {
      runner.searchMs = 0;
      const double t0 = ThreadMs();
      t.form->Changed();
      const double spent = ThreadMs() - t0;
      all.push_back(spent);
      window.push_back(spent - runner.searchMs);
      switch (t.form->Outlook->Now()) {
        case hint::Outlook::Claim::Winnable: ++winnable; break;
        case hint::Outlook::Claim::Lost: ++lost; break;
        case hint::Outlook::Claim::None: ++none; break;
      }
    };
    check();
    for (int step = 0; step < 600 && t.TheGame().Current.GameActive; ++step) {
      seed = seed * 1103515245u + 12345u;
      const hint::Outlook& o = *t.form->Outlook;
      const bool told = t.form->Bemerkung->Caption.rfind("Dieser Zug verliert", 0) == 0;
      t.form->InputArrived();  // the words go with the next press, as in the window
      if (told) {
        ++losing;
        t.form->zurcknehmen1->Click();
      } else if (o.Now() == hint::Outlook::Claim::Winnable && (seed >> 8) % static_cast<uint32_t>(offEvery) != 0) {
        if (!t.TheGame().MakeStep(o.Line().front())) break;
      } else if (o.Now() == hint::Outlook::Claim::Lost && t.TheGame().CanTakeBack()) {
        t.form->zurcknehmen1->Click();
      } else {
        const std::optional<core::Step> s = RandomLegalStep(t.TheGame(), seed);
        if (!s || !t.TheGame().MakeStep(*s)) break;
      }
      check();
    }
    won += t.TheGame().Board.FamiliesDone == 8;
    searches += t.form->Outlook->Searches();
  }
  std::printf("games 1..%d, a random step every %d on average: %d won, %d searches\n", games, offEvery, won, searches);
  std::printf("claims: gewinnbar %d, nicht mehr gewinnbar %d, nothing %d; losing steps named %d\n", winnable, lost,
              none, losing);
  Print("a step, the check in all", all);
  Print("a step, the window's part", window);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
}
