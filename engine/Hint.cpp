// The solver at the table: the table handed to the solver, the search for a hint, and the steps of a line played
// through the game's own handlers, the way the player's clicks go.
#include "engine/Hint.h"

#include "core/TableValue.h"
#include "engine/Game.h"
#include "solver/Solver.h"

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
  p.number = game.GameNumber;
  return p;
}

// The game's table as a value, which the take-backs walk backwards without touching a sprite.
core::TableValue ValueOf(const Game& game) {
  const Table& t = game.T;
  std::vector<uint8_t> faces(105);
  for (int32_t n = 1; n <= 104; ++n) faces[static_cast<size_t>(n)] = t.Cards[n]->CardValue;
  core::TableValue k(std::move(faces));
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
  for (const HistoryNode* n = game.Hist.HistoryCur->Prev; n != nullptr && static_cast<int>(out.size()) < most;
       n = n->Prev) {
    k.TakeBackStep(n->Step);
    out.push_back(ToProblem(game, k));
  }
  return out;
}

Answer Search(const Problem& now, const std::vector<Problem>& earlier, double seconds, const std::atomic<bool>* cancel,
              uint64_t nodes) {
  using namespace tarmelune::solver;
  double spent = 0;  // processor time of the searches so far, as they measure it
  // Without a bound of time, each table gets the bound of positions.
  auto left = [&] { return seconds > 0 ? seconds - spent : 0.0; };
  auto more = [&] { return seconds <= 0 || left() > 0.01; };
  Answer a;
  Result r = Solve(now, Limits{nodes, seconds, cancel});
  spent += r.seconds;
  if (r.verdict == Verdict::Winnable) {
    a.kind = Answer::Line;
    a.line = std::move(r.line);
    return a;
  }
  if (r.verdict != Verdict::NotWinnable) return a;
  for (size_t i = 0; i < earlier.size() && more(); ++i) {
    if (cancel && cancel->load()) return a;
    r = Solve(earlier[i], Limits{nodes, left(), cancel});
    spent += r.seconds;
    if (r.verdict == Verdict::Winnable) {
      a.kind = Answer::TakeBack;
      a.takeBacks = static_cast<int>(i + 1);
      a.line = std::move(r.line);
      return a;
    }
    if (r.verdict != Verdict::NotWinnable) return a;
  }
  return a;
}

}  // namespace hint

// ---- the game's side ----

int32_t Game::CardOfStep(const core::Step& s) const {
  if (s.from < 1 || s.from > 10) return 0;
  // A recorded step knows its card; a planned one names it by its face and cell.
  if (s.card >= 1 && s.card <= 104)
    return T.CardPos[s.card].Col == s.from && C(s.card)->CardValue == s.face ? s.card : 0;
  if (s.row < 1 || s.row > Table::MaxRows) return 0;
  const int32_t card = T.Cell(s.row, s.from);
  return card != 0 && C(card)->CardValue == s.face ? card : 0;
}

void Game::ShowHint(const hint::Answer& answer) {
  CancelSelection();
  if (answer.kind == hint::Answer::Nothing || answer.line.empty()) {
    Remark("Kein Tipp gefunden", RemarkSound::None);
    return;
  }
  if (answer.kind == hint::Answer::TakeBack) {
    const int n = answer.takeBacks;
    Remark("Von hier aus nicht zu gewinnen: " + std::to_string(n) + (n == 1 ? " Zug" : " Züge") + " zurücknehmen",
           RemarkSound::None);
    return;
  }
  const core::Step& s = answer.line.front();
  switch (s.kind) {
    case core::Step::Deal: Remark("Tipp: nachlegen", RemarkSound::None); return;
    case core::Step::Remove: Remark("Tipp: Familie weglegen", RemarkSound::None); return;
    case core::Step::Move:
      // Selected as a press on its head selects it, so that one click on the target makes the move.
      if (TakeRun(CardOfStep(s)))
        Remark("Tipp: auf Spalte " + std::to_string(s.to), RemarkSound::None);
      else
        Remark("Kein Tipp gefunden", RemarkSound::None);
      return;
  }
}

bool Game::MakeStep(const core::Step& s) {
  CancelSelection();
  switch (s.kind) {
    case core::Step::Deal: {
      const int32_t before = T.StockNext;
      if (!GameActive || T.StockNext > 104) return false;
      DealFromStock();
      return T.StockNext > before;
    }
    case core::Step::Remove: {
      const int32_t before = T.FamiliesDone;
      return RemoveFamilyOf(CardOfStep(s)) && T.FamiliesDone == before + 1;
    }
    case core::Step::Move: {
      const int32_t head = CardOfStep(s);
      if (head == 0 || s.to < 1 || s.to > 10) return false;
      if (!TakeRun(head) || SelectedCard != head) {
        CancelSelection();
        return false;
      }
      return PlaceRun(s.to, ClickTargetOf(s.to)) && T.CardPos[head].Col == s.to;
    }
  }
  return false;
}

void Game::StartPlayOut() {
  CancelSelection();
  MoveCount = -1;  // a game the solver plays is no longer counted
}

void Game::PlayedOut() {
  GameActive = false;
  ShowWon();
}

// ---- the service ----

namespace hint {

Service::Service(Game& game, vcl::TTimer& playTimer, Runner* runner)
    : game_(game), timer_(playTimer), runner_(runner) {}

Service::~Service() { Stop(); }

void Service::Search(std::function<void(const Answer&)> done) {
  Stop();
  if (!game_.GameActive) return;
  game_.CancelSelection();
  const tarmelune::solver::Problem now = ProblemOf(game_);
  std::vector<tarmelune::solver::Problem> earlier = EarlierProblems(game_, 500);
  state_ = State::Searching;
  runner_->Run([now, earlier = std::move(earlier), seconds = Seconds, nodes = Nodes](
                   const std::atomic<bool>& cancel) { return hint::Search(now, earlier, seconds, &cancel, nodes); },
               [this, done = std::move(done)](const Answer& answer) {
                 state_ = State::Idle;
                 lastAnswer_ = answer;
                 done(answer);
                 if (Answered) Answered();
               });
}

void Service::Hint() {
  Search([this](const Answer& answer) { game_.ShowHint(answer); });
}

void Service::PlayOut() {
  Search([this](const Answer& answer) {
    if (answer.kind != Answer::Line) {
      game_.ShowHint(answer);
      return;
    }
    line_ = answer.line;
    next_ = 0;
    game_.StartPlayOut();
    state_ = State::Playing;
    timer_.SetEnabled(true);
  });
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
  if (game_.T.FamiliesDone == 8) {
    Stop();
    game_.PlayedOut();
  }
}

void Service::Stop() {
  if (state_ == State::Searching) runner_->Cancel();
  state_ = State::Idle;
  timer_.SetEnabled(false);
}

}  // namespace hint
