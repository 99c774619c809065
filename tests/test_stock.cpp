// Tests of stock deals, the removal of completed families, the won game and one whole game played by pointer.
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// The rank is the index into the names, with an empty entry for 0 because ranks start at 1.
// Face('h', 12) gives "hD" and Face('s', 10) gives "s10". Ranks outside 0 to 13 would read past
// the table.
std::string Face(char suit, int rank) {
  static const char* const names[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "B", "D", "K"};
  return std::string(1, suit) + names[rank];
}

// The cards of one suit from rank `from` down to rank `to`.
std::vector<std::string> Family(char suit, int from = 13, int to = 1) {
  // With the defaults this is a complete family of thirteen faces in the order they lie in a
  // column, King first. A `from` below `to` gives an empty list.
  std::vector<std::string> faces;
  for (int r = from; r >= to; --r) faces.push_back(Face(suit, r));
  return faces;
}

// Gives the stock the faces in dealing order on the last card numbers and points the stock at the first of them.
void LoadStock(TestTable& t, const std::vector<std::string>& faces) {
  // The faces end on card 104: ten of them take the cards 95 to 104. An empty list gives 105,
  // which is how an exhausted stock looks. The cards laid in columns must stay below `first`, or
  // they would get new faces.
  const int32_t first = 105 - static_cast<int32_t>(faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    t.T().SetFace(first + static_cast<int32_t>(i), FaceValue(faces[i]));
  }
  t.T().StockNext = first;
}

// The coordinates are looked up at each call, so a card that moved since the last click is hit at
// its new place.
void ClickCard(TestTable& t, int32_t card) { t.Click(t.CX(card), t.CY(card)); }
void DoubleClickCard(TestTable& t, int32_t card) { t.DoubleClick(t.CX(card), t.CY(card)); }

void ClickStock(TestTable& t) {
  // Index 105 is the sprite of the stock itself, one past the 104 playing cards. Its position is
  // read even when it is hidden, which lets a test click where the stock used to be.
  const TCard* stock = t.form->Cards[105];
  t.Click(stock->Left + 35, stock->Top + 40);
}

// A click on the foundation area where the first removed family lies, if any: removed cards let it through.
void ClickFoundationArea(TestTable& t) {
  const int x = t.form->Fertigbereich->Left + 30, y = t.form->Fertigbereich->Top + 20;
  // Makes sure no enabled card covers the spot, as the click would otherwise go to that card. A
  // failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(t.form->ControlAt(x, y), t.form->Fertigbereich);
  t.Click(x, y);
}

// Clicks the label behind a column instead of a card. In an occupied column the point lies 10
// pixels below the lower edge of the last card, in an empty one 10 pixels below the top of the
// label.
void ClickPlace(TestTable& t, int32_t col) {
  const vcl::TLabel* place = t.form->Places[col];
  const int32_t top = t.T().ColumnTop[col];
  const int x = place->Left + 8 + 35;
  const int y = top ? t.form->Cards[top]->Top + TCard::CardHeight + 10 : place->Top + 10;
  ASSERT_EQ(t.form->ControlAt(x, y), place);
  t.Click(x, y);
}

// HistoryCur stands just behind the newest step that counts, so the walk stops before it. The
// result is a list of copies in the order the steps were made, and it is empty when HistoryCur is
// the first node.
std::vector<HistoryNode> Steps(const History& h) {
  std::vector<HistoryNode> steps;
  for (const HistoryNode* n = h.HistoryFirst; n != nullptr && n != h.HistoryCur; n = n->Next) steps.push_back(*n);
  return steps;
}

// A higher index lies further on top. A control missing from the list gets the size of the list
// and would seem to lie above everything.
int64_t ZIndex(const TestTable& t, const vcl::TControl* c) {
  const auto& z = t.form->ZOrder();
  return std::find(z.begin(), z.end(), c) - z.begin();
}

// `except` names one card that may lie higher. Its default 0 excludes none, since cards count from
// 1. The stock sprite 105 is not looked at.
bool AboveAllCards(const TestTable& t, const vcl::TControl* c, int32_t except = 0) {
  for (int32_t i = 1; i <= 104; ++i)
    if (t.form->Cards[i] != c && i != except && ZIndex(t, t.form->Cards[i]) > ZIndex(t, c)) return false;
  return true;
}

int MarkedCount(const TestTable& t) {
  int n = 0;
  for (int32_t i = 1; i <= 104; ++i) n += t.form->Cards[i]->Marked ? 1 : 0;
  return n;
}

