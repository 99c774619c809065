// Tests of taking steps back to the deal and of the solution path written as a text file.
#include "core/SolutionText.h"
#include "engine/SolutionPath.h"
#include "tests/TableOracle.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Face(char suit, int rank) {
  static const char* const names[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "B", "D", "K"};
  return std::string(1, suit) + names[rank];
}

std::vector<std::string> Family(char suit) {
  std::vector<std::string> faces;
  for (int r = 13; r >= 1; --r) faces.push_back(Face(suit, r));
  return faces;
}

void ClickCard(TestTable& t, int32_t card) { t.Click(t.CX(card), t.CY(card)); }
void DoubleClickCard(TestTable& t, int32_t card) { t.DoubleClick(t.CX(card), t.CY(card)); }

void ClickStock(TestTable& t) {
  const TCard* stock = t.form->Cards[105];
  ASSERT_EQ(t.form->ControlAt(stock->Left + 35, stock->Top + 40), stock);
  t.Click(stock->Left + 35, stock->Top + 40);
}

void ClickPlace(TestTable& t, int32_t col) {
  const vcl::TLabel* place = t.form->Places[col];
  ASSERT_EQ(t.T().ColumnTop[col], 0);
  t.Click(place->Left + 43, place->Top + 10);
}

size_t StepCount(const History& h) {
  size_t n = 0;
  for (const HistoryNode* p = h.HistoryFirst; p != h.HistoryCur; p = p->Next) ++n;
  return n;
}

using oracle::Differences;
using oracle::TableState;

std::vector<std::string> Everything(TestTable& t) {
  std::vector<std::string> lines = TableState(t);
  const std::vector<std::string> picture = oracle::Picture(t);
  lines.insert(lines.end(), picture.begin(), picture.end());
  return lines;
}

// What is wrong with the table and its picture, empty when it is sound. Its tables are dealt or laid by hand; a
// take-back restores placements, but the stacking of a fan over the columns to its right only as far as its own
// cards go.
std::string PictureFaults(TestTable& t) {
  oracle::Checks checks;
  checks.wholeDeck = false;
  checks.fansOverTheRight = false;
  return oracle::TableFaults(t, checks);
}

void TakeBack(TestTable& t) {
  ASSERT_TRUE(t.form->zurcknehmen1->IsEnabled());
  t.form->zurcknehmen1->Click();
}

// ---------------------------------------------------------------- taking back

