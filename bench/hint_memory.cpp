// The memory that the window's searches leave: twenty searches off any plan, from deals that the window's bound of
// two seconds does not solve (the hardest of the verdict table), each in a thread of its own through the window's
// own runner, one after the other in one process; prints the process's resident and peak memory after the start and
// after each search.
#include "app/SolverRunner.h"
#include "solver/Solver.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double StatusMb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024.0;
  return 0;
}

// Deals whose search takes the whole bound.
constexpr int32_t kHard[] = {-31782, -30841, -30497, -30285, -28514, -27296, -25084, -24857, -24704, -21145,
                             -20516, -19771, -19297, -18786, -18455, -17022, -13388, -12379, -8772,  -7305};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int searches = argc > 1 ? std::atoi(argv[1]) : 20;
  constexpr int kinds = static_cast<int>(std::size(kHard));
  std::printf("%-8s %9s %9s\n", "search", "rss MB", "peak MB");
  std::printf("%-8s %9.1f %9.1f\n", "start", StatusMb("VmRSS"), StatusMb("VmHWM"));
  QtSolverRunner runner;
  for (int n = 1; n <= searches; ++n) {
    const tarmelune::solver::Problem p = tarmelune::solver::DealProblem(kHard[(n - 1) % kinds], {});
    bool answered = false;
    runner.Run([p](const std::atomic<bool>& cancel) { return hint::Search(p, {}, 2.0, &cancel); },
               [&answered](const hint::Answer&) { answered = true; });
    while (!answered) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("%-8d %9.1f %9.1f\n", n, StatusMb("VmRSS"), StatusMb("VmHWM"));
  }
  return 0;
}
