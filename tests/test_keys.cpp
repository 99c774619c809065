// Play by keyboard on the model: where the cursor may stand, what its keys do through the game's actions, and what
// a screen reader is told about the table.
#include "engine/Accessible.h"
#include "engine/Cursor.h"
#include "tests/TableOracle.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vcl::TKey;

struct Keys : ::testing::Test {
  TestTable t;
  bool Press(TKey key, vcl::TShiftState shift = 0) { return t.form->KeyDown(key, shift); }
  Cursor& K() { return *t.form->KeyCursor; }
  const AccessibleTable& R() { return *t.form->Reading; }
};

// Left and Right walk the ten columns and the stock round; digits go straight to a column; entering a column puts
// the cursor on its last card. The first key shows the cursor, a mouse press hides it.
TEST_F(Keys, TheCursorWalksTheColumnsAndTheStock) {
  t.Deal(17);
  EXPECT_FALSE(K().Shown());
  EXPECT_TRUE(K().Frame().Empty()) << "no cursor until a key asks for one";
  const struct {
    TKey key;
    int32_t place;
  } walk[] = {{TKey::Right, 2},
              {TKey::Left, 1},
              {TKey::Left, Cursor::Stock},
              {TKey::Left, 10},
              {TKey::Right, Cursor::Stock},
              {TKey::Right, 1},
              {TKey::D0, 10},
              {TKey::D7, 7},
              {TKey::D1, 1}};
  for (const auto& w : walk) {
    ASSERT_TRUE(Press(w.key));
    EXPECT_EQ(K().Place(), w.place);
    EXPECT_EQ(K().Card(), w.place == Cursor::Stock ? 0 : t.T().ColumnTop[w.place]) << "on the column's last card";
  }
  EXPECT_TRUE(K().Shown());
  const TCard* last = t.form->Cards[t.T().ColumnTop[1]];
  EXPECT_EQ(K().Frame(), (vcl::TFrame{last->Left - 3, last->Top - 3, last->Width + 6, last->Height + 6}));
  t.Click(700, 600);  // the bare table
  EXPECT_FALSE(K().Shown());
  EXPECT_TRUE(K().Frame().Empty());
}

// Up and Down stop only on cards that a press could take: with the plain rules the heads of one-suit runs that
// reach the end of the column, with extended moves also the heads of descending runs of mixed suits.
TEST_F(Keys, UpAndDownStopOnlyWhereAPressTakesARun) {
  t.ClearTable();
  t.SetColumn(3, {"cK", "h9", "h8", "s7", "s6", "s5"}, 1);  // a run of mixed suits from the nine
  for (const bool extended : {false, true}) {
    t.TheGame().Options.Extended = extended;
    Press(TKey::D3);
    std::vector<int32_t> rows;
    for (int i = 0; i < 6; ++i) {
      rows.push_back(t.T().CardPos[K().Card()].Row);
      Press(TKey::Up);
    }
    const std::vector<int32_t> want =
        extended ? std::vector<int32_t>{6, 5, 4, 3, 2, 2} : std::vector<int32_t>{6, 5, 4, 4, 4, 4};
    EXPECT_EQ(rows, want) << (extended ? "extended" : "plain");
    Press(TKey::Down);
    EXPECT_EQ(t.T().CardPos[K().Card()].Row, extended ? 3 : 5);
  }
}

