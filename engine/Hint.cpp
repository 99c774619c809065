// The solver at the table: the table handed to the solver, the search for a hint, and the steps of a line played
// through the game's own handlers, the way the player's clicks go.
#include "engine/Hint.h"

#include "core/TableValue.h"
#include "engine/Cursor.h"
#include "engine/Game.h"
#include "solver/Replay.h"
#include "solver/Solver.h"

#include <algorithm>
#include <cstddef>

namespace hint {

namespace {

using tarmelune::solver::Problem;

Problem ToProblem(const Game& game, const core::TableValue& k) {
  std::vector<std::vector<uint8_t>> columns(10);
  for (int32_t c = 1; c <= 10; ++c)
    for (int32_t r = 1; k.Cell(r, c) != 0; ++r) columns[static_cast<size_t>(c - 1)].push_back(k.Face(r, c));
  std::vector<uint8_t> stock;
  for (int32_t n = k.StockNext; n <= k.LastCard(); ++n) stock.push_back(k.Faces[static_cast<size_t>(n)]);
  Problem p = tarmelune::solver::MakeProblem(
      columns, stock, tarmelune::solver::Options{game.Options.Extended, game.Options.DealOnEmpty});
  p.start.families = static_cast<uint8_t>(k.FamiliesDone);
  p.number = game.Current.GameNumber;
  return p;
}

// The game's table as a value, which the take-backs walk backwards without touching a sprite.
core::TableValue ValueOf(const Game& game) {
  const Table& t = game.Board;
  core::TableValue k(std::vector<uint8_t>(t.Faces.begin(), t.Faces.end()));
  for (int32_t r = 1; r <= Table::MaxRows; ++r)
    for (int32_t c = 1; c <= 10; ++c) k.Grid[r][c] = t.Grid[r][c];
  for (int32_t n = 1; n <= 104; ++n) k.CardPos[static_cast<size_t>(n)] = t.CardPos[n];
  for (int32_t p = 1; p <= 13; ++p)
    for (int32_t f = 1; f <= 8; ++f) k.Foundation[p][f] = t.Foundation[p][f];
  k.StockNext = t.StockNext;
  k.FamiliesDone = t.FamiliesDone;
  return k;
}

}  // namespace

Problem ProblemOf(const Game& game) { return ToProblem(game, ValueOf(game)); }

std::vector<Problem> EarlierProblems(const Game& game, int most) {
  std::vector<Problem> out;
  core::TableValue k = ValueOf(game);
  for (const HistoryNode* n = game.Steps.HistoryCur->Prev; n != nullptr && static_cast<int>(out.size()) < most;
       n = n->Prev) {
    k.TakeBackStep(n->Step);
    out.push_back(ToProblem(game, k));
  }
  return out;
}

Answer Search(const Problem& now, const std::vector<Problem>& earlier, double seconds, const std::atomic<bool>* cancel,
              uint64_t nodes, bool reachesDeal, bool lookBack) {
  using namespace tarmelune::solver;
  double spent = 0;  // processor time of the searches so far, as they measure it
  // Without a bound of time, each table gets the bound of positions.
  auto left = [&] { return seconds > 0 ? seconds - spent : 0.0; };
  auto more = [&] { return seconds <= 0 || left() > 0.01; };
  auto cancelled = [cancel] { return cancel && cancel->load(); };
  Answer a;
  // Looking back needs time left over: the table as it stands gets the larger share, not all of it.
  const bool mayLookBack = lookBack && !earlier.empty() && seconds > 0;
  Result r = Solve(now, Limits{nodes, mayLookBack ? seconds * 0.6 : seconds, cancel});
  spent += r.seconds;
  if (r.verdict == Verdict::Winnable) {
    a.kind = Answer::Line;
    a.line = std::move(r.line);
    return a;
  }
  if (cancelled()) return a;
  const auto takeBack = [&a, &r](size_t index) {
    a.kind = Answer::TakeBack;
    a.takeBacks = static_cast<int>(index + 1);
    a.line = std::move(r.line);
    return a;
  };
  size_t from = 0;  // the earlier tables before this one are proven lost
  if (r.verdict == Verdict::NotWinnable) {
    if (earlier.empty()) {
      a.kind = reachesDeal ? Answer::Lost : Answer::LostHere;
      return a;
    }
    // Back one step at a time while the tables are proven lost, which is quick for tables near a lost one.
    for (; from < earlier.size() && more(); ++from) {
      if (cancelled()) return a;
      r = Solve(earlier[from], Limits{nodes, mayLookBack ? left() / 2 : left(), cancel});
      spent += r.seconds;
      if (r.verdict == Verdict::Winnable) return takeBack(from);
      if (r.verdict != Verdict::NotWinnable) break;
    }
    // Every table back to the deal is proven lost: so is the deal.
    if (from == earlier.size()) {
      if (reachesDeal) a.kind = Answer::Lost;
      return a;
    }
    ++from;
  }
  if (!mayLookBack || !more()) return a;
  // Nothing found from here in time: the nearest earlier table from which a line is found, tried at growing
  // distances (1, 2, 4 … steps further back, and the earliest).
  std::vector<size_t> back;
  for (size_t d = 1; from + d - 1 < earlier.size(); d *= 2) back.push_back(from + d - 1);
  if (back.empty() || back.back() != earlier.size() - 1) back.push_back(earlier.size() - 1);
  for (size_t k = 0; k < back.size() && more(); ++k) {
    if (cancelled()) return a;
    // The earliest table, usually the deal and the easiest, keeps half of the time for itself.
    const double share = k + 1 == back.size() ? left() : left() / 2 / static_cast<double>(back.size() - 1 - k);
    r = Solve(earlier[back[k]], Limits{nodes, share, cancel});
    spent += r.seconds;
    if (r.verdict == Verdict::Winnable) return takeBack(back[k]);
  }
  return a;
}

namespace {

// The faces column by column, then how many cards the stock still holds and how many families are removed.
template <class FaceAt, class Height>
std::string KeyOf(FaceAt face, Height height, size_t stockLeft, int families) {
  std::string key;
  for (int c = 1; c <= 10; ++c) {
    for (int r = 1; r <= height(c); ++r) key.push_back(static_cast<char>(face(r, c)));
    key.push_back('|');
  }
  return key + std::to_string(stockLeft) + "|" + std::to_string(families);
}

std::string ValueKey(const core::TableValue& v) {
  return KeyOf([&v](int r, int c) { return v.Face(r, c); }, [&v](int c) { return v.Height(c); },
               static_cast<size_t>(v.LastCard() + 1 - v.StockNext), v.FamiliesDone);
}

}  // namespace

std::string TableKey(const Problem& p) {
  return KeyOf([&p](int r, int c) { return p.start.Face(r, c); }, [&p](int c) { return p.start.Height(c); },
               p.stock.size(), p.start.families);
}

std::vector<std::string> TablesOf(const Problem& from, const std::vector<core::Step>& line) {
  std::vector<std::string> tables;
  core::TableValue v = tarmelune::solver::TableValueOf(from);
  tables.push_back(ValueKey(v));
  for (const core::Step& step : line) {
    v.Apply(step, from.options.extended, from.options.dealOnEmpty);
    tables.push_back(ValueKey(v));
  }
  return tables;
}

}  // namespace hint

