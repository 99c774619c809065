// Tests of dragging a selected run by the pointer: what each part of the table answers, the drops, the cards
// following the pointer in steps, and the drags that end without a target.
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using vcl::TMouseButton;

// A small table for the drag tests (normal layout unless a test switches):
//   column 1: c3 hD hB   cards 1, 2, 3   (the Queen-headed run hD hB hangs from card 2)
//   column 2: d9 sK      cards 4, 5      (ends in a King: takes the run)
//   column 3: empty
//   column 4: s4 c8      cards 6, 7      (ends in an Eight: refuses it)
//   column 5: sK .. sA   cards 8 .. 20   (a complete family)
struct DragBoard : TestTable {
  DragBoard() {
    ClearTable();
    SetColumn(1, {"c3", "hD", "hB"}, 1);
    SetColumn(2, {"d9", "sK"}, 4);
    SetColumn(4, {"s4", "c8"}, 6);
    SetColumn(5, {"sK", "sD", "sB", "s10", "s9", "s8", "s7", "s6", "s5", "s4", "s3", "s2", "sA"}, 8);
    sound.played.clear();
  }

  // Presses the left button on a card, at an offset from its top-left corner.
  void Press(int32_t card, int gx = 35, int gy = 10) {
    form->MouseDown(form->Cards[card]->Left + gx, form->Cards[card]->Top + gy, TMouseButton::mbLeft, 0, false);
  }
  void Move(int x, int y) { form->MouseMove(x, y); }
  void Release(int x, int y) { form->MouseUp(x, y, TMouseButton::mbLeft); }

  // The cards of a run, head first, as they lie now.
  std::vector<int32_t> RunFrom(int32_t head) {
    std::vector<int32_t> run;
    const CellPos at = T().CardPos[head];
    for (int32_t r = at.Row; T().Cell(r, at.Col) != 0; ++r) run.push_back(T().Cell(r, at.Col));
    return run;
  }
  std::vector<HistoryNode> Steps() {
    std::vector<HistoryNode> steps;
    for (const HistoryNode* n = TheGame().Steps.HistoryFirst; n && n != TheGame().Steps.HistoryCur; n = n->Next)
      steps.push_back(*n);
    return steps;
  }
  // Every card of the run lies drawn at its cell, plain and taking input again.
  void ExpectAtCells(const std::vector<int32_t>& run) {
    for (int32_t card : run) {
      SCOPED_TRACE("card " + std::to_string(card));
      const CellPos at = T().CardPos[card];
      EXPECT_EQ(form->Cards[card]->Left, form->Geo.ColumnX(at.Col));
      EXPECT_EQ(form->Cards[card]->Top, form->Geo.RowY(at.Row));
      EXPECT_FALSE(form->Cards[card]->Marked);
      EXPECT_TRUE(form->Cards[card]->Enabled);
    }
  }
};

