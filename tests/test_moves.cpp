// Tests of the remark line with its sounds and of selecting and moving runs by pointer clicks.
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vcl::TMouseButton;

// Where the normal layout draws a cell; written out so that a slip in the geometry shows here too.
int32_t CellLeft(int32_t col) { return 16 + 88 * (col - 1); }
int32_t CellTop(int32_t row) { return 4 + 32 * (row - 1); }

// ---------------------------------------------------------------- remark line

TEST(RemarkTiming, StaysThreeSecondsThenTheLineIsEmpty) {
  TestTable t;
  t.form->Remark("die passt nicht", RemarkSound::Refusal);
  EXPECT_EQ(t.form->Bemerkung->Caption, "die passt nicht");
  EXPECT_TRUE(t.form->Timer1.Enabled());
  t.timer.Advance(2999, t.form->Timer1);
  EXPECT_EQ(t.form->Bemerkung->Caption, "die passt nicht");
  t.timer.Advance(1, t.form->Timer1);
  EXPECT_EQ(t.form->Bemerkung->Caption, "");
  EXPECT_FALSE(t.form->Timer1.Enabled());
  EXPECT_FALSE(t.timer.running);
}

TEST(RemarkTiming, SecondRemarkReplacesAtOnceAndGoesWithTheFirstInterval) {
  TestTable t;
  t.form->Remark("Karte nicht frei!", RemarkSound::Refusal);
  t.timer.Advance(1000, t.form->Timer1);
  t.form->Remark("die passt ja gar nicht.", RemarkSound::Refusal);
  EXPECT_EQ(t.form->Bemerkung->Caption, "die passt ja gar nicht.");
  // The running timer is not restarted, so the second text lives only until the first interval ends.
  t.timer.Advance(1999, t.form->Timer1);
  EXPECT_EQ(t.form->Bemerkung->Caption, "die passt ja gar nicht.");
  t.timer.Advance(1, t.form->Timer1);
  EXPECT_EQ(t.form->Bemerkung->Caption, "");
}

TEST(RemarkTiming, EmptyTextOfADealClearsAShowingRemark) {
  TestTable t;
  t.form->Remark("die Serie ist nicht fertig", RemarkSound::Refusal);
  t.timer.Advance(500, t.form->Timer1);
  t.sound.played.clear();
  t.form->Remark("", RemarkSound::Deal);
  EXPECT_EQ(t.form->Bemerkung->Caption, "");
  EXPECT_EQ(t.sound.played, std::vector<std::string>{"menu-click"});
  EXPECT_TRUE(t.form->Timer1.Enabled());
  // Nothing is left to wipe, and the next tick still ends the timer.
  t.timer.Advance(2500, t.form->Timer1);
  EXPECT_FALSE(t.form->Timer1.Enabled());
}

TEST(RemarkSound, EachKindPlaysItsSoundOrNone) {
  struct Case {
    unsigned kind;
    const char* sound;  // nullptr: silence
  };
  const std::vector<Case> cases = {
      {0, nullptr},
      {1, "bell"},
      {2, "dialog-question"},
      {3, "menu-click"},
      {4, "desktop-login"},
      {5, "window-maximized"},
      {6, "window-minimized"},
      {7, nullptr},
      {255, nullptr},
  };
  TestTable t;
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    t.timer.Advance(3000, t.form->Timer1);  // start every case with an idle line
    ASSERT_FALSE(t.form->Timer1.Enabled());
    t.sound.played.clear();
    const std::string text = "Bemerkung " + std::to_string(c.kind);
    t.form->Remark(text, static_cast<RemarkSound>(c.kind));
    // The text and the timer do not depend on the kind.
    EXPECT_EQ(t.form->Bemerkung->Caption, text);
    EXPECT_TRUE(t.form->Timer1.Enabled());
    EXPECT_TRUE(t.timer.running);
    if (c.sound)
      EXPECT_EQ(t.sound.played, std::vector<std::string>{c.sound});
    else
      EXPECT_TRUE(t.sound.played.empty());
  }
}

// ---------------------------------------------------------------- moves by clicks

