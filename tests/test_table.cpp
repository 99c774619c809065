// Table state and the placement operations: cells, column ends, the fanning of long columns and the grid's edge.
#include "tests/TableOracle.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

int X(bool narrow, int col) { return oracle::CellPx(narrow, 1, col).left; }
int Y(bool narrow, int row) { return oracle::CellPx(narrow, row, 1).top; }
using oracle::Px;

// Position of every card sprite in the stacking order of the window (-1 when not found).
std::vector<int> CardZ(TestTable& t) {
  std::vector<int> z(105, -1);
  const auto& order = t.form->ZOrder();
  for (int i = 0; i < static_cast<int>(order.size()); ++i) {
    const int tag = order[i]->Tag;
    if (tag >= 1 && tag <= 104 && order[i] == t.form->Cards[tag]) z[tag] = i;
  }
  return z;
}

int ColumnLength(const Table& tab, int col) {
  int n = 0;
  while (n < Table::MaxRows && tab.Grid[n + 1][col] != 0) ++n;
  return n;
}

// Everything the placement operations promise between two moves, from the table state and the sprites alone.
::testing::AssertionResult Consistent(TestTable& t, const std::vector<int>& stock, bool fansOverTheRight = true) {
  oracle::Checks checks;
  checks.stock = stock;
  checks.fansOverTheRight = fansOverTheRight;
  const std::string faults = oracle::TableFaults(t, checks);
  if (faults.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << faults;
}

// A table in one layout, emptied, with cards laid from the stock in ascending numbers.
class TableFixture : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (Narrow()) t.form->engeAuslage1->Click();
    t.ClearTable();
  }
  bool Narrow() const { return GetParam(); }
  Table& T() { return t.T(); }
  // Lays n cards at the end of a column.
  void Lay(int col, int n) {
    ASSERT_LE(next + n - 1, 104) << "more cards than the game has";
    for (int i = 0; i < n; ++i) T().PutCard(next++, T().NextRow(col), col);
  }
  int At(int row, int col) { return T().Grid[row][col]; }
  Px Sprite(int card) { return {t.form->Cards[card]->Left, t.form->Cards[card]->Top}; }
  Px Straight(int row, int col) { return {X(Narrow(), col), Y(Narrow(), row)}; }
  // Fan card k of a column whose pivot lies in row fanRow.
  Px Fan(int col, int fanRow, int k) { return {X(Narrow(), col) + 16 * k, Y(Narrow(), fanRow)}; }
  std::vector<int> FanRows() {
    std::vector<int> r;
    for (int c = 1; c <= 10; ++c) r.push_back(T().ColumnFan[c].FanRow);
    return r;
  }
  std::vector<int> FannedColumns() {
    std::vector<int> r;
    for (int c = 1; c <= 10; ++c)
      if (T().ColumnFan[c].Fanned) r.push_back(c);
    return r;
  }
  std::vector<Px> AllSprites() {
    std::vector<Px> p;
    for (int n = 1; n <= 104; ++n) p.push_back(Sprite(n));
    return p;
  }
  // Every fan card of column a lies above every fan card of column b.
  ::testing::AssertionResult FanOver(int a, int b) {
    const std::vector<int> z = CardZ(t);
    const FanState fa = T().ColumnFan[a], fb = T().ColumnFan[b];
    for (int ra = fa.FanRow + 1; At(ra, a) != 0; ++ra)
      for (int rb = fb.FanRow + 1; At(rb, b) != 0; ++rb)
        if (z[At(ra, a)] < z[At(rb, b)])
          return ::testing::AssertionFailure()
                 << "row " << ra << " of column " << a << " under row " << rb << " of column " << b;
    return ::testing::AssertionSuccess();
  }

  TestTable t;
  int next = 1;
};

std::string LayoutName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "narrow" : "normal"; }

TEST(TableDeal, ColumnsStockAndCellsAfterADeal) {
  TestTable t;
  t.Deal(123);
  const Table& tab = t.T();
  for (int c = 1; c <= 10; ++c) {
    EXPECT_EQ(tab.ColumnTop[c], 40 + c) << c;
    EXPECT_FALSE(tab.ColumnFan[c].Fanned);
    EXPECT_EQ(tab.ColumnFan[c].FanRow, 19);
    EXPECT_EQ(tab.Grid[6][c], 0);
  }
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 10; ++c) {
      const int n = 10 * (r - 1) + c;
      EXPECT_EQ(tab.CardPos[n], (CellPos{r, c})) << n;
      EXPECT_EQ(tab.Grid[r][c], n);
      EXPECT_TRUE(t.form->Cards[n]->Visible);
    }
  for (int n = 51; n <= 104; ++n) {
    EXPECT_EQ(tab.CardPos[n], (CellPos{0, 0})) << n;
    EXPECT_FALSE(t.form->Cards[n]->Visible) << n;
  }
  EXPECT_EQ(tab.StockNext, 51);
}

