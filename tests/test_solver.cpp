// Tests of the solver: its lines win when the game's own handlers play them, its verdicts hold, and the rule
// switches act as they do in the game.
#include "core/SolutionText.h"
#include "solver/Replay.h"
#include "solver/Solver.h"
#include "solver/States.h"
#include "solver/VerdictTable.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tarmelune::solver;

// Enough work for every number below; a number that needs less solves identically in every build.
constexpr uint64_t kNodes = 150000;

std::vector<uint8_t> Faces(const std::vector<std::string>& names) {
  std::vector<uint8_t> faces;
  for (const std::string& n : names) faces.push_back(FaceValue(n));
  return faces;
}

Problem Position(const std::vector<std::vector<std::string>>& columns, const std::vector<std::string>& stock,
                 Options options) {
  std::vector<std::vector<uint8_t>> cols;
  for (const auto& c : columns) cols.push_back(Faces(c));
  return MakeProblem(cols, Faces(stock), options);
}

// A step line of the solution path read back, with name tables of its own.
struct TextStep {
  Step::Kind kind;
  int32_t from = 0, to = 0, suit = 0, rank = 0;
};

TextStep ReadStep(const std::string& line) {
  static const std::vector<std::string> suits = {"Kreuz", "Karo", "Herz", "Pik"};
  static const std::vector<std::string> ranks = {"",  "As", "2", "3",  "4",    "5",    "6",
                                                 "7", "8",  "9", "10", "Bube", "Dame", "König"};
  auto index = [](const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name && !name.empty()) return static_cast<int32_t>(i);
    throw std::runtime_error("unknown name " + name);
  };
  static const std::regex move(R"(^(\d+): (\S+) (\S+) -> (\d+)$)"), removal(R"(^(\d+): (\S+) weglegen$)");
  std::smatch m;
  if (line == "Nachlegen") return TextStep{Step::Deal};
  if (std::regex_match(line, m, move))
    return TextStep{Step::Move, std::stoi(m[1]), std::stoi(m[4]), index(suits, m[2]), index(ranks, m[3])};
  if (std::regex_match(line, m, removal)) return TextStep{Step::Remove, std::stoi(m[1]), 0, index(suits, m[2]), 13};
  throw std::runtime_error("not a step line: " + line);
}

// The card of that face that lies lowest in the column: the head of a free run is always the lowest of its face.
int32_t CardIn(TestTable& t, int32_t col, int32_t suit, int32_t rank) {
  int32_t found = 0;
  for (int32_t r = 1; r <= Table::MaxRows && t.T().Grid[r][col] != 0; ++r) {
    const TCard* c = t.form->Cards[t.T().Grid[r][col]];
    if (c->Suit == suit && c->Rank == rank) found = t.T().Grid[r][col];
  }
  return found;
}

// Plays the step lines of a solution path through the game's handlers, as the player's presses reach them: a
// press on the head and its release, then a click on the target's place; a click on the stock; a double-click on
// the King of a family.
void PlayInGame(TestTable& t, const std::vector<std::string>& lines) {
  ASSERT_GE(lines.size(), 6u);
  for (size_t i = 4; i + 2 < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + lines[i]);
    const TextStep s = ReadStep(lines[i]);
    if (s.kind == Step::Deal) {
      t.form->KartenstapelClick(t.form->Kartenstapel);
      continue;
    }
    const int32_t card = CardIn(t, s.from, s.suit, s.rank);
    ASSERT_NE(card, 0) << "the card is not in its column";
    TCard* sprite = t.form->Cards[card];
    if (s.kind == Step::Remove) {
      t.form->Card1DblClick(sprite);
      ASSERT_LT(t.T().CardPos[card].Col, 0) << "the family stayed";
      continue;
    }
    t.form->Card1MouseDown(sprite, vcl::TMouseButton::mbLeft, vcl::ssLeft, 10, 10);
    ASSERT_EQ(t.TheGame().Taken.SelectedCard, card) << "the run was not selected";
    t.form->Card1EndDrag(sprite, nullptr, 10, 10);
    t.form->Platz1Click(t.form->Places[s.to]);
    ASSERT_EQ(t.TheGame().Taken.SelectedCard, 0);
    ASSERT_EQ(t.T().CardPos[card].Col, s.to) << "the run did not move";
  }
}

// The game's own record of the steps played, in the solver's terms.
std::vector<Step> RecordedSteps(TestTable& t) {
  std::vector<Step> steps;
  for (const HistoryNode* n = t.TheGame().Steps.HistoryFirst; n != nullptr && n != t.TheGame().Steps.HistoryCur;
       n = n->Next) {
    steps.push_back(n->Step);
  }
  return steps;
}