// A small table for the move tests:
//   column 1: c3 hD hB   cards 1, 2, 3   (the Queen-headed run hD hB hangs from card 2)
//   column 2: d9 sK      cards 4, 5      (ends in a King of another suit)
//   column 3: empty
//   column 4: s4 c8      cards 6, 7
//   column 5: c2 sK sD   cards 8, 9, 10  (the King-headed run sK sD hangs from card 9)
struct Board : TestTable {
  Board() {
    ClearTable();
    SetColumn(1, {"c3", "hD", "hB"}, 1);
    SetColumn(2, {"d9", "sK"}, 4);
    SetColumn(4, {"s4", "c8"}, 6);
    SetColumn(5, {"c2", "sK", "sD"}, 8);
    sound.played.clear();
  }

  void ClickCard(int32_t card) { Click(CX(card), CY(card)); }
  void PressCard(int32_t card, TMouseButton b = TMouseButton::mbLeft, bool dbl = false) {
    form->MouseDown(CX(card), CY(card), b, 0, dbl);
  }
  void Release(int32_t card, TMouseButton b = TMouseButton::mbLeft) { form->MouseUp(CX(card), CY(card), b); }

  // A click on the place label of a column, below its last card.
  void ClickPlace(int32_t col) {
    const vcl::TLabel* place = form->Places[col];
    const int32_t top = T().ColumnTop[col];
    const int x = place->Left + 8 + 35;
    const int y = top ? form->Cards[top]->Top + TCard::CardHeight + 10 : place->Top + 10;
    ASSERT_EQ(form->ControlAt(x, y), place) << "the point must lie on the bare label of column " << col;
    Click(x, y);
  }

  std::vector<int32_t> GridCopy() {
    const Table& tab = T();
    return std::vector<int32_t>(&tab.Grid[0][0], &tab.Grid[0][0] + sizeof(tab.Grid) / sizeof(int32_t));
  }
  bool AboveAllOtherCards(int32_t card) {
    const auto& z = form->ZOrder();
    const auto at = [&z](const vcl::TControl* c) { return std::find(z.begin(), z.end(), c) - z.begin(); };
    for (int32_t i = 1; i <= 104; ++i)
      if (i != card && at(form->Cards[i]) > at(form->Cards[card])) return false;
    return true;
  }
  int MarkedCount() {
    int n = 0;
    for (int32_t i = 1; i <= 104; ++i) n += form->Cards[i]->Marked ? 1 : 0;
    return n;
  }
};

TEST(MovesClick, LastCardAloneIsSelectedDisabledDuringThePressAndMarkedAfter) {
  Board t;
  t.PressCard(7);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 7);
  EXPECT_EQ(t.TheGame().Taken.RunRow, 2);
  EXPECT_EQ(t.TheGame().Taken.RunCol, 4);
  EXPECT_EQ(t.TheGame().Taken.RunLast, 0);
  EXPECT_TRUE(t.form->Cards[7]->Marked);
  EXPECT_FALSE(t.form->Cards[7]->Enabled);
  EXPECT_TRUE(t.AboveAllOtherCards(7)) << "the selected card is brought to the front";
  t.Release(7);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 7);
  EXPECT_TRUE(t.form->Cards[7]->Marked);
  EXPECT_TRUE(t.form->Cards[7]->Enabled);
  EXPECT_EQ(t.MarkedCount(), 1);
  EXPECT_TRUE(t.sound.played.empty());
}

TEST(MovesClick, ReleasedRunStaysSelectedAndASecondClickMovesCountsAndRecordsIt) {
  Board t;
  t.ClickCard(2);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 2);
  EXPECT_EQ(t.TheGame().Taken.RunLast, 1);
  EXPECT_FALSE(t.TheGame().Drag.DragMoved);
  for (int32_t c : {2, 3}) {
    EXPECT_TRUE(t.form->Cards[c]->Marked);
    EXPECT_TRUE(t.form->Cards[c]->Enabled);
  }
  ASSERT_EQ(t.TheGame().Current.MoveCount, 0);

  t.ClickCard(5);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_EQ(t.T().Grid[3][2], 2);
  EXPECT_EQ(t.T().Grid[4][2], 3);
  EXPECT_EQ(t.T().ColumnTop[1], 1);
  EXPECT_EQ(t.TheGame().Current.MoveCount, 1);
  EXPECT_EQ(t.form->Zugzahllabel->Caption, "1");
  ASSERT_FALSE(t.TheGame().Steps.Empty());
  const HistoryNode* step = t.TheGame().Steps.HistoryCur->Prev;
  EXPECT_EQ(step, t.TheGame().Steps.HistoryFirst) << "exactly one step recorded";
  EXPECT_EQ(step->Step.card, 2);
  EXPECT_EQ(step->Step.from, 1);
  EXPECT_EQ(step->Step.Target(), 2);
  EXPECT_TRUE(t.form->zurcknehmen1->IsEnabled());
  EXPECT_EQ(t.MarkedCount(), 0);
  EXPECT_TRUE(t.sound.played.empty());
}