// Checks that the family laid from `king` (King) to `king` + 12 (Ace) lies as the k-th removed family.
void ExpectInFoundation(TestTable& t, int32_t king, int32_t k, int32_t stockLeft, int32_t top) {
  for (int32_t i = 1; i <= 13; ++i) {
    // `i` is the rank and the numbers run against it: with the King on card 2, rank 13 is card 2
    // and rank 1, the Ace, is card 14.
    const int32_t card = king + 13 - i;
    SCOPED_TRACE("family " + std::to_string(k) + ", rank " + std::to_string(i));
    // Cells in the foundation are negative so that they cannot be mistaken for a column: the row
    // is minus the rank and the column minus the number of the family. The Ace of the second
    // family is at {-1, -2}.
    EXPECT_EQ(t.T().CardPos[card], (CellPos{-i, -k}));
    EXPECT_EQ(t.T().Foundation[i][k], card);
    const TCard* sprite = t.form->Cards[card];
    EXPECT_FALSE(sprite->Enabled);
    EXPECT_FALSE(sprite->Marked);
    EXPECT_TRUE(sprite->Visible);
    // Each card is shifted by its rank, so the Ace lies 1 pixel and the King 13 pixels to the
    // right of `stockLeft`.
    EXPECT_EQ(sprite->Left, stockLeft + i);
    EXPECT_EQ(sprite->Top, top);
    if (i < 13) {
      EXPECT_LT(ZIndex(t, sprite), ZIndex(t, t.form->Cards[king])) << "the King lies on top";
    }
  }
}

// ---------------------------------------------------------------- stock deals

TEST(StockDeal, SixDealsOntoTenColumnsThenTheStockIsGone) {
  TestTable t;
  t.Deal(1);
  // The opening layout uses the cards 1 to 50, five in each column. The other 54 give five full
  // deals and a last one of four.
  ASSERT_EQ(t.T().StockNext, 51);
  const std::vector<int32_t> dealt = {10, 10, 10, 10, 10, 4};
  const std::vector<std::string> left = {"44", "34", "24", "14", "4", "0"};
  for (size_t d = 0; d < dealt.size(); ++d) {
    SCOPED_TRACE("deal " + std::to_string(d + 1));
    ASSERT_TRUE(t.form->Cards[105]->Visible);
    // Read before the click, since the deal moves StockNext on. The cards of this deal are then
    // `first`, `first + 1` and so on, from column 1 to the right.
    const int32_t first = t.T().StockNext;
    ClickStock(t);
    EXPECT_EQ(t.T().StockNext - first, dealt[d]);
    for (int32_t i = 0; i < dealt[d]; ++i) {
      // Every column holds five cards plus one for each earlier deal.
      EXPECT_EQ(t.T().CardPos[first + i], (CellPos{6 + static_cast<int32_t>(d), i + 1}));
      EXPECT_EQ(t.T().ColumnTop[i + 1], first + i);
      EXPECT_TRUE(t.form->Cards[first + i]->Visible);
    }
    EXPECT_EQ(t.form->Stapelzahl->Caption, left[d]);
  }
  EXPECT_EQ(t.T().StockNext, 105);
  EXPECT_FALSE(t.form->Cards[105]->Visible);

  std::vector<HistoryNode> steps = Steps(t.TheGame().Steps);
  ASSERT_EQ(steps.size(), 6u);
  for (size_t d = 0; d < steps.size(); ++d) {
    // The first cards of the deals are 51, 61, 71, 81, 91 and 101. Together with 0 for both source
    // and target this is what tells a deal from a move in the history.
    EXPECT_EQ(steps[d].Step.card, 51 + 10 * static_cast<int>(d)) << "a deal is recorded by its first card";
    EXPECT_EQ(steps[d].Step.from, 0);
    EXPECT_EQ(steps[d].Step.Target(), 0);
  }
  // The hidden stock takes no more clicks.
  ClickStock(t);
  EXPECT_EQ(t.T().StockNext, 105);
  EXPECT_EQ(Steps(t.TheGame().Steps).size(), 6u);
}

TEST(StockDeal, DealIsNoMoveClearsTheRemarkAndCancelsTheSelection) {
  TestTable t;
  t.Deal(1);
  // A count other than zero is needed here, or a deal that reset it would look the same as one
  // that left it alone.
  t.TheGame().Current.MoveCount = 3;
  t.form->Zugzahllabel->SetCaption("3");
  ClickCard(t, 41);  // the last card of column 1
  ASSERT_EQ(t.TheGame().Taken.SelectedCard, 41);
  t.form->Remark("die passt nicht", RemarkSound::Refusal);
  // Drops the sounds of the selection and the remark, so the list checked below holds only what
  // the deal plays.
  t.sound.played.clear();

  ClickStock(t);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_FALSE(t.form->Cards[41]->Marked);
  // Card 51 now covers card 41, the one that was selected. A selection kept through the deal would
  // hold a card that is no longer free.
  EXPECT_EQ(t.T().ColumnTop[1], 51);
  EXPECT_EQ(t.form->Bemerkung->Caption, "");
  EXPECT_EQ(t.sound.played, std::vector<std::string>{"menu-click"});
  EXPECT_EQ(t.TheGame().Current.MoveCount, 3);
  EXPECT_EQ(t.form->Zugzahllabel->Caption, "3");
  ASSERT_FALSE(t.TheGame().Steps.Empty());
  // HistoryCur stands behind the newest step, so Prev leads to it. The check for an empty history
  // has to come first because there would be no such step.
  const HistoryNode* step = t.TheGame().Steps.HistoryCur->Prev;
  EXPECT_EQ(step->Step.card, 51);
  EXPECT_EQ(step->Step.from, 0);
  EXPECT_EQ(step->Step.Target(), 0);
}

