// Table geometry in both layouts, the title arrangement and the switch between the normal and the narrow layout.
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Checks the pixel geometry of the card table against literal numbers. The two layout records
// drive the LayoutPlaces tests, which compare controls, columns, rows and foundation piles with
// them, unscrolled and scrolled. A second table of linear formulas gives the place and face of the
// 104 title sprites, and the press tests compare snapshots or the dialog log to see what a press
// there reaches. LayoutToggle lays out a game by hand, clicks the narrow option and checks that
// cards, fans and pile stacking come through. Each test builds its own TestTable, so nothing
// carries over between tests.
struct Spot {
  int left, top;
};

// Where everything lies in one layout, with the window not scrolled.
struct LayoutCase {
  const char* name;
  bool narrow;
  Spot stock, counter, moves, found;
  int foundHeight;
  Spot remark;
  int remarkHeight;
  int colStep, placeLeft, placeTop, placeHeight;  // place label c: colStep * (c - 1) + placeLeft
  int cardLeft, rowStep, rowTop;                  // card of column c, row r
  int pileTop, pileStep;                          // position p of family f: stock.left + p, pileTop + pileStep * f
  // These repeat what the steps above give, as plain numbers, so a slip in a step or an origin
  // shows up: normal 88 * 9 + 16 = 808 and 32 * 18 + 4 = 580, narrow 71 * 9 + 0 = 639 and 24 * 18
  // + 1 = 433.
  int x1, x10, y1, y19;                           // ColumnX(1), ColumnX(10), RowY(1), RowY(19)
};

const LayoutCase kLayouts[] = {
    {"normal", false, {896, 32}, {896, 8}, {926, 132}, {896, 164}, 352, {896, 548}, 100, 88, 8,
     4,        650,   16,        32,       4,          132,        32,  16,         808, 4,  580},
    {"narrow", true, {711, 24}, {711, 1}, {741, 120}, {711, 144}, 288, {711, 456}, 90,  71, 0,
     1,        500,  0,         24,       1,          120,        24,  0,          639, 1,  433},
};

// GoogleTest finds this by argument lookup and prints the layout's name in failure messages
// instead of the raw bytes of the record.
void PrintTo(const LayoutCase& l, std::ostream* os) { *os << l.name; }

// The result becomes the last part of the test name, so each name must be unique and made of
// letters, digits or underscores.
std::string CaseName(const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; }

int CardX(const LayoutCase& l, int c) { return l.colStep * (c - 1) + l.cardLeft; }
int CardY(const LayoutCase& l, int r) { return l.rowStep * (r - 1) + l.rowTop; }

// The assertion returns from this helper only, before the null pointer is used; the calling test
// goes on with its next check.
void ExpectAt(const vcl::TControl* c, Spot s) {
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Left, s.left) << c->Name;
  EXPECT_EQ(c->Top, s.top) << c->Name;
}

// A higher index lies further in front. A control that is not in the list gets the list's size.
int ZIndex(const vcl::TForm& f, const vcl::TControl* c) {
  const auto& z = f.ZOrder();
  return static_cast<int>(std::find(z.begin(), z.end(), c) - z.begin());
}

