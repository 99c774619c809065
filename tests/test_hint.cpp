// The solver at the table: hints from dealt and mid-game tables, the count of take-backs from a lost table, the
// tables before the recorded steps, and the playing out of a game that books nothing.
#include "core/TableValue.h"
#include "engine/Hint.h"
#include "solver/Board.h"
#include "solver/Replay.h"
#include "solver/Solver.h"
#include "tests/TableOracle.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using tarmelune::solver::Problem;

void ClickStock(TestTable& t) {
  const TCard* stock = t.form->Cards[105];
  t.Click(stock->Left + 35, stock->Top + 40);
}

// Searches bounded by positions, not by time, so that a slow build (the sanitizers) finds the same lines.
constexpr uint64_t kNodes = 2'000'000;
hint::Answer SearchFrom(const Problem& p, const std::vector<Problem>& earlier = {}) {
  return hint::Search(p, earlier, 0, nullptr, kNodes);
}

// The window's searches bounded the same way.
void BoundByPositions(TestTable& t) {
  t.form->Hints->Seconds = 0;
  t.form->Hints->Nodes = kNodes;
}

// Makes the hinted step the way a player would after reading the hint: one click on the target column for a move
// (its run is selected already), a click on the stock, a double-click on the family's King.
void FollowHint(TestTable& t, const core::Step& s) {
  switch (s.kind) {
    case core::Step::Move: {
      ASSERT_EQ(t.TheGame().Taken.SelectedCard, t.T().Cell(s.row, s.from)) << "the hint selects the run's head";
      ASSERT_EQ(t.form->Bemerkung->Caption, "Tipp: auf Spalte " + std::to_string(s.to));
      const int32_t top = t.T().ColumnTop[s.to];
      const vcl::TControl* target = top ? static_cast<vcl::TControl*>(t.form->Cards[top]) : t.form->Places[s.to];
      int x = 0, y = 0;
      ASSERT_TRUE(t.form->PointOn(target, x, y)) << "the target column cannot be clicked";
      t.Click(x, y);
      ASSERT_EQ(t.TheGame().Taken.SelectedCard, 0);
      return;
    }
    case core::Step::Deal:
      ASSERT_EQ(t.form->Bemerkung->Caption, "Tipp: nachlegen");
      ASSERT_TRUE(t.TheGame().MakeStep(s));
      return;
    case core::Step::Remove:
      ASSERT_EQ(t.form->Bemerkung->Caption, "Tipp: Familie in Spalte " + std::to_string(s.from) + " weglegen");
      ASSERT_TRUE(t.TheGame().MakeStep(s));
      return;
  }
}

struct HintCase {
  int32_t number;
  bool extended, dealOnEmpty;
  int playedFirst;  // steps of a winning line played before the first hint
};

// Hints from the dealt table and from mid-game tables: each hinted step made by the player's own click, then the
// line of the last hint played to the end, wins the game, which is booked as the player's win.
TEST(Hint, FollowedStepByStepWinsTheGame) {
  const HintCase cases[] = {
      {17, false, false, 0},
      {-1, true, true, 40},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE("game " + std::to_string(c.number));
    ScratchDir dir;
    TestTable t;
    BoundByPositions(t);
    t.TheGame().Options.Extended = c.extended;
    t.TheGame().Options.DealOnEmpty = c.dealOnEmpty;
    t.Deal(c.number);
    if (c.playedFirst > 0) {
      const hint::Answer first = SearchFrom(hint::ProblemOf(t.TheGame()));
      ASSERT_EQ(first.kind, hint::Answer::Line);
      for (int i = 0; i < c.playedFirst; ++i) ASSERT_TRUE(t.TheGame().MakeStep(first.line[static_cast<size_t>(i)]));
    }
    for (int hint = 0; hint < 3; ++hint) {
      const HistoryNode* historyEnd = t.TheGame().Steps.HistoryCur;
      const int32_t movesBefore = t.TheGame().Current.MoveCount;
      t.form->Tipp1->Click();
      const hint::Answer a = t.form->Hints->LastAnswer();
      ASSERT_EQ(a.kind, hint::Answer::Line);
      EXPECT_EQ(t.TheGame().Steps.HistoryCur, historyEnd) << "a hint records no step";
      EXPECT_EQ(t.TheGame().Current.MoveCount, movesBefore) << "a hint itself is no move";
      FollowHint(t, a.line.front());
      EXPECT_EQ(oracle::TableFaults(t), "");
    }
    const hint::Answer rest = SearchFrom(hint::ProblemOf(t.TheGame()));
    ASSERT_EQ(rest.kind, hint::Answer::Line);
    for (const core::Step& s : rest.line) ASSERT_TRUE(t.TheGame().MakeStep(s));
    EXPECT_EQ(t.T().FamiliesDone, 8);
    EXPECT_FALSE(t.TheGame().Current.GameActive);
    EXPECT_EQ(t.TheGame().Stats.Wins, 1) << "the player's own win";
  }
}

