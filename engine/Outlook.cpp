// The table's fate after every step: known lines and proofs first, which cost nothing, then a search beside the
// window, cancelled by the next step.
#include "engine/Outlook.h"

#include "engine/Game.h"
#include "solver/Replay.h"
#include "solver/Solver.h"

#include <cstddef>

namespace hint {

namespace {

// Lines kept from earlier checks of the game: enough to find the way back to a line after a few steps off it.
constexpr size_t kKeptLines = 16;

size_t HistoryLength(const Game& game) {
  size_t n = 0;
  for (const HistoryNode* node = game.Steps.HistoryFirst; node != game.Steps.HistoryCur; node = node->Next) ++n;
  return n;
}

}  // namespace

Outlook::Outlook(Game& game, const Service& hints, Runner* runner) : game_(game), hints_(hints), runner_(runner) {}

Outlook::~Outlook() { Cancel(); }

void Outlook::SetRunner(Runner* runner) {
  Cancel();
  runner_ = runner;
  seen_.reset();  // the check that was cancelled runs again at the next Update
}

void Outlook::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  Cancel();
  seen_.reset();
  found_.clear();
  lost_.clear();
  rules_.reset();
  Set(Claim::None);
}

std::string Outlook::Words() const {
  switch (claim_) {
    case Claim::Winnable: return "gewinnbar";
    case Claim::Lost: return "nicht mehr gewinnbar";
    case Claim::None: return {};
  }
  return {};
}

Outlook::Seen Outlook::SeenNow() const {
  Seen s;
  s.number = game_.Current.GameNumber;
  s.changes = game_.Steps.Changes();
  s.active = game_.Current.GameActive;
  s.extended = game_.Options.Extended;
  s.dealOnEmpty = game_.Options.DealOnEmpty;
  return s;
}

void Outlook::Update() {
  if (!enabled_) return;
  Seen now = SeenNow();
  if (seen_ && *seen_ == now) return;
  // A selection with parked pieces leaves the table apart: it is checked once the selection is placed or given up.
  if (game_.Board.StashDepth > 0) return;
  now.length = HistoryLength(game_);
  const std::optional<Seen> before = seen_;
  seen_ = now;
  Check(before);
}

void Outlook::Cancel() {
  if (checking_ && runner_) runner_->Cancel();
  checking_ = false;
}

void Outlook::Set(Claim claim, std::vector<core::Step> line) {
  const bool changed = claim != claim_ || line != line_;
  claim_ = claim;
  line_ = std::move(line);
  if (changed && Shown) Shown();
}

std::vector<core::Step> Outlook::KnownLine(const tarmelune::solver::Problem& table, const std::string& key) const {
  const auto replays = [&table](const std::vector<core::Step>& line) {
    return !line.empty() && tarmelune::solver::ReplayLine(table, line).empty();
  };
  for (auto plan = found_.rbegin(); plan != found_.rend(); ++plan)
    for (size_t i = 0; i < plan->line.size(); ++i)
      if (plan->tables[i] == key) {
        std::vector<core::Step> rest(plan->line.begin() + static_cast<std::ptrdiff_t>(i), plan->line.end());
        if (replays(rest)) return rest;
        break;
      }
  // The hint's plan may come from other rules: it counts only when it replays under these.
  std::vector<core::Step> planned = hints_.PlanFrom(key);
  if (replays(planned)) return planned;
  return {};
}

void Outlook::Check(const std::optional<Seen>& before) {
  Cancel();
  const Seen& now = *seen_;
  if (!now.active) {
    Set(Claim::None);
    return;
  }
  if (!rules_ || !rules_->SameRules(now)) {
    found_.clear();
    lost_.clear();
    rules_ = now;
  }
  const tarmelune::solver::Problem table = ProblemOf(game_);
  const std::string key = TableKey(table);
  std::vector<core::Step> known = KnownLine(table, key);
  if (!known.empty()) {
    Set(Claim::Winnable, std::move(known));
    return;
  }
  // One step made from the table before (not taken back, not a new history): that table's fate tells about this one.
  bool fromLost = false, fromWinnable = false;
  if (before && before->active && before->SameRules(now) && now.length == before->length + 1) {
    const std::vector<tarmelune::solver::Problem> earlier = EarlierProblems(game_, 1);
    if (!earlier.empty()) {
      const std::string beforeKey = TableKey(earlier.front());
      fromLost = lost_.contains(beforeKey);
      fromWinnable = !fromLost && !KnownLine(earlier.front(), beforeKey).empty();
    }
  }
  // Every table that a step leads to from a lost one is lost: the proof of that one saw them all.
  if (fromLost || lost_.contains(key)) {
    lost_.insert(key);
    Set(Claim::Lost);
    if (fromWinnable) game_.ShowLosingStep();
    return;
  }
  Set(Claim::None);
  if (!runner_) return;
  checking_ = true;
  ++searches_;
  runner_->Run(
      [table, seconds = Seconds, nodes = Nodes](const std::atomic<bool>& cancel) {
        using namespace tarmelune::solver;
        Result r = Solve(table, Limits{nodes, seconds, &cancel});
        Answer a;
        if (r.verdict == Verdict::Winnable) {
          a.kind = Answer::Line;
          a.line = std::move(r.line);
        } else if (r.verdict == Verdict::NotWinnable) {
          a.kind = Answer::LostHere;
        }
        return a;
      },
      [this, table, key, fromWinnable](const Answer& answer) {
        checking_ = false;
        if (answer.kind == Answer::Line && !answer.line.empty()) {
          found_.push_back(Service::Plan{answer.line, TablesOf(table, answer.line)});
          if (found_.size() > kKeptLines) found_.erase(found_.begin());
          Set(Claim::Winnable, answer.line);
          if (Found) Found(table, answer.line);
        } else if (answer.kind == Answer::LostHere) {
          lost_.insert(key);
          Set(Claim::Lost);
          if (fromWinnable) game_.ShowLosingStep();
        }
      });
}

}  // namespace hint