// Everything a press could change on the title screen.
struct Snapshot {
  // The order of the entries counts too: a control that was merely raised makes two snapshots
  // differ, even if nothing moved.
  std::vector<std::tuple<const vcl::TControl*, int, int, bool, bool>> controls;  // in z-order
  std::vector<CellPos> cardPos;
  std::vector<bool> marked;
  std::string remark, caption;
  size_t sounds, dialogs;
  int32_t selected;
  bool active;
  bool drag;
  // Compares member by member, so a field added here is covered by the comparison without further
  // code, provided Take fills it.
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(TestTable& t) {
  Snapshot s;
  for (const vcl::TControl* c : t.form->ZOrder()) s.controls.emplace_back(c, c->Left, c->Top, c->Visible, c->Enabled);
  for (int n = 1; n <= 104; ++n) {
    s.cardPos.push_back(t.T().CardPos[n]);
    s.marked.push_back(t.form->Cards[n]->Marked);
  }
  s.remark = t.form->Bemerkung->Caption;
  s.caption = t.form->Caption;
  s.sounds = t.sound.played.size();
  s.dialogs = t.windows.log.size();
  s.selected = t.TheGame().Taken.SelectedCard;
  s.active = t.TheGame().Current.GameActive;
  // A drag that a press has only prepared counts like one under way.
  s.drag = t.form->Dragging() || t.form->DragPending();
  return s;
}

class LayoutPlaces : public ::testing::TestWithParam<LayoutCase> {
 protected:
  // A new form starts in the normal layout, so only the narrow case needs the menu click. If the
  // assertion fails, GoogleTest skips the test body.
  void SetUp() override {
    if (GetParam().narrow) t.form->engeAuslage1->Click();
    ASSERT_EQ(t.form->Geo.Narrow, GetParam().narrow ? 1 : 0);
  }
  TestTable t;
};

TEST_P(LayoutPlaces, FixedControlsCellsAndPilesUnscrolled) {
  const LayoutCase& l = GetParam();
  TTarmelune& f = *t.form;
  ExpectAt(f.Kartenstapel, l.stock);
  ExpectAt(f.Stapelzahl, l.counter);
  ExpectAt(f.Zugzahllabel, l.moves);
  ExpectAt(f.Fertigbereich, l.found);
  EXPECT_EQ(f.Fertigbereich->Height, l.foundHeight);
  ExpectAt(f.Bemerkung, l.remark);
  EXPECT_EQ(f.Bemerkung->Height, l.remarkHeight);
  for (int c = 1; c <= 10; ++c) {
    SCOPED_TRACE(c);
    ExpectAt(f.Places[c], {l.colStep * (c - 1) + l.placeLeft, l.placeTop});
    EXPECT_EQ(f.Places[c]->Width, l.colStep);
    EXPECT_EQ(f.Places[c]->Height, l.placeHeight);
    // Column 10 has no right-hand neighbour to compare with. In the narrow layout label 1 covers 0
    // to 70 and label 2 begins at 71.
    if (c < 10) {
      EXPECT_EQ(f.Places[c]->Left + f.Places[c]->Width, f.Places[c + 1]->Left) << "labels touch";
    }
    EXPECT_EQ(f.Geo.ColumnX(c), CardX(l, c));
  }
  for (int r = 1; r <= Table::MaxRows; ++r) EXPECT_EQ(f.Geo.RowY(r), CardY(l, r)) << r;
  EXPECT_EQ(f.Geo.ColumnX(1), l.x1);
  EXPECT_EQ(f.Geo.ColumnX(10), l.x10);
  EXPECT_EQ(f.Geo.RowY(1), l.y1);
  EXPECT_EQ(f.Geo.RowY(19), l.y19);
  // Column 10 stays clear of the stock sprite; in the narrow layout by one pixel.
  EXPECT_LT(f.Geo.ColumnX(10) + TCard::CardWidth, l.stock.left);

  // Foundation piles: each family one step lower, each card one pixel to the right.
  Table& tab = t.T();
  for (int fam : {1, 4, 8}) {
    for (int p : {1, 7, 13}) {
      // Foundation cells are stored as negatives, row for the position and column for the family.
      // Card 1 serves for every cell: its position is overwritten and its sprite placed again.
      // Family 4, position 7 in the normal layout gives left 896 + 7 = 903 and top 132 + 32 * 4 =
      // 260.
      tab.CardPos[1] = {-p, -fam};
      tab.PositionFoundationCard(1);
      EXPECT_EQ(f.Cards[1]->Left, l.stock.left + p) << "family " << fam << " position " << p;
      EXPECT_EQ(f.Cards[1]->Top, l.pileTop + l.pileStep * fam) << "family " << fam << " position " << p;
    }
  }
}

TEST_P(LayoutPlaces, DealtCardsLieAtTheirCells) {
  const LayoutCase& l = GetParam();
  t.Deal(77);
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 10; ++c) {
      // The deal goes row by row: card 1 lies in row 1, column 1, card 11 below it, and card 50 in
      // row 5, column 10.
      const TCard* card = t.form->Cards[10 * (r - 1) + c];
      EXPECT_EQ(card->Left, CardX(l, c)) << r << "," << c;
      EXPECT_EQ(card->Top, CardY(l, r)) << r << "," << c;
    }
}