using TablePlace = TableFixture;

TEST_P(TablePlace, TakingTheOnlyCardEmptiesTheColumn) {
  Lay(4, 1);
  T().TakeCard(1, 4);
  EXPECT_EQ(T().ColumnTop[4], 0);
  EXPECT_EQ(At(1, 4), 0);
  EXPECT_EQ(T().CardPos[1], (CellPos{1, 4})) << "the caller gives the card its new place";
  EXPECT_EQ(T().NextRow(4), 1);
}

TEST_P(TablePlace, RunOfThreeMovedHeadFirst) {
  Lay(1, 8);  // cards 1..8
  Lay(2, 3);  // cards 9..11
  T().ShiftCard(6, 1, 4, 2);
  EXPECT_EQ(T().ColumnTop[1], 5);
  EXPECT_EQ(At(7, 1), 7);
  EXPECT_EQ(At(8, 1), 8);
  EXPECT_EQ(T().ColumnTop[2], 6);
  T().ShiftCard(7, 1, 5, 2);
  EXPECT_EQ(T().ColumnTop[1], 5);
  EXPECT_EQ(At(8, 1), 8);
  EXPECT_EQ(T().ColumnTop[2], 7);
  T().ShiftCard(8, 1, 6, 2);
  EXPECT_EQ(T().ColumnTop[1], 5);
  EXPECT_EQ(T().ColumnTop[2], 8);
  const std::vector<int> z = CardZ(t);
  for (int r = 6; r <= 8; ++r) {
    EXPECT_EQ(At(r, 1), 0);
    EXPECT_EQ(At(r - 2, 2), r);
    EXPECT_EQ(T().CardPos[r], (CellPos{r - 2, 2}));
    EXPECT_EQ(Sprite(r), Straight(r - 2, 2));
    EXPECT_GT(z[r], z[At(r - 3, 2)]) << "each card lies over the one above it";
  }
}

TEST_P(TablePlace, PuttingBelowFanRowFansTheColumnAndTakingThePivotUnfansIt) {
  Lay(1, 2);
  Lay(4, 19);  // cards 3..21
  Lay(6, 3);
  const std::vector<Px> before = AllSprites();
  const int card = next++;
  T().PutCard(card, 20, 4);
  EXPECT_EQ(FannedColumns(), std::vector<int>{4});
  EXPECT_EQ(FanRows(), (std::vector<int>{19, 19, 19, 19, 18, 18, 18, 18, 18, 18}));
  EXPECT_EQ(Sprite(card), Fan(4, 19, 1));
  for (int n = 1; n < card; ++n) EXPECT_EQ(Sprite(n), before[n - 1]) << "card " << n << " moved";

  // The pivot is drawn straight, the card below it in the fan.
  const int pivot = At(19, 4);
  t.form->Cards[pivot]->Left = t.form->Cards[card]->Left = 0;
  T().PositionCard(pivot, 19, 4);
  T().PositionCard(card, 20, 4);
  EXPECT_EQ(Sprite(pivot), Straight(19, 4));
  EXPECT_EQ(Sprite(card), Fan(4, 19, 1));

  // Taking the cards below the pivot leaves the column fanned, even with nothing left below it.
  T().TakeCard(20, 4);
  EXPECT_EQ(FannedColumns(), std::vector<int>{4});
  EXPECT_EQ(FanRows()[5], 18);
  T().TakeCard(19, 4);
  EXPECT_TRUE(FannedColumns().empty());
  EXPECT_EQ(FanRows(), std::vector<int>(10, 19));
  EXPECT_EQ(T().ColumnTop[4], At(18, 4));
}

