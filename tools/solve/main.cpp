// tarmelune-solve: whether a numbered deal can be won, with the winning line as the game's solution path text.
#include "core/SolutionText.h"
#include "solver/Solver.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace tarmelune::solver;

// Turns the command line into an Args, then either solves one number and reports through text and
// exit status, or feeds a list of numbers to worker threads. Both paths reach the solver through
// Decide, which picks the guided search or the exhaustive proof. In list mode the workers finish
// in any order, and the main thread holds results back so that output follows the list. Results go
// to stdout, while errors, replay faults and the progress bar go to stderr, so stdout can be
// piped. A usage error ends the run with 64 before any solving starts.
constexpr const char* kUsage =
    "Usage: tarmelune-solve [OPTIONS] NUMBER\n"
    "       tarmelune-solve [OPTIONS] --range FIRST LAST\n"
    "       tarmelune-solve [OPTIONS] --numbers FILE\n"
    "\n"
    "Decides whether the deal of a game number (-32768..32767) can be won. For one number it prints the winning\n"
    "line as the text of the game's solution path, or the verdict. With --range it solves every number from FIRST\n"
    "to LAST on all cores and prints one line per number: number, verdict (winnable, lost, unknown), steps of\n"
    "the winning line (0 without one) and seconds; --numbers does the same for the numbers listed in FILE\n"
    "(separated by blanks or lines), in their order.\n"
    "\n"
    "Options:\n"
    "  --limit N      work per number: N positions (default 20000000), or processor time as Ns or Nms;\n"
    "                 given twice, both bounds hold\n"
    "  --prove        only the exhaustive walk over every reachable position, the one way to \"lost\"; give a\n"
    "                 large --limit\n"
    "  --extended     the rules with \"erweiterte Züge\" ticked\n"
    "  --empty        the rules with \"auch auf Leerplätze nachlegen\" ticked\n"
    "  --threads N    worker threads for --range (default: one per core)\n"
    "  --vary S       moves the guided search's values by small amounts drawn with seed S (1..4294967295), for\n"
    "                 another try at numbers it leaves unknown; the same seed gives the same search\n"
    "  --help         this text\n"
    "\n"
    "Exit status for one number: 0 winnable, 1 lost, 2 unknown within the limits; 64 for a usage error.\n";