TEST_P(LayoutPlaces, ScrolledRightCellsAndLabelsFollowButRightHandControlsDoNot) {
  const LayoutCase& l = GetParam();
  TTarmelune& f = *t.form;
  t.Deal(5);
  // The range has to be set first, since a scroll position counts only while its bar is on.
  f.HorzScrollBar.Range = 2000;
  f.ScrollTo(50, 0);
  f.Geo.ArrangeTable(f.Tab.Fixed);

  // The right-hand controls are expected at the same window coordinates as without scrolling,
  // while columns and labels below are 50 pixels further left.
  ExpectAt(f.Kartenstapel, l.stock);
  ExpectAt(f.Stapelzahl, l.counter);
  ExpectAt(f.Zugzahllabel, l.moves);
  ExpectAt(f.Fertigbereich, l.found);
  ExpectAt(f.Bemerkung, l.remark);
  for (int c = 1; c <= 10; ++c) {
    EXPECT_EQ(f.Geo.ColumnX(c), CardX(l, c) - 50) << c;
    ExpectAt(f.Places[c], {l.colStep * (c - 1) + l.placeLeft - 50, l.placeTop});
  }
  EXPECT_EQ(f.Geo.RowY(1), l.y1);

  // A card laid while scrolled lands in line with the cards that scrolled with the window.
  t.T().PutCard(51, 6, 1);
  // Card 1 was dealt before the scroll and card 51 laid after it, so equal Left values show that
  // both ways of applying the offset agree: 16 - 50 = -34 in the normal layout, -50 in the narrow
  // one.
  EXPECT_EQ(f.Cards[51]->Left, f.Cards[1]->Left);
  EXPECT_EQ(f.Cards[51]->Left, CardX(l, 1) - 50);
  EXPECT_EQ(f.Cards[51]->Top, CardY(l, 6));
}

TEST_P(LayoutPlaces, ScrollPositionIgnoredWhileTheScrollBarIsOff) {
  const LayoutCase& l = GetParam();
  t.form->HorzScrollBar.Position = 50;
  t.form->VertScrollBar.Position = 30;
  EXPECT_EQ(t.form->Geo.ColumnX(1), l.x1);
  EXPECT_EQ(t.form->Geo.RowY(1), l.y1);
  // The position of 30 set earlier takes effect as soon as the range turns the bar on: row 19 goes
  // from 580 to 550 in the normal layout and from 433 to 403 in the narrow one.
  t.form->VertScrollBar.Range = 1000;
  EXPECT_EQ(t.form->Geo.RowY(19), l.y19 - 30);
}

// Runs every LayoutPlaces test once per record, under names ending in /normal and /narrow.
INSTANTIATE_TEST_SUITE_P(Layout, LayoutPlaces, ::testing::ValuesIn(kLayouts), CaseName);

// ---- title arrangement ----

// One block of 13 sprites: face, and position as a + b * i for sprite number i.
struct TitleBlock {
  int first;
  int suit;  // 0 clubs, 1 diamonds, 2 hearts, 3 spades
  int leftA, leftB, topA, topB;
};