TEST(StockDeal, EmptyColumnsAreServedOnlyWithTheOption) {
  struct Case {
    const char* name;
    std::vector<int32_t> occupied;
    bool auchaufLeer;
    std::vector<CellPos> cells;  // where the dealt cards land, in dealing order
  };
  const std::vector<Case> cases = {
      {"three empty columns skipped",
       {1, 3, 4, 6, 7, 8, 10},
       false,
       {{2, 1}, {2, 3}, {2, 4}, {2, 6}, {2, 7}, {2, 8}, {2, 10}}},
      {"empty columns served at row 1",
       {1, 3, 4, 6, 7, 8, 10},
       true,
       {{2, 1}, {1, 2}, {2, 3}, {2, 4}, {1, 5}, {2, 6}, {2, 7}, {2, 8}, {1, 9}, {2, 10}}},
      {"all empty: nothing dealt", {}, false, {}},
      {"all empty with the option",
       {},
       true,
       {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTable t;
    t.ClearTable();
    // The click switches the option from its default, and the assertion that follows confirms both
    // states before anything is dealt.
    if (c.auchaufLeer) t.form->auchaufLeer->Click();
    ASSERT_EQ(t.form->auchaufLeer->Checked, c.auchaufLeer);
    int32_t card = 1;
    // Each occupied column gets a single c5, numbered from card 1 up. A card dealt there lands in
    // row 2, while one dealt to an empty column lands in row 1.
    for (int32_t col : c.occupied) t.SetColumn(col, {"c5"}, card++);
    LoadStock(t, {"h9", "h8", "h7", "h6", "h5", "h4", "h3", "h2", "hA", "s9"});
    ClickCard(t, 1);  // a selection, when there is a card to select
    t.sound.played.clear();

    ClickStock(t);
    // The ten stock cards start at 95. With three columns skipped, seven are laid, StockNext
    // becomes 102 and the caption shows 3.
    EXPECT_EQ(t.T().StockNext, 95 + static_cast<int32_t>(c.cells.size()));
    EXPECT_EQ(t.form->Stapelzahl->Caption, std::to_string(10 - c.cells.size()));
    for (size_t i = 0; i < c.cells.size(); ++i) {
      const int32_t dealt = 95 + static_cast<int32_t>(i);
      EXPECT_EQ(t.T().CardPos[dealt], c.cells[i]) << "card " << dealt;
      // Columns are 88 pixels apart starting at 16, rows 32 apart starting at 4. The cell {2, 3}
      // is therefore at left 192, top 36.
      EXPECT_EQ(t.form->Cards[dealt]->Left, 16 + 88 * (c.cells[i].Col - 1));
      EXPECT_EQ(t.form->Cards[dealt]->Top, 4 + 32 * (c.cells[i].Row - 1));
    }
    // After a full deal the next number would be 105, which is the stock sprite and not a card, so
    // the check is only made when cards are left.
    if (c.cells.size() < 10) {
      EXPECT_EQ(t.T().CardPos[95 + static_cast<int32_t>(c.cells.size())], (CellPos{0, 0})) << "the rest stays";
    }
    // Even a deal that lays nothing is recorded, cancels the selection and clears the line.
    ASSERT_FALSE(t.TheGame().Steps.Empty());
    // The step names the first card of the stock at the time of the click. It is 95 even when no
    // column took a card, so the card in a recorded deal need not have been laid.
    EXPECT_EQ(t.TheGame().Steps.HistoryCur->Prev->Step.card, 95);
    EXPECT_EQ(t.TheGame().Steps.HistoryCur->Prev->Step.Target(), 0);
    EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
    EXPECT_EQ(MarkedCount(t), 0);
    EXPECT_EQ(t.sound.played, std::vector<std::string>{"menu-click"});
  }
}

TEST(StockDeal, ClickWithoutARunningGameStartsANewOne) {
  TestTable t;
  ASSERT_FALSE(t.TheGame().Current.GameActive);
  ClickStock(t);
  EXPECT_EQ(t.windows.log, std::vector<std::string>{"Misch"});
  EXPECT_TRUE(t.TheGame().Current.GameActive);
  // 51 shows that the click only laid out the opening fifty cards. A deal on top of that would
  // have moved StockNext to 61.
  EXPECT_EQ(t.T().StockNext, 51);
  EXPECT_EQ(t.TheGame().Stats.Losses, 0);
  EXPECT_TRUE(t.TheGame().Steps.Empty()) << "starting a game is no deal from the stock";
  EXPECT_TRUE(t.sound.played.empty());
}

// ---------------------------------------------------------------- completed families

// Column 3 holds c5 (card 1) and below it the hearts family, King card 2 .. Ace card 14.
TEST(FamilyRemove, DoubleClickOnAnyCardOfACompleteFamily) {
  // The three clicks cover both ends and the middle: the removal has to find the King and the Ace
  // from whichever card was hit.
  for (int32_t clicked : {2, 8, 14}) {  // the King, the Seven, the Ace
    SCOPED_TRACE("double-click on card " + std::to_string(clicked));
    TestTable t;
    t.ClearTable();
    t.SetColumn(3, {"c5"}, 1);
    // The second call on the same column adds below what is there, so the family takes the rows 2
    // to 14 and c5 stays in row 1.
    t.SetColumn(3, Family('h'), 2);
    t.sound.played.clear();
    DoubleClickCard(t, clicked);

    EXPECT_EQ(t.form->Bemerkung->Caption, "toll, nicht?");
    EXPECT_EQ(t.sound.played, std::vector<std::string>{"dialog-question"});
    EXPECT_EQ(t.T().FamiliesDone, 1);
    ExpectInFoundation(t, 2, 1, 896, 164);
    // The King of the newest family has to lie above all other cards on the table, not just above
    // its own family.
    EXPECT_TRUE(AboveAllCards(t, t.form->Cards[2]));
    EXPECT_EQ(t.T().ColumnTop[3], 1);
    for (int32_t r = 2; r <= 14; ++r) EXPECT_EQ(t.T().Grid[r][3], 0);
    EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
    EXPECT_EQ(t.TheGame().Current.MoveCount, 0) << "a removal is no move";
    const std::vector<HistoryNode> steps = Steps(t.TheGame().Steps);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].Step.card, 2);
    EXPECT_EQ(steps[0].Step.from, 3);
    // Targets above 10 stand for the foundation: 10 plus the number of the family, here 11.
    // Columns use 1 to 10, so one field covers both.
    EXPECT_EQ(steps[0].Step.Target(), 11);
    EXPECT_TRUE(t.TheGame().Current.GameActive);
  }
}