// A table from which nothing wins is answered with the number of steps to take back to one from which a line wins.
TEST(Hint, FromALostTableCountsTheTakeBacks) {
  const std::vector<uint8_t> spades = {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52};  // sA..sK
  // An empty table with a family in the stock is stuck unless the deal may go onto empty columns.
  const Problem lost = tarmelune::solver::MakeProblem({}, spades, {false, false});
  const Problem winnable =
      tarmelune::solver::MakeProblem({{52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40}}, {}, {false, false});
  const hint::Answer a = SearchFrom(lost, {lost, lost, winnable, lost});
  EXPECT_EQ(a.kind, hint::Answer::TakeBack);
  EXPECT_EQ(a.takeBacks, 3);
  EXPECT_EQ(SearchFrom(lost, {lost}).kind, hint::Answer::Nothing);

  TestTable t;
  t.Deal(17);
  hint::Answer shown;
  shown.kind = hint::Answer::TakeBack;
  shown.takeBacks = 3;
  shown.line = a.line;
  t.TheGame().ShowHint(shown);
  EXPECT_EQ(t.form->Bemerkung->Caption, "Von hier aus nicht zu gewinnen: 3 Züge zurücknehmen");
  shown.takeBacks = 1;
  t.TheGame().ShowHint(shown);
  EXPECT_EQ(t.form->Bemerkung->Caption, "Von hier aus nicht zu gewinnen: 1 Zug zurücknehmen");
  t.TheGame().ShowHint(hint::Answer{});
  EXPECT_EQ(t.form->Bemerkung->Caption, "Kein Tipp gefunden");
  EXPECT_TRUE(t.sound.played.empty()) << "hints are silent";
}

// Answers as given, whatever the table: the service's handling of them, apart from the search.
struct CannedRunner : hint::Runner {
  hint::Answer answer;
  void Run(Job, Done done) override { done(answer); }
  void Cancel() override {}
};

int HistoryLength(const Game& g) {
  int n = 0;
  for (const HistoryNode* node = g.Steps.HistoryFirst; node != g.Steps.HistoryCur; node = node->Next) ++n;
  return n;
}

// F2 again takes back the steps that a take-back answer named, but only while the history is the one the answer
// was given for: k steps taken back and k others made in their place leave the answer standing no more, even when
// the new steps' records land where the old ones' lay in memory.
TEST(Hint, TakingBackAgainOnlyWhileTheAnswerStands) {
  for (int k = 0; k <= 4; ++k) {
    for (uint32_t seed = 1; seed <= (k == 0 ? 1u : 10u); ++seed) {
      SCOPED_TRACE("k " + std::to_string(k) + ", seed " + std::to_string(seed));
      TestTable t;
      t.Deal(17);
      CannedRunner runner;
      runner.answer.kind = hint::Answer::TakeBack;
      runner.answer.takeBacks = 2;
      t.form->Hints->SetRunner(&runner);
      uint32_t walk = seed;
      for (int i = 0; i < 6; ++i) {
        const std::optional<core::Step> s = RandomLegalStep(t.TheGame(), walk);
        ASSERT_TRUE(s && t.TheGame().MakeStep(*s));
      }
      t.form->Tipp1->Click();
      ASSERT_EQ(t.form->Bemerkung->Caption, "Von hier aus nicht zu gewinnen: 2 Züge zurücknehmen");
      for (int i = 0; i < k; ++i) t.TheGame().TakeBack();
      for (int i = 0; i < k; ++i) {
        const std::optional<core::Step> s = RandomLegalStep(t.TheGame(), walk);
        ASSERT_TRUE(s && t.TheGame().MakeStep(*s));
      }
      t.form->Tipp1->Click();
      EXPECT_EQ(HistoryLength(t.TheGame()), k == 0 ? 4 : 6);
    }
  }
}