// Sprite 1 stands at 32, 276 and sprite 13 at 224, 132, a rising diagonal. Sprites 14 to 52 form
// the upper row from left to right, 53 to 65 fall from 832, 132 to 640, 276, and 66 to 104 run
// back leftwards. Spades come before hearts, so the suit numbers are not in ascending order.
const TitleBlock kTitle[] = {
    {1, 0, 16, 16, 288, -12},     {14, 1, 16, 16, 120, 0},    {27, 3, 16, 16, 120, 0},    {40, 2, 16, 16, 120, 0},
    {53, 0, 1680, -16, -504, 12}, {66, 1, 1680, -16, 288, 0}, {79, 3, 1680, -16, 288, 0}, {92, 2, 1680, -16, 288, 0},
};

TEST(LayoutTitle, EverySpriteHasItsFaceAndPlace) {
  TestTable t;
  for (const TitleBlock& b : kTitle) {
    for (int i = b.first; i < b.first + 13; ++i) {
      SCOPED_TRACE(i);
      const TCard* c = t.form->Cards[i];
      const int rank = i - b.first + 1;
      // Faces run from 1 to 104's half, 52: sprite 27 is the Ace of spades, 13 * 3 + 1 = 40, and
      // sprite 52 the King of hearts, 13 * 2 + 13 = 39.
      EXPECT_EQ(c->CardValue, 13 * b.suit + rank);
      EXPECT_EQ(c->Suit, b.suit);
      EXPECT_EQ(c->Rank, rank);
      EXPECT_EQ(c->Left, b.leftA + b.leftB * i);
      EXPECT_EQ(c->Top, b.topA + b.topB * i);
      EXPECT_EQ(c->Tag, i);
      EXPECT_TRUE(c->Visible);
      EXPECT_FALSE(c->Enabled);
    }
  }
  // The ends of the rows and diagonals.
  EXPECT_EQ(t.form->Cards[1]->Left, 32);
  // Literal values check the formulas in the table above: 288 - 12 * 13 = 132, and for sprite 104
  // further down 1680 - 16 * 104 = 16.
  EXPECT_EQ(t.form->Cards[13]->Top, 132);
  EXPECT_EQ(t.form->Cards[52]->Left, 848);
  EXPECT_EQ(t.form->Cards[53]->Left, 832);
  EXPECT_EQ(t.form->Cards[65]->Top, 276);
  EXPECT_EQ(t.form->Cards[104]->Left, 16);
  EXPECT_TRUE(t.form->Kartenstapel->Visible);
  EXPECT_TRUE(t.form->Kartenstapel->Enabled);
  EXPECT_EQ(t.form->Kartenstapel->Tag, 0);
}

TEST(LayoutTitle, StackingOfSpritesTitleAndPicture) {
  TestTable t;
  const vcl::TForm& f = *t.form;
  // Sprites stack in creation order, except that clubs 1..13 were raised afterwards in order.
  std::vector<int> cards;
  // Walks the controls from back to front and notes the number of each one that is a card sprite,
  // so the list holds the cards' stacking alone.
  for (const vcl::TControl* c : f.ZOrder())
    for (int n = 1; n <= 104; ++n)
      if (c == t.form->Cards[n]) cards.push_back(n);
  std::vector<int> expected;
  for (int n = 14; n <= 104; ++n) expected.push_back(n);
  for (int n = 1; n <= 13; ++n) expected.push_back(n);
  EXPECT_EQ(cards, expected);

  const int image = ZIndex(f, t.form->Image1);
  for (int n = 1; n <= 104; ++n) EXPECT_GT(image, ZIndex(f, t.form->Cards[n])) << n;
  EXPECT_TRUE(t.form->Image1->Visible);
  EXPECT_EQ(t.form->Image1->Left, 240);
  EXPECT_EQ(t.form->Image1->Top, 120);

  EXPECT_TRUE(t.form->Label2->Visible);
  EXPECT_EQ(t.form->Label2->Left, 310);
  EXPECT_EQ(t.form->Label2->Top, 230);
  const int label = ZIndex(f, t.form->Label2);
  for (int c = 1; c <= 10; ++c) EXPECT_GT(label, ZIndex(f, t.form->Places[c])) << c;
  EXPECT_GT(label, ZIndex(f, t.form->Kartenstapel));
  EXPECT_FALSE(t.form->Info->Visible);
}