struct NumberCase {
  int32_t number;
  Options options;
};

void ExpectLineWinsInGame(const NumberCase& c, uint64_t nodes = kNodes) {
  SCOPED_TRACE("game " + std::to_string(c.number) + (c.options.extended ? " extended" : "") +
               (c.options.dealOnEmpty ? " onto empty columns" : ""));
  const Result r = Solve(DealProblem(c.number, c.options), Limits{nodes, 0});
  ASSERT_EQ(r.verdict, Verdict::Winnable) << r.fault;
  const std::vector<std::string> lines = core::SolutionLines(c.number, r.line);

  TestTable t;
  t.form->erweitert->Checked = c.options.extended;
  t.form->auchaufLeer->Checked = c.options.dealOnEmpty;
  t.Deal(c.number);
  PlayInGame(t, lines);
  EXPECT_EQ(t.T().FamiliesDone, 8);
  EXPECT_FALSE(t.TheGame().Current.GameActive) << "the game was not won";
  EXPECT_EQ(t.form->Label2->Caption, "Geschafft!");
  // The game recorded exactly the steps of the text, so its own solution path reads the same.
  EXPECT_EQ(core::SolutionLines(c.number, RecordedSteps(t)), lines);
}

TEST(SolverLines, WinWhenTheGamePlaysThem) {
  const std::vector<NumberCase> cases = {
      {4, {}}, {18, {}}, {-1, {}}, {-32768, {}}, {32767, {}}, {2, {false, true}}, {6, {false, true}},
  };
  for (const NumberCase& c : cases) ExpectLineWinsInGame(c);
}

// Deal -18455 is not won by the first exhaustive walk, the staged search's three turns and the first try of the
// beam over the stock stages (1,812,500 positions between them and the walk's share); the beam's second try, with
// values moved by a seed of its own, wins it within the next 1,062,500, and its line must win in the game.
TEST(SolverLines, ALineOnlyTheBeamFoundWinsInTheGame) {
  ASSERT_EQ(Solve(DealProblem(-18455, {}), Limits{1812500, 0}).verdict, Verdict::Unknown);
  ExpectLineWinsInGame({-18455, {}}, 2875000);
}

TEST(SolverLines, WithExtendedMovesWinWhenTheGamePlaysThem) {
  for (const NumberCase& c : std::vector<NumberCase>{{14, {true, false}}}) ExpectLineWinsInGame(c);
}

TEST(SolverDeal, IsTheGamesDeal) {
  for (int32_t n : {17, 0, -1, -32768, 32767}) {
    SCOPED_TRACE(n);
    TestTable t;
    t.Deal(n);
    const Problem p = DealProblem(n, {});
    for (int32_t c = 1; c <= 10; ++c) {
      ASSERT_EQ(p.start.len[c - 1], 5);
      for (int32_t r = 1; r <= 5; ++r)
        EXPECT_EQ(p.start.col[c - 1][r - 1], t.form->Cards[t.T().Grid[r][c]]->CardValue) << r << "," << c;
    }
    ASSERT_EQ(p.stock.size(), 54u);
    for (int32_t k = 51; k <= 104; ++k) EXPECT_EQ(p.stock[k - 51], t.form->Cards[k]->CardValue) << k;
  }
  // Game 17 as the game's own tests know it: its first row and its first stock card.
  const Problem p = DealProblem(17, {});
  const std::vector<uint8_t> row1 = {35, 23, 22, 25, 48, 17, 10, 49, 38, 52};
  for (int c = 0; c < 10; ++c) EXPECT_EQ(p.start.col[c][0], row1[c]);
  EXPECT_EQ(p.stock[0], FaceValue("s9"));
}

// Hand-made positions whose verdict is known; a position wins when its table and stock are cleared.
struct PositionCase {
  const char* what;
  std::vector<std::vector<std::string>> columns;
  std::vector<std::string> stock;
  Options options;
  Verdict verdict;
};

const std::vector<std::string> kSpades = {"sK", "sD", "sB", "s10", "s9", "s8", "s7",
                                          "s6", "s5", "s4", "s3",  "s2", "sA"};

// The verdict a search gave, and for a win a line that replays to a won table.
void ExpectVerdict(const Problem& p, const Result& r, Verdict verdict) {
  EXPECT_EQ(r.verdict, verdict) << VerdictWord(r.verdict);
  if (r.verdict == Verdict::Winnable) {
    EXPECT_EQ(ReplayLine(p, r.line), "");
  }
}

