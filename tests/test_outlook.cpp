// Whether the table can still be won: every claim checked on its own (a line replayed, a loss proven by the
// exhaustive walk), the losing step named once, and the option unticked costing nothing.
#include "engine/Outlook.h"
#include "solver/Replay.h"
#include "solver/Solver.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using hint::Outlook;
using tarmelune::solver::Problem;

// Checks bounded by positions, so that any build finds the same lines and proofs.
void Tick(TestTable& t, uint64_t nodes) {
  t.form->Gewinnbar1->Click();
  t.form->Outlook->Seconds = 0;
  t.form->Outlook->Nodes = nodes;
}

// What the view does after every input: the table's fate is brought up to date.
void AfterInput(TestTable& t) { t.form->Changed(); }

// The claim on show, checked without the checker: a line replayed by the plain model to a won table, a loss by the
// exhaustive walk on its own.
void ExpectClaimHolds(TestTable& t) {
  const Outlook& o = *t.form->Outlook;
  const Problem now = hint::ProblemOf(t.TheGame());
  switch (o.Now()) {
    case Outlook::Claim::Winnable:
      EXPECT_EQ(t.form->Gewinnbarkeit->Caption, "gewinnbar");
      EXPECT_EQ(tarmelune::solver::ReplayLine(now, o.Line()), "");
      break;
    case Outlook::Claim::Lost:
      EXPECT_EQ(t.form->Gewinnbarkeit->Caption, "nicht mehr gewinnbar");
      EXPECT_EQ(tarmelune::solver::Prove(now, tarmelune::solver::Limits{50'000'000, 0}).verdict,
                tarmelune::solver::Verdict::NotWinnable);
      break;
    case Outlook::Claim::None: EXPECT_EQ(t.form->Gewinnbarkeit->Caption, ""); break;
  }
}

// Random games with random steps, taken back and made again now and then: every claim holds. Game 20064, the one
// deal proven lost, is among them.
TEST(Outlook, EveryClaimHoldsThroughRandomPlay) {
  int winnable = 0, lost = 0;
  for (const int32_t number : {20064, 5, -1234}) {
    SCOPED_TRACE("game " + std::to_string(number));
    TestTable t;
    Tick(t, 100'000);
    t.Deal(number);
    AfterInput(t);
    uint32_t seed = static_cast<uint32_t>(number) * 7919u + 1u;
    for (int i = 0; i < 16 && t.TheGame().Current.GameActive; ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) % 6 == 0 && t.TheGame().CanTakeBack()) {
        t.TheGame().TakeBack();
      } else if ((seed >> 16) % 6 == 1 && t.TheGame().CanRedo()) {
        t.TheGame().Redo();
      } else {
        const std::optional<core::Step> s = RandomLegalStep(t.TheGame(), seed);
        if (!s) break;
        ASSERT_TRUE(t.TheGame().MakeStep(*s));
      }
      AfterInput(t);
      ExpectClaimHolds(t);
      winnable += t.form->Outlook->Now() == Outlook::Claim::Winnable;
      lost += t.form->Outlook->Now() == Outlook::Claim::Lost;
    }
  }
  EXPECT_GT(winnable, 0);
  EXPECT_GT(lost, 0);
}

// Game 20064 is lost at its deal, and after any step from there, which needs no search of its own and is no losing
// step: there was nothing to lose.
TEST(Outlook, TheLostDealIsLostAtItsDealAndAfterAStep) {
  TestTable t;
  Tick(t, 2'000'000);
  t.Deal(20064);
  AfterInput(t);
  EXPECT_EQ(t.form->Outlook->Now(), Outlook::Claim::Lost);
  EXPECT_EQ(t.form->Gewinnbarkeit->Caption, "nicht mehr gewinnbar");
  const int searches = t.form->Outlook->Searches();
  t.TheGame().DealFromStock();
  AfterInput(t);
  EXPECT_EQ(t.form->Outlook->Now(), Outlook::Claim::Lost);
  EXPECT_EQ(t.form->Outlook->Searches(), searches);
  EXPECT_NE(t.form->Bemerkung->Caption, "Dieser Zug verliert das Spiel: F1 nimmt ihn zurück");
  ExpectClaimHolds(t);
}

// Runs the real search, except from the tables named lost, which it answers as proven lost: the handling of a
// losing step, apart from finding one.
struct LosingRunner : hint::Runner {
  std::vector<std::string> lostTables;
  hint::InlineRunner inner;
  void Run(Job job, Done done) override {
    inner.Run(std::move(job), [this, done](const hint::Answer& a) {
      if (!lostTables.empty() && lostTables.back() == current) {
        hint::Answer lost;
        lost.kind = hint::Answer::LostHere;
        done(lost);
        return;
      }
      done(a);
    });
  }
  void Cancel() override {}
  std::string current;
};

