// Extended moves: runs of mixed suits taken apart into parked pieces, moved as one and brought back on every end.
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vcl::TMouseButton;

int32_t CellLeft(int32_t col) { return 16 + 88 * (col - 1); }
int32_t CellTop(int32_t row) { return 4 + 32 * (row - 1); }

std::string FaceName(const TCard& card) {
  static const char* const ranks[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "B", "D", "K"};
  return std::string(1, "cdhs"[card.Suit]) + ranks[card.Rank];
}

std::vector<std::string> Split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Columns from row 1 down, as faces; a case changes some of them.
using Columns = std::map<int32_t, std::string>;

// The table of the worked examples: column 2 holds the run s9 s8 h7 h6 c5 from row 4 (suit breaks at offsets 2
// and 4); no column ends with a 6, 7, 8 or 9; column 3 ends with d10 in row 7 and column 5 with c10 in row 3.
const Columns kBase = {
    {1, "cK h2"},
    {2, "hK cD d3 s9 s8 h7 h6 c5"},
    {3, "dA c2 sK hB hA c4 d10"},
    {4, "dB"},
    {5, "hA s2 c10"},
    {6, "sD"},
    {7, "cA h3 sB dK d4"},
    {8, "hB"},
    {9, "cD"},
    {10, "s4"},
};

Columns With(const Columns& base, const Columns& changes) {
  Columns c = base;
  for (const auto& [col, faces] : changes) c[col] = faces;
  return c;
}

struct Board : TestTable {
  Board() = default;
  explicit Board(const Columns& layout, bool extended = true) { Lay(layout, extended); }
  // Lays a table afresh, with no moves counted or recorded yet.
  void Lay(const Columns& layout, bool extended = true) {
    ClearTable();
    TheGame().Current.MoveCount = 0;
    TheGame().ClearHistory();
    form->erweitert->Checked = extended;
    int32_t card = 1;
    for (const auto& [col, faces] : layout) {
      const std::vector<std::string> f = Split(faces);
      SetColumn(col, f, card);
      card += static_cast<int32_t>(f.size());
    }
    sound.played.clear();
    timer.Advance(3000, form->Timer1);
  }

  void ClickCard(int32_t card) { Click(CX(card), CY(card)); }
  void ClickCell(int32_t row, int32_t col) { ClickCard(T().Grid[row][col]); }
  void ClickPlace(int32_t col) {
    const vcl::TLabel* place = form->Places[col];
    const int32_t top = T().ColumnTop[col];
    const int x = place->Left + 8 + 35;
    const int y = top ? form->Cards[top]->Top + TCard::CardHeight + 10 : place->Top + 10;
    ASSERT_EQ(form->ControlAt(x, y), place) << "the point must lie on the bare label of column " << col;
    Click(x, y);
  }

  std::string Column(int32_t col) {
    std::string s;
    for (int32_t r = 1; T().Cell(r, col) != 0; ++r) s += (r > 1 ? " " : "") + FaceName(*form->Cards[T().Grid[r][col]]);
    return s;
  }
  int MarkedCount() {
    int n = 0;
    for (int32_t i = 1; i <= 104; ++i) n += form->Cards[i]->Marked ? 1 : 0;
    return n;
  }
};