TEST_P(TablePlace, FanCascadeEndsAtTheNextColumnThatReachesBelowItsThreshold) {
  Lay(1, 17);
  Lay(2, 3);
  Lay(3, 19);
  Lay(4, 18);
  Lay(5, 2);
  Lay(6, 2);
  Lay(7, 19);
  Lay(8, 2);
  Lay(9, 2);
  Lay(10, 2);
  const int card = next++;
  T().PutCard(card, 20, 3);
  EXPECT_EQ(FanRows(), (std::vector<int>{19, 19, 19, 18, 18, 18, 18, 17, 17, 17}));
  EXPECT_EQ(FannedColumns(), (std::vector<int>{3, 7}));
  EXPECT_EQ(Sprite(card), Fan(3, 19, 1));
  EXPECT_EQ(Sprite(At(19, 3)), Straight(19, 3));
  EXPECT_EQ(Sprite(At(18, 7)), Straight(18, 7));
  EXPECT_EQ(Sprite(At(19, 7)), Fan(7, 18, 1));
  EXPECT_EQ(Sprite(At(18, 4)), Straight(18, 4)) << "column 4 reaches only to its new threshold";
  EXPECT_TRUE(FanOver(3, 7));
  const std::vector<int> z = CardZ(t);
  EXPECT_GT(z[At(19, 7)], z[At(18, 7)]);

  // The run of rows 19..20 of column 3 goes head first onto column 1: taking the pivot undoes the whole cascade.
  const int head = At(19, 3);
  T().ShiftCard(19, 3, 18, 1);
  EXPECT_TRUE(FannedColumns().empty());
  EXPECT_EQ(FanRows(), std::vector<int>(10, 19));
  T().ShiftCard(20, 3, 19, 1);
  EXPECT_TRUE(FannedColumns().empty());
  EXPECT_EQ(FanRows(), std::vector<int>(10, 19));
  EXPECT_EQ(Sprite(At(19, 7)), Straight(19, 7));
  EXPECT_EQ(Sprite(At(18, 7)), Straight(18, 7));
  EXPECT_EQ(Sprite(head), Straight(18, 1));
  EXPECT_EQ(Sprite(card), Straight(19, 1));
  EXPECT_EQ(ColumnLength(T(), 3), 18);
  EXPECT_EQ(T().ColumnTop[3], At(18, 3));
}

TEST_P(TablePlace, LastColumnFansAlone) {
  for (int c = 1; c <= 9; ++c) Lay(c, 5);
  Lay(10, 19);
  const std::vector<Px> before = AllSprites();
  const std::vector<int> zBefore = CardZ(t);
  const int card = next++;
  T().PutCard(card, 20, 10);
  EXPECT_EQ(FannedColumns(), std::vector<int>{10});
  EXPECT_EQ(FanRows(), std::vector<int>(10, 19));
  EXPECT_EQ(Sprite(card), Fan(10, 19, 1));
  const std::vector<int> z = CardZ(t);
  for (int n = 1; n < card; ++n) {
    EXPECT_EQ(Sprite(n), before[n - 1]) << n;
    EXPECT_LT(z[n], z[card]) << n;
    for (int m = 1; m < card; ++m) EXPECT_EQ(z[n] < z[m], zBefore[n] < zBefore[m]) << n << " " << m;
  }
}

TEST_P(TablePlace, TwoFannedColumnsStackLeftOverRight) {
  Lay(3, 20);
  Lay(2, 20);
  EXPECT_EQ(FannedColumns(), (std::vector<int>{2, 3}));
  EXPECT_EQ(FanRows(), (std::vector<int>{19, 19, 18, 17, 17, 17, 17, 17, 17, 17}));
  EXPECT_EQ(Sprite(At(18, 3)), Straight(18, 3));
  EXPECT_EQ(Sprite(At(19, 3)), Fan(3, 18, 1));
  EXPECT_EQ(Sprite(At(20, 3)), Fan(3, 18, 2));
  EXPECT_EQ(Sprite(At(19, 2)), Straight(19, 2));
  EXPECT_EQ(Sprite(At(20, 2)), Fan(2, 19, 1));
  EXPECT_TRUE(FanOver(2, 3));

  // A card added to the lower fan is drawn under the fan of column 2 all the same.
  const int card = next++;
  T().PutCard(card, 21, 3);
  EXPECT_EQ(Sprite(card), Fan(3, 18, 3));
  EXPECT_TRUE(FanOver(2, 3));
  const std::vector<int> z = CardZ(t);
  EXPECT_GT(z[card], z[At(20, 3)]);
  EXPECT_GT(z[At(19, 3)], z[At(18, 3)]) << "the first fan card lies over the pivot";
}