// The tables before the recorded steps are those that taking the steps back gives, for moves (extended ones
// included), deals and families.
TEST(Hint, EarlierTablesAreWhatTakingBackGives) {
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "plain");
    TestTable t;
    t.TheGame().Options.Extended = extended;
    t.Deal(4);
    const hint::Answer line = SearchFrom(hint::ProblemOf(t.TheGame()));
    ASSERT_EQ(line.kind, hint::Answer::Line);
    const size_t played = line.line.size() - 3;  // past several deals and families
    for (size_t i = 0; i < played; ++i) ASSERT_TRUE(t.TheGame().MakeStep(line.line[i]));
    const std::vector<Problem> earlier = hint::EarlierProblems(t.TheGame(), static_cast<int>(played));
    ASSERT_EQ(earlier.size(), played);
    for (size_t k = 0; k < played; ++k) {
      t.form->zurcknehmen1->Click();
      const Problem now = hint::ProblemOf(t.TheGame());
      ASSERT_EQ(now.start.len, earlier[k].start.len) << k + 1 << " take-backs";
      ASSERT_EQ(now.start.col, earlier[k].start.col) << k + 1 << " take-backs";
      ASSERT_EQ(now.stock, earlier[k].stock) << k + 1 << " take-backs";
      ASSERT_EQ(now.start.families, earlier[k].start.families) << k + 1 << " take-backs";
    }
  }
}

// "Lösung vorspielen" plays the rest of the game through the handlers, one step each time its timer runs: every
// step is recorded, the end shows the win, and nothing is booked, neither then nor at the next deal.
TEST(PlayOut, WinsTheGameWithoutBookingIt) {
  ScratchDir dir;
  TestTable t;
  BoundByPositions(t);
  t.Deal(17);
  t.form->Lsungvorspielen1->Click();
  const hint::Answer a = t.form->Hints->LastAnswer();
  ASSERT_EQ(a.kind, hint::Answer::Line);
  ASSERT_TRUE(t.form->PlayTimer.Enabled());
  ASSERT_EQ(t.form->PlayTimer.Interval, 400);
  t.playTimer.Advance(400 * 3, t.form->PlayTimer);
  EXPECT_EQ(oracle::TableFaults(t), "");
  t.playTimer.Advance(400 * static_cast<int>(a.line.size()), t.form->PlayTimer);
  EXPECT_FALSE(t.form->PlayTimer.Enabled());
  EXPECT_EQ(t.T().FamiliesDone, 8);
  EXPECT_FALSE(t.TheGame().Current.GameActive);
  EXPECT_EQ(t.form->Label2->Caption, "Geschafft!");
  EXPECT_EQ(t.TheGame().Stats.Wins, 0);
  EXPECT_EQ(t.TheGame().Stats.Losses, 0);
  for (const std::string& entry : t.windows.log)
    EXPECT_TRUE(entry == "Misch") << "no record box, name input or statistics: " << entry;
  t.Deal(18);
  EXPECT_EQ(t.TheGame().Stats.Losses, 0) << "the played-out game is no loss";
}

