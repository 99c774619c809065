// The solver at the table: the game's table as a problem for the solver, the tables before its recorded steps, and
// the search for the next step of a winning line, which may run in a thread of its own.
#pragma once

#include "core/Step.h"
#include "platform/Vcl.h"
#include "solver/Board.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class Game;

namespace hint {

// The table as it stands: its columns, the stock still to come, the families removed and the rule options. The
// game must hold no selection (a selection may have parked pieces).
tarmelune::solver::Problem ProblemOf(const Game& game);

// The tables before the latest recorded steps, the latest first: [0] is the table one take-back away. At most
// `most` of them, and never more than the history holds.
std::vector<tarmelune::solver::Problem> EarlierProblems(const Game& game, int most);

struct Answer {
  enum Kind {
    Line,      // `line` wins from the table as it stands
    TakeBack,  // nothing wins from here; after `takeBacks` take-backs `line` wins
    Nothing,   // the search found nothing in time (or was cancelled)
    Lost,      // the deal itself is proven lost: every table back to it is
    LostHere,  // the table is proven lost, and there is no history to go back through (a loaded game)
  };
  Kind kind = Nothing;
  std::vector<core::Step> line;
  int takeBacks = 0;
};

// Looks for a winning line from `now`, within `seconds` of processor time in all (0: no bound of time) and at most
// `nodes` positions a table (0: none; one of the two bounds must be given). When the table is proven lost, the
// earlier tables are tried in turn with what is left. Safe to run in another thread: it touches only its arguments.
// `reachesDeal` tells that the last of the earlier tables (or, without any, `now`) is the deal, so that a table
// proven lost there means the game cannot be won. With `lookBack` and a bound of time, a table from which nothing
// is found in its share of the time is answered by the nearest earlier table from which a line is found.
Answer Search(const tarmelune::solver::Problem& now, const std::vector<tarmelune::solver::Problem>& earlier,
              double seconds, const std::atomic<bool>* cancel = nullptr, uint64_t nodes = 0, bool reachesDeal = false,
              bool lookBack = false);

// A table as the plan knows it: the faces of every column, the cards left in the stock and the families removed.
std::string TableKey(const tarmelune::solver::Problem& p);

// The tables before each step of a line played from `from`, and the won table after it, as TableKey gives them.
std::vector<std::string> TablesOf(const tarmelune::solver::Problem& from, const std::vector<core::Step>& line);

// Runs a search away from the window and hands its answer back to the window's thread; the window stays
// responsive meanwhile. A search started later, or Cancel, stops the one before, whose answer is then dropped.
class Runner {
 public:
  using Job = std::function<Answer(const std::atomic<bool>& cancel)>;
  using Done = std::function<void(const Answer&)>;
  virtual ~Runner() = default;
  virtual void Run(Job job, Done done) = 0;
  virtual void Cancel() = 0;
};

// Runs the search at once, in the calling thread: for the tests and for any caller that may wait.
class InlineRunner : public Runner {
 public:
  void Run(Job job, Done done) override {
    const std::atomic<bool> never{false};
    done(job(never));
  }
  void Cancel() override {}
};

// The solver's help for the game: the next step of a winning line (F2) and the rest of the game played out (F3),
// one step each time the play timer runs. It owns the search, its cancellation, its answer and the line being
// played; its steps go through the game's actions, so nothing that covers the table is in their way.
class Service {
 public:
  Service(Game& game, vcl::TTimer& playTimer, Runner* runner);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  void SetRunner(Runner* runner) {
    Stop();
    runner_ = runner;
  }
  void Hint();
  void PlayOut();
  void Tick();  // the play timer ran
  // Any press, key or other menu choice: a search still running is dropped and a playing out stops. True when
  // the stop has told the player that the game no longer counts.
  bool Stop();
  bool Busy() const { return state_ != State::Idle; }
  // The answer of the latest search that was not stopped.
  const Answer& LastAnswer() const { return lastAnswer_; }

  // The processor time a search may take before the hint says it found nothing.
  double Seconds = 2.0;
  // A bound of positions instead, for runs that must come out the same on any machine (0: none).
  uint64_t Nodes = 0;
  // Marks the place a hinted step goes to (a column, or 11 for the stock), on the card in the given row there.
  std::function<void(int32_t place, int32_t row)> Point;

  // The winning line the hints follow, from the table where it was found, with the table before each of its
  // steps; empty before the first line of a game.
  struct Plan {
    std::vector<core::Step> line;
    std::vector<std::string> tables;  // tables[i]: the table before line[i]; one more for the won table
  };
  const Plan& CurrentPlan() const { return plan_; }
  // The rest of the plan from the table with this key (see TableKey), when the plan is this game's and the table
  // lies on it; empty otherwise.
  std::vector<core::Step> PlanFrom(const std::string& tableKey) const;
  // A winning line found elsewhere from the table as it stands: the plan unless the plan leads from there already,
  // so that the next hint needs no search of its own.
  void Offer(const tarmelune::solver::Problem& from, const std::vector<core::Step>& line);
  // How many searches the service has started: a hint answered from the plan starts none.
  int Searches() const { return searches_; }

 private:
  enum class State { Idle, Searching, Playing };
  // Starts a search from the table as it stands; `done` gets its answer unless something stops it first.
  void Search(std::function<void(const Answer&)> done);

  Game& game_;
  vcl::TTimer& timer_;
  Runner* runner_;
  State state_ = State::Idle;
  Answer lastAnswer_;
  std::vector<core::Step> line_;
  size_t next_ = 0;

  // Takes the line found from this table as the plan.
  void Adopt(const tarmelune::solver::Problem& from, const std::vector<core::Step>& line);
  // The step of the plan for the table as it stands, as an answer; Nothing when the table is on no plan.
  Answer FromPlan() const;
  // How many take-backs lead to the latest of the earlier tables (the latest first) that lies on the plan; 0 for
  // none of them.
  int TakeBacksToPlan(const std::vector<tarmelune::solver::Problem>& earlier) const;
  void Show(const Answer& answer);
  Plan plan_;
  int32_t planNumber_ = 0;  // the game the plan belongs to
  // The take-back answer on show, and the history it was given for: F2 again takes the steps back.
  int takeBacksShown_ = 0;
  uint64_t takeBacksAt_ = 0;
  bool toldNotCounted_ = false;
  int searches_ = 0;
};

}  // namespace hint