TEST_P(TablePlace, EmptyFanKeepsTheColumnFanned) {
  Lay(1, 3);
  Lay(5, 20);
  Lay(6, 19);  // fans at its lowered threshold 18
  ASSERT_EQ(FannedColumns(), (std::vector<int>{5, 6}));
  const std::vector<int> rows = FanRows();
  ASSERT_EQ(rows, (std::vector<int>{19, 19, 19, 19, 19, 18, 17, 17, 17, 17}));

  T().ShiftCard(20, 5, 4, 1);
  EXPECT_EQ(FannedColumns(), (std::vector<int>{5, 6}));
  EXPECT_EQ(FanRows(), rows);
  EXPECT_EQ(T().ColumnTop[5], At(19, 5));
  EXPECT_EQ(Sprite(At(19, 5)), Straight(19, 5));

  // The next card goes straight into the fan, and the columns to the right do not move again.
  const std::vector<Px> before = AllSprites();
  const int card = next++;
  T().PutCard(card, 20, 5);
  EXPECT_EQ(Sprite(card), Fan(5, 19, 1));
  EXPECT_EQ(FannedColumns(), (std::vector<int>{5, 6}));
  EXPECT_EQ(FanRows(), rows);
  for (int n = 1; n < card; ++n) EXPECT_EQ(Sprite(n), before[n - 1]) << n;
}

TEST_P(TablePlace, GivingColumnFansAsItGives) {
  Lay(1, 4);
  Lay(4, 19);
  Lay(5, 19);
  Lay(6, 16);
  for (int c = 7; c <= 10; ++c) Lay(c, 3);
  const int moving = At(19, 5);
  T().ShiftCard(19, 5, 20, 4);
  EXPECT_EQ(FannedColumns(), (std::vector<int>{4, 5}));
  EXPECT_EQ(FanRows(), (std::vector<int>{19, 19, 19, 19, 18, 17, 17, 17, 17, 17}));
  EXPECT_EQ(T().CardPos[moving], (CellPos{20, 4}));
  EXPECT_EQ(Sprite(moving), Fan(4, 19, 1));
  EXPECT_EQ(At(19, 5), 0);
  EXPECT_EQ(ColumnLength(T(), 5), 18);
  EXPECT_EQ(T().ColumnTop[5], At(18, 5));
  EXPECT_EQ(Sprite(At(18, 5)), Straight(18, 5));
  EXPECT_EQ(Sprite(At(16, 6)), Straight(16, 6));
}

TEST_P(TablePlace, RestackingFromTheFirstColumnChangesNothing) {
  Lay(1, 23);
  Lay(2, 4);
  t.form->Cards[At(19, 1)]->BringToFront();  // the pivot now lies over the fan
  const std::vector<const vcl::TControl*> order(t.form->ZOrder().begin(), t.form->ZOrder().end());
  const std::vector<Px> before = AllSprites();
  T().RestackFans(1);
  EXPECT_TRUE(std::equal(order.begin(), order.end(), t.form->ZOrder().begin(), t.form->ZOrder().end()));
  EXPECT_EQ(AllSprites(), before);
}

// The stock: every card not yet laid.
std::vector<int> Unlaid(int next) {
  std::vector<int> s;
  for (int n = next; n <= 104; ++n) s.push_back(n);
  return s;
}

TEST_P(TablePlace, CardMovedOntoTheFanToTheRightStaysUnderTheFanItLeft) {
  Lay(3, 26);  // fan of seven cards, reaching into column 4
  Lay(4, 20);  // threshold 18: fan of two cards
  ASSERT_EQ(FannedColumns(), (std::vector<int>{3, 4}));
  ASSERT_TRUE(Consistent(t, Unlaid(next)));
  const int moving = At(26, 3);
  T().ShiftCard(26, 3, 21, 4);
  EXPECT_EQ(Sprite(moving), Fan(4, 18, 3));
  // Drawn one row higher, the moved card overlaps the last fan cards of column 3, which must cover it.
  EXPECT_TRUE(FanOver(3, 4));
  EXPECT_TRUE(Consistent(t, Unlaid(next)));
}

TEST_P(TablePlace, RunLeavingAFannedColumnFromAboveItsPivotWhileTheTargetFans) {
  Lay(1, 20);  // fanned: every threshold to its right is 18
  Lay(2, 16);
  Lay(5, 22);  // fanned at 18
  ASSERT_EQ(FannedColumns(), (std::vector<int>{1, 5}));
  ASSERT_TRUE(Consistent(t, Unlaid(next)));
  // Rows 16..22 of column 5 go head first onto column 2. Column 2 fans at the third card and lowers the
  // threshold of column 5 to 17, a row the run has already left.
  for (int i = 0; i < 7; ++i) T().ShiftCard(16 + i, 5, 17 + i, 2);
  EXPECT_EQ(ColumnLength(T(), 5), 15);
  EXPECT_EQ(ColumnLength(T(), 2), 23);
  EXPECT_FALSE(T().ColumnFan[5].Fanned) << "a column of 15 cards below a threshold of " << T().ColumnFan[5].FanRow
                                        << " has no pivot";
  EXPECT_EQ(FanRows(), (std::vector<int>{19, 18, 17, 17, 17, 17, 17, 17, 17, 17}));
  EXPECT_TRUE(Consistent(t, Unlaid(next)));
}