// Any press, key or menu choice stops the playing out; the steps made so far stay and can be taken back.
TEST(PlayOut, StopsAndLeavesItsStepsToTakeBack) {
  TestTable t;
  BoundByPositions(t);
  t.Deal(17);
  t.form->Lsungvorspielen1->Click();
  t.playTimer.Advance(400 * 5, t.form->PlayTimer);
  const std::vector<std::string> stopped = oracle::TableState(t);
  t.form->Hints->Stop();
  EXPECT_FALSE(t.form->Hints->Busy());
  t.playTimer.Advance(400 * 5, t.form->PlayTimer);
  EXPECT_EQ(oracle::Differences(stopped, oracle::TableState(t)), "");
  int takenBack = 0;
  while (t.form->zurcknehmen1->IsEnabled()) {
    t.form->zurcknehmen1->Click();
    ++takenBack;
  }
  EXPECT_EQ(takenBack, 5);
  EXPECT_EQ(oracle::TableFaults(t), "");
}

// The hint and the playing out make their steps as the game's actions, not as clicks at the place where a card is
// drawn: the Info panel, which leaves the table usable beneath it, covers the head of game 12's first step in
// column 4, and game 17's line crosses it many times.
TEST(Hint, WorksWhateverCoversTheTable) {
  TestTable t;
  BoundByPositions(t);
  t.form->Info1->Click();
  ASSERT_TRUE(t.form->Info->Visible);
  t.Deal(12);
  ASSERT_TRUE(t.form->Info->Visible);
  t.form->Tipp1->Click();
  const hint::Answer a = t.form->Hints->LastAnswer();
  ASSERT_EQ(a.kind, hint::Answer::Line);
  ASSERT_EQ(a.line.front().kind, core::Step::Move);
  EXPECT_EQ(a.line.front().from, 4);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, t.T().Cell(a.line.front().row, 4));
  EXPECT_EQ(t.form->Bemerkung->Caption, "Tipp: auf Spalte " + std::to_string(a.line.front().to));

  t.Deal(17);
  ASSERT_TRUE(t.form->Info->Visible);
  t.form->Lsungvorspielen1->Click();
  ASSERT_EQ(t.form->Hints->LastAnswer().kind, hint::Answer::Line);
  t.playTimer.Advance(400 * static_cast<int>(t.form->Hints->LastAnswer().line.size() + 1), t.form->PlayTimer);
  EXPECT_EQ(t.T().FamiliesDone, 8);
  EXPECT_EQ(t.form->Label2->Caption, "Geschafft!");
  EXPECT_EQ(oracle::TableFaults(t), "");
}

// "&wiederholen" makes the steps taken back again, each as the player made it: moves (extended ones with their
// parked pieces), deals and families give back the same table and picture, and every step made again counts as
// a step by hand. A step of the player's own ends what can be made again.
TEST(Redo, GivesBackEveryKindOfStep) {
  TestTable t;
  t.TheGame().Options.Extended = true;
  t.Deal(4);
  const hint::Answer line = SearchFrom(hint::ProblemOf(t.TheGame()));
  ASSERT_EQ(line.kind, hint::Answer::Line);
  const size_t played = line.line.size() - 3;  // past several deals and families
  std::vector<std::vector<std::string>> tables, pictures;
  bool kinds[3] = {};
  for (size_t i = 0; i < played; ++i) {
    tables.push_back(oracle::TableState(t));
    pictures.push_back(oracle::Picture(t));
    kinds[line.line[i].kind] = true;
    ASSERT_TRUE(t.TheGame().MakeStep(line.line[i]));
  }
  ASSERT_TRUE(kinds[core::Step::Move] && kinds[core::Step::Deal] && kinds[core::Step::Remove]);
  tables.push_back(oracle::TableState(t));
  pictures.push_back(oracle::Picture(t));
  EXPECT_FALSE(t.form->wiederholen1->IsEnabled());

  for (size_t k = played; k > 0; --k) t.form->zurcknehmen1->Click();
  EXPECT_EQ(oracle::Differences(tables[0], oracle::TableState(t)), "");
  for (size_t k = 1; k <= played; ++k) {
    ASSERT_TRUE(t.form->wiederholen1->IsEnabled()) << k;
    const int32_t moves = t.TheGame().Current.MoveCount;
    t.form->wiederholen1->Click();
    ASSERT_EQ(oracle::Differences(tables[k], oracle::TableState(t)), "") << "step " << k;
    ASSERT_EQ(oracle::Differences(pictures[k], oracle::Picture(t)), "") << "step " << k;
    EXPECT_EQ(t.TheGame().Current.MoveCount, moves + (line.line[k - 1].kind == core::Step::Move ? 1 : 0))
        << "step " << k;
  }
  EXPECT_FALSE(t.form->wiederholen1->IsEnabled());
  EXPECT_EQ(oracle::TableFaults(t), "");

  // Three back, one made again, then a deal by hand: nothing is left to make again.
  for (int k = 0; k < 3; ++k) t.form->zurcknehmen1->Click();
  t.form->wiederholen1->Click();
  EXPECT_TRUE(t.form->wiederholen1->IsEnabled());
  t.TheGame().DealFromStock();
  EXPECT_FALSE(t.form->wiederholen1->IsEnabled());
  t.form->wiederholen1->Click();  // a shortcut that comes before the menu shows it disabled does nothing
  EXPECT_EQ(oracle::TableFaults(t), "");
}