TEST(SolverVerdicts, HandMadePositions) {
  const std::vector<PositionCase> cases = {
      {"a family on the table", {kSpades}, {}, {}, Verdict::Winnable},
      {"an Ace dealt to complete a family",
       {{}, std::vector<std::string>(kSpades.begin(), kSpades.end() - 1)},
       {"sA"},
       {},
       Verdict::Winnable},
      // Every column ends in an odd rank, no card lies one rank below another column's end, no column is empty
      // and the stock is empty: nothing can move.
      {"no card can move",
       {{"sK", "sA"},
        {"hK", "hA"},
        {"sD", "s3"},
        {"hD", "h3"},
        {"sB", "s5"},
        {"hB", "h5"},
        {"s10", "s2", "s7"},
        {"h10", "h2", "h7"},
        {"s8", "s4", "s9"},
        {"h8", "h4", "s6", "h6", "h9"}},
       {},
       {true, true},
       Verdict::NotWinnable},
      // The same, but the heart six lies at the end of its column: a five moves onto it and back, a six-five
      // of hearts onto a seven and back, and nothing ever comes free.
      {"a few moves that lead nowhere",
       {{"sK", "sA"},
        {"hK", "hA"},
        {"sD", "s3"},
        {"hD", "h3"},
        {"sB", "s5"},
        {"hB", "h5"},
        {"s10", "s2", "s7"},
        {"h10", "h2", "h7"},
        {"s8", "s4", "s9"},
        {"h8", "h4", "s6", "h9", "h6"}},
       {},
       {true, false},
       Verdict::NotWinnable},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Problem p = Position(c.columns, c.stock, c.options);
    const Result r = Solve(p, Limits{kNodes, 0});
    ExpectVerdict(p, r, c.verdict);
  }
}

// The proof walk alone: "lost" only when every reachable position has been seen.
TEST(SolverProof, ProvesLostOnlyWhenEveryPositionWasSeen) {
  const std::vector<std::vector<std::string>> nowhere = {
      {"sK", "sA"}, {"hK", "hA"},        {"sD", "s3"},        {"hD", "h3"},       {"sB", "s5"},
      {"hB", "h5"}, {"s10", "s2", "s7"}, {"h10", "h2", "h7"}, {"s8", "s4", "s9"}, {"h8", "h4", "s6", "h9", "h6"}};
  const std::vector<PositionCase> cases = {
      {"a few moves that lead nowhere", nowhere, {}, {}, Verdict::NotWinnable},
      {"the same with extended moves", nowhere, {}, {true, false}, Verdict::NotWinnable},
      {"a family on the table", {kSpades}, {}, {}, Verdict::Winnable},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Problem p = Position(c.columns, c.stock, c.options);
    const Result r = Prove(p, Limits{kNodes, 0});
    ExpectVerdict(p, r, c.verdict);
    EXPECT_EQ(Solve(p, Limits{kNodes, 0}).verdict, c.verdict) << "Solve disagrees";
  }
  // Cards leave only as whole families: a table whose cards make none is lost before any search.
  const Result r = Prove(Position({{"sK", "sD"}, {"h5"}}, {"sB"}, {}), Limits{kNodes, 0});
  EXPECT_EQ(r.verdict, Verdict::NotWinnable);
  EXPECT_EQ(r.nodes, 0u);
  // Out of work before the walk is through, the verdict stays open.
  EXPECT_EQ(Prove(DealProblem(17, {}), Limits{1000, 0}).verdict, Verdict::Unknown);
}