// Accepts the text only when the number uses all of it: for "12x" from_chars stops at the x, end
// differs from the end of the text, and the result is empty. Empty text, a leading blank or plus
// sign, and values outside T also fail, as does a minus sign when T is unsigned.
template <typename T>
std::optional<T> Parse(std::string_view s) {
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Parses into 32 bits first, so 40000 is read correctly and then refused by the range test instead
// of wrapping round.
std::optional<int32_t> GameNumber(std::string_view s) {
  const auto v = Parse<int32_t>(s);
  if (!v || *v < -32768 || *v > 32767) return std::nullopt;
  return v;
}

// Fills just one bound per call: "5000" sets nodes, "30s" sets seconds to 30, and "250ms" becomes
// 250 * 0.001 = 0.25 seconds. Zero is refused in every form.
std::optional<Limits> ParseLimit(std::string_view s) {
  Limits l;
  double scale = 0;
  // The "ms" test must come before the "s" test, since "250ms" also ends in s and would leave
  // "250m", which Parse refuses.
  if (s.size() > 2 && s.substr(s.size() - 2) == "ms") {
    scale = 0.001;
    s.remove_suffix(2);
  } else if (s.size() > 1 && s.back() == 's') {
    scale = 1;
    s.remove_suffix(1);
  }
  // A scale still at 0 means no time suffix was found, so the text is a count of positions.
  if (scale > 0) {
    const auto v = Parse<uint32_t>(s);
    if (!v || *v == 0) return std::nullopt;
    l.seconds = *v * scale;
  } else {
    const auto v = Parse<uint64_t>(s);
    if (!v || *v == 0) return std::nullopt;
    l.nodes = *v;
  }
  return l;
}

// Returns the exit status, so main can leave with "return Usage(...)".
int Usage(const std::string& why) {
  std::fprintf(stderr, "tarmelune-solve: %s\n\n%s", why.c_str(), kUsage);
  return 64;
}

struct Args {
  Options options;
  Limits limits;
  int threads = 0;
  // Selects SolveRange; --numbers sets it too.
  bool range = false;
  bool prove = false;
  int32_t first = 0;          // the one number, without --range or --numbers
  std::vector<int32_t> list;  // the numbers of a range or of --numbers, in the order they are printed
};

// Called from several workers at once in list mode: each call builds its own Problem and only
// reads the shared Args.
Result Decide(const Args& a, int32_t number) {
  const Problem p = DealProblem(number, a.options);
  return a.prove ? Prove(p, a.limits) : Solve(p, a.limits);
}

// The return value becomes the exit status of the program, so scripts can tell the three verdicts
// apart without reading the text.
int SolveOne(const Args& a) {
  const Result r = Decide(a, a.first);
  if (!r.fault.empty()) std::fprintf(stderr, "tarmelune-solve: a found line failed its replay: %s\n", r.fault.c_str());
  switch (r.verdict) {
    case Verdict::Winnable:
      for (const std::string& line : core::SolutionLines(a.first, r.line)) std::printf("%s\n", line.c_str());
      return 0;
    case Verdict::NotWinnable: std::printf("Nr. %d: %s\n", a.first, VerdictWord(r.verdict)); return 1;
    default:
      std::printf("Nr. %d: unknown within the limits (%llu positions, %.2f s)\n", a.first,
                  static_cast<unsigned long long>(r.nodes), r.seconds);
      return 2;
  }
}

// Solves the numbers on worker threads and prints the lines in the order of the numbers; a progress bar goes to the
// terminal when there is one.
int SolveRange(const Args& a) {
  const auto count = static_cast<int64_t>(a.list.size());
  std::vector<std::optional<Result>> results(static_cast<size_t>(count));
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<int64_t> next{0};
  int threads = a.threads > 0 ? a.threads : static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may report 0 when the number of cores is not known.
  if (threads < 1) threads = 1;
  if (threads > count) threads = static_cast<int>(count);

  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      // fetch_add hands each index to exactly one worker, so a slow number never holds up the
      // others; a worker ends once its index reaches count.
      for (int64_t i; (i = next.fetch_add(1)) < count;) {
        Result r = Decide(a, a.list[static_cast<size_t>(i)]);
        // Taken only after the solving is done, so the long work runs in parallel and just the
        // store is serialised.
        std::lock_guard<std::mutex> lock(mutex);
        results[static_cast<size_t>(i)] = std::move(r);
        ready.notify_one();
      }
    });

  const bool bar = isatty(STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();
  int64_t printed = 0, done = 0, won = 0, lost = 0;
  auto drawBar = [&] {
    const int width = 40;
    // Integer share of the width: 50 of 200 done gives 40 * 50 / 200 = 10 marks and 30 dots.
    const int filled = static_cast<int>(width * done / count);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "\r[%s%s] %lld/%lld  winnable %lld  lost %lld  unknown %lld  %.0f s ",
                 std::string(filled, '#').c_str(), std::string(width - filled, '.').c_str(),
                 static_cast<long long>(done), static_cast<long long>(count), static_cast<long long>(won),
                 static_cast<long long>(lost), static_cast<long long>(done - won - lost), t);
    std::fflush(stderr);
  };
  // The main thread holds the mutex except inside wait_for, which is when workers can store their
  // results.
  std::unique_lock<std::mutex> lock(mutex);
  while (printed < count) {
    // The timeout keeps the clock in the bar moving while no result arrives, and it covers a
    // notification sent before this thread was waiting. Waking without news is harmless, as the
    // state is read afresh below.
    ready.wait_for(lock, std::chrono::milliseconds(200));
    done = 0;
    for (const auto& r : results) done += r.has_value();
    // Prints the unbroken run of finished results: with entries 0, 2 and 3 ready, only 0 is
    // printed, and 2 and 3 wait until 1 is there.
    while (printed < count && results[static_cast<size_t>(printed)]) {
      Result& r = *results[static_cast<size_t>(printed)];
      won += r.verdict == Verdict::Winnable;
      lost += r.verdict == Verdict::NotWinnable;
      // Clears the bar from the terminal line, so the result does not get mixed up with it.
      if (bar) std::fprintf(stderr, "\r\033[K");
      const int32_t number = a.list[static_cast<size_t>(printed)];
      std::printf("%d %s %zu %.3f\n", number, VerdictWord(r.verdict), r.line.size(), r.seconds);
      if (!r.fault.empty())
        std::fprintf(stderr, "tarmelune-solve: game %d: a found line failed its replay: %s\n", number, r.fault.c_str());
      // Makes each line reach a pipe or file at once instead of waiting in the buffer.
      std::fflush(stdout);
      // Only the line is emptied; the entry itself stays set, because done is recounted from
      // results on every pass.
      r.line = {};
      ++printed;
    }
    if (bar) drawBar();
  }
  lock.unlock();
  // The workers refer to local variables of this function, so they must end before it returns.
  for (std::thread& w : workers) w.join();
  if (bar) std::fprintf(stderr, "\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  std::vector<std::string_view> numbers;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // it again as an argument.
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::printf("%s", kUsage);
      return 0;
    } else if (arg == "--extended") {
      a.options.extended = true;
    } else if (arg == "--prove") {
      a.prove = true;
    } else if (arg == "--numbers") {
      const auto v = value();
      if (!v) return Usage("--numbers needs a file");
      if (a.range) return Usage("give either --range or --numbers");
      std::FILE* f = std::fopen(std::string(*v).c_str(), "r");
      if (!f) return Usage("cannot read " + std::string(*v));
      char word[32];
      // Reads words split by any white space; 31 characters plus the closing zero fill the buffer.
      while (std::fscanf(f, "%31s", word) == 1) {
        const auto n = GameNumber(word);
        if (!n) {
          std::fclose(f);
          return Usage("not a game number in " + std::string(*v) + ": " + word);
        }
        a.list.push_back(*n);
      }
      std::fclose(f);
      // Set after reading, so a second --numbers or a later --range is refused.
      a.range = true;
    } else if (arg == "--empty") {
      a.options.dealOnEmpty = true;
    } else if (arg == "--limit") {
      const auto v = value();
      const auto l = v ? ParseLimit(*v) : std::nullopt;
      if (!l) return Usage("--limit needs a positive number of positions, or of seconds (Ns) or milliseconds (Nms)");
      // Copies only a bound above zero, so a zero field of this option does not wipe out a bound
      // given by an earlier --limit.
      if (l->nodes) a.limits.nodes = l->nodes;
      if (l->seconds > 0) a.limits.seconds = l->seconds;
    } else if (arg == "--threads") {
      const auto v = value();
      const auto n = v ? Parse<int>(*v) : std::nullopt;
      if (!n || *n < 1 || *n > 1024) return Usage("--threads needs a number from 1 to 1024");
      a.threads = *n;
    } else if (arg == "--vary") {
      const auto v = value();
      const auto n = v ? Parse<uint32_t>(*v) : std::nullopt;
      if (!n || *n == 0) return Usage("--vary needs a seed from 1 to 4294967295");
      a.limits.vary = *n;
    } else if (arg == "--range") {
      // Two separate statements, because FIRST must be taken before LAST.
      const auto f = value();
      const auto l = value();
      const auto first = f ? GameNumber(*f) : std::nullopt;
      const auto last = l ? GameNumber(*l) : std::nullopt;
      if (!first || !last || *first > *last) return Usage("--range needs FIRST <= LAST, both in -32768..32767");
      if (a.range) return Usage("give either --range or --numbers");
      a.range = true;
      for (int64_t n = *first; n <= *last; ++n) a.list.push_back(static_cast<int32_t>(n));
    } else if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
      return Usage("unknown option " + std::string(arg));
    } else {
      numbers.push_back(arg);
    }
  }
  if (a.range) {
    if (!numbers.empty()) return Usage("give either one NUMBER or --range");
    // A file without numbers is no error: nothing is printed and the status is 0.
    if (a.list.empty()) return 0;
    return SolveRange(a);
  }
  if (numbers.size() != 1) return Usage("give one game number");
  const auto n = GameNumber(numbers[0]);
  if (!n) return Usage("the game number must be an integer from -32768 to 32767");
  a.first = *n;
  return SolveOne(a);
}