// The plain table value that the replay and the hint's walk back use makes steps exactly as the game does through
// its actions: along random lines of legal steps (as the solver lists them, extended moves with their parking
// among them) from 100 deals, with and without the two rule options, after every step each column holds the same
// faces, and the stock and the families stand alike.
TEST(TableValue, MakesStepsAsTheGameDoes) {
  namespace solver = tarmelune::solver;
  uint32_t seed = 12345;
  int steps = 0;
  for (int32_t number = 1; number <= 100; ++number) {
    SCOPED_TRACE("game " + std::to_string(number));
    const solver::Options options{number % 2 == 0, number % 3 == 0};
    const Problem dealt = solver::DealProblem(number, options);
    TestTable t;
    t.TheGame().Options.Extended = options.extended;
    t.TheGame().Options.DealOnEmpty = options.dealOnEmpty;
    t.Deal(number);
    core::TableValue v = solver::TableValueOf(dealt);
    for (int i = 1; i <= 80; ++i) {
      const std::optional<core::Step> s = RandomLegalStep(t.TheGame(), seed);
      if (!s) break;
      ASSERT_TRUE(t.TheGame().MakeStep(*s)) << "step " << i;
      ASSERT_EQ(v.Apply(*s, options.extended, options.dealOnEmpty), core::TableValue::Refusal::None) << "step " << i;
      ++steps;
      const Problem game = hint::ProblemOf(t.TheGame());
      for (int c = 1; c <= 10; ++c) {
        std::vector<uint8_t> faces;
        for (int row = 1; row <= v.Height(c); ++row) faces.push_back(static_cast<uint8_t>(v.Face(row, c)));
        ASSERT_EQ(faces, solver::ColumnsOf(game.start)[static_cast<size_t>(c - 1)]) << "step " << i << ", column " << c;
      }
      ASSERT_EQ(v.LastCard() + 1 - v.StockNext, static_cast<int32_t>(game.stock.size())) << "step " << i;
      ASSERT_EQ(v.FamiliesDone, t.T().FamiliesDone) << "step " << i;
    }
  }
  EXPECT_GT(steps, 4000);
}

// Presses F2 and does what it says; "take back" is answered by the next F2. False when the hint had nothing to say.
bool FollowF2(TestTable& t) {
  t.form->Tipp1->Click();
  return DoWhatTheHintSays(t);
}

