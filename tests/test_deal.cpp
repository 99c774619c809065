// Tests of the numbered deal, the game-number dialog and the move history.
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using vcl::TModalResult;

// Plays games on a TestTable, whose clock and dialog are under the test's control, and checks the
// path from a game number to the dealt table, the number dialog and the list of moves. A test
// stores a script in windows.misch; Mische runs it in place of the user and acts on the result it
// returns. The helpers then read the state back: card values as an array and a checksum, the
// history as a vector, the table as a snapshot. Cards are numbered 1 to 104, so slot 0 of the
// arrays stays 0. Proposing a number moves the generator on, so the order of these calls matters.
std::array<int, 105> Faces(TestTable& t) {
  std::array<int, 105> f{};
  for (int i = 1; i <= 104; ++i) f[i] = t.form->Cards[i]->CardValue;
  return f;
}

// Weighted so that any two faces trading places changes it.
long Checksum(const std::array<int, 105>& f) {
  long sum = 0;
  // With 35 and 23 on cards 1 and 2 the two terms give 1 * 35 + 2 * 23 = 81; traded they give 1 *
  // 23 + 2 * 35 = 93.
  for (int i = 1; i <= 104; ++i) sum += static_cast<long>(i) * f[i];
  return sum;
}

// A dialog script: opens the dialog, optionally types a number, and ends it with the given button.
std::function<TModalResult(TMisch&)> Dialog(TModalResult result, std::optional<int32_t> typed = std::nullopt) {
  // Captures by value, because the script runs after this function has returned.
  return [result, typed](TMisch& d) {
    // Activation comes first, as on screen: it gives the number field the focus and seeds from the
    // proposal. A typed number has to come after it.
    d.FormActivate();
    if (typed) d.Spielnummer.SetValue(*typed);
    // The click handlers do the seeding, so returning the result without calling them would not be
    // the same as pressing the button. Cancel calls neither.
    if (result == TModalResult::mrOk) d.OKBtnClick();
    if (result == TModalResult::mrRetry) d.WiederholenBtnClick();
    return result;
  };
}

// Opens the dialog once more and returns the number it proposes, cancelling it untouched.
int32_t NextProposal(TestTable& t) {
  // Lies outside the field's range of -32768 to 32767, so a dialog that never opened cannot be
  // taken for a proposal.
  int32_t proposed = -99999;
  // Leaves out FormActivate, so the number field does not take the focus and does not seed the
  // generator with the proposal. The script stays installed afterwards; a test that needs another
  // one has to set it again.
  t.windows.misch = [&proposed](TMisch& d) {
    proposed = d.Spielnummer.Value();
    return TModalResult::mrCancel;
  };
  t.TheGame().Mische();
  return proposed;
}

// One recorded move in a form that can be compared and listed; To comes from the recorded step's
// Target().
struct Step {
  int Card, From, To;
  bool operator==(const Step&) const = default;
};

// The recorded steps, oldest first, after checking the links from HistoryFirst to the empty tail HistoryCur.
std::vector<Step> Steps(const History& h) {
  std::vector<Step> steps;
  EXPECT_NE(h.HistoryFirst, nullptr);
  EXPECT_NE(h.HistoryCur, nullptr);
  // The checks above are not fatal, since a function that returns a value cannot use the ASSERT
  // forms, so a missing list has to be left here before it is followed.
  if (h.HistoryFirst == nullptr) return steps;
  EXPECT_EQ(h.HistoryFirst->Prev, nullptr);
  const HistoryNode* n = h.HistoryFirst;
  // The last node is the empty tail and is not listed. The guard ends the walk after 1000 steps,
  // so a list linked into a ring fails the tail check below and does not hang the test.
  for (int guard = 0; n->Next != nullptr && guard < 1000; ++guard) {
    EXPECT_EQ(n->Next->Prev, n) << "broken back link after step " << steps.size();
    steps.push_back({n->Step.card, n->Step.from, n->Step.Target()});
    n = n->Next;
  }
  EXPECT_EQ(n, h.HistoryCur) << "the list does not end at the tail";
  EXPECT_EQ(h.HistoryCur->Next, nullptr);
  EXPECT_EQ(h.Empty(), steps.empty());
  return steps;
}

// What a cancelled dialog must leave alone.
struct Snapshot {
  std::array<int, 105> faces;
  std::vector<int> where;  // row, col, left, top, visible per card
  int32_t gameNumber, losses, moveCount, stockNext;
  bool active, statistikEnabled, label2, image1, stock, undo;
  std::string caption, stapelzahl;
  std::vector<Step> steps;
  bool operator==(const Snapshot&) const = default;
};