INSTANTIATE_TEST_SUITE_P(Table, TablePlace, ::testing::Bool(), LayoutName);

// ---- the edge of the grid ----

class TableGrid : public ::testing::Test {
 protected:
  void SetUp() override { t.ClearTable(); }
  void Lay(int col, int n) {
    ASSERT_LE(next + n - 1, 104) << "more cards than the game has";
    for (int i = 0; i < n; ++i) t.T().PutCard(next++, t.T().NextRow(col), col);
  }
  TestTable t;
  int next = 1;
};

TEST_F(TableGrid, NothingIsWrittenBelowRow100) {
  Table& tab = t.T();
  Lay(1, 100);
  Lay(2, 2);
  ASSERT_EQ(tab.Grid[100][1], 100);
  const auto fans = tab.ColumnFan;
  const TCard* stockCard = t.form->Cards[103];

  tab.PutCard(103, 101, 1);
  EXPECT_EQ(tab.CardPos[103], (CellPos{0, 0}));
  EXPECT_FALSE(stockCard->Visible);
  EXPECT_EQ(tab.ColumnTop[1], 100);
  EXPECT_EQ(ColumnLength(tab, 1), 100);

  const int left = t.form->Cards[102]->Left, top = t.form->Cards[102]->Top;
  tab.ShiftCard(2, 2, 101, 1);
  EXPECT_EQ(tab.Grid[2][2], 102);
  EXPECT_EQ(tab.CardPos[102], (CellPos{2, 2}));
  EXPECT_EQ(tab.ColumnTop[2], 102);
  EXPECT_EQ(tab.ColumnTop[1], 100);
  EXPECT_EQ(t.form->Cards[102]->Left, left);
  EXPECT_EQ(t.form->Cards[102]->Top, top);
  for (int c = 1; c <= 10; ++c) {
    EXPECT_EQ(tab.ColumnFan[c].FanRow, fans[c].FanRow);
    EXPECT_EQ(tab.ColumnFan[c].Fanned, fans[c].Fanned);
  }
}

TEST_F(TableGrid, StockDealPassesAFullColumnOver) {
  Table& tab = t.T();
  Lay(1, 100);
  Lay(2, 1);
  Lay(3, 1);
  tab.StockNext = next;  // cards 103 and 104 remain
  t.form->KartenstapelClick(t.form->Kartenstapel);
  EXPECT_EQ(ColumnLength(tab, 1), 100);
  EXPECT_EQ(tab.ColumnTop[1], 100);
  EXPECT_EQ(tab.Grid[2][2], 103);
  EXPECT_EQ(tab.Grid[2][3], 104);
  EXPECT_EQ(tab.StockNext, 105);
}

struct RoomCase {
  int length;   // cards in the target column
  int runLast;  // cards of the run below its head
  int parked;   // cards of one parked piece that follows the run (0: none)
  bool fits;
};

void PrintTo(const RoomCase& c, std::ostream* os) {
  *os << c.length << " cards, run of " << c.runLast + 1 << ", parked " << c.parked;
}

class TableRoom : public TableGrid, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(TableRoom, FitsRefusesAColumnWithoutRoom) {
  const RoomCase& rc = GetParam();
  Table& tab = t.T();
  Lay(1, rc.length);
  Lay(2, rc.runLast + 1);
  // The target's last card is one rank above the head of the run: only the room can refuse it.
  tab.SetFace(tab.ColumnTop[1], FaceValue("s8"));
  tab.SetFace(tab.Grid[1][2], FaceValue("h7"));
  Game& g = t.TheGame();
  g.Taken.SelectedCard = tab.Grid[1][2];
  g.Taken.RunRow = 1;
  g.Taken.RunCol = 2;
  g.Taken.RunLast = rc.runLast;
  g.Taken.EmptyAllowed = true;
  tab.StashDepth = 0;
  if (rc.parked > 0) {
    tab.StashDepth = 1;
    tab.Stash[1] = StashEntry{1, 3, rc.parked - 1};
  }
  EXPECT_EQ(g.Fits(1), rc.fits);
}