TEST(LayoutTitle, PressOnATitleCardDoesNothing) {
  TestTable t;
  // Points on a card of the rising diagonal, of the upper row and of the lower row.
  const Spot points[] = {{t.CX(1), t.CY(1)}, {t.form->Cards[30]->Left + 5, 150}, {t.form->Cards[80]->Left + 60, 330}};
  for (const Spot& p : points) {
    SCOPED_TRACE(testing::Message() << p.left << "," << p.top);
    const vcl::TControl* hit = t.form->ControlAt(p.left, p.top);
    EXPECT_EQ(dynamic_cast<const TCard*>(hit), nullptr) << "a disabled sprite took the press";
    // Taken anew for each point, so a change is reported at the point whose press caused it.
    const Snapshot before = Take(t);
    t.Click(p.left, p.top);
    t.DoubleClick(p.left, p.top);
    t.form->MouseDown(p.left, p.top, vcl::TMouseButton::mbRight, 0, false);
    t.form->MouseUp(p.left, p.top, vcl::TMouseButton::mbRight);
    EXPECT_TRUE(Take(t) == before);
  }
}

TEST(LayoutTitle, PressThroughATitleCardReachesTheStockBeneath) {
  TestTable t;
  // The King of hearts of the upper row hangs over the top edge of the stock sprite.
  const int x = 900, y = 124;
  ASSERT_TRUE(t.form->Cards[52]->Contains(x, y));
  ASSERT_TRUE(t.form->Kartenstapel->Contains(x, y));
  // The card must really be in front; otherwise the stock would get the press anyway and the check
  // below would show nothing about disabled sprites.
  ASSERT_GT(ZIndex(*t.form, t.form->Cards[52]), ZIndex(*t.form, t.form->Kartenstapel));
  EXPECT_EQ(t.form->ControlAt(x, y), t.form->Kartenstapel);

  // The answer has to be in place before the click opens the dialog. Cancelling it keeps a game
  // from starting, which the last check relies on.
  t.windows.misch = [](TMisch&) { return vcl::TModalResult::mrCancel; };
  t.Click(x, y);
  ASSERT_EQ(t.windows.log.size(), 1u);
  EXPECT_EQ(t.windows.log[0], "Misch");
  EXPECT_FALSE(t.TheGame().Current.GameActive);
}

// ---- the narrow option on a running game ----

// Left and Top of every control, keyed by control so that a changed stacking does not hide a moved control.
std::vector<std::pair<int, int>> Positions(const std::vector<const vcl::TControl*>& controls) {
  std::vector<std::pair<int, int>> p;
  for (const vcl::TControl* c : controls) p.emplace_back(c->Left, c->Top);
  return p;
}

class LayoutToggle : public ::testing::Test {
 protected:
  // A dealt game with columns 2 and 5 fanned and three families in the foundation.
  void SetUp() override {
    t.Deal(4242);
    t.ClearTable();
    Table& tab = t.T();
    int card = 1;
    // The card counter runs on across the calls, so no card is laid twice: the five columns take
    // cards 1 to 65 and the three families 66 to 104, the whole double deck.
    auto lay = [&](int col, int n) {
      for (int i = 0; i < n; ++i) tab.PutCard(card++, tab.NextRow(col), col);
    };
    lay(2, 24);
    lay(5, 21);
    lay(1, 6);
    lay(3, 12);
    lay(10, 2);
    for (int fam = 1; fam <= 3; ++fam) {
      for (int p = 1; p <= 13; ++p) {
        // No moves are played, so the cell, the foundation entry, the sprite and the family count
        // are all set by hand and must agree. Raising each card in turn leaves the higher
        // positions of a pile on top.
        tab.CardPos[card] = {-p, -fam};
        tab.Foundation[p][fam] = card;
        t.form->Cards[card]->Visible = true;
        tab.PositionFoundationCard(card);
        t.form->Cards[card]->BringToFront();
        ++card;
      }
    }
    tab.FamiliesDone = 3;
    // Without fanned columns the toggle tests would never reach the sideways-shifted cards.
    ASSERT_TRUE(tab.ColumnFan[2].Fanned);
    ASSERT_TRUE(tab.ColumnFan[5].Fanned);
    for (const vcl::TControl* c : t.form->ZOrder()) all.push_back(c);
  }