// A step from a table with a known line to one proven lost is named once, at that step; F1 gives back the table,
// which is known to be won at once from the line found before, and the remark is not said again for later steps.
TEST(Outlook, TheLosingStepIsNamedOnceAndTakenBackToAWinnableTable) {
  TestTable t;
  LosingRunner runner;
  t.form->SetOutlookRunner(&runner);
  Tick(t, 2'000'000);
  t.Deal(17);
  runner.current = hint::TableKey(hint::ProblemOf(t.TheGame()));
  AfterInput(t);
  ASSERT_EQ(t.form->Outlook->Now(), Outlook::Claim::Winnable);
  // A step off the line found, taken to lose.
  uint32_t seed = 3;
  std::optional<core::Step> off;
  const core::Step& next = t.form->Outlook->Line().front();
  for (int i = 0; i < 50 && !off; ++i)
    if (auto s = RandomLegalStep(t.TheGame(), seed);
        s && !(s->kind == next.kind && s->from == next.from && s->to == next.to && s->row == next.row))
      off = s;
  ASSERT_TRUE(off);
  ASSERT_TRUE(t.TheGame().MakeStep(*off));
  runner.current = hint::TableKey(hint::ProblemOf(t.TheGame()));
  runner.lostTables.push_back(runner.current);
  const int searches = t.form->Outlook->Searches();
  AfterInput(t);
  EXPECT_EQ(t.form->Outlook->Now(), Outlook::Claim::Lost);
  EXPECT_EQ(t.form->Bemerkung->Caption, "Dieser Zug verliert das Spiel: F1 nimmt ihn zurück");
  EXPECT_EQ(t.form->Outlook->Searches(), searches + 1);
  // The next step from the lost table is lost without a search, and says nothing more.
  t.form->Bemerkung->SetCaption("");
  const std::optional<core::Step> more = RandomLegalStep(t.TheGame(), seed);
  ASSERT_TRUE(more && t.TheGame().MakeStep(*more));
  AfterInput(t);
  EXPECT_EQ(t.form->Outlook->Now(), Outlook::Claim::Lost);
  EXPECT_EQ(t.form->Outlook->Searches(), searches + 1);
  EXPECT_EQ(t.form->Bemerkung->Caption, "");
  // Two take-backs: the table before the losing step, won from the line found there, without a search.
  t.form->zurcknehmen1->Click();
  AfterInput(t);
  t.form->zurcknehmen1->Click();
  AfterInput(t);
  EXPECT_EQ(t.form->Outlook->Now(), Outlook::Claim::Winnable);
  ExpectClaimHolds(t);
  EXPECT_NE(t.form->Bemerkung->Caption, "Dieser Zug verliert das Spiel: F1 nimmt ihn zurück");
  // Made again, the losing step is named again: it loses again.
  t.form->wiederholen1->Click();
  AfterInput(t);
  EXPECT_EQ(t.form->Outlook->Now(), Outlook::Claim::Lost);
  EXPECT_EQ(t.form->Bemerkung->Caption, "Dieser Zug verliert das Spiel: F1 nimmt ihn zurück");
}

// Counts the searches it is asked for and answers nothing.
struct CountingRunner : hint::Runner {
  int runs = 0, cancels = 0;
  void Run(Job, Done) override { ++runs; }
  void Cancel() override { ++cancels; }
};

// Unticked, no check runs, the line does not show and the table is read as before; ticked, a step cancels the
// check still running and shows nothing until the next answer.
TEST(Outlook, UntickedNothingRunsAndTickedEachStepCancelsTheCheckBefore) {
  TestTable t;
  CountingRunner runner;
  t.form->SetOutlookRunner(&runner);
  t.Deal(17);
  uint32_t seed = 1;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(t.TheGame().MakeStep(*RandomLegalStep(t.TheGame(), seed)));
    AfterInput(t);
  }
  EXPECT_EQ(runner.runs, 0);
  EXPECT_FALSE(t.form->Gewinnbarkeit->Visible);
  const std::vector<int> top = t.form->Reading->Children(0);
  EXPECT_EQ(std::count(top.begin(), top.end(), AccessibleTable::VerdictNode), 0);

  t.form->Gewinnbar1->Click();
  EXPECT_TRUE(t.form->Gewinnbarkeit->Visible);
  EXPECT_EQ(runner.runs, 1) << "the table as it stands, at once";
  AfterInput(t);
  EXPECT_EQ(runner.runs, 1) << "nothing changed";
  ASSERT_TRUE(t.TheGame().MakeStep(*RandomLegalStep(t.TheGame(), seed)));
  AfterInput(t);
  EXPECT_EQ(runner.runs, 2);
  EXPECT_EQ(runner.cancels, 1);
  EXPECT_EQ(t.form->Gewinnbarkeit->Caption, "");
  const std::vector<int> ticked = t.form->Reading->Children(0);
  EXPECT_EQ(std::count(ticked.begin(), ticked.end(), AccessibleTable::VerdictNode), 1);

  t.form->Gewinnbar1->Click();
  EXPECT_EQ(runner.cancels, 2);
  EXPECT_FALSE(t.form->Gewinnbarkeit->Visible);
  ASSERT_TRUE(t.TheGame().MakeStep(*RandomLegalStep(t.TheGame(), seed)));
  AfterInput(t);
  EXPECT_EQ(runner.runs, 2);
}

// The line is read by a screen reader under the table, with the words it shows.
TEST(Outlook, AScreenReaderReadsTheWords) {
  TestTable t;
  Tick(t, 2'000'000);
  t.Deal(17);
  AfterInput(t);
  const AccessibleTable& r = *t.form->Reading;
  EXPECT_EQ(r.Name(AccessibleTable::VerdictNode), "gewinnbar");
  EXPECT_EQ(r.Parent(AccessibleTable::VerdictNode), 0);
  EXPECT_FALSE(r.Invisible(AccessibleTable::VerdictNode));
  EXPECT_EQ(r.RoleOf(AccessibleTable::VerdictNode), vcl::IAccessibleModel::Role::Text);
}

}  // namespace