// Presses on cards whose run may not be taken.
TEST(MovesSelect, CardsThatAreNotFreeOrOfMixedSuitsAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> column;
    int pressed;  // index into column
  };
  const std::vector<Case> cases = {
      {"broken right below", {"h9", "h8", "s6", "s5"}, 0},
      {"broken further down", {"sK", "h9", "h8", "h7", "c3"}, 1},
      {"two equal ranks", {"d5", "c5"}, 0},
      {"nothing follows an Ace", {"hA", "h2"}, 0},
      {"free run of two suits", {"h9", "s8", "s7"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTable t;
    t.ClearTable();
    ASSERT_FALSE(t.form->erweitert->Checked);
    t.SetColumn(3, c.column, 1);
    t.sound.played.clear();
    const int32_t card = 1 + c.pressed;
    t.Click(t.CX(card), t.CY(card));
    EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
    EXPECT_EQ(t.form->Bemerkung->Caption, "Karte nicht frei!");
    EXPECT_EQ(t.sound.played, std::vector<std::string>{"bell"});
    for (int32_t i = 1; i <= static_cast<int32_t>(c.column.size()); ++i) {
      EXPECT_FALSE(t.form->Cards[i]->Marked);
      EXPECT_TRUE(t.form->Cards[i]->Enabled);
    }
  }
}

// What the press or label click that follows a selection does.
TEST(MovesClick, SecondActionMovesOntoAFittingColumnOrCancels) {
  enum Kind { OnCard, OnPlace };
  struct Case {
    const char* name;
    int32_t head;
    Kind kind;
    int32_t target;  // card pressed or column clicked
    int32_t dstCol;  // 0: refused
    int32_t dstRow;
    const char* remark;
  };
  const std::vector<Case> cases = {
      {"Queen run, upper card of a column ending in a King", 2, OnCard, 4, 2, 3, ""},
      {"Queen run, the King itself", 2, OnCard, 5, 2, 3, ""},
      {"Queen run, place of the King's column", 2, OnPlace, 2, 2, 3, ""},
      {"Queen run, empty column", 2, OnPlace, 3, 3, 1, ""},
      {"Queen run, King above the end of a column", 2, OnCard, 9, 0, 0, "die passt ja gar nicht."},
      {"Queen run, own column above the run", 2, OnCard, 1, 0, 0, "die passt ja gar nicht."},
      {"Queen run, own run's lower card", 2, OnCard, 3, 0, 0, "die passt ja gar nicht."},
      {"Queen run, own column's place", 2, OnPlace, 1, 0, 0, "die passt nicht"},
      {"King run onto a King", 9, OnCard, 5, 0, 0, "die passt ja gar nicht."},
      {"King run, column ending in an Eight", 9, OnCard, 6, 0, 0, "die passt ja gar nicht."},
      {"King run, place of a full column", 9, OnPlace, 4, 0, 0, "die passt nicht"},
      {"King run, empty column", 9, OnPlace, 3, 3, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board t;
    const std::vector<int32_t> before = t.GridCopy();
    const int32_t srcRow = t.T().CardPos[c.head].Row, srcCol = t.T().CardPos[c.head].Col;
    t.ClickCard(c.head);
    ASSERT_EQ(t.TheGame().Taken.SelectedCard, c.head);
    ASSERT_EQ(t.TheGame().Taken.RunLast, 1);
    const int32_t second = t.T().Grid[srcRow + 1][srcCol];
    if (c.kind == OnCard)
      t.ClickCard(c.target);
    else
      t.ClickPlace(c.target);

    EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
    EXPECT_EQ(t.MarkedCount(), 0);
    EXPECT_EQ(t.form->Bemerkung->Caption, c.remark);
    if (c.dstCol == 0) {
      EXPECT_EQ(t.GridCopy(), before);
      EXPECT_EQ(t.sound.played, std::vector<std::string>{"bell"});
      EXPECT_EQ(t.TheGame().Current.MoveCount, 0);
      EXPECT_TRUE(t.TheGame().Steps.Empty());
      continue;
    }
    EXPECT_TRUE(t.sound.played.empty());
    EXPECT_EQ(t.T().Grid[c.dstRow][c.dstCol], c.head);
    EXPECT_EQ(t.T().Grid[c.dstRow + 1][c.dstCol], second);
    EXPECT_EQ(t.T().ColumnTop[c.dstCol], second);
    EXPECT_EQ(t.T().CardPos[c.head], (CellPos{c.dstRow, c.dstCol}));
    EXPECT_EQ(t.T().CardPos[second], (CellPos{c.dstRow + 1, c.dstCol}));
    EXPECT_EQ(t.T().Grid[srcRow][srcCol], 0);
    EXPECT_EQ(t.T().Grid[srcRow + 1][srcCol], 0);
    EXPECT_EQ(t.T().ColumnTop[srcCol], t.T().Grid[srcRow - 1][srcCol]);
    EXPECT_EQ(t.form->Cards[c.head]->Left, CellLeft(c.dstCol));
    EXPECT_EQ(t.form->Cards[c.head]->Top, CellTop(c.dstRow));
    EXPECT_EQ(t.form->Cards[second]->Left, CellLeft(c.dstCol));
    EXPECT_EQ(t.form->Cards[second]->Top, CellTop(c.dstRow + 1));
    EXPECT_TRUE(t.form->Cards[c.head]->Enabled);
    EXPECT_TRUE(t.form->Cards[second]->Enabled);
    EXPECT_EQ(t.TheGame().Current.MoveCount, 1);
    ASSERT_FALSE(t.TheGame().Steps.Empty());
    EXPECT_EQ(t.TheGame().Steps.HistoryCur->Prev->Step.card, c.head);
    EXPECT_EQ(t.TheGame().Steps.HistoryCur->Prev->Step.from, srcCol);
    EXPECT_EQ(t.TheGame().Steps.HistoryCur->Prev->Step.Target(), c.dstCol);
  }
}

TEST(MovesClick, SecondPressOnTheHeadCancelsWithoutRemark) {
  Board t;
  const std::vector<int32_t> before = t.GridCopy();
  t.ClickCard(2);
  t.ClickCard(2);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_EQ(t.MarkedCount(), 0);
  EXPECT_EQ(t.GridCopy(), before);
  EXPECT_EQ(t.form->Bemerkung->Caption, "");
  EXPECT_TRUE(t.sound.played.empty());
  EXPECT_TRUE(t.TheGame().Steps.Empty());
  // The cancelled run can be taken again at once.
  t.ClickCard(2);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 2);
}

TEST(MovesClick, PlaceClickWithNothingSelectedDoesNothing) {
  Board t;
  const std::vector<int32_t> before = t.GridCopy();
  for (int32_t col : {1, 2, 3}) t.ClickPlace(col);
  EXPECT_EQ(t.GridCopy(), before);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_EQ(t.form->Bemerkung->Caption, "");
  EXPECT_TRUE(t.sound.played.empty());
  EXPECT_TRUE(t.TheGame().Steps.Empty());
}

// The refusal of a place label names empty columns only by the selection's EmptyAllowed, never by the column.
TEST(MovesClick, PlaceRefusalDependsOnEmptyAllowedAlone) {
  struct Case {
    bool emptyAllowed;
    int32_t col;
    const char* remark;
  };
  const std::vector<Case> cases = {
      {true, 4, "die passt nicht"},
      {false, 4, "soviele Leerplätze hat's nicht."},
      {false, 3, "soviele Leerplätze hat's nicht."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.emptyAllowed ? "allowed, column " : "not allowed, column ") + std::to_string(c.col));
    Board t;
    const std::vector<int32_t> before = t.GridCopy();
    t.ClickCard(2);
    ASSERT_EQ(t.TheGame().Taken.SelectedCard, 2);
    t.TheGame().Taken.EmptyAllowed = c.emptyAllowed;
    t.ClickPlace(c.col);
    EXPECT_EQ(t.form->Bemerkung->Caption, c.remark);
    EXPECT_EQ(t.sound.played, std::vector<std::string>{"bell"});
    EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
    EXPECT_EQ(t.MarkedCount(), 0);
    EXPECT_EQ(t.GridCopy(), before);
  }
}