  std::vector<int> PileOrder() {
    std::vector<int> order;
    // Other controls may carry a Tag as well, so the pointer is compared with the card of that
    // number. A negative column marks a card in the foundation.
    for (const vcl::TControl* c : t.form->ZOrder())
      if (c->Tag > 0 && c == t.form->Cards[c->Tag] && t.T().CardPos[c->Tag].Col < 0) order.push_back(c->Tag);
    return order;
  }

  TestTable t;
  std::vector<const vcl::TControl*> all;
};

TEST_F(LayoutToggle, NarrowMovesCardsAndPilesKeepingFansAndPileStacking) {
  Table& tab = t.T();
  const auto fans = tab.ColumnFan;
  const std::vector<int> piles = PileOrder();
  t.form->engeAuslage1->Click();
  EXPECT_TRUE(t.form->engeAuslage1->Checked);
  ASSERT_EQ(t.form->Geo.Narrow, 1);
  for (int c = 1; c <= 10; ++c) {
    EXPECT_EQ(tab.ColumnFan[c].FanRow, fans[c].FanRow);
    EXPECT_EQ(tab.ColumnFan[c].Fanned, fans[c].Fanned);
  }
  // Every tableau card at its narrow cell; fans with the same 16-pixel step at the height of their pivot.
  for (int c = 1; c <= 10; ++c)
    for (int r = 1; tab.Grid[r][c] != 0; ++r) {
      const TCard* s = t.form->Cards[tab.Grid[r][c]];
      const FanState fan = tab.ColumnFan[c];
      // The pivot row itself stays in line; only cards below it shift. With a pivot at row 18 in
      // column 2, row 20 would lie at left 71 + 16 * 2 = 103 and top 24 * 17 + 1 = 409.
      const bool inFan = fan.Fanned && r > fan.FanRow;
      EXPECT_EQ(s->Left, 71 * (c - 1) + (inFan ? 16 * (r - fan.FanRow) : 0)) << r << "," << c;
      EXPECT_EQ(s->Top, 24 * ((inFan ? fan.FanRow : r) - 1) + 1) << r << "," << c;
    }
  for (int n = 1; n <= 104; ++n) {
    const CellPos p = tab.CardPos[n];
    if (p.Col >= 0) continue;
    // Row and column are negative here, so subtracting adds: position 7 of family 2 lies at 711 +
    // 7 = 718 and 120 + 48 = 168.
    EXPECT_EQ(t.form->Cards[n]->Left, 711 - p.Row) << n;
    EXPECT_EQ(t.form->Cards[n]->Top, 120 - 24 * p.Col) << n;
  }
  EXPECT_EQ(PileOrder(), piles);
}

TEST_F(LayoutToggle, TwiceRestoresEveryPlace) {
  const auto before = Positions(all);
  const std::vector<int> piles = PileOrder();
  t.form->engeAuslage1->Click();
  // Shows that the first click moved something; if it did not, the comparison after the second
  // would pass without meaning.
  EXPECT_NE(Positions(all), before);
  t.form->engeAuslage1->Click();
  EXPECT_FALSE(t.form->engeAuslage1->Checked);
  EXPECT_EQ(t.form->Geo.Narrow, 0);
  const auto after = Positions(all);
  ASSERT_EQ(after.size(), before.size());
  // Both lists follow the control order saved in SetUp, so index i means the same control in each.
  // Stacking is not part of them, hence the separate pile check.
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(after[i], before[i]) << all[i]->Name << " tag " << all[i]->Tag;
  EXPECT_EQ(PileOrder(), piles);
}

}  // namespace