// Where the pointer goes with the Queen-headed run of column 1, what it answers there and how the release ends.
TEST(DragOver, EachPartOfTheTableAnswersAndTheReleaseMovesOrReturnsTheRun) {
  enum Outcome { Moved, Returned, StillSelected };
  struct Case {
    const char* name;
    int x, y;
    bool emptyAllowed;
    bool plain;  // the run is shown plain over a place that takes it
    Outcome outcome;
    int32_t col;  // where a moved run lands
    int32_t row;
  };
  const std::vector<Case> cases = {
      {"a card whose column ends one rank higher", 140, 80, true, true, Moved, 2, 3},
      {"that column's place label below its cards", 140, 300, true, true, Moved, 2, 3},
      {"an empty column's label", 230, 100, true, true, Moved, 3, 1},
      {"an empty column's label, empty places not allowed", 230, 100, false, false, Returned, 0, 0},
      {"a card of a column that does not fit", 317, 80, true, false, Returned, 0, 0},
      {"a card above the run in its own column", 50, 20, true, false, Returned, 0, 0},
      {"the own column's label", 50, 300, true, false, Returned, 0, 0},
      {"the bare table", 500, 700, true, false, Returned, 0, 0},
      {"the stock", 930, 70, true, false, Returned, 0, 0},
      {"the stock counter", 920, 15, true, false, Returned, 0, 0},
      {"the status line", 920, 600, true, false, Returned, 0, 0},
      {"the foundation area, with less than a family", 930, 300, true, false, Returned, 0, 0},
      // The move counter has no drag-over handler: the run never moves, and the release is a click.
      {"the move counter", 928, 140, true, false, StillSelected, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragBoard t;
    t.Press(2);
    ASSERT_EQ(t.TheGame().Taken.SelectedCard, 2);
    t.TheGame().Taken.EmptyAllowed = c.emptyAllowed;
    t.Move(c.x, c.y);
    ASSERT_TRUE(t.form->Dragging());
    for (int32_t card : {2, 3}) {
      EXPECT_EQ(t.form->Cards[card]->Marked, !c.plain) << "card " << card;
      EXPECT_FALSE(t.form->Cards[card]->Enabled);
    }
    if (c.outcome != StillSelected) {
      EXPECT_EQ(t.form->Cards[2]->Left, c.x - 35) << "the run follows the pointer";
      EXPECT_EQ(t.form->Cards[2]->Top, c.y - 10);
    }
    t.Release(c.x, c.y);
    EXPECT_FALSE(t.form->Dragging() || t.form->DragPending());

    switch (c.outcome) {
      case Moved: {
        EXPECT_EQ(t.T().CardPos[2], (CellPos{c.row, c.col}));
        EXPECT_EQ(t.T().CardPos[3], (CellPos{c.row + 1, c.col}));
        EXPECT_EQ(t.T().ColumnTop[1], 1);
        t.ExpectAtCells({2, 3});
        EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
        EXPECT_EQ(t.TheGame().Current.MoveCount, 1);
        EXPECT_EQ(t.form->Zugzahllabel->Caption, "1");
        const std::vector<HistoryNode> steps = t.Steps();
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].Step.card, 2);
        EXPECT_EQ(steps[0].Step.from, 1);
        EXPECT_EQ(steps[0].Step.Target(), c.col);
        EXPECT_TRUE(t.sound.played.empty());
        break;
      }
      case Returned:
        EXPECT_EQ(t.T().CardPos[2], (CellPos{2, 1}));
        EXPECT_EQ(t.T().CardPos[3], (CellPos{3, 1}));
        t.ExpectAtCells({2, 3});
        EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
        EXPECT_EQ(t.TheGame().Current.MoveCount, 0);
        EXPECT_TRUE(t.TheGame().Steps.Empty());
        EXPECT_EQ(t.form->Bemerkung->Caption, "");
        EXPECT_EQ(t.sound.played, std::vector<std::string>{"bell"});
        break;
      case StillSelected:
        EXPECT_EQ(t.TheGame().Taken.SelectedCard, 2);
        EXPECT_EQ(t.T().CardPos[2], (CellPos{2, 1}));
        for (int32_t card : {2, 3}) {
          EXPECT_TRUE(t.form->Cards[card]->Marked);
          EXPECT_TRUE(t.form->Cards[card]->Enabled);
        }
        EXPECT_TRUE(t.sound.played.empty());
        break;
    }
  }
}

TEST(DragDrop, CompleteFamilyOnTheFoundationAreaIsRemoved) {
  DragBoard t;
  t.Press(8);
  ASSERT_EQ(t.TheGame().Taken.RunLast, 12);
  t.Move(930, 300);
  for (int32_t card = 8; card <= 20; ++card) EXPECT_FALSE(t.form->Cards[card]->Marked);
  t.Release(932, 302);
  EXPECT_EQ(t.T().FamiliesDone, 1);
  EXPECT_EQ(t.T().ColumnTop[5], 0);
  for (int32_t i = 1; i <= 13; ++i) {
    const int32_t card = 8 + 13 - i;  // the Ace lies first
    EXPECT_EQ(t.T().CardPos[card], (CellPos{-i, -1}));
    EXPECT_EQ(t.form->Cards[card]->Left, 896 + i) << "the drop leaves no card where it was let go";
    EXPECT_EQ(t.form->Cards[card]->Top, 164);
    EXPECT_FALSE(t.form->Cards[card]->Enabled);
    EXPECT_FALSE(t.form->Cards[card]->Marked);
  }
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_EQ(t.form->Bemerkung->Caption, "toll, nicht?");
  EXPECT_EQ(t.sound.played, std::vector<std::string>{"dialog-question"});
  const std::vector<HistoryNode> steps = t.Steps();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].Step.card, 8);
  EXPECT_EQ(steps[0].Step.from, 5);
  EXPECT_EQ(steps[0].Step.Target(), 11);
}