TEST(FamilyRemove, DoubleClickOnAnIncompleteSequenceRemovesNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> column;
    int clicked;  // index into column
    const char* remark;
    std::vector<std::string> sounds;
  };
  std::vector<std::string> twelveHearts = Family('h', 12);
  // A King of another suit on top of twelve hearts. The ranks fit without a gap, so only the
  // comparison of suits can end the run at the Queen.
  std::vector<std::string> underKingOfSpades = {"sK"};
  underKingOfSpades.insert(underKingOfSpades.end(), twelveHearts.begin(), twelveHearts.end());
  std::vector<std::string> cardBelowAce = Family('h');
  cardBelowAce.push_back("c9");
  // The number in the remark is the rank at which the run ends going up from the Ace. In the first
  // case the hearts reach the Seven and the s8 above is of another suit, hence "7". A run that
  // does not end in an Ace gives neither remark nor sound.
  const std::vector<Case> cases = {
      {"chain of one suit ends at a Seven",
       {"s8", "h7", "h6", "h5", "h4", "h3", "h2", "hA"},
       3,
       "Serie geht nur bis 7 statt bis 13",
       {"bell"}},
      {"chain reaches row 1 at a Queen", twelveHearts, 2, "Serie geht nur bis 12 statt bis 13", {"bell"}},
      {"chain reaches row 1 at a Three, clicked on the Ace",
       {"h3", "h2", "hA"},
       2,
       "Serie geht nur bis 3 statt bis 13",
       {"bell"}},
      {"King above is of another suit", underKingOfSpades, 1, "Serie geht nur bis 12 statt bis 13", {"bell"}},
      // Both presses of the double-click find the King not free.
      {"a card lies below the Ace", cardBelowAce, 0, "Karte nicht frei!", {"bell", "bell"}},
      {"free run without an Ace", {"h5", "h4", "h3"}, 0, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTable t;
    t.ClearTable();
    t.SetColumn(4, c.column, 1);
    t.sound.played.clear();
    // The column starts with card 1 while `clicked` counts from 0, so index 3 in the first case is
    // card 4, the h5.
    DoubleClickCard(t, 1 + c.clicked);
    EXPECT_EQ(t.form->Bemerkung->Caption, c.remark);
    EXPECT_EQ(t.sound.played, c.sounds);
    EXPECT_EQ(t.T().FamiliesDone, 0);
    for (int32_t i = 1; i <= static_cast<int32_t>(c.column.size()); ++i) {
      EXPECT_EQ(t.T().CardPos[i], (CellPos{i, 4}));
      EXPECT_TRUE(t.form->Cards[i]->Enabled);
    }
    // The first press of a double-click may select a run. Nothing of that may be left once the
    // removal has been refused.
    EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
    EXPECT_EQ(MarkedCount(t), 0);
    EXPECT_TRUE(t.TheGame().Steps.Empty());
  }
}

