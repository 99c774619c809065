// Tests for booking won games into the record tables and for the statistics window contents.
#include "dialogs/Statistik.h"
#include "store/SaveFile.h"
#include "store/Statistics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace {

// A fixed stamp makes the whole record text predictable, so the tests can compare it letter for
// letter.
const std::string kStamp = "05.03.2024 09:07";

// Stands in for the name prompt and remembers how often the player was asked. No answer: the information box.
struct Prompt {
  explicit Prompt(std::optional<std::string> a) : answer(std::move(a)) {}
  std::optional<std::string> answer;
  int calls = 0;
  std::function<void()> whileOpen;
  // The flag tells BookWin whether a name can be typed at all, which is not the same as an empty
  // name. The callback holds `this`, so the Prompt must outlive the call it is passed to.
  // `whileOpen` runs before the answer is returned and so sees the state at the moment the box is
  // open.
  NamePrompt Fn() {
    return {answer.has_value(), [this] {
              ++calls;
              if (whileOpen) whileOpen();
              return answer.value_or("");
            }};
  }
};

// Ten records of 10, 20 ... 100 moves with the texts A1 to A10. Places count from 1. A game of
// more than 100 moves finds no place here.
Statistics FullBestTable() {
  Statistics s;
  for (int i = 1; i <= 10; ++i) s.BestGames[i] = {10 * i, "A" + std::to_string(i)};
  return s;
}

// The long table runs the other way, from 499 moves at place 1 down to 495 at place 5. A game
// between 101 and 494 moves therefore enters neither table.
Statistics FullTables() {
  Statistics s = FullBestTable();
  for (int i = 1; i <= 5; ++i) s.LongGames[i] = {500 - i, "L" + std::to_string(i)};
  return s;
}

}  // namespace

TEST(NumText, Decimal) {
  const struct {
    int32_t n;
    const char* text;
  } cases[] = {
      {0, "0"}, {7, "7"}, {-7, "-7"}, {1000, "1000"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
  };
  // INT32_MIN is the edge case: it has no positive counterpart in 32 bits, so a conversion that
  // simply negates the number would overflow.
  for (const auto& c : cases) EXPECT_EQ(NumText(c.n), c.text) << c.n;
}

TEST(BookWin, FirstWinFillsTopOfBothTablesAndAsksOnce) {
  Statistics s;
  Prompt prompt{"Ann"};
  EXPECT_TRUE(BookWin(s, 120, 5, kStamp, prompt.Fn()));

  EXPECT_EQ(s.Wins, 1);
  EXPECT_EQ(prompt.calls, 1);
  EXPECT_EQ(s.BestMark, 1);
  // The two marks share one numbering: 1 to 10 are the places of the short table and 11 to 15
  // those of the long one, so place 1 of the long table is 11. Zero means no entry.
  EXPECT_EQ(s.LongMark, 11);
  EXPECT_EQ(s.BestGames[1].Moves, 120);
  EXPECT_EQ(s.BestGames[1].Text, "Nr 5  05.03.2024 09:07 - Ann");
  EXPECT_EQ(s.LongGames[1].Moves, 120);
  EXPECT_EQ(s.LongGames[1].Text, "Nr 5  05.03.2024 09:07 - Ann");
  // The free slots the new game pushed down stay free.
  EXPECT_EQ(s.BestGames[10].Moves, 1000);
  // A free slot holds the worst value of its table, 1000 moves in the short one and 0 in the long
  // one, so an ordinary game beats it by plain comparison.
  EXPECT_EQ(s.LongGames[5].Moves, 0);

  TStatistik w;
  w.FormActivate(s);
  EXPECT_EQ(w.PSiege.Caption, "1 Spiele gewonnen");
  EXPECT_EQ(w.PVerluste.Caption, "0 Spiele verloren");
  EXPECT_EQ(w.PSiegep.Caption, " ( 100 % )");
  EXPECT_EQ(w.PVerlustep.Caption, " ( 0 % )");
  EXPECT_EQ(w.Lines[1].Caption, "1. 120 Züge: Nr 5  05.03.2024 09:07 - Ann            ");
  EXPECT_EQ(w.Lines[11].Caption, "...");
  EXPECT_EQ(w.Lines[16].Caption, "-1. 120 Züge: Nr 5  05.03.2024 09:07 - Ann");
  for (int k = 1; k <= 16; ++k) {
    const bool shown = k == 1 || k == 11 || k == 16;
    EXPECT_EQ(w.Lines[k].Caption.empty(), !shown) << "line " << k;
    EXPECT_EQ(w.Lines[k].Color, (k == 1 || k == 16) ? TStatistik::Red : TStatistik::Yellow) << "line " << k;
  }
}

TEST(BookWin, WinWithoutRecordClearsMarksAndHighlight) {
  Statistics s = FullTables();
  s.Wins = 4;
  Prompt first{"Ann"};
  // 25 moves fall between the 20 of A2 and the 30 of A3, which gives place 3. This sets a mark
  // that the next booking has to clear.
  ASSERT_TRUE(BookWin(s, 25, 1, kStamp, first.Fn()));
  ASSERT_EQ(s.BestMark, 3);

  TStatistik w;
  w.FormActivate(s);
  ASSERT_EQ(w.Lines[3].Color, TStatistik::Red);

  const Statistics before = s;
  Prompt second{"Bob"};
  // 300 moves are too many for the short table, which now ends at 90, and too few for the long
  // one, which ends at 495. The win still counts, from 5 to 6, but nobody is asked for a name.
  EXPECT_FALSE(BookWin(s, 300, 2, kStamp, second.Fn()));
  EXPECT_EQ(second.calls, 0);
  EXPECT_EQ(s.Wins, 6);
  EXPECT_EQ(s.BestMark, 0);
  EXPECT_EQ(s.LongMark, 0);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(s.BestGames[i].Text, before.BestGames[i].Text) << i;
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.LongGames[i].Text, before.LongGames[i].Text) << i;

  // The same window object is filled again, so a red line left over from the first activation
  // would show up here.
  w.FormActivate(s);
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(w.Lines[k].Color, TStatistik::Yellow) << "line " << k;
}