// The run moves only when the pointer has gone more than 10 pixels along an axis from the last placement; that
// placement outlives the drag, so the next drag starts by comparing with it.
TEST(DragFollow, RunMovesInStepsOfMoreThanTenPixelsAlsoAcrossDrags) {
  struct Step {
    int x, y;
    int headX, headY;  // pointer position the run's grabbed point lies at afterwards
  };
  const std::vector<Step> steps = {
      {300, 700, 300, 700}, {310, 710, 300, 700}, {290, 690, 300, 700}, {311, 700, 311, 700},
      {301, 690, 311, 700}, {311, 711, 311, 711}, {300, 700, 300, 700},
  };
  DragBoard t;
  t.Press(2);
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
    t.Move(s.x, s.y);
    EXPECT_EQ(t.form->Cards[2]->Left, s.headX - 35);
    EXPECT_EQ(t.form->Cards[2]->Top, s.headY - 10);
    EXPECT_EQ(t.form->Cards[3]->Top, s.headY - 10 + 32);
  }
  t.Release(300, 700);
  ASSERT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_EQ(t.TheGame().Drag.DragLastX, 300);
  EXPECT_EQ(t.TheGame().Drag.DragLastY, 700);
  t.sound.played.clear();

  // A new drag that stays within 10 pixels of where the last one left the cards never moves them: its release
  // is a click that leaves the run selected.
  t.Press(2);
  t.Move(306, 708);
  ASSERT_TRUE(t.form->Dragging());
  EXPECT_EQ(t.form->Cards[2]->Left, t.form->Geo.ColumnX(1));
  t.Release(306, 708);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 2);
  EXPECT_FALSE(t.TheGame().Drag.DragMoved);
  EXPECT_TRUE(t.form->Cards[2]->Marked);
  EXPECT_TRUE(t.form->Cards[2]->Enabled);
  EXPECT_TRUE(t.sound.played.empty());
}

// The grabbed point stays under the pointer and the cards below hang one row step apart, in both layouts (the
// narrow one shows less of a covered card, so the press lands higher on it).
TEST(DragFollow, GrabOffsetAndRowStepInBothLayouts) {
  struct Case {
    bool narrow;
    int grabX, grabY, rowStep;
  };
  for (const Case& c : {Case{false, 20, 30, 32}, Case{true, 20, 20, 24}}) {
    SCOPED_TRACE(c.narrow ? "narrow" : "normal");
    DragBoard t;
    if (c.narrow) t.form->engeAuslage1->Click();
    t.Press(8, c.grabX, c.grabY);
    ASSERT_EQ(t.TheGame().Taken.SelectedCard, 8);
    EXPECT_EQ(t.TheGame().Drag.GrabX, c.grabX);
    EXPECT_EQ(t.TheGame().Drag.GrabY, c.grabY);
    for (const auto& [x, y] : {std::pair{520, 410}, std::pair{600, 380}}) {
      t.Move(x, y);
      for (int32_t i = 0; i <= 12; ++i) {
        EXPECT_EQ(t.form->Cards[8 + i]->Left, x - c.grabX) << "card " << i;
        EXPECT_EQ(t.form->Cards[8 + i]->Top, y - c.grabY + i * c.rowStep) << "card " << i;
      }
    }
    t.Release(600, 380);
  }
}

// A drag that the platform cancels (Escape, a lost mouse capture) gets no drop, even over a place that takes it.
TEST(DragCancel, EscapeOrLostCaptureReturnsAMovedRunAndKeepsAnUnmovedOne) {
  struct Case {
    const char* name;
    bool escape;  // else the mouse capture is lost
    bool moved;
  };
  const std::vector<Case> cases = {
      {"Escape after moving", true, true},
      {"lost capture after moving", false, true},
      {"Escape before the run moved", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragBoard t;
    t.Press(2);
    if (c.moved) {
      t.Move(140, 80);  // over the King of column 2, which takes the run
      ASSERT_FALSE(t.form->Cards[2]->Marked);
    }
    if (c.escape)
      t.form->KeyEscape();
    else
      t.form->CancelDrag();
    t.Release(140, 80);
    EXPECT_EQ(t.T().CardPos[2], (CellPos{2, 1}));
    EXPECT_EQ(t.T().CardPos[3], (CellPos{3, 1}));
    EXPECT_EQ(t.TheGame().Current.MoveCount, 0);
    EXPECT_TRUE(t.TheGame().Steps.Empty());
    if (c.moved) {
      t.ExpectAtCells({2, 3});
      EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
      EXPECT_EQ(t.sound.played, std::vector<std::string>{"bell"});
    } else {
      EXPECT_EQ(t.TheGame().Taken.SelectedCard, 2);
      EXPECT_TRUE(t.form->Cards[2]->Marked);
      EXPECT_TRUE(t.form->Cards[2]->Enabled);
    }
  }
}

}  // namespace