// Enter or Space do what a click on the place under the cursor does, through the same actions: take the run,
// place it, deal; Shift+Enter what a double-click does; Escape gives the selection up. A selection by keys looks
// like one by the mouse.
TEST_F(Keys, EnterAndSpaceDoWhatAClickThereDoes) {
  t.ClearTable();
  t.SetColumn(1, {"hK", "hD", "hB", "h10", "h9", "h8", "h7", "h6", "h5", "h4", "h3", "h2"}, 1);
  t.SetColumn(2, {"s5", "hA"}, 20);
  t.SetColumn(4, {"c9"}, 30);
  t.T().StockNext = 100;
  t.T().ShowStock();

  Press(TKey::D2);
  ASSERT_TRUE(Press(TKey::Enter));
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 21);
  EXPECT_TRUE(t.form->Cards[21]->Marked);
  EXPECT_TRUE(R().Selected(AccessibleTable::Cards + 21));
  ASSERT_TRUE(Press(TKey::Escape));
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_FALSE(t.form->Cards[21]->Marked);
  EXPECT_FALSE(Press(TKey::Escape)) << "nothing to give up: the key is not used";

  Press(TKey::Space);  // taken again
  Press(TKey::D4);
  Press(TKey::Enter);  // the Ace does not fit on the nine
  EXPECT_EQ(t.form->Bemerkung->Caption, "die passt ja gar nicht.");
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);

  Press(TKey::D2);
  Press(TKey::Enter);
  Press(TKey::D1);
  Press(TKey::Enter);  // onto the two of hearts: the family is complete
  EXPECT_EQ(t.T().CardPos[21], (CellPos{13, 1}));
  EXPECT_EQ(t.TheGame().Current.MoveCount, 1);
  EXPECT_EQ(K().Card(), 12) << "still on the card it was on, which a press can take";
  for (int i = 0; i < 12; ++i) Press(TKey::Up);
  EXPECT_EQ(K().Card(), 1) << "up to the King";
  Press(TKey::Enter, vcl::ssShift);
  EXPECT_EQ(t.T().FamiliesDone, 1);
  EXPECT_EQ(t.form->Bemerkung->Caption, "toll, nicht?");

  Press(TKey::D1);
  Press(TKey::Left);
  ASSERT_EQ(K().Place(), Cursor::Stock);
  Press(TKey::Enter);
  EXPECT_EQ(t.T().StockNext, 102) << "a card onto each of the two columns that hold one";
  oracle::Checks laidByHand;
  laidByHand.wholeDeck = false;
  laidByHand.stock = std::vector<int>{102, 103, 104};
  EXPECT_EQ(oracle::TableFaults(t, laidByHand), "");
}

// After every press the screen reader hears what it did, once: the run taken, given up or placed and the card it
// left open, a refusal in the remark line's words, a family with how many are out, a deal with what the stock still
// holds, a take-back and a step made again.
TEST_F(Keys, EachPressSaysWhatItDid) {
  t.ClearTable();
  t.SetColumn(1, {"hK", "hD", "hB", "h10", "h9", "h8", "h7", "h6", "h5", "h4", "h3", "h2"}, 1);
  t.SetColumn(2, {"s5", "hA"}, 20);
  t.SetColumn(4, {"c9", "s8"}, 30);
  t.SetColumn(5, {"d8", "c7", "c6"}, 40);
  t.T().StockNext = 100;
  t.T().ShowStock();
  t.TheGame().TakeChanges();
  const struct {
    TKey key;
    vcl::TShiftState shift;
    const char* said;
  } presses[] = {
      {TKey::D2, 0, ""},
      {TKey::Enter, 0, "Herz As genommen"},
      {TKey::Escape, 0, "Auswahl aufgehoben"},
      {TKey::Space, 0, "Herz As genommen"},
      {TKey::D4, 0, ""},
      {TKey::Enter, 0, "die passt ja gar nicht. Auswahl aufgehoben"},
      {TKey::D5, 0, ""},
      {TKey::Up, 0, ""},
      {TKey::Enter, 0, "Kreuz 7 bis Kreuz 6 genommen"},
      {TKey::D4, 0, ""},
      {TKey::Enter, 0, "Kreuz 7 bis Kreuz 6 auf Spalte 4 gelegt, Karo 8 frei"},
      {TKey::D2, 0, ""},
      {TKey::Enter, 0, "Herz As genommen"},
      {TKey::D1, 0, ""},
      {TKey::Enter, 0, "Herz As auf Spalte 1 gelegt, Pik 5 frei"},
      {TKey::Enter, vcl::ssShift, "Familie Herz weggelegt, 1 von 8"},
      {TKey::Left, 0, ""},
      {TKey::Enter, 0, "Nachgelegt, noch 2 Karten"},
  };
  for (const auto& p : presses) {
    Press(p.key, p.shift);
    EXPECT_EQ(SpokenResult(t.TheGame().TakeChanges(), t.T()), p.said) << "after key " << static_cast<int>(p.key);
  }
  ASSERT_TRUE(t.TheGame().TakeBack());
  EXPECT_EQ(SpokenResult(t.TheGame().TakeChanges(), t.T()), "Zurückgenommen: Nachlegen");
  ASSERT_TRUE(t.TheGame().Redo());
  EXPECT_EQ(SpokenResult(t.TheGame().TakeChanges(), t.T()), "Wiederholt: Nachgelegt, noch 2 Karten");
}