INSTANTIATE_TEST_SUITE_P(Table, TableRoom,
                         ::testing::Values(RoomCase{100, 0, 0, false}, RoomCase{99, 0, 0, true},
                                           RoomCase{99, 1, 0, false}, RoomCase{98, 1, 0, true},
                                           RoomCase{98, 0, 2, false}, RoomCase{97, 0, 2, true}));

// ---- many placements at random ----

class RandomTable {
 public:
  // With extended moves, cards laid onto a column mostly continue its descent in any suit, so that long runs of
  // mixed suits grow, and part of the steps are selections made and ended through the game's handlers.
  explicit RandomTable(unsigned seed, bool extended = false) : extended_(extended), rng_(seed) {
    t.ClearTable();
    t.form->erweitert->Checked = extended;
    for (int n = 104; n >= 1; --n) stock.push_back(n);
    NewFavourites();
  }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }
  void NewFavourites() {
    favourite_[0] = Pick(1, 10);
    favourite_[1] = Pick(1, 10);
  }
  bool Favourite(int col) const { return col == favourite_[0] || col == favourite_[1]; }

  // A column that grows: mostly one of the favourites.
  int Receiver() {
    const int fav = favourite_[Pick(0, 1)];
    return Chance(65) && ColumnLength(t.T(), fav) < 60 ? fav : Pick(1, 10);
  }
  // A non-empty column that gives: mostly not a favourite. 0 when the tableau is empty.
  int Giver() {
    std::vector<int> cols;
    for (int c = 1; c <= 10; ++c)
      if (t.T().ColumnTop[c] != 0 && (!Favourite(c) || Chance(20))) cols.push_back(c);
    if (cols.empty())
      for (int c = 1; c <= 10; ++c)
        if (t.T().ColumnTop[c] != 0) cols.push_back(c);
    return cols.empty() ? 0 : cols[Pick(0, static_cast<int>(cols.size()) - 1)];
  }

  // One whole move; returns a description for the failure message.
  std::string Step() {
    Table& tab = t.T();
    std::ostringstream what;
    const int op = Pick(1, 100);
    if (extended_ && op > 60) return Selection();
    if (op <= 25 && !stock.empty()) {
      const int col = Receiver();
      const int n = std::min<int>(Pick(1, 4), static_cast<int>(stock.size()));
      what << "put " << n << " onto " << col;
      for (int i = 0; i < n && tab.HasRoom(col, 1); ++i) {
        const int card = stock.back();
        stock.pop_back();
        if (extended_) Continue(card, col);
        tab.PutCard(card, tab.NextRow(col), col);
      }
      return what.str();
    }
    const int src = Giver();
    if (src == 0) return "nothing";
    const int len = ColumnLength(tab, src);
    if (op <= 35) {
      const int n = std::min(Pick(1, 3), len);
      what << "take " << n << " from " << src;
      for (int i = 0; i < n; ++i) {
        const int r = len - i;
        const int card = tab.Grid[r][src];
        tab.TakeCard(r, src);
        tab.CardPos[card] = CellPos{0, 0};
        t.form->Cards[card]->Visible = false;
        stock.push_back(card);
      }
      return what.str();
    }
    // A suffix of the giving column, mostly as short as a run, now and then most of the column.
    const int n = Chance(85) ? Pick(1, std::min(len, 13)) : Pick(1, len);
    const int head = len - n + 1;
    int dst = Receiver();
    for (int tries = 0; tries < 10 && (dst == src || !tab.HasRoom(dst, n)); ++tries) dst = Pick(1, 10);
    if (dst == src || !tab.HasRoom(dst, n)) return "nothing";
    const int row = tab.NextRow(dst);
    what << "move rows " << head << ".." << len << " of " << src << " onto " << dst << " at " << row;
    for (int i = 0; i < n; ++i) tab.ShiftCard(head + i, src, row + i, dst);
    return what.str();
  }

  // A press on a card, mostly within the free run at the end of a random column, and then one of the ways in which
  // a selection ends. Stops with the selection held when `held` is set, for a look at the parked pieces.
  std::string Selection(bool* held = nullptr) {
    Table& tab = t.T();
    Game& g = t.TheGame();
    std::ostringstream what;
    const int col = Giver();
    if (col == 0) return "nothing";
    const int len = ColumnLength(tab, col);
    int head = len;
    while (head > 1 && Rank(tab.Grid[head - 1][col]) == Rank(tab.Grid[head][col]) + 1) --head;
    const int row = Chance(70) ? Pick(head, len) : Pick(1, len);
    const int card = tab.Grid[row][col];
    what << "press row " << row << " of " << col;
    t.form->Card1MouseDown(t.form->Cards[card], vcl::TMouseButton::mbLeft, vcl::ssLeft, 10, 10);
    if (g.Taken.SelectedCard == 0) return what.str() + ", refused";
    what << ", " << tab.StashDepth << " parked";
    parkings_ += tab.StashDepth > 0;
    const bool dragged = Chance(10);
    if (dragged) g.Drag.DragMoved = true;  // as the drag does once the run follows the pointer
    t.form->MouseUp(0, 0, vcl::TMouseButton::mbLeft);
    if (dragged) return what.str() + ", dragged and let go";
    if (held) {
      *held = true;
      return what.str();
    }
    return what.str() + End();
  }

  // Ends the selection that is held.
  std::string End() {
    Table& tab = t.T();
    Game& g = t.TheGame();
    const int32_t moves = g.Current.MoveCount;
    const bool parked = tab.StashDepth > 0;
    const int how = Pick(1, 100);
    std::string what;
    std::vector<int> fitting;
    for (int c = 1; c <= 10; ++c)
      if (g.Fits(c)) fitting.push_back(c);
    if (how <= 35 && !fitting.empty()) {
      const int target = fitting[Pick(0, static_cast<int>(fitting.size()) - 1)];
      if (tab.ColumnTop[target] != 0 && Chance(50)) {
        const int card = tab.Grid[Pick(1, ColumnLength(tab, target))][target];
        t.form->Card1MouseDown(t.form->Cards[card], vcl::TMouseButton::mbLeft, vcl::ssLeft, 10, 10);
        what = ", then a press on the fitting column " + std::to_string(target);
      } else {
        t.form->Platz1Click(t.form->Places[target]);
        what = ", then the place of the fitting column " + std::to_string(target);
      }
    } else if (how <= 45) {
      const int target = Giver();
      if (target == 0) return ", nothing to press";
      const int card = tab.Grid[Pick(1, ColumnLength(tab, target))][target];
      t.form->Card1MouseDown(t.form->Cards[card], vcl::TMouseButton::mbLeft, vcl::ssLeft, 10, 10);
      what = ", then a press on column " + std::to_string(target);
    } else if (how <= 75) {
      const int target = Pick(1, 10);
      t.form->Platz1Click(t.form->Places[target]);
      what = ", then the place of column " + std::to_string(target);
    } else if (how <= 90) {
      t.form->Card1MouseDown(t.form->Cards[g.Taken.SelectedCard], vcl::TMouseButton::mbLeft, vcl::ssLeft, 10, 10);
      what = ", then the head again";
    } else if (how <= 95) {
      t.form->KartenstapelClick(t.form->Kartenstapel);
      what = ", then the stock";
    } else if (g.Taken.RunLast != 12) {
      t.form->FertigbereichClick(t.form->Fertigbereich);
      what = ", then the foundation";
    } else {
      t.form->Card1MouseDown(t.form->Cards[g.Taken.SelectedCard], vcl::TMouseButton::mbLeft, vcl::ssLeft, 10, 10);
      what = ", then the head again";
    }
    if (g.Current.MoveCount != moves) {
      ++moves_;
      parkedMoves_ += parked;
      what += ", moved";
    }
    return what;
  }

  TestTable t;
  std::vector<int> stock;
  int parkings_ = 0;     // selections that parked pieces
  int moves_ = 0;        // moves made by the game's handlers
  int parkedMoves_ = 0;  // those of them that brought parked pieces along

 private:
  int Rank(int card) const { return t.form->Cards[card]->Rank; }
  // Gives a card from the stock the face one rank below the end of the column it is laid on, in any suit.
  void Continue(int card, int col) {
    const int top = t.T().ColumnTop[col];
    if (top == 0 || Rank(top) == 1 || !Chance(80)) return;
    t.T().SetFace(card, static_cast<uint8_t>(13 * Pick(0, 3) + Rank(top) - 1));
  }

  bool extended_ = false;
  std::mt19937 rng_;
  int favourite_[2] = {1, 2};
};