TEST(MovesClick, UncountedGameMovesAndRecordsButKeepsTheCount) {
  Board t;
  t.TheGame().Current.MoveCount = -1;
  const std::string caption = t.form->Zugzahllabel->Caption;
  t.ClickCard(2);
  t.ClickCard(4);
  EXPECT_EQ(t.T().Grid[3][2], 2);
  EXPECT_EQ(t.T().Grid[4][2], 3);
  EXPECT_EQ(t.TheGame().Current.MoveCount, -1);
  EXPECT_EQ(t.form->Zugzahllabel->Caption, caption);
  ASSERT_FALSE(t.TheGame().Steps.Empty());
  EXPECT_EQ(t.TheGame().Steps.HistoryCur->Prev->Step.card, 2);
  EXPECT_EQ(t.TheGame().Steps.HistoryCur->Prev->Step.from, 1);
  EXPECT_EQ(t.TheGame().Steps.HistoryCur->Prev->Step.Target(), 2);
}

TEST(MovesClick, RightButtonPressChangesNothing) {
  Board t;
  const std::vector<int32_t> before = t.GridCopy();
  t.PressCard(3, TMouseButton::mbRight);
  t.Release(3, TMouseButton::mbRight);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_EQ(t.MarkedCount(), 0);

  // Nor does it move a selected run onto a fitting column.
  t.ClickCard(2);
  t.PressCard(5, TMouseButton::mbRight);
  t.Release(5, TMouseButton::mbRight);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 2);
  EXPECT_TRUE(t.form->Cards[2]->Marked);
  EXPECT_EQ(t.GridCopy(), before);
  EXPECT_EQ(t.TheGame().Current.MoveCount, 0);
  EXPECT_TRUE(t.sound.played.empty());
}