// Reads the table without changing it. Since it goes through Steps, taking a snapshot also checks
// the links of the history.
Snapshot Take(TestTable& t) {
  Snapshot s{};
  s.faces = Faces(t);
  for (int i = 1; i <= 104; ++i) {
    const TCard* c = t.form->Cards[i];
    // Five numbers per card, 520 in all; two snapshots compare them position by position.
    s.where.insert(s.where.end(), {t.T().CardPos[i].Row, t.T().CardPos[i].Col, c->Left, c->Top, c->Visible});
  }
  s.gameNumber = t.TheGame().Current.GameNumber;
  s.losses = t.TheGame().Stats.Losses;
  s.moveCount = t.TheGame().Current.MoveCount;
  s.stockNext = t.T().StockNext;
  s.active = t.TheGame().Current.GameActive;
  s.statistikEnabled = t.form->Statistik1->Enabled;
  s.label2 = t.form->Label2->Visible;
  s.image1 = t.form->Image1->Visible;
  s.stock = t.form->Kartenstapel->Visible;
  s.undo = t.form->zurcknehmen1->IsEnabled();
  s.caption = t.form->Caption;
  s.stapelzahl = t.form->Stapelzahl->Caption;
  s.steps = Steps(t.TheGame().Steps);
  return s;
}

}  // namespace

// ---- the generator ----

TEST(DealGenerator, RandomBelowStepsTheSeedAndScalesWithTheNewOne) {
  // range is the exclusive upper bound of the result, newSeed the state the generator must be left
  // in.
  struct Case {
    uint32_t seed, range, newSeed;
    int32_t result;
  };
  // The rows follow newSeed = seed * 134775813 + 1, cut to 32 bits, and result = newSeed * range /
  // 2^32, rounded down. Seed 1 becomes 134775814, and 134775814 * 104 / 2^32 = 3.26 gives 3.
  const std::vector<Case> cases = {
      {0, 104, 1, 0},
      {1, 104, 134775814, 3},
      {17, 32767, 2291188822u, 17479},
      {0xFFFFFFFFu, 104, 4160191484u, 100},
      {0xFFFFFFFFu, 0x80000000u, 4160191484u, 2080095742},  // the product needs all 64 bits
      {0x80000000u, 104, 2147483649u, 52},
      {1298181734u, 32767, 0xFFFFFFFFu, 32766},  // the largest new seed still stays below the range
      {1298181734u, 1, 0xFFFFFFFFu, 0},
      {649090867u, 104, 0, 0},  // the seed wraps to 0
  };
  TestTable t;
  for (const Case& c : cases) {
    // Setting the seed anew makes every row independent of the one before it.
    t.TheGame().Current.RandomSeed = c.seed;
    EXPECT_EQ(t.TheGame().RandomBelow(c.range), c.result) << "seed " << c.seed << " range " << c.range;
    EXPECT_EQ(t.TheGame().Current.RandomSeed, c.newSeed) << "seed " << c.seed;
  }
}

TEST(DealGenerator, SeedFromClockTakesTheMillisecondsOfTheUtcDay) {
  TestTable t;  // the fake clock reads 12345678 at start
  EXPECT_EQ(t.TheGame().Current.RandomSeed, 12345678u);
  // 12345678 steps to 2689212039, and 2689212039 * 32767 / 2^32 = 20516.4, which is cut to 20516.
  EXPECT_EQ(NextProposal(t), 20516);  // the first proposal after start draws from that seed
  // Midnight, noon (12 * 3600 * 1000) and the last millisecond of the day.
  for (uint32_t ms : {0u, 43200000u, 86399999u}) {
    t.clock.ms = ms;
    t.TheGame().SeedFromClock();
    EXPECT_EQ(t.TheGame().Current.RandomSeed, ms);
  }
}