// Each case arranges a table, takes one step and takes it back through the menu item. The table must be what it
// was before the step, the move counter what it was after it; `check` adds what the case is about.
TEST(TakeBack, EveryKindOfStepReturnsTheTableItCameFrom) {
  struct Case {
    const char* name;
    std::function<void(TestTable&)> arrange;
    std::function<void(TestTable&)> step;
    std::function<void(TestTable&, const std::vector<std::string>& afterStep)> check;
  };
  const std::vector<Case> cases = {
      {"a moved run goes back to its rows", [](TestTable& t) { t.Deal(17); },
       [](TestTable& t) {
         ClickCard(t, 37);  // hearts 4 and 3 of column 7, rows 4 and 5
         ClickCard(t, 41);  // onto the diamonds 5 of column 1
       },
       [](TestTable& t, const std::vector<std::string>&) {
         EXPECT_EQ(t.T().CardPos[37], (CellPos{4, 7}));
         EXPECT_EQ(t.T().CardPos[47], (CellPos{5, 7}));
         EXPECT_EQ(t.form->Cards[47]->Left, 16 + 88 * 6);
         EXPECT_EQ(t.form->Cards[47]->Top, 4 + 32 * 4);
         EXPECT_FALSE(t.form->zurcknehmen1->IsEnabled()) << "it was the only step";
         EXPECT_EQ(t.TheGame().Current.MoveCount, 1);
         EXPECT_EQ(t.form->Zugzahllabel->Caption, "1");
       }},
      {"a run selected when taking back is released first", [](TestTable& t) { t.Deal(17); },
       [](TestTable& t) {
         ClickCard(t, 37);
         ClickCard(t, 41);
         ClickCard(t, 44);  // a selection that the take-back releases
         ASSERT_EQ(t.TheGame().Taken.SelectedCard, 44);
       },
       [](TestTable& t, const std::vector<std::string>&) { EXPECT_FALSE(t.form->Cards[44]->Marked); }},
      {"a deal that skipped three empty columns",
       [](TestTable& t) {
         t.ClearTable();
         for (int32_t col = 1; col <= 7; ++col) t.SetColumn(col, {"c5"}, col);
         t.T().StockNext = 90;
         t.form->Stapelzahl->SetCaption("15");
       },
       [](TestTable& t) {
         ClickStock(t);
         ASSERT_EQ(t.T().StockNext, 97);
         ASSERT_EQ(t.form->Stapelzahl->Caption, "8");
       },
       [](TestTable& t, const std::vector<std::string>&) {
         EXPECT_EQ(t.T().StockNext, 90);
         EXPECT_EQ(t.form->Stapelzahl->Caption, "15") << "seven more in the stock";
         for (int32_t card = 90; card <= 96; ++card) {
           EXPECT_EQ(t.T().CardPos[card], (CellPos{0, 0})) << card;
           EXPECT_FALSE(t.form->Cards[card]->Visible) << card;
         }
         EXPECT_TRUE(t.form->Kartenstapel->Visible);
       }},
      {"a deal that dealt nothing",
       [](TestTable& t) {
         t.ClearTable();
         t.T().StockNext = 51;
         t.form->Stapelzahl->SetCaption("54");
       },
       [](TestTable& t) { ClickStock(t); },
       [](TestTable& t, const std::vector<std::string>&) {
         EXPECT_EQ(t.T().StockNext, 51);
         EXPECT_EQ(t.form->Stapelzahl->Caption, "54");
       }},
      {"the deal that emptied the stock deals the same once more",
       [](TestTable& t) {
         t.ClearTable();
         for (int32_t col = 1; col <= 4; ++col) t.SetColumn(col, {"c5"}, col);
         t.T().StockNext = 101;
         t.form->Stapelzahl->SetCaption("4");
       },
       [](TestTable& t) {
         ClickStock(t);
         ASSERT_FALSE(t.form->Kartenstapel->Visible);
       },
       [](TestTable& t, const std::vector<std::string>& afterStep) {
         EXPECT_TRUE(t.form->Kartenstapel->Visible);
         EXPECT_EQ(t.form->Stapelzahl->Caption, "4");
         ClickStock(t);
         EXPECT_EQ(Differences(afterStep, Everything(t)), "");
       }},
      {"the removal of the third family",
       [](TestTable& t) {
         t.ClearTable();
         t.SetColumn(1, Family('h'), 1);
         t.SetColumn(3, Family('d'), 14);
         t.SetColumn(2, {"c5", "h9"}, 27);
         t.SetColumn(2, Family('s'), 29);  // King 29 at row 3, Ace 41 at row 15
         DoubleClickCard(t, 1);
         DoubleClickCard(t, 14);
         ASSERT_EQ(t.T().FamiliesDone, 2);
       },
       [](TestTable& t) {
         DoubleClickCard(t, 29);
         ASSERT_EQ(t.T().FamiliesDone, 3);
       },
       [](TestTable& t, const std::vector<std::string>&) {
         EXPECT_EQ(t.T().FamiliesDone, 2);
         for (int32_t card = 29; card <= 41; ++card) {
           EXPECT_EQ(t.T().CardPos[card], (CellPos{card - 26, 2})) << card;
           EXPECT_TRUE(t.form->Cards[card]->Enabled) << card;
         }
         EXPECT_EQ(t.T().ColumnTop[2], 41);
         EXPECT_TRUE(t.form->zurcknehmen1->IsEnabled()) << "two removals are left";
         // The Ace takes a press again: it is selected.
         ClickCard(t, 41);
         EXPECT_EQ(t.TheGame().Taken.SelectedCard, 41);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTable t;
    c.arrange(t);
    const size_t steps = StepCount(t.TheGame().Steps);
    const std::vector<std::string> before = Everything(t);
    c.step(t);
    ASSERT_EQ(StepCount(t.TheGame().Steps), steps + 1);
    const std::vector<std::string> afterStep = Everything(t);
    const int32_t moves = t.TheGame().Current.MoveCount;
    const std::string label = t.form->Zugzahllabel->Caption;
    t.sound.played.clear();
    const std::string remark = t.form->Bemerkung->Caption;

    TakeBack(t);
    EXPECT_EQ(StepCount(t.TheGame().Steps), steps);
    EXPECT_EQ(Differences(before, Everything(t)), "");
    EXPECT_EQ(t.TheGame().Current.MoveCount, moves);
    EXPECT_EQ(t.form->Zugzahllabel->Caption, label);
    EXPECT_EQ(t.form->zurcknehmen1->IsEnabled(), steps > 0);
    EXPECT_TRUE(t.sound.played.empty()) << "no remark";
    EXPECT_EQ(t.form->Bemerkung->Caption, remark);
    c.check(t, afterStep);
  }
}

// The menu shows the item disabled only after the event that emptied the history; a shortcut that comes first
// reaches the handler all the same.
TEST(TakeBack, NothingRecordedChangesNothing) {
  TestTable t;
  t.Deal(17);
  const std::vector<std::string> dealt = TableState(t);
  t.form->zurcknehmen1Click(t.form->Kartenstapel);
  EXPECT_EQ(Differences(dealt, TableState(t)), "");
  EXPECT_TRUE(t.TheGame().Steps.Empty());
  EXPECT_FALSE(t.form->zurcknehmen1->IsEnabled());

  ClickCard(t, 37);
  ClickCard(t, 41);
  t.form->zurcknehmen1->Click();
  t.form->zurcknehmen1Click(t.form->Kartenstapel);  // a second press before the menu caught up
  EXPECT_EQ(Differences(dealt, TableState(t)), "");
  EXPECT_TRUE(t.TheGame().Steps.Empty());
}

// A point where a press reaches the card, if one is not covered; fanned cards show only a strip at their left.
std::optional<std::pair<int, int>> PointOn(TestTable& t, int32_t card) {
  const TCard* s = t.form->Cards[card];
  for (int dy : {5, 20, 60, 90})
    for (int dx : {8, 35, 64})
      if (t.form->ControlAt(s->Left + dx, s->Top + dy) == s) return std::make_pair(s->Left + dx, s->Top + dy);
  return std::nullopt;
}

void Press(TestTable& t, int32_t card) {
  const auto p = PointOn(t, card).value();
  t.Click(p.first, p.second);
}

// The first card of the run of one suit at the end of a column.
int32_t FreeHeadRow(TestTable& t, int32_t col) {
  const Table& tab = t.T();
  int32_t row = tab.NextRow(col) - 1;
  auto above = [&](int32_t r) { return t.form->Cards[tab.Grid[r - 1][col]]; };
  auto at = [&](int32_t r) { return t.form->Cards[tab.Grid[r][col]]; };
  while (row > 1 && above(row)->Rank == at(row)->Rank + 1 && above(row)->Suit == at(row)->Suit) --row;
  return row;
}

// Double-clicks the King of a complete family, unless it would be the eighth: a won game takes nothing back.
bool RemoveAFamily(TestTable& t) {
  for (int32_t c = 1; c <= 10 && t.T().FamiliesDone < 7; ++c) {
    const int32_t row = FreeHeadRow(t, c);
    if (t.T().NextRow(c) - row < 13) continue;
    const auto p = PointOn(t, t.T().Grid[row][c]).value();
    t.DoubleClick(p.first, p.second);
    return true;
  }
  return false;
}

// Moves a free run onto a column that takes it, from short columns to long ones so that they fan, or deals from the
// stock, now and then onto empty columns too. Returns false when no step is left.
bool PlayPilingStep(TestTable& t, std::mt19937& rng, int32_t& lastHead) {
  Table& tab = t.T();
  int32_t bestHead = 0, bestCol = 0, bestScore = -1;
  for (int32_t c = 1; c <= 10; ++c) {
    if (tab.ColumnTop[c] == 0) continue;
    for (int32_t r = FreeHeadRow(t, c); r < tab.NextRow(c); ++r) {
      const int32_t card = tab.Grid[r][c];
      if (card == lastHead || !PointOn(t, card)) continue;
      for (int32_t d = 1; d <= 10; ++d) {
        const int32_t top = tab.ColumnTop[d];
        if (d == c || top == 0 || t.form->Cards[top]->Rank != t.form->Cards[card]->Rank + 1) continue;
        if (!tab.HasRoom(d, tab.NextRow(c) - r) || !PointOn(t, top)) continue;
        const int32_t score = tab.NextRow(d) - tab.NextRow(c) + 100 + static_cast<int32_t>(rng() % 4);
        if (score > bestScore) bestHead = card, bestCol = d, bestScore = score;
      }
    }
  }
  if (tab.StockNext <= 104 && (bestHead == 0 || rng() % 6 == 0)) {
    if (rng() % 3 == 0) t.form->auchaufLeer->Click();
    ClickStock(t);
    return true;
  }
  if (bestHead == 0) return false;
  lastHead = bestHead;
  Press(t, bestHead);
  Press(t, tab.ColumnTop[bestCol]);
  return true;
}

// A line of play that wins game 1, found by tools/solve.py: "column.row.target" moves the run at that cell, "D"
// deals; complete families are removed as they appear.
const char* const kWinningLineOfGame1 =
    "3.5.4 8.5.5 3.4.5 2.5.5 10.5.2 8.4.5 8.3.10 4.5.8 8.2.5 4.4.9 D 6.6.3 7.6.10 8.2.10 8.1.2 4.4.8 "
    "4.2.8 4.1.8 5.9.8 5.8.4 5.7.2 3.5.2 3.4.6 4.1.6 5.6.4 8.2.5 4.1.8 D 2.10.7 1.7.10 1.6.6 1.5.9 "
    "3.4.10 1.4.7 3.3.5 3.2.2 3.1.7 9.9.3 9.8.7 3.1.7 10.11.3 10.10.9 3.1.9 10.9.2 10.8.3 5.14.3 10.7.5 "
    "10.6.8 5.14.8 10.5.8 10.4.5 10.3.9 8.5.9 3.2.9 3.1.5 10.2.3 7.11.10 1.3.7 5.14.8 9.13.8 10.1.9 "
    "9.11.3 D 1.3.8 5.14.4 9.11.5 4.1.9 5.5.4 5.4.2 5.3.8 5.2.9 5.1.4 D 1.3.3 7.13.1 3.6.1 3.1.9 9.13.4 "
    "9.11.8 2.14.9 2.12.1 4.12.3 4.11.9 7.12.4 3.1.2 2.11.3 1.7.2 3.1.1 7.8.3 7.6.2 8.13.2 3.1.8 8.15.7 "
    "D 2.17.1 9.13.7 1.15.9 4.12.3 9.13.4 2.11.4 2.10.5 4.1.5 2.6.4 3.1.2 5.2.3 5.1.4 3.1.4 9.12.3 "
    "1.12.9 3.1.1 9.10.3 9.9.7 3.1.7 1.12.3 7.13.1 3.1.7 D 1.15.4 9.9.8 9.7.2 6.13.9 8.17.3 8.16.6 3.1.6 "
    "9.6.3 9.5.2 3.1.2 1.7.3 7.14.1 7.13.2 7.11.9 8.15.7 7.9.1 8.13.1 7.8.5 7.6.1 7.5.9 8.12.7 4.13.10 "
    "4.12.2 10.1.2 7.4.10 4.6.7 3.1.4 2.15.3 2.14.7 8.11.7 1.1.8 4.6.1 5.1.4 D 10.1.2 2.14.1 3.2.9 "
    "7.11.9 7.3.4 3.1.4 7.2.3 7.1.6 6.14.5 6.13.3 5.1.3 4.16.5 4.9.3 5.1.3 9.8.2 9.7.5 8.9.9 2.14.5 "
    "8.7.2 5.2.8 2.11.7 8.4.2 7.1.8 2.10.7 2.8.4 1.9.2 9.4.4 9.3.6 1.1.9 3.13.1 8.8.3 1.1.8 2.7.1 2.6.6 "
    "3.3.2 5.1.2 2.3.1 9.2.5 2.2.9 2.1.6 4.11.2 4.8.6 5.1.4 6.16.5 2.1.5 9.2.2 9.1.6 4.7.9 4.6.6 2.1.4 "
    "6.16.2 4.5.6 9.2.4 2.1.9 6.15.2 9.1.6 6.13.4 6.12.9 4.1.9 6.11.3 2.1.3 6.10.2 6.9.4 6.8.1 1.1.6 "
    "6.7.2 8.8.2 4.1.8 3.4.6 2.2.3 8.3.1 3.3.8 6.6.3 2.1.6 6.5.2 6.4.2 6.3.9 2.1.6 5.4.9 1.1.5 5.1.6 "
    "6.1.3 7.1.3 8.2.1 9.2.8 1.1.9 ";

// Plays one action of a line of play by pointer.
void PlayAction(TestTable& t, const std::string& action) {
  if (action == "D") {
    ClickStock(t);
    return;
  }
  int32_t col = 0, row = 0, target = 0;
  ASSERT_EQ(std::sscanf(action.c_str(), "%d.%d.%d", &col, &row, &target), 3) << action;
  Press(t, t.T().Grid[row][col]);
  if (t.T().ColumnTop[target] == 0)
    ClickPlace(t, target);
  else
    Press(t, t.T().ColumnTop[target]);
}

// Games played on, taken back now and then, and at the end all the way: one game where random moves pile the
// columns up until they fan, in either layout, and the winning line of game 1 up to its seventh family, every
// action of it replayed after it was taken back. Every take-back gives exactly the cards from before its step,
// drawn soundly; the fans may differ on the way, since a fan emptied by a take-back stays open as one emptied by a
// move does. Back at the deal, the table is the dealt one down to the last pixel.
TEST(TakeBack, LongGamesGoBackStepByStepToTheirDeal) {
  std::vector<std::string> line;
  {
    std::istringstream in(kWinningLineOfGame1);
    for (std::string action; in >> action;) line.push_back(action);
  }
  struct Case {
    const char* name;
    int32_t game;
    bool narrow, piling;
  };
  for (const Case& c : std::vector<Case>{{"piled up, normal layout", 7, false, true},
                                         {"piled up, narrow layout", 30, true, true},
                                         {"the winning line", 1, false, false}}) {
    SCOPED_TRACE(c.name);
    TestTable t;
    if (c.narrow) t.form->engeAuslage1->Click();
    t.Deal(c.game);
    const std::vector<std::string> dealt = Everything(t);
    std::mt19937 rng(static_cast<uint32_t>(c.game));
    std::vector<std::vector<std::string>> before;  // the cards before each recorded step
    std::vector<bool> fromLine;                    // whether that step was an action of the line
    size_t next = 0;
    int32_t moves = 0, deals = 0, fans = 0, lastHead = 0;
    for (int i = 0; i < 400; ++i) {
      if (!before.empty() && rng() % 5 == 0) {
        TakeBack(t);
        ASSERT_EQ(Differences(before.back(), TableState(t)), "") << "taking back step " << before.size();
        ASSERT_EQ(PictureFaults(t), "") << "taking back step " << before.size();
        before.pop_back();
        next -= fromLine.back() ? 1 : 0;
        fromLine.pop_back();
        continue;
      }
      std::vector<std::string> state = TableState(t);
      const HistoryNode* step = t.TheGame().Steps.HistoryCur;  // the tail that the next step fills
      if (!c.piling && RemoveAFamily(t)) {
        fromLine.push_back(false);
      } else if (!c.piling && next < line.size()) {
        PlayAction(t, line[next++]);
        fromLine.push_back(true);
      } else if (!c.piling || !PlayPilingStep(t, rng, lastHead)) {
        break;
      }
      if (c.piling) fromLine.push_back(false);
      ASSERT_EQ(t.TheGame().Steps.HistoryCur, step->Next) << "one step recorded";
      ASSERT_EQ(PictureFaults(t), "") << "the game draws its own steps soundly";
      moves += step->Step.Target() >= 1 && step->Step.Target() <= 10;
      deals += step->Step.Target() == 0;
      for (int32_t col = 1; col <= 10; ++col) fans += t.T().ColumnFan[col].Fanned;
      before.push_back(std::move(state));
    }
    // Each game must have reached what makes a take-back hard, or it proves little.
    if (c.piling) {
      EXPECT_GT(fans, 0);
      EXPECT_GT(deals, 0);
    } else {
      EXPECT_EQ(next, line.size());
      EXPECT_EQ(t.T().FamiliesDone, 7);
    }
    while (!before.empty()) {
      TakeBack(t);
      ASSERT_EQ(Differences(before.back(), TableState(t)), "") << "taking back step " << before.size();
      before.pop_back();
    }
    EXPECT_EQ(Differences(dealt, Everything(t)), "");
    EXPECT_FALSE(t.form->zurcknehmen1->IsEnabled());
    EXPECT_GE(t.TheGame().Current.MoveCount, moves) << "taking back never lowers the count";
  }
}

// An extended move that parked two pieces is one step: taking it back puts the whole mixed run, pieces and all,
// into its old column again and empties the columns that lent it room.
TEST(TakeBack, ExtendedMoveComesBackWhole) {
  TestTable t;
  t.ClearTable();
  t.form->erweitert->Checked = true;
  t.SetColumn(2, {"hK", "cD", "d3", "s9", "s8", "h7", "h6", "c5"}, 1);
  t.SetColumn(5, {"hA", "s2", "c10"}, 9);
  t.SetColumn(7, {"cA", "h3", "sB", "dK", "d6"}, 12);
  t.SetColumn(1, {"cK", "h2"}, 17);
  t.SetColumn(3, {"dA", "c2", "sK", "hB", "hA", "c4", "d10"}, 19);
  t.SetColumn(4, {"dB"}, 26);
  t.SetColumn(6, {"sD"}, 27);
  t.SetColumn(8, {"hB"}, 28);
  t.SetColumn(9, {"cD"}, 29);
  const std::vector<std::string> before = TableState(t);
  ClickCard(t, 4);  // s9: c5 is parked on the d6 of column 7, h7 h6 in the empty column 10
  ASSERT_EQ(t.T().StashDepth, 2);
  ClickCard(t, 11);  // onto the c10 of column 5
  ASSERT_EQ(t.T().CardPos[8], (CellPos{8, 5}));
  ASSERT_EQ(StepCount(t.TheGame().Steps), 1u);
  TakeBack(t);
  EXPECT_EQ(Differences(before, TableState(t)), "");
  EXPECT_EQ(PictureFaults(t), "");
  EXPECT_TRUE(t.TheGame().Steps.Empty());
}

// ---------------------------------------------------------------- the solution path

TEST(SolutionPath, CardNames) {
  EXPECT_EQ(core::SuitName(0) + core::SuitName(1) + core::SuitName(2) + core::SuitName(3), "Kreuz Karo Herz Pik ");
  std::vector<std::string> ranks;
  for (int32_t r = 1; r <= 13; ++r) ranks.push_back(core::RankName(r));
  EXPECT_EQ(ranks,
            (std::vector<std::string>{"As", "2", "3", "4", "5", "6", "7", "8", "9", "10", "Bube", "Dame", "König"}));
  // Values outside the deck name nothing rather than a number that looks like a card.
  for (int32_t bad : {-1, 0, 14, 99}) EXPECT_EQ(core::RankName(bad), "") << bad;
  for (int32_t bad : {-1, 4}) EXPECT_EQ(core::SuitName(bad), "") << bad;
}

TEST(SolutionPath, TextOfAMoveADealAndAFamilyByteForByte) {
  // Herz Dame from 3 onto 7, a deal, the Pik family from 4 to the fourth place, Kreuz König from 10 onto 1.
  const std::vector<core::Step> steps = {core::Step::Recorded(0, 3, 7, 13 * 2 + 12), core::Step::Recorded(0, 0, 0, 0),
                                         core::Step::Recorded(0, 4, 14, 13 * 3 + 13),
                                         core::Step::Recorded(0, 10, 1, 13 * 0 + 13)};
  EXPECT_EQ(SolutionPathText(-123, steps),
            "L\xF6sungsweg Tarmelune Nr. -123\r\n"
            "\r\n"
            "Syntax: <aus Spalte>: <die Karte> -> <in Spalte>\r\n"
            "\r\n"
            "3: Herz Dame -> 7\r\n"
            "Nachlegen\r\n"
            "4: Pik weglegen\r\n"
            "10: Kreuz K\xF6nig -> 1\r\n"
            "\r\n"
            "Das waren 4 Z\xFCge\r\n");
}

class SolutionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("tarmelune-path-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

TEST_F(SolutionFile, ListsTheStepsStillRecordedAndReplacesTheFile) {
  TestTable t;
  t.Deal(17);
  ClickCard(t, 37);  // hearts 4 from column 7 onto column 1
  ClickCard(t, 41);
  ClickStock(t);
  TakeBack(t);  // the deal
  ASSERT_EQ(StepCount(t.TheGame().Steps), 1u);

  const fs::path file = dir_ / "Losung.txt";
  t.windows.fileNames = {file.string(), file.string()};
  t.form->LsungsweginFilespeichern1->Click();
  ASSERT_EQ(t.windows.fileDialogs.size(), 1u);
  const FileDialogRequest& request = t.windows.fileDialogs[0];
  EXPECT_EQ(request.Title, "Lösung speichern in file...");
  EXPECT_EQ(request.Filter, "Textfile|*.txt");
  EXPECT_EQ(request.DefaultExt, "txt") << "a typed name without extension gets .txt";
  EXPECT_EQ(request.FileName, "Losung.txt");
  const std::string head =
      "L\xF6sungsweg Tarmelune Nr. 17\r\n\r\nSyntax: <aus Spalte>: <die Karte> -> <in Spalte>\r\n\r\n";
  EXPECT_EQ(Read(file), head + "7: Herz 4 -> 1\r\n\r\nDas waren 1 Z\xFCge\r\n");

  // With nothing recorded the file, written over the old one, holds the frame alone.
  TakeBack(t);
  t.form->LsungsweginFilespeichern1->Click();
  EXPECT_EQ(Read(file), head + "\r\nDas waren 0 Z\xFCge\r\n");
  EXPECT_EQ(std::count(t.windows.log.begin(), t.windows.log.end(), "SaveDialog Lösung speichern in file..."), 2);

  // Cancelled, nothing is written.
  fs::remove(file);
  t.form->LsungsweginFilespeichern1->Click();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(std::count_if(t.windows.log.begin(), t.windows.log.end(),
                          [](const std::string& s) { return s.rfind("Error", 0) == 0; }),
            0);
}

TEST_F(SolutionFile, AFileThatCannotBeWrittenIsAnErrorAndTheGameGoesOn) {
  struct Case {
    const char* name;
    fs::path file;
    const char* failed;  // what went wrong, as the message says it
    int err;
  };
  const std::vector<Case> cases = {
      {"its directory is missing", dir_ / "fehlt" / "Losung.txt", "angelegt", ENOENT},
      {"the name is a directory", dir_, "angelegt", EISDIR},
      // The device takes the file's opening and fails when the bytes are flushed, as a full disk does.
      {"the disk is full", "/dev/full", "geschrieben", ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.file == "/dev/full" && !fs::exists(c.file)) continue;
    TestTable t;
    t.Deal(17);
    ClickCard(t, 37);
    ClickCard(t, 41);
    const std::vector<std::string> state = TableState(t);
    t.windows.log.clear();
    t.windows.fileNames = {c.file.string()};
    t.form->LsungsweginFilespeichern1->Click();
    EXPECT_EQ(t.windows.log,
              (std::vector<std::string>{"SaveDialog Lösung speichern in file...",
                                        "Error Die Datei \"" + c.file.string() + "\" kann nicht " + c.failed +
                                            " werden: " + std::generic_category().message(c.err)}));
    EXPECT_EQ(Differences(state, TableState(t)), "");
    EXPECT_EQ(StepCount(t.TheGame().Steps), 1u);
    EXPECT_TRUE(t.form->zurcknehmen1->IsEnabled());
    EXPECT_FALSE(fs::exists(dir_ / "fehlt"));
  }
}

}  // namespace

// ---------------------------------------------------------------- what each action says it did

// Every action writes down the cards it moved: replaying the moves of the record from the places before the
// action gives the places after it, for moves (extended ones through their parked places), deals, families,
// take-backs and steps made again; and the record names what happened.
TEST(Changes, TheRecordOfEachActionLeadsFromTheTableBeforeToTheTableAfter) {
  for (const bool extended : {false, true}) {
    TestTable t;
    Game& g = t.TheGame();
    g.Options.Extended = extended;
    t.Deal(17);
    g.TakeChanges();
    uint32_t seed = extended ? 7 : 3;
    for (int step = 0; step < 400 && g.Current.GameActive; ++step) {
      const std::array<CellPos, 105> before = t.T().CardPos;
      const char* what = "a step";
      std::optional<core::Step> s;
      if (step % 7 == 3 && g.CanTakeBack()) {
        what = "a take-back";
        ASSERT_TRUE(g.TakeBack());
      } else if (step % 7 == 4 && g.CanRedo()) {
        what = "a step made again";
        ASSERT_TRUE(g.Redo());
      } else {
        s = RandomLegalStep(g, seed);
        if (!s) break;
        ASSERT_TRUE(g.MakeStep(*s));
      }
      const std::vector<Change> changes = g.TakeChanges();
      std::array<CellPos, 105> replayed = before;
      for (const Change& c : changes)
        for (const CardMove& m : c.Moves) {
          ASSERT_EQ(replayed[static_cast<size_t>(m.Card)], m.From) << what << " at " << step;
          replayed[static_cast<size_t>(m.Card)] = m.To;
        }
      ASSERT_EQ(replayed, t.T().CardPos) << what << " at " << step;
      ASSERT_FALSE(changes.empty()) << what << " at " << step;
      using K = Change::Kind;
      if (!s) {
        EXPECT_EQ(changes.front().What, std::string(what) == "a take-back" ? K::TakenBack : K::Redone);
        continue;
      }
      const K expected = s->kind == core::Step::Deal ? K::Dealt : s->kind == core::Step::Move ? K::Placed : K::Family;
      EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [&](const Change& c) { return c.What == expected; }))
          << "step " << step;
    }
  }
}