TEST(BookWin, TieRanksNewerGameFirstAndDropsTheLast) {
  Statistics s = FullBestTable();
  Prompt prompt{"Ann"};
  // 30 moves tie with A3. The new game takes place 3, A3 to A9 move down one place each, and A10
  // falls out.
  BookWin(s, 30, 9, kStamp, prompt.Fn());

  EXPECT_EQ(s.BestMark, 3);
  EXPECT_EQ(s.BestGames[2].Text, "A2");
  EXPECT_EQ(s.BestGames[3].Moves, 30);
  EXPECT_EQ(s.BestGames[3].Text, "Nr 9  05.03.2024 09:07 - Ann");
  EXPECT_EQ(s.BestGames[4].Moves, 30);
  EXPECT_EQ(s.BestGames[4].Text, "A3");
  EXPECT_EQ(s.BestGames[10].Text, "A9");
  for (int i = 1; i <= 10; ++i) EXPECT_NE(s.BestGames[i].Text, "A10");
  // The empty long table takes the game too, but the player was asked only once.
  EXPECT_EQ(prompt.calls, 1);
  EXPECT_EQ(s.LongMark, 11);
}

TEST(BookWin, LongTableTieAndNegativeGameNumber) {
  Statistics s = FullTables();
  Prompt prompt{"Ann"};
  // 497 moves tie with L3, so the new game takes place 3 and L5 drops out. The mark is 10 + 3 =
  // 13, and the red line is 17 - 3 = 14.
  BookWin(s, 497, -17, kStamp, prompt.Fn());

  EXPECT_EQ(s.BestMark, 0);
  EXPECT_EQ(s.LongMark, 13);
  EXPECT_EQ(s.LongGames[3].Text, "Nr -17  05.03.2024 09:07 - Ann");
  EXPECT_EQ(s.LongGames[4].Text, "L3");
  EXPECT_EQ(s.LongGames[5].Text, "L4");

  TStatistik w;
  w.FormActivate(s);
  EXPECT_EQ(w.Lines[14].Caption, "-3. 497 Züge: Nr -17  05.03.2024 09:07 - Ann");
  EXPECT_EQ(w.Lines[14].Color, TStatistik::Red);
  EXPECT_EQ(w.Lines[12].Caption, "-5. 496 Züge: L4");
}