// A table where no Queen can ever come free is lost, and the proof walk goes no further from it. Each condition
// of the rule counts; nine columns hold a Queen under a King, the first one differs from case to case.
TEST(SolverProof, ATableWhoseQueensCanNeverComeFreeIsLost) {
  struct LockCase {
    const char* what;
    std::vector<std::string> first, stock;
    Options options;
    bool locked;
  };
  const std::vector<LockCase> cases = {
      {"a Queen under a King", {"hD", "c5", "cK"}, {}, {}, true},
      {"a Queen under a Jack of another suit", {"hD", "c4", "cB"}, {}, {}, true},
      {"two Queens under a Jack that lies on one of them", {"hD", "cD", "hB"}, {}, {}, true},
      {"no Queen left in the stock", {"hD", "cK"}, {"s5", "hK"}, {}, true},
      {"a Queen under the Jack of her suit", {"hD", "hB"}, {}, {}, false},
      {"the same under a card that can move away", {"hD", "hB", "c5"}, {}, {}, false},
      {"a Queen on top", {"cK", "hD"}, {}, {}, false},
      {"a column without Jack, Queen or King", {"c5"}, {}, {}, false},
      {"an empty column", {}, {}, {}, false},
      {"a Queen still in the stock", {"hD", "cK"}, {"s5", "sD"}, {}, false},
      {"extended moves, where a Jack leaves in a mixed run", {"hD", "c4", "cB"}, {}, {true, false}, false},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<std::string>> columns(kColumns, {"hD", "cK"});
    columns[0] = c.first;
    const Problem p = Position(columns, c.stock, c.options);
    EXPECT_EQ(QueensLocked(p.start, p), c.locked);
  }
  // Never on the way to a win: no table of these winning lines is called locked.
  for (int32_t number : {4, 18, -1, -32768, 32767}) {
    const Problem p = DealProblem(number, {});
    const Result r = Solve(p, Limits{kNodes, 0});
    ASSERT_EQ(r.verdict, Verdict::Winnable) << number;
    Board b = p.start;
    for (const Step& s : r.line) {
      ASSERT_FALSE(QueensLocked(b, p)) << number;
      // The step back in the solver's terms: the inverse of StepOf.
      const auto from = static_cast<uint8_t>(s.from - 1);
      Move m{s.kind, 0, 0, 0, 0};
      if (s.kind == Step::Move)
        m = Move{s.kind, from, static_cast<uint8_t>(s.to - 1), static_cast<uint8_t>(b.len[from] - s.row + 1), 0};
      if (s.kind == Step::Remove) m = Move{s.kind, from, static_cast<uint8_t>(SuitOf(s.face)), 13, 0};
      Apply(b, m, p);
    }
    EXPECT_TRUE(p.Won(b)) << number;
  }
  // Game 20064: after its second deal every Queen lies under a King or a Jack, so the walk settles it. Its proof
  // needs more positions than the first walk of Solve, which must go on with it and say "lost" at the default
  // limit, as the verdict table does.
  const Result r = Prove(DealProblem(20064, {}), Limits{kNodes, 0});
  EXPECT_EQ(r.verdict, Verdict::NotWinnable);
  EXPECT_GT(r.nodes, kFirstWalk);
  EXPECT_EQ(Solve(DealProblem(20064, {}), Limits{}).verdict, Verdict::NotWinnable);
}

// The table of verdicts that tools/solve/verdicts.py writes: 1024 lines of 64 letters from -32768 on, and a
// header whose counts are the letters'.
TEST(SolverVerdicts, TableHoldsEveryNumberOnceWithItsCounts) {
  std::ifstream in(std::string(TARMELUNE_SOURCE_DIR) + "/solver/verdicts.txt");
  ASSERT_TRUE(in) << "solver/verdicts.txt is missing";
  std::map<char, long> letters;
  long header[4] = {-1, -1, -1, -1};
  int32_t next = -32768;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind('#', 0) == 0) {
      std::sscanf(line.c_str(), "# winnable %ld, lost %ld, unknown %ld, not solved yet %ld", &header[0], &header[1],
                  &header[2], &header[3]);
      continue;
    }
    std::istringstream row(line);
    int32_t start = 0;
    std::string row64;
    ASSERT_TRUE(row >> start >> row64) << line;
    ASSERT_EQ(start, next) << line;
    ASSERT_EQ(row64.size(), 64u) << line;
    for (char c : row64) {
      ASSERT_NE(std::string("wlu.").find(c), std::string::npos) << line;
      ++letters[c];
    }
    next += 64;
  }
  EXPECT_EQ(next, 32768);
  EXPECT_EQ(header[0], letters['w']);
  EXPECT_EQ(header[1], letters['l']);
  EXPECT_EQ(header[2], letters['u']);
  EXPECT_EQ(header[3], letters['.']);
}

TEST(SolverVerdicts, UnknownWhenTheWorkRunsOut) {
  const Result r = Solve(DealProblem(17, {}), Limits{2000, 0});
  EXPECT_EQ(r.verdict, Verdict::Unknown);
  EXPECT_TRUE(r.line.empty());
  EXPECT_GE(r.nodes, 2000u);
}

// A hard deal that the plain search does not win within 1,500,000 positions, but a varied one does, the same way
// each time.
TEST(SolverVerdicts, AVariedSearchFindsOtherLinesAndRepeatsThem) {
  const Problem p = DealProblem(-19771, {});
  Limits varied{1500000, 0};
  varied.vary = 3;
  EXPECT_EQ(Solve(p, Limits{1500000, 0}).verdict, Verdict::Unknown);
  const Result first = Solve(p, varied), again = Solve(p, varied);
  ASSERT_EQ(first.verdict, Verdict::Winnable) << first.fault;
  ASSERT_EQ(again.line.size(), first.line.size());
  for (size_t i = 0; i < first.line.size(); ++i) {
    const Step &x = first.line[i], &y = again.line[i];
    EXPECT_TRUE(x.kind == y.kind && x.from == y.from && x.to == y.to && x.face == y.face) << i;
  }
}

