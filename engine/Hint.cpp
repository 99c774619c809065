// The solver at the table: the table handed to the solver, the search for a hint, and the steps of a line played
// through the game's own handlers, the way the player's clicks go.
#include "engine/Hint.h"

#include "engine/Game.h"
#include "solver/Solver.h"

namespace hint {

namespace {

using tarmelune::solver::Problem;

// The cells, stock and foundation by card number, without sprites: enough to walk the history backwards.
struct Cards {
  int32_t grid[Table::MaxRows + 2][11] = {};
  CellPos pos[105] = {};
  int32_t found[14][9] = {};
  int32_t stockNext = 105;
  int32_t families = 0;

  int32_t Height(int32_t col) const {
    int32_t r = 0;
    while (r < Table::MaxRows && grid[r + 1][col] != 0) ++r;
    return r;
  }
  void Place(int32_t card, int32_t row, int32_t col) {
    grid[row][col] = card;
    pos[card] = CellPos{row, col};
  }
  // The inverse of a recorded step, as taking it back does.
  void TakeBack(const core::Step& s) {
    if (s.kind == core::Step::Deal) {
      while (s.card < stockNext) {
        const int32_t card = --stockNext;
        grid[pos[card].Row][pos[card].Col] = 0;
        pos[card] = CellPos{0, 0};
      }
      return;
    }
    const int32_t d = Height(s.from) + 1;
    if (s.kind == core::Step::Remove) {
      for (int32_t p = 13; p >= 1; --p) Place(found[p][s.to], d + 13 - p, s.from);
      families -= 1;
      return;
    }
    // Everything below the head goes with it.
    const int32_t r = pos[s.card].Row;
    for (int32_t i = 0; grid[r + i][s.to] != 0 && r + i <= Table::MaxRows; ++i) {
      const int32_t card = grid[r + i][s.to];
      grid[r + i][s.to] = 0;
      Place(card, d + i, s.from);
    }
  }
};

Problem ToProblem(const Game& game, const Cards& k) {
  std::vector<std::vector<uint8_t>> columns(10);
  for (int32_t c = 1; c <= 10; ++c)
    for (int32_t r = 1; k.grid[r][c] != 0 && r <= Table::MaxRows; ++r)
      columns[static_cast<size_t>(c - 1)].push_back(game.T.Cards[k.grid[r][c]]->CardValue);
  std::vector<uint8_t> stock;
  for (int32_t n = k.stockNext; n <= 104; ++n) stock.push_back(game.T.Cards[n]->CardValue);
  Problem p = tarmelune::solver::MakeProblem(
      columns, stock, tarmelune::solver::Options{game.Options.Extended, game.Options.DealOnEmpty});
  p.start.families = static_cast<uint8_t>(k.families);
  p.number = game.GameNumber;
  return p;
}

Cards CardsOf(const Game& game) {
  Cards k;
  const Table& t = game.T;
  for (int32_t r = 1; r <= Table::MaxRows; ++r)
    for (int32_t c = 1; c <= 10; ++c)
      if (t.Grid[r][c] != 0) k.Place(t.Grid[r][c], r, c);
  for (int32_t p = 1; p <= 13; ++p)
    for (int32_t f = 1; f <= 8; ++f) k.found[p][f] = t.Foundation[p][f];
  k.stockNext = t.StockNext;
  k.families = t.FamiliesDone;
  return k;
}

}  // namespace

Problem ProblemOf(const Game& game) { return ToProblem(game, CardsOf(game)); }

std::vector<Problem> EarlierProblems(const Game& game, int most) {
  std::vector<Problem> out;
  Cards k = CardsOf(game);
  for (const HistoryNode* n = game.Hist.HistoryCur->Prev; n != nullptr && static_cast<int>(out.size()) < most;
       n = n->Prev) {
    k.TakeBack(n->Step);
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