// Following F2 alone wins: from the deal, and after the player left the hint's line for random steps of their own
// (the hint then finds a line from there or sends the player back to the line). Each F2 on the plan answers
// without a search, so no two hints can undo each other.
TEST(Hint, FollowingF2AloneWinsTheGame) {
  const struct {
    int32_t number;
    int randomSteps;
  } cases[] = {{17, 0}, {4711, 0}, {713, 0}, {-125, 0}, {28262, 0}, {4, 20}, {12, 60}, {21, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE("game " + std::to_string(c.number) + " after " + std::to_string(c.randomSteps) + " steps");
    TestTable t;
    BoundByPositions(t);
    t.Deal(c.number);
    if (c.randomSteps > 0) {
      ASSERT_TRUE(FollowF2(t)) << "the first hint";
    }
    uint32_t seed = static_cast<uint32_t>(c.number) * 2654435761u;
    for (int i = 0; i < c.randomSteps; ++i) {
      const std::optional<core::Step> s = RandomLegalStep(t.TheGame(), seed);
      if (!s) break;
      ASSERT_TRUE(t.TheGame().MakeStep(*s));
    }
    int presses = 0;
    while (t.T().FamiliesDone < 8 && presses < 2000) {
      ASSERT_TRUE(FollowF2(t)) << "after " << presses << " presses: " << t.form->Bemerkung->Caption;
      ++presses;
    }
    EXPECT_EQ(t.T().FamiliesDone, 8);
    EXPECT_EQ(t.TheGame().Stats.Wins, 1) << "the player's own win";
  }
}

// A hint's words stay as long as its selection, past the remark line's three seconds, and go with the next press;
// the cursor's ring marks the column the run goes to.
TEST(Hint, TheWordsStayWithTheSelection) {
  TestTable t;
  BoundByPositions(t);
  t.Deal(17);
  t.form->Tipp1->Click();
  const hint::Answer& a = t.form->Hints->LastAnswer();
  ASSERT_EQ(a.kind, hint::Answer::Line);
  ASSERT_EQ(a.line.front().kind, core::Step::Move);
  const std::string words = "Tipp: auf Spalte " + std::to_string(a.line.front().to);
  t.timer.Advance(10'000, t.form->Timer1);
  EXPECT_EQ(t.form->Bemerkung->Caption, words);
  EXPECT_GT(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_TRUE(t.form->KeyCursor->Shown());
  EXPECT_EQ(t.form->KeyCursor->Place(), a.line.front().to);
  t.Click(3, 540);  // the bare table: the selection stays, the words go
  EXPECT_EQ(t.form->Bemerkung->Caption, "");
  EXPECT_GT(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_FALSE(t.form->KeyCursor->Shown());
}

// From the moment F3 is pressed the game counts neither as won nor as lost: stopped by the player (who is told
// once), then a new deal; or the program closed meanwhile, as by a signal.
TEST(PlayOut, AStoppedPlayOutCostsNothing) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed meanwhile" : "stopped, then a new deal");
    ScratchDir dir;
    TestTable t;
    BoundByPositions(t);
    t.Deal(17);
    t.form->Lsungvorspielen1->Click();
    t.playTimer.Advance(400 * 5, t.form->PlayTimer);
    if (closed) {
      t.form->FormClose(TTarmelune::CloseBy::Outside);
    } else {
      t.form->Hints->Stop();
      EXPECT_EQ(t.form->Bemerkung->Caption, "Vorgespielt: dieses Spiel zählt weder als gewonnen noch als verloren");
      t.form->Hints->Stop();
      t.Deal(18);
    }
    EXPECT_EQ(t.TheGame().Stats.Losses, 0);
    EXPECT_EQ(t.TheGame().Stats.Wins, 0);
  }
}

// A deal proven lost is said to be lost, from its deal and from any table the player reached from it; and a
// loaded table proven lost, without a history to go back through, is said to be lost from there.
TEST(Hint, ALostDealIsSaidToBeLost) {
  TestTable t;
  BoundByPositions(t);
  t.Deal(20064);
  t.form->Tipp1->Click();
  EXPECT_EQ(t.form->Hints->LastAnswer().kind, hint::Answer::Lost);
  EXPECT_EQ(t.form->Bemerkung->Caption, "Dieses Spiel ist nicht zu gewinnen");
  ClickStock(t);
  t.form->Tipp1->Click();
  EXPECT_EQ(t.form->Bemerkung->Caption, "Dieses Spiel ist nicht zu gewinnen");
  t.TheGame().ClearHistory();  // as after a load
  t.form->Tipp1->Click();
  EXPECT_EQ(t.form->Bemerkung->Caption, "Von hier aus nicht zu gewinnen");
}

}  // namespace