// ---- the game's side ----

int32_t Game::CardOfStep(const core::Step& s) const {
  if (s.from < 1 || s.from > 10) return 0;
  // A recorded step knows its card; a planned one names it by its face and cell.
  if (s.card >= 1 && s.card <= 104)
    return Board.CardPos[s.card].Col == s.from && Board.FaceOf(s.card) == s.face ? s.card : 0;
  if (s.row < 1 || s.row > Table::MaxRows) return 0;
  const int32_t card = Board.Cell(s.row, s.from);
  return card != 0 && Board.FaceOf(card) == s.face ? card : 0;
}

Game::HintMark Game::ShowHint(const hint::Answer& answer) {
  CancelSelection();
  if (answer.kind == hint::Answer::Lost) {
    Say("Dieses Spiel ist nicht zu gewinnen");
    return {};
  }
  if (answer.kind == hint::Answer::LostHere) {
    Say("Von hier aus nicht zu gewinnen");
    return {};
  }
  if (answer.kind == hint::Answer::TakeBack) {
    const int n = answer.takeBacks;
    Say("Von hier aus nicht zu gewinnen: " + std::to_string(n) + (n == 1 ? " Zug" : " Züge") + " zurücknehmen");
    return {};
  }
  if (answer.kind == hint::Answer::Nothing || answer.line.empty()) {
    Say("Kein Tipp gefunden");
    return {};
  }
  const core::Step& s = answer.line.front();
  switch (s.kind) {
    case core::Step::Deal: Say("Tipp: nachlegen"); return {Cursor::Stock, 0};
    case core::Step::Remove: {
      Say("Tipp: Familie in Spalte " + std::to_string(s.from) + " weglegen");
      const int32_t king = CardOfStep(s);
      return {s.from, king != 0 ? Board.CardPos[king].Row : 0};
    }
    case core::Step::Move:
      // Selected as a press on its head selects it, so that one click on the target makes the move.
      if (TakeRun(CardOfStep(s))) {
        Say("Tipp: auf Spalte " + std::to_string(s.to));
        return {s.to, 0};
      }
      Say("Kein Tipp gefunden");
      return {};
  }
  return {};
}