// Every column a whole one-suit run down to an ace, two columns empty and no stock: the guided searches see no
// step worth taking (a whole column does not move to an empty one), while the exhaustive walk sees many tables
// split onto the empty columns. The search must still end within its work, however it decides.
TEST(SolverVerdicts, EndsWhenTheGuidedSearchesHaveNothingToTry) {
  std::vector<std::vector<std::string>> columns;
  for (char suit : std::string("cdhscdhs")) {
    std::vector<std::string> run;
    for (const char* rank : {"6", "5", "4", "3", "2", "A"}) run.push_back(std::string(1, suit) + rank);
    columns.push_back(run);
  }
  const Problem p = Position(columns, {}, {});
  MoveList focused;
  GenerateMoves(p.start, p, Breadth::Focused, focused);
  ASSERT_TRUE(focused.moves.empty());
  const Result r = Solve(p, Limits{2 * kFirstWalk, 0});
  EXPECT_NE(r.verdict, Verdict::Winnable);
  EXPECT_LE(r.nodes, 2 * kFirstWalk);
}

// The targets that the solver offers for the run headed by the card in (row, column), 1-based.
std::set<int> Targets(const Problem& p, int col, int count) {
  MoveList ml;
  GenerateMoves(p.start, p, Breadth::All, ml);
  std::set<int> targets;
  for (const Move& m : ml.moves)
    if (m.kind == Step::Move && m.from == col - 1 && m.count == count) targets.insert(m.to + 1);
  return targets;
}