// What a screen reader is told: the columns named and holding their cards, each card named as the solution path
// names it, the stock with what it still holds, the families, the counter and the remark line; the focus is the
// cursor's place.
TEST_F(Keys, TheTableAsAScreenReaderReadsIt) {
  t.Deal(17);
  const std::vector<int> top = R().Children(0);
  ASSERT_EQ(top.size(), 15u);
  for (int c = 1; c <= 10; ++c) {
    EXPECT_EQ(R().Name(c), "Spalte " + std::to_string(c));
    ASSERT_EQ(R().Children(c).size(), 5u);
    for (int card : R().Children(c)) EXPECT_EQ(R().Parent(card), c);
  }
  const int last = R().Children(1).back();
  const int face = t.form->Cards[last - AccessibleTable::Cards]->CardValue;
  const char* const suits[] = {"Kreuz ", "Karo ", "Herz ", "Pik "};
  const char* const ranks[] = {"", "As", "2", "3", "4", "5", "6", "7", "8", "9", "10", "Bube", "Dame", "König"};
  EXPECT_EQ(R().Name(last), std::string(suits[(face - 1) / 13]) + ranks[(face - 1) % 13 + 1]);
  EXPECT_EQ(R().Name(AccessibleTable::StockNode), "Kartenstapel, noch 54 Karten");
  EXPECT_EQ(R().Name(AccessibleTable::FoundationNode), "Abgelegte Familien: 0");
  EXPECT_EQ(R().Name(AccessibleTable::CounterNode), "Züge: 0");
  t.form->Remark("die passt nicht", RemarkSound::None);
  EXPECT_EQ(R().Name(AccessibleTable::RemarkNode), "die passt nicht");

  EXPECT_EQ(R().Focus(), 0);
  Press(TKey::D1);
  EXPECT_EQ(R().Focus(), last);
  Press(TKey::Left);
  EXPECT_EQ(R().Focus(), AccessibleTable::StockNode);
  Press(TKey::Enter);
  EXPECT_EQ(R().Name(AccessibleTable::StockNode), "Kartenstapel, noch 44 Karten");
}

// The Info panel is read while it shows: its title, the version, the credits as one text and its OK button, each
// where it is drawn.
TEST_F(Keys, TheInfoPanelIsReadWhileItShows) {
  t.Deal(17);
  const int info = AccessibleTable::InfoNode;
  ASSERT_EQ(R().Children(0).back(), info);
  EXPECT_EQ(R().Name(info), "Info");
  EXPECT_TRUE(R().Invisible(info));
  t.form->Info1->Click();
  EXPECT_FALSE(R().Invisible(info));
  std::vector<std::string> said;
  for (int part : R().Children(info)) {
    EXPECT_EQ(R().Parent(part), info);
    EXPECT_FALSE(R().Invisible(part));
    said.push_back(R().Name(part));
  }
  std::string credits;
  for (const char* line : TTarmelune::CreditLines) credits += (credits.empty() ? "" : "\n") + std::string(line);
  EXPECT_EQ(said, (std::vector<std::string>{"Tarmelune", TTarmelune::VersionText, credits, "OK"}));
  const int ok = R().Children(info).back();
  EXPECT_EQ(R().RoleOf(ok), vcl::IAccessibleModel::Role::Button);
  const vcl::TButton& button = *t.form->InfoBtn;
  EXPECT_EQ(R().Place(ok), (vcl::TFrame{t.form->Info->Left + button.Left, t.form->Info->Top + button.Top, button.Width,
                                        button.Height}));
  t.form->InfoBtnClick(nullptr);
  EXPECT_TRUE(R().Invisible(info));
  EXPECT_TRUE(R().Invisible(ok));
}

}  // namespace