TEST(DealGenerator, ProposalStaysWithin0To32766) {
  TestTable t;
  // Both start outside the allowed range on the far side, so the first proposal replaces them.
  int lo = 32767, hi = -1;
  // One table for all rounds: each proposal carries on from the state the previous one left.
  for (int i = 0; i < 20000; ++i) {
    const int32_t p = NextProposal(t);
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
  EXPECT_GE(lo, 0);
  EXPECT_LE(hi, 32766);
  EXPECT_GT(hi - lo, 30000);  // and it does spread over the range
}

// ---- the deal ----

TEST(Deal, Game17DealsTheKnownFacesAndProposes29Next) {
  TestTable t;
  t.Deal(17);
  // Cards 1 to 10 form the top row, one to a column.
  const std::array<int, 10> row1 = {35, 23, 22, 25, 48, 17, 10, 49, 38, 52};
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(t.form->Cards[c]->CardValue, row1[c - 1]) << "column " << c;
  // Card 51 is the first one left in the stock after 50 have been dealt.
  const TCard* first = t.form->Cards[51];
  EXPECT_EQ(first->CardValue, 48);
  // A face is 13 * suit + rank: 48 = 13 * 3 + 9, and suit 3 has the letter s in its picture's
  // name.
  EXPECT_EQ(first->Suit, 3);
  EXPECT_EQ(first->Rank, 9);
  EXPECT_EQ(first->ImageName, "s9.bmp");
  EXPECT_EQ(NextProposal(t), 29);
}

// Faces computed independently by tools/dealcheck.py.
TEST(Deal, PinnedDeals) {
  // seed is the game number as an unsigned 32-bit value, so -5 becomes 2^32 - 5 = 4294967291. The
  // checksum covers all 104 cards, including those that row1 and stock51 leave out.
  struct Case {
    int32_t game;
    uint32_t seed;
    std::array<int, 10> row1;
    int stock51;
    long checksum;
    int32_t proposal;
  };
  const std::vector<Case> cases = {
      {17, 17, {35, 23, 22, 25, 48, 17, 10, 49, 38, 52}, 48, 133595, 29},
      {-32768, 4294934528u, {6, 40, 50, 51, 21, 42, 4, 49, 8, 18}, 40, 141793, 25668},
      {-5, 4294967291u, {52, 51, 49, 8, 43, 32, 7, 23, 12, 31}, 17, 143443, 24848},
      {-1, 4294967295u, {6, 48, 9, 42, 13, 45, 50, 9, 43, 14}, 5, 153013, 32250},
      {0, 0, {25, 17, 26, 45, 50, 15, 3, 52, 13, 9}, 49, 147203, 17718},
      {12345, 12345, {36, 17, 23, 42, 46, 49, 26, 42, 40, 6}, 26, 137149, 9638},
      {32767, 32767, {47, 40, 27, 10, 48, 12, 26, 42, 21, 14}, 52, 144470, 24300},
  };
  TestTable t;
  for (const Case& c : cases) {
    SCOPED_TRACE("game " + std::to_string(c.game));
    // Stays empty if the script does not run, and an empty optional equals no seed.
    std::optional<uint32_t> seedAtClose;
    t.windows.misch = [&](TMisch& d) {
      d.FormActivate();
      d.Spielnummer.SetValue(c.game);
      d.OKBtnClick();
      // Read after the OK click, because activation had put the proposal's seed there.
      seedAtClose = d.Seed;
      return TModalResult::mrOk;
    };
    t.TheGame().Mische();
    EXPECT_EQ(seedAtClose, c.seed);
    EXPECT_EQ(t.TheGame().Current.GameNumber, c.game);
    const auto f = Faces(t);
    for (int col = 1; col <= 10; ++col) EXPECT_EQ(f[col], c.row1[col - 1]) << "column " << col;
    EXPECT_EQ(f[51], c.stock51);
    EXPECT_EQ(Checksum(f), c.checksum);
    // Comes last, since it replaces the dialog script and moves the generator on.
    EXPECT_EQ(NextProposal(t), c.proposal);
  }
}

TEST(Deal, SameNumberGivesTheSameFacesInTheSamePlaces) {
  TestTable t;
  t.Deal(17);
  const auto first = Faces(t);
  // Another game in between, so the second deal of 17 has to rebuild the table and cannot pass by
  // leaving it as it was.
  t.Deal(-5);
  EXPECT_NE(Faces(t), first);
  t.Deal(17);
  EXPECT_EQ(Faces(t), first);
  for (int i = 1; i <= 104; ++i) {
    // The deal fills row by row: card 37 has 36 / 10 + 1 = 4 and 36 % 10 + 1 = 7, so row 4, column
    // 7. Cards still in the stock have row and column 0.
    const CellPos want = i <= 50 ? CellPos{(i - 1) / 10 + 1, (i - 1) % 10 + 1} : CellPos{0, 0};
    EXPECT_EQ(t.T().CardPos[i], want) << "card " << i;
  }
}

// The table right after a deal, in both layouts; pixel positions come from the layout's own metrics.
TEST(Deal, TableAfterADeal) {
  // The steps are the pixel distance from one column or row to the next, the other two the
  // position of the first. Card 37 in row 4, column 7 lies at 6 * 88 + 16 = 544 and 3 * 32 + 4 =
  // 100 in the wide layout, at 426 and 73 in the narrow one.
  struct Case {
    bool narrow;
    int colStep, colLeft, rowStep, rowTop;
    int32_t game;
    const char* caption;
  };
  const std::vector<Case> cases = {
      {false, 88, 16, 32, 4, 17, "Tarmelune 17"},
      {true, 71, 0, 24, 1, -5, "Tarmelune -5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TestTable t;
    if (c.narrow) t.form->engeAuslage1->Click();
    // Leftovers of an earlier game that the deal must reset or keep.
    t.Deal(3);
    t.TheGame().Current.MoveCount = 12;
    t.form->Zugzahllabel->SetCaption("12");
    t.TheGame().Stats.Wins = 4;
    t.T().FamiliesDone = 2;
    // Marks column 4 as fanned and, on the next line, column 9 as having no top card, so the deal
    // has something to put right in both.
    t.T().ColumnFan[4] = FanState{19, true};
    t.T().ColumnTop[9] = 0;
    t.Deal(c.game);

    Table& tab = t.T();
    const auto& z = t.form->ZOrder();
    // The place of a card in the form's drawing order; a higher index lies further up.
    auto zpos = [&](int card) { return std::find(z.begin(), z.end(), t.form->Cards[card]) - z.begin(); };
    for (int i = 1; i <= 50; ++i) {
      const int r = (i - 1) / 10 + 1, col = (i - 1) % 10 + 1;
      const TCard* s = t.form->Cards[i];
      // Grid and CardPos hold the same fact in both directions and must agree after every deal.
      EXPECT_EQ(tab.Grid[r][col], i);
      EXPECT_EQ(tab.CardPos[i], (CellPos{r, col}));
      EXPECT_EQ(s->Left, (col - 1) * c.colStep + c.colLeft) << "card " << i;
      EXPECT_EQ(s->Top, (r - 1) * c.rowStep + c.rowTop) << "card " << i;
      EXPECT_TRUE(s->Visible) << "card " << i;
      if (i > 1) {
        EXPECT_GT(zpos(i), zpos(i - 1)) << "card " << i << " must lie above the card dealt before it";
      }
    }
    // Counts the used cells over all rows, since a card number left from the earlier game below
    // row 5 would not show in the loop above.
    int cellsUsed = 0;
    for (int r = 1; r <= Table::MaxRows; ++r)
      for (int col = 1; col <= 10; ++col) cellsUsed += tab.Grid[r][col] != 0;
    EXPECT_EQ(cellsUsed, 50);
    for (int i = 51; i <= 104; ++i) {
      EXPECT_FALSE(t.form->Cards[i]->Visible) << "card " << i;
      EXPECT_EQ(tab.CardPos[i], (CellPos{0, 0})) << "card " << i;
    }
    // 104 cards are two full packs, so each of the 52 faces must turn up twice.
    std::array<int, 53> perFace{};
    for (int i = 1; i <= 104; ++i) {
      const TCard* s = t.form->Cards[i];
      EXPECT_TRUE(s->Enabled) << "card " << i;
      EXPECT_FALSE(s->Marked) << "card " << i;
      // Fatal, because the value is used as an index into perFace just below.
      ASSERT_GE(s->CardValue, 1);
      ASSERT_LE(s->CardValue, 52);
      ++perFace[s->CardValue];
      EXPECT_EQ(13 * s->Suit + s->Rank, s->CardValue) << "card " << i;
    }
    for (int v = 1; v <= 52; ++v) EXPECT_EQ(perFace[v], 2) << "face " << v;
    for (int col = 1; col <= 10; ++col) {
      EXPECT_FALSE(tab.ColumnFan[col].Fanned) << "column " << col;
      EXPECT_EQ(tab.ColumnFan[col].FanRow, 19) << "column " << col;
      // The top card of a column is the one at its open end: after the deal that is row 5, cards
      // 41 to 50.
      EXPECT_EQ(tab.ColumnTop[col], 40 + col);
    }
    EXPECT_TRUE(t.form->Kartenstapel->Visible);
    EXPECT_EQ(tab.StockNext, 51);
    // 104 cards less the 50 on the table.
    EXPECT_EQ(t.form->Stapelzahl->Caption, "54");
    EXPECT_EQ(tab.FamiliesDone, 0);
    EXPECT_EQ(tab.StashDepth, 0);
    EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
    EXPECT_EQ(t.TheGame().Current.MoveCount, 0);
    EXPECT_EQ(t.form->Zugzahllabel->Caption, "12");  // until the first counted move of the new game
    EXPECT_EQ(t.TheGame().Stats.Wins, 4);
    EXPECT_FALSE(t.form->zurcknehmen1->IsEnabled());
    EXPECT_TRUE(Steps(t.TheGame().Steps).empty());
    EXPECT_EQ(t.form->Caption, c.caption);
    EXPECT_FALSE(t.form->Label2->Visible);
    EXPECT_FALSE(t.form->Image1->Visible);
    EXPECT_TRUE(t.TheGame().Current.GameActive);
  }
}

// A selected run, with or without pieces that an extended move parked, leaves nothing behind in the next game.
TEST(Deal, NewDealEndsASelection) {
  for (bool parked : {false, true}) {
    SCOPED_TRACE(parked ? "with parked pieces" : "plain run");
    TestTable t;
    t.Deal(17);
    // Column 7 ends in the hearts 4 (card 37) and 3 (card 47): a free run of two.
    t.Click(t.CX(37), t.CY(37));
    // Fatal, because without a selection the deal below would have nothing to end.
    ASSERT_EQ(t.TheGame().Taken.SelectedCard, 37);
    ASSERT_TRUE(t.form->Cards[37]->Marked);
    ASSERT_TRUE(t.form->Cards[47]->Marked);
    if (parked) {
      // The stash is filled by hand here. Its entries count from 1, and StashDepth has to match
      // the number filled in.
      t.T().Stash[1] = StashEntry{5, 2, 0};
      t.T().Stash[2] = StashEntry{5, 3, 0};
      t.T().StashDepth = 2;
    }
    // The same number again, so each card returns to the place it had before the selection.
    t.Deal(17);
    EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
    EXPECT_EQ(t.T().StashDepth, 0);
    for (int i = 1; i <= 104; ++i) {
      EXPECT_FALSE(t.form->Cards[i]->Marked) << "card " << i;
      EXPECT_TRUE(t.form->Cards[i]->Enabled) << "card " << i;
    }
    for (int i = 1; i <= 50; ++i) EXPECT_EQ(t.T().CardPos[i], (CellPos{(i - 1) / 10 + 1, (i - 1) % 10 + 1}));
  }
}

// Which ends of the dialog count the running game as lost.
TEST(Deal, LossCounting) {
  // gameAfter is the game that must be on the table after the dialog, and lossesAdded how far the
  // loss count must have moved. A retry ignores the typed number, so 23 typed and then Retry still
  // gives 17.
  struct Case {
    const char* name;
    bool running;  // false: the last game was won
    TModalResult result;
    std::optional<int32_t> typed;
    int32_t gameAfter;
    int lossesAdded;
  };
  const std::vector<Case> cases = {
      {"OK while running", true, TModalResult::mrOk, 23, 23, 1},
      {"OK with the same number while running", true, TModalResult::mrOk, 17, 17, 1},
      {"Retry while running", true, TModalResult::mrRetry, 23, 17, 0},
      {"OK after a win", false, TModalResult::mrOk, 23, 23, 0},
      {"Retry after a win", false, TModalResult::mrRetry, std::nullopt, 17, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTable t;
    // Dealt just to learn which faces are expected at the end; game 17 then becomes the current
    // one.
    t.Deal(c.gameAfter);
    const auto expectedFaces = Faces(t);
    t.Deal(17);
    t.TheGame().Current.GameActive = c.running;
    // Set after the deals, because dealing over a running game counts a loss itself.
    t.TheGame().Stats.Losses = 3;
    // Switched off by hand, so the check below shows that counting a loss is what switches it on
    // again.
    t.form->Statistik1->Enabled = false;

    t.windows.misch = Dialog(c.result, c.typed);
    t.TheGame().Mische();
    EXPECT_EQ(t.TheGame().Current.GameNumber, c.gameAfter);
    EXPECT_TRUE(t.TheGame().Current.GameActive);
    EXPECT_EQ(t.TheGame().Stats.Losses, 3 + c.lossesAdded);
    EXPECT_EQ(t.form->Statistik1->Enabled, c.lossesAdded > 0);
    EXPECT_EQ(Faces(t), expectedFaces);
  }
}

TEST(Deal, CancelChangesNothingButTheGenerator) {
  for (bool running : {true, false}) {
    SCOPED_TRACE(running ? "game running" : "title screen");
    TestTable t;
    if (running) {
      t.Deal(17);
      t.Click(t.CX(37), t.CY(37));
      t.Click(t.CX(41), t.CY(41));  // one move, so there is history to keep
    }
    t.TheGame().Stats.Losses = 3;
    // Take does not read the seed, the one thing a cancelled dialog may change; it is kept
    // separately on the next line.
    const Snapshot before = Take(t);
    const uint32_t seedBefore = t.TheGame().Current.RandomSeed;
    int32_t shown = -1;
    t.windows.misch = [&shown](TMisch& d) {
      d.FormActivate();  // the number field takes the focus and seeds the generator with the proposal
      shown = d.Spielnummer.Value();
      // Changing the number after activation must not reach the generator: the seed at the end is
      // the proposal, not 99.
      d.Spielnummer.SetValue(99);
      return TModalResult::mrCancel;
    };
    t.TheGame().Mische();
    EXPECT_TRUE(Take(t) == before);
    EXPECT_NE(t.TheGame().Current.RandomSeed, seedBefore);
    EXPECT_EQ(t.TheGame().Current.RandomSeed, static_cast<uint32_t>(shown));
  }
}

// ---- the dialog model ----

TEST(MischSpinEdit, ReadsItsTextAsAClampedDecimal) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Text that is no number reads as the lower limit, so Value() alone cannot tell "abc" from
  // "-32768". A number too large for the range goes to the limit on its own side.
  const std::vector<Case> cases = {
      {"17", 17},
      {"-5", -5},
      {"0", 0},
      {"-32768", -32768},
      {"32767", 32767},
      {"40000", 32767},
      {"-40000", -32768},
      {"+5", 5},
      {"0017", 17},
      {"-0017", -17},
      {"-0", 0},
      // out of range clamps however many digits there are, also past 32 and 64 bits
      {"4294967313", 32767},            // 2^32 + 17
      {"9223372036854775807", 32767},   // 2^63 - 1
      {"9223372036854775808", 32767},   // 2^63
      {"18446744073709551633", 32767},  // 2^64 + 17
      {"99999999999999999999", 32767},
      {"123456789012345678901234567890", 32767},
      {"+123456789012345678901234567890", 32767},
      {"-4294967313", -32768},
      {"-9223372036854775809", -32768},
      {"-123456789012345678901234567890", -32768},
      {"000000000000000000000000000017", 17},
      // not an integer: only one optional sign, then digits only
      {"+-1", -32768},
      {"-+1", -32768},
      {"--1", -32768},
      {"++1", -32768},
      {" 17 ", -32768},
      {" 17", -32768},
      {"17 ", -32768},
      {"- 1", -32768},
      {"abc", -32768},
      {"", -32768},
      {"12x", -32768},
      {"1.5", -32768},
      {"1e3", -32768},
      {"0x10", -32768},
      {"-", -32768},
      {"+", -32768},
      {"\xEF\xBC\x91\xEF\xBC\x97", -32768},  // fullwidth digits
  };
  for (const Case& c : cases) {
    TSpinEdit e;
    // Assigned directly, without SetValue and its clamping, as typing would leave it.
    e.Text = c.text;
    EXPECT_EQ(e.Value(), c.value) << '"' << c.text << '"';
  }
}

// SetValue clamps before it writes the text, while typed text is put in order when the field is
// left: "+5" becomes "5", and "abc" becomes "-32768".
TEST(MischSpinEdit, SetValueAndLeavingTheFieldClamp) {
  struct Case {
    int32_t set;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{40000, "32767"}, {-40000, "-32768"}, {-5, "-5"}, {INT32_MIN, "-32768"}}) {
    TSpinEdit e;
    e.SetValue(c.set);
    EXPECT_EQ(e.Text, c.text) << c.set;
  }
  struct Typed {
    const char* typed;
    const char* after;
  };
  for (const Typed& c : std::vector<Typed>{{"40000", "32767"},
                                           {"-99999", "-32768"},
                                           {"abc", "-32768"},
                                           {"+-1", "-32768"},
                                           {"123456789012345678901234567890", "32767"},
                                           {"+5", "5"}}) {
    TSpinEdit e;
    e.Text = c.typed;
    e.Exit();
    EXPECT_EQ(e.Text, c.after) << c.typed;
  }
}

TEST(MischDialog, RetryButtonFollowsTheLastNonZeroGame) {
  int32_t game = 0;
  // The dialog refers to this variable and does not copy it: the assignments below show up at the
  // next FormActivate. The variable must therefore outlive the dialog.
  TMisch d(game);
  d.Spielnummer.SetValue(321);
  d.FormActivate();
  EXPECT_EQ(d.Seed, 321u);  // the number field took the focus
  EXPECT_FALSE(d.WiederholenBtn.Enabled);
  EXPECT_EQ(d.WiederholenBtn.Caption, "Spiel  &Wiederholen");

  game = 17;
  d.FormActivate();
  EXPECT_TRUE(d.WiederholenBtn.Enabled);
  EXPECT_EQ(d.WiederholenBtn.Caption, "Spiel 17  &Wiederholen");

  // Game 0 leaves button and caption as the last non-zero game set them.
  game = 0;
  d.FormActivate();
  EXPECT_TRUE(d.WiederholenBtn.Enabled);
  EXPECT_EQ(d.WiederholenBtn.Caption, "Spiel 17  &Wiederholen");

  game = -5;
  d.FormActivate();
  EXPECT_EQ(d.WiederholenBtn.Caption, "Spiel -5  &Wiederholen");
}

TEST(MischDialog, ButtonsSeedTheGeneratorAsTwosComplement) {
  int32_t game = -32768;
  TMisch d(game);
  // A value that none of the clicks below produces, so a click that does nothing is noticed.
  d.Seed = 7;
  d.Spielnummer.Text = "-1";
  d.OKBtnClick();
  // -1 as an unsigned 32-bit value is 2^32 - 1.
  EXPECT_EQ(d.Seed, 4294967295u);
  d.Spielnummer.Text = "kein";
  d.OKBtnClick();
  EXPECT_EQ(d.Seed, 4294934528u);  // not a number reads as -32768
  d.Spielnummer.Text = "40000";
  d.OKBtnClick();
  EXPECT_EQ(d.Seed, 32767u);

  d.Spielnummer.SetValue(5);
  // Retry puts the number of the current game back over the typed 5 and then seeds from it.
  d.WiederholenBtnClick();
  EXPECT_EQ(d.Spielnummer.Value(), -32768);
  EXPECT_EQ(d.Seed, 4294934528u);
}

TEST(MischDialog, RetryAfterGame0ReplaysGame0) {
  TestTable t;
  t.Deal(0);
  const auto game0 = Faces(t);
  // Starts as true, so the test also fails if the script does not run.
  bool retryEnabledBeforeAnyNumber = true;
  t.windows.misch = [&](TMisch& d) {
    d.FormActivate();
    retryEnabledBeforeAnyNumber = d.WiederholenBtn.Enabled;
    return TModalResult::mrCancel;
  };
  t.TheGame().Mische();
  EXPECT_FALSE(retryEnabledBeforeAnyNumber);  // game 0 does not enable it

  // Game 17 enables the button and sets its caption; game 0 after it changes neither, although it
  // is now the game that Retry repeats.
  t.Deal(17);
  t.Deal(0);
  std::string retryCaption;
  t.windows.misch = [&](TMisch& d) {
    d.FormActivate();
    retryCaption = d.WiederholenBtn.Caption;
    d.WiederholenBtnClick();
    return TModalResult::mrRetry;
  };
  t.TheGame().Mische();
  EXPECT_EQ(retryCaption, "Spiel 17  &Wiederholen");
  EXPECT_EQ(t.TheGame().Current.GameNumber, 0);
  EXPECT_EQ(t.form->Caption, "Tarmelune 0");
  EXPECT_EQ(Faces(t), game0);
}

// ---- the move history ----

TEST(History, RecordAndClearKeepTheEmptyTail) {
  TestTable t;
  t.Deal(17);
  EXPECT_TRUE(Steps(t.TheGame().Steps).empty());
  EXPECT_FALSE(t.form->zurcknehmen1->IsEnabled());

  // The history takes any numbers here; no card has to move. The game's RecordMove also enables
  // the menu item for taking back.
  t.TheGame().RecordMove(51, 0, 0);
  EXPECT_TRUE(t.form->zurcknehmen1->IsEnabled());
  t.TheGame().RecordMove(37, 7, 1);
  t.TheGame().RecordMove(104, 10, 18);
  EXPECT_EQ(Steps(t.TheGame().Steps), (std::vector<Step>{{51, 0, 0}, {37, 7, 1}, {104, 10, 18}}));

  t.TheGame().ClearHistory();
  const History& h = t.TheGame().Steps;
  EXPECT_TRUE(Steps(h).empty());
  // An empty history still has one node, the tail, and both ends point to it.
  EXPECT_EQ(h.HistoryFirst, h.HistoryCur);
  EXPECT_EQ(h.HistoryCur->Prev, nullptr);
  EXPECT_FALSE(t.form->zurcknehmen1->IsEnabled());

  // Gives the deal on the next line something to clear.
  t.TheGame().RecordMove(60, 0, 0);
  t.Deal(17);  // a new game starts with nothing to take back
  EXPECT_TRUE(Steps(t.TheGame().Steps).empty());
  EXPECT_FALSE(t.form->zurcknehmen1->IsEnabled());
}

TEST(History, TakeBackReturnsTheLatestStepUntilEmpty) {
  History h;
  EXPECT_FALSE(h.TakeBack()) << "an empty history gives nothing back";
  EXPECT_TRUE(h.Empty());
  const std::vector<Step> steps = {{51, 0, 0}, {37, 7, 1}, {92, 4, 13}};
  for (const Step& s : steps) h.RecordMove(core::Step::Recorded(s.Card, s.From, s.To, 0));
  // left is the number of steps still recorded. With 3 left, the step at index 2 comes back and
  // the first two must remain.
  for (size_t left = steps.size(); left > 0; --left) {
    const HistoryNode back = h.TakeBack().value();
    EXPECT_EQ((Step{back.Step.card, back.Step.from, back.Step.Target()}), steps[left - 1]);
    // The node handed back is cut off from the list, so nothing can be reached through its links.
    EXPECT_EQ(back.Prev, nullptr);
    EXPECT_EQ(back.Next, nullptr);
    EXPECT_EQ(Steps(h), std::vector<Step>(steps.begin(), steps.begin() + static_cast<long>(left) - 1));
  }
  EXPECT_TRUE(h.Empty());
  EXPECT_FALSE(h.TakeBack());
  EXPECT_EQ(h.HistoryFirst, h.HistoryCur);
  h.RecordMove(core::Step::Recorded(61, 0, 0, 0));  // the list grows again from the emptied tail
  EXPECT_EQ(Steps(h), (std::vector<Step>{{61, 0, 0}}));
}

// Every change of the history tells itself apart from the history before, also where a step taken back and another
// recorded in its place leave the end of the list at the same address, which a freed node's memory allows.
TEST(History, EveryChangeIsToldApart) {
  History h;
  // Starts with the number of the empty history, so returning to that state must give a new number
  // too.
  std::vector<uint64_t> seen = {h.Changes()};
  const auto changed = [&h, &seen] {
    // Compares with all the numbers seen so far, not just the last one, so a value that is used
    // again later is caught.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), h.Changes()), 0);
    seen.push_back(h.Changes());
  };
  h.RecordMove(core::Step::Recorded(51, 0, 0, 0));
  changed();
  h.RecordMove(core::Step::Recorded(37, 7, 1, 0));
  changed();
  h.TakeBack();
  changed();
  // Differs from the step just taken back in its target alone, and the list has the same length as
  // before.
  h.RecordMove(core::Step::Recorded(37, 7, 2, 0));
  changed();
  h.ClearHistory();
  changed();
  h.TakeBack();  // nothing to take back: nothing changed
  EXPECT_EQ(h.Changes(), seen.back());
}

// A move of a run records its head, source and target; it is counted only while the count is not negative.
TEST(History, RunMoveIsRecordedAndCounted) {
  struct Case {
    int32_t countBefore, countAfter;
    const char* label;
  };
  for (const Case& c : std::vector<Case>{{0, 1, "1"}, {-500, -500, "x"}}) {
    SCOPED_TRACE(c.countBefore);
    TestTable t;
    t.Deal(17);
    t.TheGame().Current.MoveCount = c.countBefore;
    // A text that no count gives, so it shows whether the label was written: it becomes "1" when
    // the move counts and stays "x" at -500.
    t.form->Zugzahllabel->SetCaption("x");
    t.Click(t.CX(37), t.CY(37));  // hearts 4 and 3 of column 7
    t.Click(t.CX(41), t.CY(41));  // onto the diamonds 5 of column 1
    // Column 1 held rows 1 to 5 after the deal, so the head of the run lands in row 6.
    ASSERT_EQ(t.T().Cell(6, 1), 37);
    // Two cards moved, but the run is a single step.
    EXPECT_EQ(Steps(t.TheGame().Steps), (std::vector<Step>{{37, 7, 1}}));
    EXPECT_TRUE(t.form->zurcknehmen1->IsEnabled());
    EXPECT_EQ(t.TheGame().Current.MoveCount, c.countAfter);
    EXPECT_EQ(t.form->Zugzahllabel->Caption, c.label);
  }
}

TEST(History, StockDealThatDealsNothingIsStillRecorded) {
  TestTable t;
  t.Deal(17);
  t.ClearTable();
  t.T().StockNext = 51;  // cards 51..104 wait hidden in the stock, every column is empty
  // With this option off, the stock gives no card to an empty column, and here every column is
  // empty.
  t.form->auchaufLeer->Checked = false;
  // Removes whatever was recorded before, so the click below accounts for the whole list.
  t.TheGame().ClearHistory();

  t.form->KartenstapelClick(t.form->Kartenstapel);
  // A stock deal is recorded as the next stock card with source and target 0. Since no card was
  // dealt, that is still 51, and StockNext must not have moved.
  EXPECT_EQ(Steps(t.TheGame().Steps), (std::vector<Step>{{51, 0, 0}}));
  EXPECT_TRUE(t.form->zurcknehmen1->IsEnabled());
  EXPECT_EQ(t.T().StockNext, 51);
  EXPECT_EQ(t.form->Stapelzahl->Caption, "54");
  EXPECT_TRUE(t.form->Kartenstapel->Visible);
  for (int i = 1; i <= 104; ++i) EXPECT_FALSE(t.form->Cards[i]->Visible) << "card " << i;
}