bool Game::MakeStep(const core::Step& s) {
  CancelSelection();
  switch (s.kind) {
    case core::Step::Deal: {
      const int32_t before = Board.StockNext;
      if (!Current.GameActive || Board.StockNext > 104) return false;
      DealFromStock();
      return Board.StockNext > before;
    }
    case core::Step::Remove: {
      const int32_t before = Board.FamiliesDone;
      return RemoveFamilyOf(CardOfStep(s)) && Board.FamiliesDone == before + 1;
    }
    case core::Step::Move: {
      const int32_t head = CardOfStep(s);
      if (head == 0 || s.to < 1 || s.to > 10) return false;
      if (!TakeRun(head) || Taken.SelectedCard != head) {
        CancelSelection();
        return false;
      }
      return PlaceRun(s.to, ClickTargetOf(s.to)) && Board.CardPos[head].Col == s.to;
    }
  }
  return false;
}

void Game::StartPlayOut() {
  CancelSelection();
  Current.MoveCount = PlayedOutCount;  // from here the game is no longer counted, whatever ends it
  Record(Change(Change::Kind::PlayOut));
}

void Game::PlayedOut() {
  Current.GameActive = false;
  ShowWon();
}

// ---- the service ----

namespace hint {

Service::Service(Game& game, vcl::TTimer& playTimer, Runner* runner)
    : game_(game), timer_(playTimer), runner_(runner) {}

Service::~Service() { Stop(); }

void Service::Search(std::function<void(const Answer&)> done) {
  Stop();
  if (!game_.Current.GameActive) return;
  game_.CancelSelection();
  if (planNumber_ != game_.Current.GameNumber) plan_ = {};
  const tarmelune::solver::Problem now = ProblemOf(game_);
  int history = 0;
  for (const HistoryNode* n = game_.Steps.HistoryCur->Prev; n != nullptr; n = n->Prev) ++history;
  // With a plan the whole history is walked once, to find its latest table on the plan: only the tables more
  // recent than that one are worth a search. Otherwise the searches go back at most 500 steps.
  constexpr size_t kMostBack = 500;
  const bool planned = !plan_.line.empty() && planNumber_ == game_.Current.GameNumber;
  std::vector<tarmelune::solver::Problem> earlier =
      EarlierProblems(game_, planned ? history : static_cast<int>(kMostBack));
  const int toPlan = planned ? TakeBacksToPlan(earlier) : 0;
  earlier.resize(toPlan > 0 ? static_cast<size_t>(toPlan - 1) : std::min(earlier.size(), kMostBack));
  // Whether the earliest table searched is the deal: a loaded game's history begins wherever it was saved.
  const tarmelune::solver::Problem dealt = tarmelune::solver::DealProblem(
      game_.Current.GameNumber, tarmelune::solver::Options{game_.Options.Extended, game_.Options.DealOnEmpty});
  const bool reachesDeal = toPlan == 0 && static_cast<int>(earlier.size()) == history &&
                           TableKey(earlier.empty() ? now : earlier.back()) == TableKey(dealt);
  state_ = State::Searching;
  ++searches_;
  runner_->Run(
      [now, earlier, seconds = Seconds, nodes = Nodes, reachesDeal,
       lookBack = toPlan == 0](const std::atomic<bool>& cancel) {
        return hint::Search(now, earlier, seconds, &cancel, nodes, reachesDeal, lookBack);
      },
      [this, now, earlier, toPlan, done = std::move(done)](const Answer& found) {
        state_ = State::Idle;
        Answer answer = found;
        if (answer.kind == Answer::Line) {
          Adopt(now, answer.line);
        } else if (answer.kind == Answer::TakeBack) {
          Adopt(earlier[static_cast<size_t>(answer.takeBacks - 1)], answer.line);
        } else if (toPlan > 0) {
          answer = Answer{};
          answer.kind = Answer::TakeBack;
          answer.takeBacks = toPlan;
        }
        lastAnswer_ = answer;
        done(answer);
      });
}

void Service::Adopt(const tarmelune::solver::Problem& from, const std::vector<core::Step>& line) {
  plan_.line = line;
  plan_.tables = TablesOf(from, line);
  planNumber_ = game_.Current.GameNumber;
}

std::vector<core::Step> Service::PlanFrom(const std::string& tableKey) const {
  if (plan_.line.empty() || planNumber_ != game_.Current.GameNumber) return {};
  for (size_t i = plan_.line.size(); i-- > 0;)
    if (plan_.tables[i] == tableKey)
      return std::vector<core::Step>(plan_.line.begin() + static_cast<std::ptrdiff_t>(i), plan_.line.end());
  return {};
}

void Service::Offer(const tarmelune::solver::Problem& from, const std::vector<core::Step>& line) {
  if (line.empty() || !PlanFrom(TableKey(from)).empty()) return;
  Adopt(from, line);
}

Answer Service::FromPlan() const {
  Answer a;
  if (plan_.line.empty() || planNumber_ != game_.Current.GameNumber) return a;
  a.line = PlanFrom(TableKey(ProblemOf(game_)));
  if (!a.line.empty()) a.kind = Answer::Line;
  return a;
}

int Service::TakeBacksToPlan(const std::vector<tarmelune::solver::Problem>& earlier) const {
  for (size_t k = 0; k < earlier.size(); ++k) {
    const std::string key = TableKey(earlier[k]);
    for (size_t i = 0; i < plan_.line.size(); ++i)
      if (plan_.tables[i] == key) return static_cast<int>(k + 1);
  }
  return 0;
}

void Service::Show(const Answer& answer) {
  const Game::HintMark mark = game_.ShowHint(answer);
  if (answer.kind == Answer::TakeBack) {
    takeBacksShown_ = answer.takeBacks;
    takeBacksAt_ = game_.Steps.Changes();
  }
  if (mark.place != 0 && Point) Point(mark.place, mark.row);
}

void Service::Hint() {
  Stop();
  if (!game_.Current.GameActive) return;
  // F2 again while the answer says to take steps back takes them, as many as it said.
  if (takeBacksShown_ > 0 && takeBacksAt_ == game_.Steps.Changes()) {
    for (int i = 0; i < takeBacksShown_; ++i) game_.TakeBack();
  }
  takeBacksShown_ = 0;
  game_.CancelSelection();
  // On the plan, its next step at once, without a search.
  const Answer known = FromPlan();
  if (known.kind == Answer::Line) {
    lastAnswer_ = known;
    Show(known);
    return;
  }
  Search([this](const Answer& answer) { Show(answer); });
}

void Service::PlayOut() {
  Stop();
  if (!game_.Current.GameActive) return;
  game_.CancelSelection();
  const auto start = [this](const Answer& answer) {
    if (answer.kind != Answer::Line) {
      Show(answer);
      return;
    }
    line_ = answer.line;
    next_ = 0;
    game_.StartPlayOut();
    toldNotCounted_ = false;
    state_ = State::Playing;
    timer_.SetEnabled(true);
  };
  const Answer known = FromPlan();
  if (known.kind == Answer::Line) {
    lastAnswer_ = known;
    start(known);
    return;
  }
  Search(start);
}

void Service::Tick() {
  if (state_ != State::Playing || next_ >= line_.size()) {
    Stop();
    return;
  }
  if (!game_.MakeStep(line_[next_++])) {
    Stop();
    game_.ShowHint(Answer{});
    return;
  }
  if (game_.Board.FamiliesDone == 8) {
    state_ = State::Idle;
    timer_.SetEnabled(false);
    game_.PlayedOut();
  }
}

bool Service::Stop() {
  if (state_ == State::Searching) runner_->Cancel();
  const bool stoppedPlaying = state_ == State::Playing;
  state_ = State::Idle;
  timer_.SetEnabled(false);
  // Stopped half-way, the game stays as far as it was played, and no longer counts: say so, once.
  if (stoppedPlaying && !toldNotCounted_ && game_.Current.GameActive) {
    toldNotCounted_ = true;
    game_.ShowNotCounted();
    return true;
  }
  return false;
}

}  // namespace hint