TEST(BookWin, ThousandMovesIsTheLimitOfTheShortTable) {
  const struct {
    int32_t moves;
    int32_t bestMark;
  } cases[] = {{1000, 1}, {1001, 0}};
  // Free slots of the short table hold 1000 moves and a tie goes to the newer game, so 1000 still
  // enters at place 1 while 1001 does not. The long table takes both games.
  for (const auto& c : cases) {
    Statistics s;
    Prompt prompt{"Ann"};
    EXPECT_TRUE(BookWin(s, c.moves, 1, kStamp, prompt.Fn())) << c.moves;
    EXPECT_EQ(s.BestMark, c.bestMark) << c.moves;
    EXPECT_EQ(s.LongMark, 11) << c.moves;
    EXPECT_EQ(prompt.calls, 1) << c.moves;
    EXPECT_EQ(s.BestGames[1].Text.empty(), c.bestMark == 0) << c.moves;

    // A 1000-move entry is in the table but not worth listing.
    TStatistik w;
    w.FormActivate(s);
    EXPECT_EQ(w.Lines[1].Caption, "") << c.moves;
    EXPECT_EQ(w.Lines[1].Color, TStatistik::Yellow) << c.moves;
  }
}

TEST(BookWin, EmptyOrMissingName) {
  const std::string plain = "Nr 1  05.03.2024 09:07";
  const struct {
    const char* what;
    std::optional<std::string> answer;
    bool fullBestTable;
    std::string best1, long1;
  } cases[] = {
      {"input box, both tables", std::string(), false, plain + " - ", plain},
      {"input box, long table only", std::string(), true, "A1", plain + " - "},
      {"info box, both tables", std::nullopt, false, plain, plain},
      {"info box, long table only", std::nullopt, true, "A1", plain},
  };
  // With an input box, the separator " - " is already in the first text that takes the name: the
  // short table's if the game is in both, otherwise the long table's. An empty answer leaves it
  // there, and the other text stays plain. An information box adds no separator. The 400 moves
  // miss the full short table, which ends at 100.
  for (const auto& c : cases) {
    Statistics s = c.fullBestTable ? FullBestTable() : Statistics{};
    Prompt prompt{c.answer};
    EXPECT_TRUE(BookWin(s, 400, 1, kStamp, prompt.Fn())) << c.what;
    EXPECT_EQ(prompt.calls, 1) << c.what;
    EXPECT_EQ(s.BestGames[1].Text, c.best1) << c.what;
    EXPECT_EQ(s.LongGames[1].Text, c.long1) << c.what;
  }
}

TEST(StatistikWindow, Percentages) {
  const struct {
    int32_t wins, losses;
    const char *siegep, *verlustep;
  } cases[] = {
      {1, 2, " ( 33 % )", " ( 67 % )"},
      {2, 1, " ( 66 % )", " ( 34 % )"},
      {0, 5, " ( 0 % )", " ( 100 % )"},
      {INT32_MAX, INT32_MAX, " ( 50 % )", " ( 50 % )"},
      {0, 0, "", ""},
  };
  // The share of wins is cut off, not rounded, and the losses get the rest up to 100: 2 of 3 gives
  // 66 and 34. Two counts of INT32_MAX need a sum wider than 32 bits. Without any game both texts
  // stay empty, as there is nothing to divide by.
  for (const auto& c : cases) {
    Statistics s;
    s.Wins = c.wins;
    s.Losses = c.losses;
    TStatistik w;
    w.FormActivate(s);
    EXPECT_EQ(w.PSiege.Caption, NumText(c.wins) + " Spiele gewonnen");
    EXPECT_EQ(w.PVerluste.Caption, NumText(c.losses) + " Spiele verloren");
    EXPECT_EQ(w.PSiegep.Caption, c.siegep) << c.wins << ":" << c.losses;
    EXPECT_EQ(w.PVerlustep.Caption, c.verlustep) << c.wins << ":" << c.losses;
  }
}