TEST(FamilyRemove, FoundationAreaTakesTheSelectedFamily) {
  TestTable t;
  t.ClearTable();
  t.SetColumn(2, Family('s'), 1);
  t.SetColumn(6, {"d3"}, 14);
  t.SetColumn(6, Family('c'), 15);
  ClickCard(t, 1);
  ASSERT_EQ(t.TheGame().Taken.SelectedCard, 1);
  // A complete family picked up by its King gives RunLast 12, one less than its thirteen cards.
  ASSERT_EQ(t.TheGame().Taken.RunLast, 12);
  t.sound.played.clear();
  ClickFoundationArea(t);
  EXPECT_EQ(t.T().FamiliesDone, 1);
  ExpectInFoundation(t, 1, 1, 896, 164);
  EXPECT_EQ(t.T().ColumnTop[2], 0);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_EQ(t.form->Bemerkung->Caption, "toll, nicht?");
  EXPECT_EQ(t.sound.played, std::vector<std::string>{"dialog-question"});

  // The second family is taken by a click that lands on the first one's disabled cards.
  ClickCard(t, 15);
  ClickFoundationArea(t);
  EXPECT_EQ(t.T().FamiliesDone, 2);
  // Each further family lies 32 pixels lower, so the second is at 164 + 32 = 196. The left edge
  // stays the same.
  ExpectInFoundation(t, 15, 2, 896, 196);
  // d3, card 14, was under the clubs family and becomes the last card of its column again.
  EXPECT_EQ(t.T().ColumnTop[6], 14);
  const std::vector<HistoryNode> steps = Steps(t.TheGame().Steps);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].Step.card, 15);
  EXPECT_EQ(steps[1].Step.from, 6);
  EXPECT_EQ(steps[1].Step.Target(), 12);
}

TEST(FamilyRemove, FoundationAreaRefusesWithoutACompleteSelection) {
  // Selecting card 2 takes the Queen down to the Ace, twelve cards of one suit. That is one short
  // of a family although the King lies directly above.
  for (int32_t selected : {0, 2}) {  // nothing, or the Queen-headed run below the King
    SCOPED_TRACE("selected " + std::to_string(selected));
    TestTable t;
    t.ClearTable();
    t.SetColumn(2, Family('s'), 1);
    if (selected) ClickCard(t, selected);
    ASSERT_EQ(t.TheGame().Taken.SelectedCard, selected);
    t.sound.played.clear();
    ClickFoundationArea(t);
    EXPECT_EQ(t.form->Bemerkung->Caption, "die Serie ist nicht fertig");
    EXPECT_EQ(t.sound.played, std::vector<std::string>{"bell"});
    // The refusal also gives up the selection, so the player has to pick the run again. The family
    // itself stays in column 2, where the Ace is still card 13.
    EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
    EXPECT_EQ(MarkedCount(t), 0);
    EXPECT_EQ(t.T().FamiliesDone, 0);
    EXPECT_EQ(t.T().ColumnTop[2], 13);
  }
}

// All eight families, one per column, removed one after the other in either layout.
class FamilyLayout : public ::testing::TestWithParam<bool> {};

TEST_P(FamilyLayout, FirstAndEighthFamilyLieAtTheirPlaces) {
  const bool narrow = GetParam();
  TestTable t;
  // The layout is chosen before any card is laid, so the columns and the foundation are both
  // placed by the same rules.
  if (narrow) t.form->engeAuslage1->Click();
  ASSERT_EQ(t.form->engeAuslage1->Checked, narrow);
  t.ClearTable();
  const std::string suits = "cdhscdhs";
  // Column `col` starts at card 13 * (col - 1) + 1, so the Kings are the cards 1, 14, 27 and so on
  // up to 92 in column 8.
  for (int32_t col = 1; col <= 8; ++col) t.SetColumn(col, Family(suits[col - 1]), 13 * (col - 1) + 1);
  for (int32_t col = 1; col <= 8; ++col) DoubleClickCard(t, 13 * (col - 1) + 1);
  ASSERT_EQ(t.T().FamiliesDone, 8);
  const int32_t stockLeft = narrow ? 711 : 896;
  ExpectInFoundation(t, 1, 1, stockLeft, narrow ? 144 : 164);
  // The families lie 32 pixels apart in the normal layout and 24 in the narrow one: 164 + 7 * 32 =
  // 388 and 144 + 7 * 24 = 312.
  ExpectInFoundation(t, 92, 8, stockLeft, narrow ? 312 : 388);
}