// The run s9 s8 h7 h6 c5 at the end of column 2 (suit breaks below s8 and below h6), pressed at s9, with the
// extended moves on; the other columns as each case says. The run may go onto a ten (column 3 or 5 ends in one)
// and, while empty targets stay allowed, onto an empty column that its parking leaves free.
TEST(SolverRules, ExtendedPressParksAndLimitsAsTheGameDoes) {
  struct Case {
    const char* what;
    std::vector<int> empty;                         // empty columns
    std::vector<std::pair<int, std::string>> ends;  // a column and the card it ends with (all others end in a 2)
    std::set<int> targets;
  };
  const std::vector<Case> cases = {
      {"one empty column: too many suit breaks", {10}, {}, {}},
      {"two empty columns: parked in the first, empty targets refused", {6, 9}, {}, {3, 5}},
      {"three empty columns: empty targets allowed", {6, 8, 9}, {}, {3, 5, 8, 9}},
      {"a six takes the lowest piece, one empty column takes the next", {10}, {{7, "d6"}}, {3, 5}},
      {"a six takes the lowest piece, but no empty column is left for the next", {}, {{7, "d6"}}, {}},
      // The break below h6 counts first and clears the empty targets; they stay refused after the eight resets
      // the count.
      {"an eight takes everything below the head's one-suit part", {10}, {{4, "c8"}}, {3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<std::string>> cols(10, std::vector<std::string>{"cK", "c2"});
    cols[1] = {"cK", "s9", "s8", "h7", "h6", "c5"};
    cols[2] = {"cK", "d10"};
    cols[4] = {"cK", "c10"};
    for (int e : c.empty) cols[e - 1].clear();
    for (const auto& [col, face] : c.ends) cols[col - 1].back() = face;
    EXPECT_EQ(Targets(Position(cols, {}, {true, false}), 2, 5), c.targets);
    EXPECT_TRUE(Targets(Position(cols, {}, {false, false}), 2, 5).empty()) << "a mixed run without the option";
  }
}

// A mixed run that moves in one step with the extended moves moves piece by piece without them: the verdict stays
// the same, and the extended line needs its option.
TEST(SolverRules, ExtendedMovesKeepTheVerdict) {
  const std::vector<std::vector<std::string>> cols = {{"sK", "sD", "sB", "s10", "s9", "s8"},
                                                      {"hK", "hD", "hB", "h10", "h9", "h8"},
                                                      {"h7", "s6", "h5", "s4"},
                                                      {"s7", "h6", "s5", "h4"},
                                                      {"s3", "s2", "sA"},
                                                      {"h3", "h2", "hA"}};
  const Problem plain = Position(cols, {}, {});
  const Problem extended = Position(cols, {}, {true, false});
  const Result a = Solve(plain, Limits{kNodes, 0}), b = Solve(extended, Limits{kNodes, 0});
  ASSERT_EQ(a.verdict, Verdict::Winnable);
  ASSERT_EQ(b.verdict, Verdict::Winnable);
  EXPECT_EQ(ReplayLine(extended, b.line), "");
  EXPECT_NE(ReplayLine(plain, b.line), "") << "the line moves a mixed run";
}

// With "auch auf Leerplätze nachlegen" the stock deals onto an empty table; without it an empty table with cards
// in the stock is stuck for good.
TEST(SolverRules, DealingOntoEmptyColumnsChangesTheVerdict) {
  const Problem off = Position({}, kSpades, {});
  const Problem on = Position({}, kSpades, {false, true});
  EXPECT_EQ(Solve(off, Limits{kNodes, 0}).verdict, Verdict::NotWinnable);
  const Result r = Solve(on, Limits{kNodes, 0});
  EXPECT_EQ(r.verdict, Verdict::Winnable);
  EXPECT_NE(ReplayLine(off, r.line), "");
}

TEST(SolverRules, AColumnNeverGrowsPastItsLastRow) {
  // 99 cards in column 1 (a hand-made position may repeat faces) leave room for one card: a run of two must not
  // go there, a single card may, and a deal passes over the column once it is full.
  std::vector<std::string> tall(98, "cK");
  tall.push_back("d9");
  Problem p = Position({tall, {"s8", "s7"}, {"h8"}}, {"c4", "c5", "c6", "c7"}, {});
  EXPECT_EQ(Targets(p, 2, 2).count(1), 0u);
  EXPECT_EQ(Targets(p, 3, 1).count(1), 1u);
  Move deal{Step::Deal};
  Apply(p.start, deal, p);  // column 1 reaches row 100
  Apply(p.start, deal, p);
  EXPECT_EQ(p.start.len[0], 100);
  EXPECT_EQ(p.start.Top(0), FaceValue("c4"));
  EXPECT_EQ(p.start.len[1], 4);
  EXPECT_EQ(p.start.Top(1), FaceValue("c7"));
}

// At the grid's edge the search, its replay and the game follow one rule: a column that fits a parked piece but has
// no room for all of it is passed over. Here column 1 (99 cards, ending in d8) fits h7 c6 but has room for one
// card, so pressing s8 parks h7 c6 in the first empty column (3) and the run may go to any other empty column.
TEST(SolverRules, ParkingPassesOverAFittingColumnWithoutRoom) {
  std::vector<std::string> tall(98, "cA");
  tall.push_back("d8");
  const Problem p = Position({tall, {"s8", "h7", "c6"}}, {}, {true, false});
  EXPECT_EQ(Targets(p, 2, 3), (std::set<int>{4, 5, 6, 7, 8, 9, 10}));
  const Step onto4{.kind = Step::Move, .from = 2, .to = 4, .face = FaceValue("s8"), .row = 1};
  const std::string fault = ReplayLine(p, {onto4});
  EXPECT_EQ(fault.substr(0, 14), "cards are left") << "the move itself replays: " << fault;
}

TEST(SolverReplay, RefusesLinesThatDoNotWin) {
  // Column 1: sK..s2, column 2: sA, column 3: a heart family. The line that wins puts the Ace onto the two and
  // removes both families.
  const Problem p = Position({std::vector<std::string>(kSpades.begin(), kSpades.end() - 1),
                              {"sA"},
                              {"hK", "hD", "hB", "h10", "h9", "h8", "h7", "h6", "h5", "h4", "h3", "h2", "hA"}},
                             {}, {});
  const uint8_t sA = FaceValue("sA");
  const Step ace{.kind = Step::Move, .from = 2, .to = 1, .face = sA, .row = 1},
      spades{.kind = Step::Remove, .from = 1, .to = 1, .face = FaceValue("sK"), .row = 1},
      hearts{.kind = Step::Remove, .from = 3, .to = 2, .face = FaceValue("hK"), .row = 1};
  struct Case {
    const char* what;
    std::vector<Step> line;
    const char* fault;  // how the fault begins; empty when the line must win
  };
  const std::vector<Case> cases = {
      {"the line that wins", {ace, spades, hearts}, ""},
      {"a family removed before it is complete", {spades, ace}, "step 1: the family"},
      {"a card that is not in the column",
       {Step{.kind = Step::Move, .from = 1, .to = 2, .face = sA, .row = 1}},
       "step 1: the card is not"},
      {"a run onto a card that does not fit",
       {Step{.kind = Step::Move, .from = 2, .to = 3, .face = sA, .row = 1}},
       "step 1: the run does not fit"},
      {"a deal from an empty stock", {ace, Step{Step::Deal}}, "step 2: the stock"},
      {"a line that stops early", {ace, spades}, "cards are left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string fault = ReplayLine(p, c.line);
    EXPECT_EQ(fault.substr(0, std::string(c.fault).size()), c.fault) << fault;
    if (*c.fault == 0) {
      EXPECT_EQ(fault, "");
    }
  }
}

TEST(SolverText, ReadsAsTheGamesSolutionPath) {
  const std::vector<Step> line = {Step{.kind = Step::Move, .from = 3, .to = 7, .face = FaceValue("hD"), .row = 4},
                                  Step{Step::Deal},
                                  Step{.kind = Step::Remove, .from = 4, .to = 0, .face = FaceValue("sK"), .row = 2}};
  EXPECT_EQ(
      core::SolutionLines(17, line),
      (std::vector<std::string>{"Lösungsweg Tarmelune Nr. 17", "", "Syntax: <aus Spalte>: <die Karte> -> <in Spalte>",
                                "", "3: Herz Dame -> 7", "Nachlegen", "4: Pik weglegen", "", "Das waren 3 Züge"}));
  EXPECT_EQ(core::SolutionLines(-5, {}),
            (std::vector<std::string>{"Lösungsweg Tarmelune Nr. -5", "",
                                      "Syntax: <aus Spalte>: <die Karte> -> <in Spalte>", "", "", "Das waren 0 Züge"}));
  const std::vector<std::pair<uint8_t, std::string>> names = {{FaceValue("cA"), "Kreuz As"},
                                                              {FaceValue("d10"), "Karo 10"},
                                                              {FaceValue("hB"), "Herz Bube"},
                                                              {FaceValue("sK"), "Pik König"}};
  for (const auto& [face, name] : names)
    EXPECT_EQ(core::SolutionLines(1, {Step{.kind = Step::Move, .from = 1, .to = 2, .face = face, .row = 1}})[4],
              "1: " + name + " -> 2");
}

// The beam keeps its tables packed: every table it stores comes back whole, with the sums the search keeps per
// column, along a random walk of a deal that deals, removes families and empties columns.
TEST(SolverStores, PackedTablesComeBackWhole) {
  const Problem p = DealProblem(17, Options{});
  Board b = p.start;
  std::vector<Board> boards;
  PackedTables packed;
  MoveList ml;
  uint64_t state = 42;
  for (int step = 0; step < 400; ++step) {
    boards.push_back(b);
    packed.Add(b, step);
    GenerateMoves(b, p, Breadth::All, ml);
    if (ml.moves.empty()) break;
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    Move m = ml.moves[(state >> 33) % ml.moves.size()];
    Apply(b, m, p);
  }
  ASSERT_EQ(packed.size(), boards.size());
  Board back = p.start;  // filled with another table's leftovers, as the beam reuses its board
  for (size_t i = boards.size(); i-- > 0;) {
    packed.Get(i, back);
    const Board& want = boards[i];
    EXPECT_EQ(packed.node[i], static_cast<int32_t>(i));
    ASSERT_EQ(back.len, want.len) << i;
    EXPECT_EQ(back.stockPos, want.stockPos);
    EXPECT_EQ(back.families, want.families);
    EXPECT_EQ(back.hashA, want.hashA);
    EXPECT_EQ(back.hashB, want.hashB);
    EXPECT_EQ(back.disorder, want.disorder);
    for (int c = 0; c < kColumns; ++c)
      for (int r = 0; r < want.len[c]; ++r) {
        EXPECT_EQ(back.col[c][r], want.col[c][r]) << i << " " << c << " " << r;
        EXPECT_EQ(back.stretch[c][r], want.stretch[c][r]) << i << " " << c << " " << r;
      }
  }
}

// A set of seen tables is exact until it reaches its bound, and from then on stays at that size: new keys still
// go in, some old ones are forgotten. Without a bound it never forgets.
TEST(SolverStores, KeySetIsExactUntilFullThenForgets) {
  auto key = [](uint64_t i) { return (i + 1) * 0x9E3779B97F4A7C15ull; };
  KeySet unbounded;
  for (uint64_t i = 0; i < 20000; ++i) ASSERT_TRUE(unbounded.Insert(key(i)));
  for (uint64_t i = 0; i < 20000; ++i) ASSERT_FALSE(unbounded.Insert(key(i))) << i;
  EXPECT_GE(unbounded.Slots(), size_t{40000});

  KeySet set(1 << 10);
  for (uint64_t i = 0; i < 500; ++i) ASSERT_TRUE(set.Insert(key(i)));
  for (uint64_t i = 0; i < 500; ++i) ASSERT_FALSE(set.Insert(key(i))) << i;
  EXPECT_EQ(set.Slots(), size_t{1} << 10);
  int forgotten = 0;
  for (uint64_t i = 500; i < 20000; ++i) {
    ASSERT_TRUE(set.Insert(key(i))) << i;
    ASSERT_FALSE(set.Insert(key(i))) << i;
  }
  for (uint64_t i = 0; i < 500; ++i) forgotten += set.Insert(key(i));
  EXPECT_EQ(set.Slots(), size_t{1} << 10);
  EXPECT_GT(forgotten, 0);

  // Emptied for another search: it takes its new size at once, keeps to it and has forgotten everything.
  set.Reset(1 << 12);
  EXPECT_EQ(set.Slots(), size_t{1} << 12);
  for (uint64_t i = 0; i < 1000; ++i) ASSERT_TRUE(set.Insert(key(i))) << i;
  for (uint64_t i = 0; i < 1000; ++i) ASSERT_FALSE(set.Insert(key(i))) << i;
  EXPECT_EQ(set.Slots(), size_t{1} << 12);
}

TEST(SolverInput, HandMadePositionsAreChecked) {
  const std::vector<std::vector<std::vector<uint8_t>>> badColumns = {
      {{0}}, {{53}}, std::vector<std::vector<uint8_t>>(11), {std::vector<uint8_t>(101, 1)}};
  for (const auto& cols : badColumns) EXPECT_THROW(MakeProblem(cols, {}, {}), std::invalid_argument);
  EXPECT_THROW(MakeProblem({}, {0}, {}), std::invalid_argument);
  EXPECT_THROW(MakeProblem({}, std::vector<uint8_t>(105, 1), {}), std::invalid_argument);
}

std::string VerdictFile() {
  std::ifstream in(std::string(TARMELUNE_SOURCE_DIR) + "/solver/verdicts.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The installed table is read whole; a damaged one is no table at all, whatever the damage.
TEST(VerdictTable, ReadsTheTableAndRefusesADamagedOne) {
  using V = tarmelune::solver::VerdictTable;
  const std::string good = VerdictFile();
  const std::optional<V> table = V::Parse(good);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->Of(20064), V::Verdict::Lost);
  EXPECT_EQ(table->Of(17), V::Verdict::Winnable);
  EXPECT_EQ(table->Of(-32768), V::Verdict::Winnable);
  EXPECT_EQ(table->Of(32767), V::Verdict::Winnable);
  EXPECT_EQ(table->Of(32768), V::Verdict::Unknown);

  const size_t firstRow = good.find("\n-32768 ") + 1;
  const size_t row20032 = good.find("\n20032 ") + 1;
  struct Damage {
    const char* what;
    std::string text;
  };
  std::string letter = good;
  letter[row20032 + 6 + 32] = 'x';
  std::string flipped = good;  // a letter changed: the counts no longer match
  flipped[row20032 + 6 + 32] = 'w';
  std::string swapped = good;  // two rows in the wrong order
  const size_t second = good.find('\n', firstRow) + 1, third = good.find('\n', second) + 1;
  swapped.replace(firstRow, third - firstRow,
                  good.substr(second, third - second) + good.substr(firstRow, second - firstRow));
  std::string counts = good;
  counts.replace(counts.find("# winnable "), 0, "# winnable 1, lost 2, unknown 3, not solved yet 4\n");
  const Damage damages[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"last row cut", good.substr(0, good.size() - 5)},
      {"unknown letter", letter},
      {"counts do not match", flipped},
      {"rows out of order", swapped},
      {"second counts line", counts},
      {"no counts", good.substr(good.find("\n-32768 ") + 1)},
      {"a row twice", good + good.substr(good.rfind("\n32704 ") + 1)},
      {"carriage returns",
       [&] {
         std::string s;
         for (char c : good) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return s;
       }()},
      {"binary", std::string(4096, '\xff')},
  };
  for (const Damage& d : damages) EXPECT_FALSE(V::Parse(d.text)) << d.what;
}

// The dialog tells the verdict of the number as it is typed, and nothing for what is no game number.
TEST(VerdictTable, TheDialogTellsTheTypedNumbersVerdict) {
  const std::optional<tarmelune::solver::VerdictTable> table = tarmelune::solver::VerdictTable::Parse(VerdictFile());
  ASSERT_TRUE(table);
  const int32_t game = 0;
  TMisch dialog(game);
  const struct {
    const char* typed;
    const char* says;
  } cases[] = {
      {"20064", "nicht zu gewinnen"},
      {"+20064", "nicht zu gewinnen"},
      {"17", "gewinnbar"},
      {"-32768", "gewinnbar"},
      {"32768", ""},
      {"-32769", ""},
      {"", ""},
      {"-", ""},
      {"12a", ""},
      {" 17", ""},
      {"99999999999999999999", ""},
      {"0020064", "nicht zu gewinnen"},
  };
  for (const auto& c : cases) {
    dialog.Spielnummer.Text = c.typed;
    EXPECT_EQ(dialog.VerdictText(), "") << "without a table: " << c.typed;
    dialog.Verdicts = &*table;
    EXPECT_EQ(dialog.VerdictText(), c.says) << c.typed;
    dialog.Verdicts = nullptr;
  }
}

}  // namespace