TEST(TableRandom, PlacementsKeepTheTableConsistent) {
  for (unsigned seed : {1u, 77u, 2026u}) {
    RandomTable rt(seed);
    if (seed == 77u) rt.t.form->engeAuslage1->Click();
    int longest = 0, fannedMoves = 0;
    for (int step = 1; step <= 2000; ++step) {
      if (step % 300 == 0) rt.NewFavourites();
      const std::string what = rt.Step();
      ASSERT_TRUE(Consistent(rt.t, rt.stock)) << "seed " << seed << ", step " << step << ": " << what;
      int fanned = 0;
      for (int c = 1; c <= 10; ++c) {
        longest = std::max(longest, ColumnLength(rt.t.T(), c));
        fanned += rt.t.T().ColumnFan[c].Fanned;
      }
      fannedMoves += fanned >= 2;
    }
    // The run has to have exercised long columns and several fans at once to mean anything.
    EXPECT_GT(longest, 40) << seed;
    EXPECT_GT(fannedMoves, 300) << seed;
  }
}

// A held selection is a one-suit run at the end of its column, marked, and every parked piece lies plain at the end
// of a column of its own.
::testing::AssertionResult HeldAsPromised(TestTable& t) {
  const Table& tab = t.T();
  const Game& g = t.TheGame();
  if (g.Taken.SelectedCard != tab.Cell(g.Taken.RunRow, g.Taken.RunCol) ||
      tab.Cell(g.Taken.RunRow + g.Taken.RunLast + 1, g.Taken.RunCol) != 0)
    return ::testing::AssertionFailure() << "the selection is not the end of its column";
  for (int i = 0; i <= g.Taken.RunLast; ++i) {
    const TCard* card = t.form->Cards[tab.Cell(g.Taken.RunRow + i, g.Taken.RunCol)];
    const TCard* head = t.form->Cards[g.Taken.SelectedCard];
    if (!card->Marked || card->Suit != head->Suit || card->Rank != head->Rank - i)
      return ::testing::AssertionFailure() << "offset " << i << " of the selection";
  }
  std::vector<int> used(11, 0);
  for (int k = 1; k <= tab.StashDepth; ++k) {
    const StashEntry& e = tab.Stash[k];
    if (++used[e.Col] > 1 || e.Col == g.Taken.RunCol)
      return ::testing::AssertionFailure() << "piece " << k << " shares";
    for (int i = 0; i <= e.Count; ++i)
      if (tab.Cell(e.Row + i, e.Col) == 0 || t.form->Cards[tab.Cell(e.Row + i, e.Col)]->Marked)
        return ::testing::AssertionFailure() << "piece " << k << " at row " << e.Row + i;
    if (tab.Cell(e.Row + e.Count + 1, e.Col) != 0)
      return ::testing::AssertionFailure() << "piece " << k << " is not the end of column " << e.Col;
  }
  return ::testing::AssertionSuccess();
}