// The last argument names the two runs after their layout, so a failure reads "Narrow" or "Normal"
// and not an index.
INSTANTIATE_TEST_SUITE_P(Family, FamilyLayout, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Narrow" : "Normal"; });

// ---------------------------------------------------------------- the won game

// Seven families are gone; the eighth, hearts on cards 1..13, lies in column 1.
struct LastFamily : TestTable {
  LastFamily() {
    ClearTable();
    SetColumn(1, Family('h'), 1);
    // Only the counter is set. The foundation holds no cards of the first seven families, so tests
    // built on this must not look for them there.
    T().FamiliesDone = 7;
    // Cleared last, so a test finds only the dialogs and sounds that its own clicks caused.
    windows.log.clear();
    sound.played.clear();
  }
};

TEST(WinBooking, EighthFamilyOfACountedGameWinsIt) {
  struct Case {
    const char* name;
    bool askName;
    bool tablesFull;  // every record beats the game, so it enters no table
    std::vector<std::string> dialogs;
    const char* bestText;  // nullptr: not entered
  };
  const std::vector<Case> cases = {
      {"record, information box", false, false, {"InfoBox Neuer Rekord", "Statistik"}, "Nr 1  15.12.2026 14:05"},
      {"record, name asked",
       true,
       false,
       {"InputBox Neuer Rekord|Name eingeben:", "Statistik"},
       "Nr 1  15.12.2026 14:05 - Eva"},
      {"no record", false, true, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LastFamily t;
    // The option decides whether the box for a new record takes a name, so it has to be switched
    // before the winning double-click.
    if (c.askName) t.form->nachnamenfragen->Click();
    t.windows.typedNames = {"Eva"};
    t.TheGame().Current.MoveCount = 42;
    if (c.tablesFull) {
      // With 42 moves the game is worse than 10 in the short table and worse than 500 in the long
      // one, so it is counted as a win but enters neither.
      for (int i = 1; i <= 10; ++i) t.TheGame().Stats.BestGames[i] = {10, "alt"};
      for (int i = 1; i <= 5; ++i) t.TheGame().Stats.LongGames[i] = {500, "alt"};
    }
    // Makes sure the menu item is off at the start, so that finding it on later is the effect of
    // the win.
    ASSERT_FALSE(t.form->Statistik1->Enabled);
    DoubleClickCard(t, 1);

    EXPECT_EQ(t.T().FamiliesDone, 8);
    EXPECT_EQ(t.TheGame().Stats.Wins, 1);
    EXPECT_EQ(t.form->Label2->Caption, "Geschafft!");
    EXPECT_TRUE(t.form->Label2->Visible);
    EXPECT_TRUE(AboveAllCards(t, t.form->Label2));
    EXPECT_EQ(t.form->Bemerkung->Caption, "Geschafft!");
    // The removal sounds first and the win second. The remark line keeps only the later text, so
    // "toll, nicht?" is already replaced.
    EXPECT_EQ(t.sound.played, (std::vector<std::string>{"dialog-question", "desktop-login"}));
    EXPECT_FALSE(t.TheGame().Current.GameActive);
    EXPECT_FALSE(t.form->zurcknehmen1->IsEnabled());
    EXPECT_TRUE(t.form->Statistik1->Enabled);
    // The statistics window opens by itself only after the box for a new record. A win that enters
    // no table shows no dialog.
    EXPECT_EQ(t.windows.log, c.dialogs);
    if (c.bestText) {
      EXPECT_EQ(t.TheGame().Stats.BestGames[1].Moves, 42);
      EXPECT_EQ(t.TheGame().Stats.BestGames[1].Text, c.bestText);
    } else {
      EXPECT_EQ(t.TheGame().Stats.BestGames[1].Text, "alt");
    }
    // The count survives the end of the game, so the table still shows what it was won with.
    EXPECT_EQ(t.TheGame().Current.MoveCount, 42);
  }
}

TEST(WinBooking, EighthFamilyOfAnUncountedGameIsNoWin) {
  LastFamily t;
  // A count of -1 marks a game that is not counted. The family is still removed, but the game goes
  // on and can be taken back, and the short table keeps the 1000 of a free slot.
  t.TheGame().Current.MoveCount = -1;
  DoubleClickCard(t, 1);
  EXPECT_EQ(t.T().FamiliesDone, 8);
  EXPECT_EQ(t.T().ColumnTop[1], 0);
  EXPECT_EQ(t.TheGame().Stats.Wins, 0);
  EXPECT_TRUE(t.TheGame().Current.GameActive);
  EXPECT_TRUE(t.form->zurcknehmen1->IsEnabled());
  EXPECT_FALSE(t.form->Statistik1->Enabled);
  EXPECT_FALSE(t.form->Label2->Visible);
  EXPECT_EQ(t.form->Bemerkung->Caption, "toll, nicht?");
  EXPECT_EQ(t.sound.played, std::vector<std::string>{"dialog-question"});
  EXPECT_TRUE(t.windows.log.empty());
  EXPECT_EQ(t.TheGame().Stats.BestGames[1].Moves, 1000);
}

// A game whose moves are counted may be won without a move (all families laid by the stock); only a negative
// count marks a game that is not counted.
TEST(WinBooking, ACountOfZeroMovesIsCountedAndMinusOneIsNot) {
  for (int32_t moves : {0, -1}) {
    SCOPED_TRACE(moves);
    LastFamily t;
    t.TheGame().Current.MoveCount = moves;
    DoubleClickCard(t, 1);
    const bool won = moves == 0;
    EXPECT_EQ(t.TheGame().Stats.Wins, won ? 1 : 0);
    EXPECT_EQ(t.TheGame().Current.GameActive, !won);
    // Zero moves are a real result that takes place 1, while 1000 is the value of a slot that
    // stayed free.
    EXPECT_EQ(t.TheGame().Stats.BestGames[1].Moves, won ? 0 : 1000);
    EXPECT_EQ(t.form->Label2->Visible, won);
  }
}

// A whole game through the handlers: two moves bring the outside pieces home, six deals bring the low cards (two
// of them crossed between neighbouring columns and sorted out through an empty column), and the eight families
// leave by every way there is.
TEST(WinWholeGame, PlayedByPointerToTheBookedWin) {
  TestTable t;
  t.ClearTable();
  const std::string suits = "cdhscdhs";   // the suit of the family that grows in column 1..8
  t.SetColumn(1, Family('c', 13, 9), 1);  // cards 1..5
  t.SetColumn(2, Family('d', 13, 8), 6);  // cards 6..11
  int32_t next = 12;
  for (int32_t col = 3; col <= 8; ++col) {
    t.SetColumn(col, Family(suits[col - 1], 13, 7), next);
    next += 7;
  }
  // Cards 1 to 53 are now used. Three pieces outside take 54 to 56 and the stock takes the 48
  // numbers from 57 to 104, so each card has exactly one place.
  ASSERT_EQ(next, 54);
  t.SetColumn(9, {"c8", "c7"}, 54);
  t.SetColumn(10, {"d7"}, 56);
  std::vector<std::string> stock;
  // Columns 1 to 8 wait for the ranks 6 down to 1, and each deal brings one rank: deal 1 the
  // Sixes, deal 6 the Aces. Eight cards make a deal because the columns 9 and 10 will be empty by
  // then.
  for (int deal = 1; deal <= 6; ++deal) {
    for (int32_t col = 1; col <= 8; ++col) {
      int32_t family = col;
      // 7 - col swaps the columns 3 and 4, and 11 - col below swaps 5 and 6. The right cards
      // arrive, but each on its neighbour's column.
      if (deal == 2 && (col == 3 || col == 4)) family = 7 - col;   // hearts and spades Five crossed
      if (deal == 5 && (col == 5 || col == 6)) family = 11 - col;  // clubs and diamonds Two crossed
      stock.push_back(Face(suits[family - 1], 7 - deal));
    }
  }
  LoadStock(t, stock);
  ASSERT_EQ(t.T().StockNext, 57);
  t.windows.log.clear();

  int moves = 0;
  // Selects the run headed by `head`, then clicks the target. The move is accepted only if the
  // selection is gone and the count rose by exactly one, so a refused move shows here at once. A
  // failed ASSERT leaves just the lambda, not the test.
  auto move = [&](int32_t head, auto&& target) {
    ClickCard(t, head);
    ASSERT_EQ(t.TheGame().Taken.SelectedCard, head);
    target();
    ASSERT_EQ(t.TheGame().Taken.SelectedCard, 0);
    ASSERT_EQ(t.TheGame().Current.MoveCount, ++moves);
  };
  auto top = [&](int32_t col) { return t.T().ColumnTop[col]; };
  // Crossed cards at the ends of columns a and b change places through the empty column 9.
  auto uncross = [&](int32_t a, int32_t b) {
    // Both card numbers are kept before the first move, because the ends of the columns change
    // with every step.
    const int32_t fromA = top(a), fromB = top(b);
    move(fromA, [&] { ClickPlace(t, 9); });
    // The target is clicked on its King in row 1, and below on the card in row 2: any card of a
    // column will do, not only the last. After the third move column 9 is empty again and ready
    // for the next exchange.
    move(fromB, [&] { ClickCard(t, t.T().Grid[1][a]); });
    move(fromA, [&] { ClickCard(t, t.T().Grid[2][b]); });
  };

  move(54, [&] { ClickCard(t, 1); });   // c8 c7 onto the clubs Nine
  move(56, [&] { ClickPlace(t, 2); });  // d7 onto the diamonds Eight
  ASSERT_EQ(top(9), 0);
  ASSERT_EQ(top(10), 0);
  for (int deal = 1; deal <= 6; ++deal) {
    SCOPED_TRACE("deal " + std::to_string(deal));
    const int32_t first = t.T().StockNext;
    ClickStock(t);
    ASSERT_EQ(t.T().StockNext, first + 8) << "the empty columns 9 and 10 get nothing";
    // The exchange has to happen before the next deal, which would lay new cards on top of the
    // crossed ones.
    if (deal == 2) uncross(3, 4);
    if (deal == 5) uncross(5, 6);
    for (int32_t col = 1; col <= 8; ++col) {
      const TCard* end = t.form->Cards[top(col)];
      ASSERT_EQ(end->Rank, 7 - deal);
      // The position in "cdhs" is the numeric value of the suit, so c is 0 and s is 3. Checking
      // rank and suit after every deal shows at which deal a column went wrong.
      ASSERT_EQ(static_cast<int>(end->Suit), static_cast<int>(std::string("cdhs").find(suits[col - 1])));
    }
  }
  EXPECT_FALSE(t.form->Cards[105]->Visible);
  EXPECT_EQ(t.form->Stapelzahl->Caption, "0");

  // Each column now holds its family from the King in row 1 to the Ace in row 13.
  auto at = [&](int32_t row, int32_t col) { return t.T().Grid[row][col]; };
  DoubleClickCard(t, at(1, 1));   // King
  DoubleClickCard(t, at(7, 2));   // a middle card
  DoubleClickCard(t, at(13, 3));  // Ace
  ClickCard(t, at(1, 4));
  ClickFoundationArea(t);
  DoubleClickCard(t, at(13, 5));
  ClickCard(t, at(1, 6));
  ClickFoundationArea(t);
  DoubleClickCard(t, at(4, 7));
  // Stops before the last family so that it is clear that the next double-click alone wins the
  // game.
  ASSERT_EQ(t.T().FamiliesDone, 7);
  ASSERT_TRUE(t.TheGame().Current.GameActive);
  DoubleClickCard(t, at(1, 8));

  // Two opening moves and two exchanges of three moves each make 8. The six deals and eight
  // removals add nothing.
  EXPECT_EQ(t.TheGame().Current.MoveCount, 8);
  EXPECT_EQ(moves, 8);
  EXPECT_EQ(t.form->Zugzahllabel->Caption, "8");
  EXPECT_FALSE(t.TheGame().Current.GameActive);
  EXPECT_EQ(t.TheGame().Stats.Wins, 1);
  EXPECT_EQ(t.TheGame().Stats.Losses, 0);
  EXPECT_EQ(t.form->Label2->Caption, "Geschafft!");
  EXPECT_TRUE(t.form->Label2->Visible);
  EXPECT_EQ(t.form->Bemerkung->Caption, "Geschafft!");
  EXPECT_EQ(t.windows.log, (std::vector<std::string>{"InfoBox Neuer Rekord", "Statistik"}));
  EXPECT_EQ(t.TheGame().Stats.BestGames[1].Moves, 8);
  // Only the beginning of the text is compared: rfind with position 0 finds it at the very front
  // or not at all.
  EXPECT_EQ(t.TheGame().Stats.BestGames[1].Text.rfind("Nr 1  ", 0), 0u) << t.TheGame().Stats.BestGames[1].Text;
  EXPECT_EQ(t.TheGame().Stats.LongGames[1].Moves, 8);
  // The win was booked once, so the second place still shows the 1000 of a free slot.
  EXPECT_EQ(t.TheGame().Stats.BestGames[2].Moves, 1000);

  for (int32_t col = 1; col <= 10; ++col) EXPECT_EQ(top(col), 0) << "column " << col;
  std::set<int32_t> inFoundation;
  for (int32_t k = 1; k <= 8; ++k)
    for (int32_t i = 1; i <= 13; ++i) {
      const int32_t card = t.T().Foundation[i][k];
      // The range is checked first because the number is used as an index into the sprites right
      // after. An empty foundation cell holds 0 and would stop here.
      ASSERT_GE(card, 1);
      ASSERT_LE(card, 104);
      EXPECT_EQ(t.form->Cards[card]->Rank, i);
      EXPECT_EQ(t.T().CardPos[card], (CellPos{-i, -k}));
      inFoundation.insert(card);
    }
  // 8 times 13 entries, all between 1 and 104 and none twice, mean that every card has arrived.
  EXPECT_EQ(inFoundation.size(), 104u);

  // 8 moves, 6 deals and 8 removals, in the order they were made.
  const std::vector<HistoryNode> steps = Steps(t.TheGame().Steps);
  ASSERT_EQ(steps.size(), 22u);
  // The first two steps are the opening moves, so index 2 is the first deal, with target 0. The
  // last step is the eighth removal, with target 10 + 8 = 18.
  EXPECT_EQ(steps[2].Step.Target(), 0);
  EXPECT_EQ(steps.back().Step.Target(), 18);
}

}  // namespace