TEST(StatistikWindow, LineLayout) {
  const int tops[17] = {0, 288, 307, 326, 346, 365, 384, 403, 422, 442, 461, 480, 499, 518, 538, 557, 576};
  TStatistik w;
  w.FormActivate(Statistics{});
  for (int k = 1; k <= 16; ++k) {
    EXPECT_EQ(w.Lines[k].Top, tops[k]) << "line " << k;
    EXPECT_EQ(w.Lines[k].Left, 72) << "line " << k;
    EXPECT_EQ(w.Lines[k].FontPx, 13) << "line " << k;
  }
}

// The program may end while the box is open (a signal, the end of the session): what it saves then must already be
// the finished booking, with the name a cancelled box gives.
TEST(BookWin, TheBookingIsCompleteBeforeTheBoxOpens) {
  const std::string plain = "Nr 4  05.03.2024 09:07";
  const struct {
    const char* what;
    std::optional<std::string> answer;
    bool fullBestTable;
    std::string best1Open, long1Open, best1, long1;
  } cases[] = {
      {"input box, both tables", "Eva", false, plain + " - ", plain, plain + " - Eva", plain + " - Eva"},
      {"input box, long table only", "Eva", true, "A1", plain + " - ", "A1", plain + " - Eva"},
      {"input box, cancelled", "", false, plain + " - ", plain, plain + " - ", plain},
      {"info box", std::nullopt, false, plain, plain, plain, plain},
  };
  for (const auto& c : cases) {
    Statistics s = c.fullBestTable ? FullBestTable() : Statistics{};
    s.Wins = 2;
    Prompt prompt{c.answer};
    Statistics open;
    // Copies the statistics from inside the callback, so `open` holds what a save at that moment
    // would find.
    prompt.whileOpen = [&] { open = s; };
    EXPECT_TRUE(BookWin(s, 400, 4, kStamp, prompt.Fn())) << c.what;
    // If the box never opened, `open` would still be an empty table and the comparisons below
    // would say nothing about the booking.
    ASSERT_EQ(prompt.calls, 1) << c.what;
    EXPECT_EQ(open.Wins, 3) << c.what;
    EXPECT_EQ(open.BestGames[1].Text, c.best1Open) << c.what;
    EXPECT_EQ(open.LongGames[1].Text, c.long1Open) << c.what;
    EXPECT_EQ(open.LongGames[1].Moves, 400) << c.what;
    // The typed name replaces the provisional ending in every table the game entered, so in the
    // first case both texts change although only one of them showed the separator.
    EXPECT_EQ(s.BestGames[1].Text, c.best1) << c.what;
    EXPECT_EQ(s.LongGames[1].Text, c.long1) << c.what;
  }
}

TEST(BookWin, WinsStopAtTheLargestCountAndTextsStayWithinTheirLength) {
  Statistics s;
  s.Wins = INT32_MAX;
  Prompt prompt{std::string(300, 'x') + "\u00e4"};
  // Each part is pushed to its limit at once: the game number with the longest decimal text, a
  // stamp of 100 characters and a name of more than 300 bytes. One more win on INT32_MAX would
  // overflow, so the count has to stay where it is.
  BookWin(s, 50, INT32_MIN, std::string(100, '9'), prompt.Fn());
  EXPECT_EQ(s.Wins, INT32_MAX);
  // Stamp and name are cut separately, each to its own limit, so a long stamp takes no room from
  // the name. The last check makes sure that the longest parts together still fit into one record
  // text.
  const std::string expected =
      "Nr -2147483648  " + std::string(MaxStampLength, '9') + " - " + std::string(MaxNameLength, 'x');
  EXPECT_EQ(s.BestGames[1].Text, expected);
  EXPECT_EQ(s.LongGames[1].Text, expected);
  EXPECT_LE(expected.size(), static_cast<size_t>(MaxRecordText));
}