// Selections that park pieces, and every way in which they end, keep the table consistent: while the selection is
// held the parked pieces are ordinary cards of the table, and afterwards nothing is parked or marked.
TEST(TableRandom, ExtendedSelectionsKeepTheTableConsistent) {
  for (unsigned seed : {5u, 1234u}) {
    RandomTable rt(seed, true);
    if (seed == 1234u) rt.t.form->engeAuslage1->Click();
    Game& g = rt.t.TheGame();
    int longest = 0;
    for (int step = 1; step <= 1500; ++step) {
      if (step % 300 == 0) rt.NewFavourites();
      bool held = false;
      std::string what = step % 5 == 0 ? rt.Selection(&held) : rt.Step();
      const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": ";
      if (held) {
        ASSERT_TRUE(Consistent(rt.t, rt.stock, false)) << where << what << " (held)";
        ASSERT_TRUE(HeldAsPromised(rt.t)) << where << what;
        what += rt.End();
      }
      ASSERT_TRUE(Consistent(rt.t, rt.stock, false)) << where << what;
      ASSERT_EQ(g.Taken.SelectedCard, 0) << where << what;
      ASSERT_EQ(rt.t.T().StashDepth, 0) << where << what;
      for (int n = 1; n <= 104; ++n) {
        ASSERT_FALSE(rt.t.form->Cards[n]->Marked) << where << what << ": card " << n;
        const bool onTable = rt.t.T().CardPos[n].Col > 0;
        ASSERT_TRUE(!onTable || rt.t.form->Cards[n]->Enabled) << where << what << ": card " << n;
      }
      for (int c = 1; c <= 10; ++c) longest = std::max(longest, ColumnLength(rt.t.T(), c));
    }
    // Enough selections have to have parked pieces and moved through long columns to mean anything.
    EXPECT_GT(rt.parkings_, 60) << seed;
    EXPECT_GT(rt.parkedMoves_, 25) << seed;
    EXPECT_GT(longest, 40) << seed;
  }
}

}  // namespace