TEST(MovesClick, DoubleClickPressNeitherSelectsNorMoves) {
  Board t;
  const std::vector<int32_t> before = t.GridCopy();
  // On a free card: no selection.
  t.PressCard(3, TMouseButton::mbLeft, true);
  t.Release(3);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_EQ(t.MarkedCount(), 0);
  EXPECT_FALSE(t.form->DragPending());

  // On a card that is not free the double-click handler answers, still without a selection.
  t.PressCard(1, TMouseButton::mbLeft, true);
  t.Release(1);
  EXPECT_EQ(t.form->Bemerkung->Caption, "Karte nicht frei!");
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);

  // With a run selected, the flagged press on a fitting column does not move it.
  t.ClickCard(2);
  t.form->Card1MouseDown(t.form->Cards[5], TMouseButton::mbLeft, vcl::ssLeft | vcl::ssDouble, 10, 10);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 2);
  EXPECT_EQ(t.GridCopy(), before);
  // Routed through the window, the double-click handler ends the selection first; nothing moves either.
  t.PressCard(5, TMouseButton::mbLeft, true);
  t.Release(5);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_EQ(t.MarkedCount(), 0);
  EXPECT_EQ(t.GridCopy(), before);
  EXPECT_EQ(t.TheGame().Current.MoveCount, 0);
  EXPECT_TRUE(t.TheGame().Steps.Empty());
}

// While the press that selected a run lasts, its cards are disabled and the pointer reaches what lies beneath.
TEST(MovesClick, HitTestPassesOverTheDisabledRun) {
  Board t;
  const int x = CellLeft(1) + 35;
  const int overC3 = CellTop(2) + 14;    // on hD above hB's top edge, over the lower part of c3
  const int belowAll = CellTop(3) + 80;  // on hB below hD, over the bare place label
  ASSERT_EQ(t.form->ControlAt(x, overC3), t.form->Cards[2]);
  ASSERT_EQ(t.form->ControlAt(x, belowAll), t.form->Cards[3]);
  t.PressCard(2);
  ASSERT_EQ(t.TheGame().Taken.SelectedCard, 2);
  EXPECT_EQ(t.form->ControlAt(x, overC3), t.form->Cards[1]);
  EXPECT_EQ(t.form->ControlAt(x, belowAll), t.form->Places[1]);
  t.Release(2);
  EXPECT_EQ(t.form->ControlAt(x, overC3), t.form->Cards[2]);
  EXPECT_EQ(t.form->ControlAt(x, belowAll), t.form->Cards[3]);
}

}  // namespace