// Every column holds the faces wanted, without gaps, each card knows its cell and is drawn there, in the fan when
// its column is fanned. Cards take pointer input, except the marked ones while the selecting press lasts.
::testing::AssertionResult Lies(Board& t, const Columns& want, bool pressing = false) {
  const Table& tab = t.T();
  for (int32_t c = 1; c <= 10; ++c) {
    const auto it = want.find(c);
    const std::string expected = it == want.end() ? "" : it->second;
    const std::string got = t.Column(c);
    if (got != expected)
      return ::testing::AssertionFailure() << "column " << c << " holds \"" << got << "\", not \"" << expected << "\"";
    const int32_t length = static_cast<int32_t>(Split(expected).size());
    for (int32_t r = length + 1; r <= Table::MaxRows; ++r)
      if (tab.Grid[r][c] != 0) return ::testing::AssertionFailure() << "a card below the end of column " << c;
    if (tab.ColumnTop[c] != (length ? tab.Grid[length][c] : 0))
      return ::testing::AssertionFailure() << "ColumnTop of column " << c;
    for (int32_t r = 1; r <= length; ++r) {
      const int32_t n = tab.Grid[r][c];
      const TCard* s = t.form->Cards[n];
      if (!(tab.CardPos[n] == CellPos{r, c})) return ::testing::AssertionFailure() << "CardPos of card " << n;
      const FanState fan = tab.ColumnFan[c];
      const bool inFan = fan.Fanned && r > fan.FanRow;
      const int32_t left = CellLeft(c) + (inFan ? 16 * (r - fan.FanRow) : 0), top = CellTop(inFan ? fan.FanRow : r);
      if (!s->Visible || s->Left != left || s->Top != top)
        return ::testing::AssertionFailure() << "row " << r << " of column " << c << " drawn elsewhere";
      if (s->Enabled != (!pressing || !s->Marked))
        return ::testing::AssertionFailure()
               << "row " << r << " of column " << c << (s->Enabled ? " en" : " dis") << "abled";
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::string> Stack(Board& t) {
  std::vector<std::string> s;
  for (int32_t k = 1; k <= t.T().StashDepth; ++k) {
    const StashEntry& e = t.T().Stash[k];
    s.push_back(std::to_string(e.Row) + "," + std::to_string(e.Col) + "," + std::to_string(e.Count));
  }
  return s;
}

std::vector<std::string> Sounds(const char* name) {
  return name ? std::vector<std::string>{name} : std::vector<std::string>{};
}

const char* const kTooMany = "Ich habs ja versucht aber da ist zuviel drauf";
const char* const kNoEmpty = "soviele Leerplätze hat's nicht.";

// What follows the selecting press.
enum class Then { ClickCell, ClickPlace, Cancel, DragEndsNowhere, Stock, Foundation };

struct Next {
  const char* name;
  Then action;
  int32_t col = 0, row = 0;  // the card clicked, or the place label's column
  Columns changed;           // against the case's table before the press
  int32_t movedTo = 0;       // 0: nothing moved
  const char* remark = "";
  const char* sound = nullptr;
};

struct Case {
  const char* name;
  Columns changes;  // against kBase
  bool extended;
  // Right after the press on the card in row 4 of column 2:
  Columns parked;   // against the case's table
  int32_t runLast;  // of the selection; -1: nothing selected
  std::vector<std::string> stack;
  bool emptyAllowed;
  const char* remark;
  const char* sound;
  std::vector<Next> next;
};

TEST(ExtendedMoves, WorkedExamples) {
  const Columns moved3 = {{2, "hK cD d3"}, {3, "dA c2 sK hB hA c4 d10 s9 s8 h7 h6 c5"}};
  const Columns moved5 = {{2, "hK cD d3"}, {5, "hA s2 c10 s9 s8 h7 h6 c5"}};
  const std::vector<Case> cases = {
      {"one empty column: the second break is one too many", {{10, ""}}, true, {}, -1, {}, false, kTooMany, "bell", {}},
      {"empty columns 6 and 9: the lower part goes to column 6",
       {{6, ""}, {9, ""}},
       true,
       {{2, "hK cD d3 s9 s8"}, {6, "h7 h6 c5"}},
       1,
       {"1,6,2"},
       false,
       "",
       nullptr,
       {
           {"onto the d10 of column 3 by a press on its second card", Then::ClickCell, 3, 2, moved3, 3},
           {"place of the empty column 9", Then::ClickPlace, 9, 0, {}, 0, kNoEmpty, "bell"},
           {"second press on the head", Then::Cancel, 0, 0, {}},
           {"press on the parked h6", Then::ClickCell, 6, 2, {}, 0, "die passt ja gar nicht.", "bell"},
       }},
      {"c5 onto the d6 of column 7, the rest into the only empty column",
       {{7, "cA h3 sB dK d6"}, {10, ""}},
       true,
       {{2, "hK cD d3 s9 s8"}, {7, "cA h3 sB dK d6 c5"}, {10, "h7 h6"}},
       1,
       {"6,7,0", "1,10,1"},
       false,
       "",
       nullptr,
       {
           {"onto the c10 of column 5 by a press", Then::ClickCell, 5, 3, moved5, 5},
           {"onto the c10 of column 5 by its place", Then::ClickPlace, 5, 0, moved5, 5},
           {"place of a column that does not fit", Then::ClickPlace, 4, 0, {}, 0, kNoEmpty, "bell"},
           {"second press on the head", Then::Cancel, 0, 0, {}},
           {"press on the parked c5", Then::ClickCell, 7, 6, {}, 0, "die passt ja gar nicht.", "bell"},
           {"press on the parked h7", Then::ClickCell, 10, 1, {}, 0, "die passt ja gar nicht.", "bell"},
           {"a drag that moved the run ends where nothing accepts", Then::DragEndsNowhere, 0, 0, {}, 0, "", "bell"},
           {"a deal from the stock", Then::Stock, 0, 0, {}, 0, "", "menu-click"},
           {"a click on the foundation", Then::Foundation, 0, 0, {}, 0, "die Serie ist nicht fertig", "bell"},
       }},
      {"the same without an empty column: c5 parked, then given back",
       {{7, "cA h3 sB dK d6"}},
       true,
       {},
       -1,
       {},
       false,
       kTooMany,
       "bell",
       {}},
      {"columns 3 and 7 both end with a 6: the higher number takes c5",
       {{3, "dA c2 sK hB hA c4 h6"}, {7, "cA h3 sB dK d6"}, {10, ""}},
       true,
       {{2, "hK cD d3 s9 s8"}, {7, "cA h3 sB dK d6 c5"}, {10, "h7 h6"}},
       1,
       {"6,7,0", "1,10,1"},
       false,
       "",
       nullptr,
       {
           {"onto the c10 of column 5", Then::ClickCell, 5, 3, moved5, 5},
           {"second press on the head", Then::Cancel, 0, 0, {}},
       }},
      {"s9 h8 with a column ending in c9 and no empty column",
       {{2, "hK cD d3 s9 h8"}, {8, "hB c9"}},
       true,
       {{2, "hK cD d3 s9"}, {8, "hB c9 h8"}},
       0,
       {"3,8,0"},
       true,
       "",
       nullptr,
       {
           {"s9 onto the d10, h8 follows",
            Then::ClickCell,
            3,
            7,
            {{2, "hK cD d3"}, {3, "dA c2 sK hB hA c4 d10 s9 h8"}},
            3},
           {"place of a column that does not fit", Then::ClickPlace, 4, 0, {}, 0, "die passt nicht", "bell"},
           {"second press on the head", Then::Cancel, 0, 0, {}},
       }},
      {"a piece is cut inside a one-suit stretch where a column fits",
       {{2, "hK cD d3 s9 s8 s7 h6"}, {4, "dB d8"}, {10, ""}},
       true,
       {{2, "hK cD d3 s9 s8"}, {4, "dB d8 s7 h6"}},
       1,
       {"3,4,1"},
       false,
       "",
       nullptr,
       {
           {"onto the d10", Then::ClickCell, 3, 7, {{2, "hK cD d3"}, {3, "dA c2 sK hB hA c4 d10 s9 s8 s7 h6"}}, 3},
           {"place of the empty column", Then::ClickPlace, 10, 0, {}, 0, kNoEmpty, "bell"},
           {"second press on the head", Then::Cancel, 0, 0, {}},
       }},
      {"without the option a mixed run is not free",
       {{6, ""}, {9, ""}},
       false,
       {},
       -1,
       {},
       true,
       "Karte nicht frei!",
       "bell",
       {}},
      {"a run of one suit never enters the extended path",
       {{2, "hK cD d3 s9 s8 s7"}, {4, "dB d8"}, {10, ""}},
       true,
       {},
       2,
       {},
       true,
       "",
       nullptr,
       {
           {"into the empty column", Then::ClickPlace, 10, 0, {{2, "hK cD d3"}, {10, "s9 s8 s7"}}, 10},
       }},
  };

  Board t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Columns layout = With(kBase, c.changes);
    // The table afresh for each thing that may follow the press.
    const size_t runs = c.next.empty() ? 1 : c.next.size();
    for (size_t k = 0; k < runs; ++k) {
      t.Lay(layout, c.extended);
      const int32_t head = t.T().Grid[4][2];
      const Next* n = c.next.empty() ? nullptr : &c.next[k];
      t.form->MouseDown(t.CX(head), t.CY(head), TMouseButton::mbLeft, 0, false);
      const bool selected = c.runLast >= 0;
      EXPECT_EQ(t.TheGame().Taken.SelectedCard, selected ? head : 0);
      EXPECT_TRUE(Lies(t, With(layout, c.parked), true));
      EXPECT_EQ(Stack(t), c.stack);
      EXPECT_EQ(t.TheGame().Taken.EmptyAllowed, c.emptyAllowed);
      EXPECT_EQ(t.form->Bemerkung->Caption, c.remark);
      EXPECT_EQ(t.sound.played, Sounds(c.sound));
      EXPECT_EQ(t.MarkedCount(), selected ? c.runLast + 1 : 0) << "parked pieces are drawn plain";
      if (selected) {
        EXPECT_EQ(t.TheGame().Taken.RunRow, 4);
        EXPECT_EQ(t.TheGame().Taken.RunCol, 2);
        EXPECT_EQ(t.TheGame().Taken.RunLast, c.runLast);
        for (int32_t i = 0; i <= c.runLast; ++i) EXPECT_TRUE(t.form->Cards[t.T().Grid[4 + i][2]]->Marked);
      }
      t.sound.played.clear();
      if (n && n->action == Then::DragEndsNowhere) {
        // The drag's own handlers set DragMoved while the run follows the pointer; here the test does it.
        const int x = 3, y = 300;  // left of the first place label
        ASSERT_EQ(t.form->ControlAt(x, y), nullptr) << "the release must be over the bare table";
        t.form->MouseMove(x, y);
        t.TheGame().Drag.DragMoved = true;
        t.form->MouseUp(x, y, TMouseButton::mbLeft);
      } else {
        t.form->MouseUp(t.CX(head), t.CY(head), TMouseButton::mbLeft);
        // Released without a drag, the selection waits for the second click with everything in place.
        EXPECT_EQ(t.TheGame().Taken.SelectedCard, selected ? head : 0);
        EXPECT_TRUE(Lies(t, With(layout, c.parked)));
        EXPECT_EQ(t.T().StashDepth, static_cast<int32_t>(c.stack.size()));
      }
      if (!n) continue;

      SCOPED_TRACE(n->name);
      switch (n->action) {
        case Then::ClickCell: t.ClickCell(n->row, n->col); break;
        case Then::ClickPlace: t.ClickPlace(n->col); break;
        case Then::Cancel: t.ClickCard(head); break;
        case Then::DragEndsNowhere: break;
        case Then::Stock: t.form->KartenstapelClick(t.form->Kartenstapel); break;
        case Then::Foundation: t.form->FertigbereichClick(t.form->Fertigbereich); break;
      }
      EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
      EXPECT_EQ(t.T().StashDepth, 0);
      EXPECT_EQ(t.MarkedCount(), 0);
      EXPECT_TRUE(Lies(t, With(layout, n->changed)));
      EXPECT_EQ(t.form->Bemerkung->Caption, n->remark);
      EXPECT_EQ(t.sound.played, Sounds(n->sound));
      if (n->movedTo != 0) {
        // The whole run went as one move of its head: counted once, recorded once.
        EXPECT_EQ(t.TheGame().Current.MoveCount, 1);
        EXPECT_EQ(t.form->Zugzahllabel->Caption, "1");
        ASSERT_FALSE(t.TheGame().Steps.Empty());
        const HistoryNode* step = t.TheGame().Steps.HistoryCur->Prev;
        EXPECT_EQ(step, t.TheGame().Steps.HistoryFirst);
        EXPECT_EQ(step->Step.card, head);
        EXPECT_EQ(step->Step.from, 2);
        EXPECT_EQ(step->Step.Target(), n->movedTo);
      } else {
        EXPECT_EQ(t.TheGame().Current.MoveCount, 0);
        if (n->action != Then::Stock) {
          EXPECT_TRUE(t.TheGame().Steps.Empty());
        }
      }
    }
  }
}

// The empty columns that a run of 13 cards needs for its suit breaks: g(g - 1)/2 breaks keep empty columns as
// targets, g(g + 1)/2 breaks can be handled at all. The breaks lie in the lower part of the run, so the highest
// counted one is where the parked piece begins.
TEST(ExtendedMoves, LimitsOfTheEmptyColumns) {
  struct Limit {
    int32_t g, keepEmpty, atAll;
  };
  const std::vector<Limit> limits = {{0, 0, 0}, {1, 0, 1}, {2, 1, 3}, {3, 3, 6}, {4, 6, 10}, {5, 10, 15}, {6, 15, 21}};
  Board t;
  for (const Limit& l : limits) {
    for (int32_t breaks = 1; breaks <= 12; ++breaks) {
      SCOPED_TRACE(std::to_string(l.g) + " empty columns, " + std::to_string(breaks) + " suit breaks");
      // Column 10: K..A, spades down to offset 12 - breaks, then alternating hearts and spades.
      std::string run;
      const int32_t firstBreak = 13 - breaks;
      for (int32_t i = 0; i <= 12; ++i) {
        const char suit = i < firstBreak ? 's' : ((i - firstBreak) % 2 == 0 ? 'h' : 's');
        static const char* const ranks[] = {"K", "D", "B", "10", "9", "8", "7", "6", "5", "4", "3", "2", "A"};
        run += std::string(i ? " " : "") + suit + ranks[i];
      }
      // Columns 1..g empty, the others end with an Ace, which no piece of the run can be laid on.
      Columns layout = {{10, run}};
      for (int32_t c = l.g + 1; c <= 9; ++c) layout[c] = "dA";
      t.Lay(layout);
      t.ClickCard(t.T().Grid[1][10]);

      if (breaks > l.atAll) {
        EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
        EXPECT_TRUE(Lies(t, layout));
        EXPECT_EQ(t.T().StashDepth, 0);
        EXPECT_EQ(t.form->Bemerkung->Caption, kTooMany);
        EXPECT_EQ(t.sound.played, Sounds("bell"));
        continue;
      }
      ASSERT_EQ(t.TheGame().Taken.SelectedCard, t.T().Grid[1][10]);
      EXPECT_EQ(t.TheGame().Taken.RunLast, firstBreak - 1);
      EXPECT_EQ(t.TheGame().Taken.EmptyAllowed, breaks <= l.keepEmpty);
      // Everything from the highest break down lies in the lowest-numbered empty column.
      EXPECT_EQ(Stack(t), std::vector<std::string>{"1,1," + std::to_string(breaks - 1)});
      const std::vector<std::string> cards = Split(run);
      Columns parked = layout;
      parked[10] = parked[1] = "";
      for (int32_t i = 0; i <= 12; ++i) {
        std::string& col = parked[i < firstBreak ? 10 : 1];
        col += (col.empty() ? "" : " ") + cards[i];
      }
      EXPECT_TRUE(Lies(t, parked));
      EXPECT_TRUE(t.sound.played.empty());
      t.ClickCard(t.T().Grid[1][10]);
      EXPECT_TRUE(Lies(t, layout));
      EXPECT_EQ(t.T().StashDepth, 0);
    }
  }
}

// A column that fits but has no room left in the grid for the whole piece is passed over; the piece goes on to the
// empty column instead of being cut at the grid's edge.
TEST(ExtendedMoves, FittingColumnWithoutRoomIsPassedOver) {
  std::string full;
  for (int i = 0; i < 98; ++i) full += "cA ";
  const Columns layout = {{1, full + "d8"}, {2, "s8 h7 c6"}};
  Board t(layout);
  t.ClickCard(t.T().Grid[1][2]);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, t.T().Grid[1][2]);
  EXPECT_EQ(Stack(t), std::vector<std::string>{"1,3,1"});
  EXPECT_TRUE(Lies(t, With(layout, {{2, "s8"}, {3, "h7 c6"}})));
  t.ClickCard(t.T().Grid[1][2]);
  EXPECT_TRUE(Lies(t, layout));
}

// The press of a double-click may select and park like any press; the double-click itself takes it all back and
// never parks.
TEST(ExtendedMoves, DoubleClickNeverParks) {
  const Columns layout = With(kBase, {{7, "cA h3 sB dK d6"}, {10, ""}});
  Board t(layout);
  const int32_t head = t.T().Grid[4][2];
  t.DoubleClick(t.CX(head), t.CY(head));
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_EQ(t.T().StashDepth, 0);
  EXPECT_EQ(t.MarkedCount(), 0);
  EXPECT_TRUE(Lies(t, layout));
  EXPECT_EQ(t.form->Bemerkung->Caption, "Karte nicht frei!");

  // Straight to the handler, without the press before it.
  t.form->Card1DblClick(t.form->Cards[head]);
  EXPECT_EQ(t.T().StashDepth, 0);
  EXPECT_TRUE(Lies(t, layout));
}

// The one-suit top part dragged by the pointer while two pieces are parked: wherever the release ends the drag,
// the pieces come back below the run, in the column that takes it or in its own.
TEST(ExtendedMoves, DraggedTopPartTakesItsParkedPiecesAlong) {
  const Columns layout = With(kBase, {{7, "cA h3 sB dK d6"}, {10, ""}});
  struct Case {
    const char* name;
    bool ontoColumn5;  // else over the bare table, left of the first place label
    Columns after;
  };
  for (const Case& c :
       std::vector<Case>{{"dropped onto the c10 of column 5", true, {{2, "hK cD d3"}, {5, "hA s2 c10 s9 s8 h7 h6 c5"}}},
                         {"dropped nowhere", false, {}}}) {
    SCOPED_TRACE(c.name);
    Board t(layout);
    const int32_t head = t.T().Grid[4][2];
    t.form->MouseDown(t.CX(head), t.CY(head), TMouseButton::mbLeft, 0, false);
    ASSERT_EQ(Stack(t), (std::vector<std::string>{"6,7,0", "1,10,1"}));
    const int32_t c10 = t.T().ColumnTop[5];
    const int x = c.ontoColumn5 ? t.CX(c10) : 3, y = c.ontoColumn5 ? t.CY(c10) + 20 : 300;
    for (int step = 1; step <= 4; ++step)
      t.form->MouseMove(t.CX(head) + (x - t.CX(head)) * step / 4, t.CY(head) + (y - t.CY(head)) * step / 4);
    ASSERT_TRUE(t.TheGame().Drag.DragMoved);
    t.form->MouseUp(x, y, TMouseButton::mbLeft);
    EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
    EXPECT_EQ(t.T().StashDepth, 0);
    EXPECT_EQ(t.MarkedCount(), 0);
    EXPECT_TRUE(Lies(t, With(layout, c.after)));
    EXPECT_EQ(t.TheGame().Current.MoveCount, c.ontoColumn5 ? 1 : 0);
  }
}

// A new deal takes the parked pieces with the rest of the table; nothing is left of the selection.
TEST(ExtendedMoves, NewDealDuringASelectionStartsClean) {
  Board t(With(kBase, {{7, "cA h3 sB dK d6"}, {10, ""}}));
  t.ClickCard(t.T().Grid[4][2]);
  ASSERT_EQ(t.T().StashDepth, 2);
  t.Deal(7);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_EQ(t.T().StashDepth, 0);
  EXPECT_EQ(t.MarkedCount(), 0);
  for (int32_t c = 1; c <= 10; ++c) {
    for (int32_t r = 1; r <= 5; ++r) EXPECT_EQ(t.T().Grid[r][c], 10 * (r - 1) + c);
    EXPECT_EQ(t.T().Grid[6][c], 0);
    EXPECT_EQ(t.T().ColumnTop[c], 40 + c);
  }
  for (int32_t n = 51; n <= 104; ++n) EXPECT_EQ(t.T().CardPos[n], (CellPos{0, 0}));
}

}  // namespace
