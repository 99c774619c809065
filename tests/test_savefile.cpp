// The save file: its elements and exact bytes, what a load takes over in each generation, the failure rules for
// damaged and truncated files, safe replacement on disk, and the saves at close and from the menu.
#include "store/SaveFile.h"
#include "store/SettingsFile.h"
#include "tests/TableOracle.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// ---- helpers ----

// Little-endian 32-bit integers, assembled byte by byte.
struct Ints {
  std::string bytes;
  Ints& operator()(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>((u >> 8) & 0xFF);
    bytes += static_cast<char>((u >> 16) & 0xFF);
    bytes += static_cast<char>((u >> 24) & 0xFF);
    return *this;
  }
  Ints& operator()(std::initializer_list<int32_t> vs) {
    for (int32_t v : vs) (*this)(v);
    return *this;
  }
  // A text of Windows-1252 codes with its ending 0.
  Ints& Text(std::string_view codes) {
    for (const char c : codes) (*this)(static_cast<unsigned char>(c));
    return (*this)(0);
  }
};

std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The face of sprite i in the title arrangement, from the table of the start screen.
int32_t TitleValue(int32_t i) {
  if (i <= 26) return i;
  if (i <= 39) return i + 13;
  if (i <= 52) return i - 13;
  if (i <= 78) return i - 52;
  if (i <= 91) return i - 39;
  return i - 65;
}

constexpr int32_t kHearts = 2, kClubs = 0, kSpades = 3;

// A running game in the narrow layout: three families removed (hearts, clubs, spades; cards 1..39), a fanned
// first column of 22 cards and seven short ones (cards 40..89), the stock 90..104. Its record texts hold 11
// characters, so its statistics end at R = 136 + 44 = 180.
SaveContent RichGame() {
  SaveContent f;
  f.Narrow = 1;
  f.Wins = 12;
  f.Losses = 5;
  for (size_t i = 0; i < 10; ++i) f.Records[i] = {1000, ""};
  for (size_t i = 10; i < 15; ++i) f.Records[i] = {0, ""};
  f.Records[0] = {88, "Jürgen"};
  f.Records[1] = {120, "x"};
  f.Records[10] = {300, "Nr 3"};
  f.GameActive = true;
  f.erweitert = true;
  f.beimBeendenspeichern1 = true;
  f.nachnamenfragen = true;
  f.GameNumber = -17;
  f.FamiliesDone = 3;
  f.StockNext = 90;
  const int32_t suits[] = {kHearts, kClubs, kSpades};
  for (int32_t n = 1; n <= 39; ++n) {
    const int32_t family = (n - 1) / 13 + 1, slot = (n - 1) % 13 + 1;
    f.Cards[n] = {13 * suits[family - 1] + slot, -slot, -family};
  }
  for (int32_t n = 40; n <= 61; ++n) f.Cards[n] = {(n * 7) % 52 + 1, n - 39, 1};
  for (int32_t n = 62; n <= 89; ++n) f.Cards[n] = {(n * 7) % 52 + 1, (n - 62) / 7 + 1, (n - 62) % 7 + 2};
  for (int32_t n = 90; n <= 104; ++n) f.Cards[n] = {(n * 5) % 52 + 1, 0, 0};
  f.Fans[1] = {19, true};
  for (size_t c = 2; c <= 10; ++c) f.Fans[c] = {18, false};
  f.MoveCount = 143;
  return f;
}

// The table as the player and the next move see it, without the drawing order.
struct TableShot {
  std::vector<int32_t> grid, pos, tops, fans, sprites;
  int32_t stockNext = 0, families = 0;
  std::string caption, counter;
  bool title = false, historyEmpty = false;
  bool operator==(const TableShot&) const = default;
};

TableShot Shot(TestTable& t) {
  TableShot s;
  const Table& tab = t.T();
  for (int32_t r = 1; r <= Table::MaxRows; ++r)
    for (int32_t c = 1; c <= 10; ++c) s.grid.push_back(tab.Grid[r][c]);
  for (int32_t n = 1; n <= 104; ++n) s.pos.insert(s.pos.end(), {tab.CardPos[n].Row, tab.CardPos[n].Col});
  for (int32_t c = 1; c <= 10; ++c) {
    s.tops.push_back(tab.ColumnTop[c]);
    s.fans.insert(s.fans.end(), {tab.ColumnFan[c].FanRow, tab.ColumnFan[c].Fanned});
  }
  for (int32_t n = 1; n <= 105; ++n) {
    const TCard* c = t.form->Cards[n];
    s.sprites.insert(s.sprites.end(), {c->Left, c->Top, c->Visible, c->Enabled, c->CardValue, c->Marked});
  }
  s.stockNext = tab.StockNext;
  s.families = tab.FamiliesDone;
  s.caption = t.form->Caption;
  s.counter = t.form->Stapelzahl->Caption;
  s.title = t.form->Label2->Visible;
  s.historyEmpty = t.TheGame().Steps.Empty();
  return s;
}

// Position of every sprite in the drawing order.
std::vector<int> ZOrder(TestTable& t) {
  std::vector<int> z(106, -1);
  const auto& order = t.form->ZOrder();
  for (int i = 0; i < static_cast<int>(order.size()); ++i)
    for (int32_t n = 1; n <= 105; ++n)
      if (order[static_cast<size_t>(i)] == t.form->Cards[n]) z[n] = i;
  return z;
}

std::pair<int32_t, std::string> Entry(const RecordEntry& e) { return {e.Moves, e.Text}; }

void ClickStock(TestTable& t) {
  const TCard* stock = t.form->Cards[105];
  t.Click(stock->Left + 35, stock->Top + 40);
}

struct SaveFileTest : ::testing::Test {
  ScratchDir dir;
};

// ---- elements ----

TEST(SaveElements, TextsAreWrittenAsOneIntegerPerCodeEndedByZero) {
  const struct {
    const char* utf8;
    std::vector<int32_t> ints;
  } cases[] = {
      {"ab", {97, 98, 0}},
      {"", {0}},
      {"Zürich €", {90, 252, 114, 105, 99, 104, 32, 128, 0}},
      {"Ελ", {63, 63, 0}},  // no code in the character set
      {"🂡K", {63, 75, 0}},  // one '?' for a character beyond the plane
      {"a\xC2\x81"
       "b",
       {97, 0x81, 98, 0}},  // a code the character set leaves undefined
  };
  for (const auto& c : cases) {
    ElementWriter w;
    w.WriteText(c.utf8);
    Ints expected;
    for (int32_t v : c.ints) expected(v);
    EXPECT_EQ(w.Bytes(), expected.bytes) << c.utf8;
  }
  ElementWriter w;
  w.WriteInt(-4);
  w.WriteFlag(true);
  w.WriteFlag(false);
  EXPECT_EQ(w.Bytes(), std::string("\xFC\xFF\xFF\xFF\x01\0\0\0\0\0\0\0", 12));
}

TEST(SaveElements, ReadingTextsAndIntegers) {
  const struct {
    std::vector<int32_t> ints;
    bool ok;
    const char* utf8;
  } cases[] = {
      {{300, 0}, true, ","},          // the low 8 bits: 300 is code 44
      {{97, -5, 98, 0}, true, "ab"},  // below 0 contributes nothing
      {{INT32_MIN, 0x7FFFFF41, 0}, true, "A"},
      {{252, 128, 0}, true, "ü€"},
      {{97, 98}, false, ""},  // only 0 ends a text
      {{}, false, ""},
  };
  for (const auto& c : cases) {
    Ints bytes;
    for (int32_t v : c.ints) bytes(v);
    ElementReader r(bytes.bytes);
    std::string text;
    EXPECT_EQ(r.ReadText(text), c.ok) << c.utf8;
    if (c.ok) {
      EXPECT_EQ(text, c.utf8);
    }
  }
  // An element needs all its four bytes; a flag is true for anything but 0.
  const std::string partial("\x01\x02\x03", 3);
  int32_t v = 0;
  EXPECT_FALSE(ElementReader(partial).ReadInt(v));
  bool flag = false;
  EXPECT_TRUE(ElementReader(Ints()(-7).bytes).ReadFlag(flag));
  EXPECT_TRUE(flag);
}

TEST(SaveElements, EveryCodeReadWritesBackAsTheSameCode) {
  for (int32_t code = 1; code <= 255; ++code) {
    const std::string file = Ints()(code)(0).bytes;
    std::string text;
    ASSERT_TRUE(ElementReader(file).ReadText(text));
    ElementWriter w;
    w.WriteText(text);
    EXPECT_EQ(w.Bytes(), file) << "code " << code;
  }
}

TEST(SaveElements, RecordNamesRoundTripOrDegradeToQuestionMarks) {
  const struct {
    const char* name;
    const char* back;
  } cases[] = {
      {"Jürgen", "Jürgen"},         {"Zoë – „Ass“ ‰ Œ ™", "Zoë – „Ass“ ‰ Œ ™"},
      {"Ελένη", "?????"},           {"日本 🂡", "?? ?"},
      {"a\xC2\x90z", "a\xC2\x90z"}, {"kaputt\xFF", "kaputt?"},  // not UTF-8 at all
  };
  for (const auto& c : cases) {
    SaveContent in = RichGame(), out;
    in.Records[14].Text = c.name;
    ASSERT_EQ(ReadSaveFile(WriteSaveFile(in, false), out).End, SaveEnd::StatisticsOnly);
    EXPECT_EQ(out.Records[14].Text, c.back);
  }
}

// ---- exact bytes ----

TEST_F(SaveFileTest, BothVariantsByteForByteForAStateBeforeAnyDeal) {
  TestTable t;
  t.TheGame().Stats.Wins = 3;
  t.TheGame().Stats.Losses = 2;
  t.TheGame().Stats.BestGames[1] = {57, "ab"};
  t.TheGame().Stats.LongGames[1] = {57, "ab"};
  t.form->erweitert->Click();
  t.form->nachnamenfragen->Click();

  Ints stats;
  stats({-4, 0, 3, 2})(57).Text("ab");
  for (int i = 2; i <= 10; ++i) stats(1000).Text("");
  stats(57).Text("ab");
  for (int i = 2; i <= 5; ++i) stats(0).Text("");
  Ints full = stats;
  full({0, 1, 0, 0, 1});  // no game; erweitert and nachnamenfragen ticked
  full({0, 0, 0});        // GameNumber, FamiliesDone and StockNext at their start values
  for (int32_t n = 1; n <= 104; ++n) full({TitleValue(n), 0, 0});
  for (int32_t c = 1; c <= 10; ++c) full({0, 0});  // every column unfanned with FanRow 0
  full(0);

  ASSERT_TRUE(t.TheGame().SaveGame("stats.dat", false));
  ASSERT_TRUE(t.TheGame().SaveGame("full.dat", true));
  EXPECT_EQ(ReadBytes("stats.dat"), stats.bytes);
  EXPECT_EQ(ReadBytes("full.dat"), full.bytes);
  EXPECT_EQ(stats.bytes.size(), 136u + 4 * 4);
  EXPECT_EQ(full.bytes.size(), 1500u + 4 * 4);
}

TEST_F(SaveFileTest, SizesGrowByFourBytesPerCharacterOfTheRecordTexts) {
  for (const std::string& text : {std::string(), std::string("Nr 5"), std::string(40, 'x')}) {
    TestTable t;
    t.Deal(12);
    t.TheGame().Stats.LongGames[5].Text = text;
    ASSERT_TRUE(t.TheGame().SaveGame("s.dat", false));
    ASSERT_TRUE(t.TheGame().SaveGame("f.dat", true));
    const std::string s = ReadBytes("s.dat"), f = ReadBytes("f.dat");
    EXPECT_EQ(s.size(), 136 + 4 * text.size());
    EXPECT_EQ(f.size(), 1500 + 4 * text.size());
    EXPECT_EQ(f.substr(0, 16), Ints()({-4, 0, t.TheGame().Stats.Wins, t.TheGame().Stats.Losses}).bytes);
    EXPECT_EQ(f.substr(0, s.size()), s);
  }
}

// ---- loads ----

TEST_F(SaveFileTest, FirstStartWithoutAFile) {
  TestTable t;
  TTarmelune& f = *t.form;
  EXPECT_FALSE(t.TheGame().Current.GameActive);
  EXPECT_EQ(t.TheGame().Stats.Wins, 0);
  EXPECT_EQ(t.TheGame().Stats.Losses, 0);
  for (size_t i = 1; i <= 10; ++i) EXPECT_EQ(Entry(t.TheGame().Stats.BestGames[i]), Entry({1000, ""}));
  for (size_t i = 1; i <= 5; ++i) EXPECT_EQ(Entry(t.TheGame().Stats.LongGames[i]), Entry({0, ""}));
  for (vcl::TMenuItem* item : {f.erweitert, f.auchaufLeer, f.beimBeendenspeichern1, f.engeAuslage1, f.nachnamenfragen})
    EXPECT_FALSE(item->Checked) << item->Name;
  EXPECT_FALSE(f.Statistik1->Enabled);
  EXPECT_TRUE(f.Label2->Visible);
  EXPECT_TRUE(f.StartNotes.empty());  // no file is no damage
}

TEST_F(SaveFileTest, StartWithAStatisticsOnlyFile) {
  const struct {
    int32_t wins, losses;
    bool statistik;
  } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {INT32_MAX, 1, true}};
  for (const auto& c : cases) {
    SaveContent file = RichGame();
    file.Wins = c.wins;
    file.Losses = c.losses;
    WriteBytes("tarmelune.dat", WriteSaveFile(file, false));
    TestTable t;
    TTarmelune& f = *t.form;
    EXPECT_EQ(t.TheGame().Stats.Wins, c.wins);
    EXPECT_EQ(t.TheGame().Stats.Losses, c.losses);
    EXPECT_EQ(Entry(t.TheGame().Stats.BestGames[1]), Entry({88, "Jürgen"}));
    EXPECT_EQ(Entry(t.TheGame().Stats.LongGames[1]), Entry({300, "Nr 3"}));
    EXPECT_FALSE(t.TheGame().Current.GameActive);
    EXPECT_TRUE(f.engeAuslage1->Checked);
    EXPECT_EQ(f.Kartenstapel->Left, 711);  // the fixed controls follow the narrow layout
    for (vcl::TMenuItem* item : {f.erweitert, f.auchaufLeer, f.beimBeendenspeichern1, f.nachnamenfragen})
      EXPECT_FALSE(item->Checked) << item->Name;
    EXPECT_EQ(f.Statistik1->Enabled, c.statistik) << c.wins << ":" << c.losses;
    EXPECT_TRUE(f.Label2->Visible);
  }
}

TEST_F(SaveFileTest, AGameLoadedAtStartWithThreeFamiliesAFanAndTheStock) {
  SaveContent file = RichGame();
  file.Cards[61].Value = 0x12345600 | 7;  // only the low byte counts
  WriteBytes("tarmelune.dat", WriteSaveFile(file, true));
  TestTable t;
  TTarmelune& f = *t.form;
  Game& g = t.TheGame();
  EXPECT_TRUE(g.Current.GameActive);
  EXPECT_EQ(g.Current.GameNumber, -17);
  EXPECT_EQ(g.Current.MoveCount, 143);
  EXPECT_EQ(f.Caption, "Tarmelune -17");
  EXPECT_EQ(f.Stapelzahl->Caption, "15");
  EXPECT_TRUE(f.Kartenstapel->Visible);
  EXPECT_FALSE(f.Label2->Visible);
  EXPECT_FALSE(f.Image1->Visible);
  EXPECT_TRUE(g.Steps.Empty());
  EXPECT_FALSE(f.zurcknehmen1->IsEnabled());
  EXPECT_TRUE(f.Statistik1->Enabled);
  EXPECT_TRUE(f.erweitert->Checked && !f.auchaufLeer->Checked && f.beimBeendenspeichern1->Checked &&
              f.nachnamenfragen->Checked && f.engeAuslage1->Checked);
  EXPECT_EQ(f.Cards[61]->CardValue, 7);
  EXPECT_EQ(f.Cards[61]->ImageName, "c7.bmp");

  // Families one below the other, each card one pixel right of the one below it, the King on top; narrow metrics.
  const std::vector<int> z = ZOrder(t);
  for (int32_t n = 1; n <= 39; ++n) {
    const int32_t family = (n - 1) / 13 + 1, slot = (n - 1) % 13 + 1;
    const TCard* c = f.Cards[n];
    EXPECT_EQ(c->Top, 120 + 24 * family) << n;
    EXPECT_EQ(c->Left, 711 + slot) << n;
    EXPECT_TRUE(c->Visible && !c->Enabled) << n;
    if (slot > 1) {
      EXPECT_GT(z[n], z[n - 1]) << n;
    }
  }
  // The fanned first column: rows up to 19 straight, the three below it sideways at the height of row 19.
  for (int32_t row = 1; row <= 22; ++row) {
    const TCard* c = f.Cards[39 + row];
    const int left = row <= 19 ? 0 : 16 * (row - 19), top = 24 * ((row <= 19 ? row : 19) - 1) + 1;
    EXPECT_EQ(c->Left, left) << "row " << row;
    EXPECT_EQ(c->Top, top) << "row " << row;
    EXPECT_TRUE(c->Visible && c->Enabled);
  }
  const int32_t tops[11] = {0, 61, 83, 84, 85, 86, 87, 88, 89, 0, 0};
  for (int32_t c = 1; c <= 10; ++c) EXPECT_EQ(t.T().ColumnTop[c], tops[c]) << "column " << c;
  for (int32_t n = 90; n <= 104; ++n) EXPECT_FALSE(f.Cards[n]->Visible) << n;
  EXPECT_EQ(t.T().StashDepth, 0);
  EXPECT_EQ(g.Taken.SelectedCard, 0);
}

TEST_F(SaveFileTest, OlderGenerationsAndAGameThatIsNotRunning) {
  // The older generation: marker, layout, counts, no record tables, three ticks, no move count.
  const auto older = [](int32_t marker, bool game) {
    const SaveContent rich = RichGame();
    Ints file;
    file({marker, 1, 9, 4, game ? 1 : 0, 1, 1, 0, 31});
    if (!game) return file.bytes;
    file({rich.FamiliesDone, rich.StockNext});
    for (int32_t n = 1; n <= 104; ++n) file({rich.Cards[n].Value, rich.Cards[n].Row, rich.Cards[n].Col});
    for (int32_t c = 1; c <= 10; ++c) file({rich.Fans[c].FanRow, rich.Fans[c].Fanned});
    return file.bytes;
  };
  const struct {
    std::string bytes;
    bool withStatistics;
    bool game, narrow;
    int32_t wins, losses;
  } cases[] = {
      {older(-1, true), true, true, true, 9, 4},
      {older(-3, true), false, true, true, 77, 6},
      {older(-2, false), true, false, true, 9, 4},
      // The oldest generation: the first integer is already the count of won games; the layout stays as it is.
      {older(-1, true).substr(8), true, true, false, 9, 4},
      {Ints()({7, 2}).bytes, true, false, false, 7, 2},
      {Ints()({7, 2}).bytes, false, false, false, 77, 6},
  };
  for (const auto& c : cases) {
    TestTable t;
    TTarmelune& f = *t.form;
    Game& g = t.TheGame();
    t.Deal(5);
    ClickStock(t);
    g.Stats.Wins = 77;
    g.Stats.Losses = 6;
    g.Stats.BestGames[1] = {40, "alt"};
    f.nachnamenfragen->Click();
    const TableShot before = Shot(t);
    WriteBytes("old.dat", c.bytes);
    g.LoadGame("old.dat", c.withStatistics);
    const std::string what = std::to_string(c.bytes.size()) + (c.withStatistics ? " with" : " without");
    EXPECT_EQ(g.Stats.Wins, c.wins) << what;
    EXPECT_EQ(g.Stats.Losses, c.losses) << what;
    EXPECT_EQ(g.Stats.BestGames[1].Moves, c.withStatistics ? 1000 : 40) << what;
    EXPECT_EQ(f.engeAuslage1->Checked, c.narrow) << what;
    EXPECT_TRUE(f.nachnamenfragen->Checked) << what;  // these generations have no tick of it
    EXPECT_EQ(g.Current.GameActive, c.game) << what;
    if (c.bytes.size() > 8) {
      EXPECT_EQ(g.Current.GameNumber, 31) << what;
      EXPECT_TRUE(f.erweitert->Checked && f.auchaufLeer->Checked && !f.beimBeendenspeichern1->Checked) << what;
    }
    if (c.game) {
      EXPECT_EQ(g.Current.MoveCount, -500) << what;  // not counted
      EXPECT_EQ(f.Caption, "Tarmelune 31") << what;
      EXPECT_EQ(t.T().FamiliesDone, 3) << what;
    } else {
      EXPECT_EQ(g.Current.MoveCount, 0) << what;
      TableShot after = Shot(t);
      if (c.narrow) after.sprites = before.sprites;  // drawn in the other layout, the same table
      EXPECT_EQ(after, before) << what;
    }
  }
}

TEST_F(SaveFileTest, LadenTakesLayoutOptionsAndGameButKeepsTheStatistics) {
  WriteBytes("elsewhere.dat", WriteSaveFile(RichGame(), true));
  TestTable t;
  TTarmelune& f = *t.form;
  t.Deal(3);
  t.TheGame().Stats.Wins = 2;
  t.TheGame().Stats.BestGames[4] = {99, "meins"};
  t.windows.fileNames = {"elsewhere.dat"};
  f.Laden1->Click();
  ASSERT_EQ(t.windows.fileDialogs.size(), 1u);
  const FileDialogRequest& d = t.windows.fileDialogs[0];
  EXPECT_EQ(d.Title, "Tarmelune laden");
  EXPECT_EQ(d.Filter, "Tarmelune|*.dat");
  EXPECT_EQ(d.DefaultExt, "dat");
  EXPECT_EQ(d.FileName, "tarmelune.dat");
  EXPECT_TRUE(d.MustExist);
  EXPECT_EQ(t.TheGame().Stats.Wins, 2);
  EXPECT_EQ(t.TheGame().Stats.Losses, 0);  // the replaced game is not counted as lost
  EXPECT_EQ(Entry(t.TheGame().Stats.BestGames[4]), Entry({99, "meins"}));
  EXPECT_EQ(t.TheGame().Stats.BestGames[1].Moves, 1000);
  EXPECT_TRUE(f.engeAuslage1->Checked && f.beimBeendenspeichern1->Checked && f.erweitert->Checked);
  EXPECT_EQ(f.Caption, "Tarmelune -17");
  EXPECT_EQ(t.TheGame().Current.MoveCount, 143);

  // Something that is no plain file is no game: the load fails, keeps the running game and says so.
  t.windows.fileNames = {"/dev/zero"};
  TableShot shown = Shot(t);
  t.windows.log.clear();
  f.Laden1->Click();
  EXPECT_EQ(Shot(t), shown);
  EXPECT_TRUE(t.TheGame().Current.GameActive);
  ASSERT_EQ(t.windows.log.size(), 2u);
  EXPECT_NE(t.windows.log[1].find("Error Aus der Datei /dev/zero konnte kein Spiel geladen werden"), std::string::npos);

  // Cancelled, nothing happens.
  const TableShot before = Shot(t);
  f.Laden1->Click();
  EXPECT_EQ(Shot(t), before);
}

TEST_F(SaveFileTest, SpeichernWritesTheFullFileUnderTheChosenName) {
  TestTable t;
  t.Deal(21);
  ClickStock(t);
  t.windows.fileNames = {"mein Spiel.dat"};
  t.form->Speichern1->Click();
  ASSERT_EQ(t.windows.fileDialogs.size(), 1u);
  const FileDialogRequest& d = t.windows.fileDialogs[0];
  EXPECT_EQ(d.Title, "");
  EXPECT_EQ(d.Filter, "Tarmelune|*.dat");
  EXPECT_EQ(d.DefaultExt, "dat");
  EXPECT_EQ(d.FileName, "tarmelune.dat");
  EXPECT_FALSE(d.MustExist);
  EXPECT_EQ(ReadBytes("mein Spiel.dat").size(), 1500u);

  t.form->Speichern1->Click();  // cancelled
  EXPECT_EQ(DirEntries("."), (std::vector<std::string>{"mein Spiel.dat", "set"}));
}

// ---- round trip ----

TEST_F(SaveFileTest, SaveLoadSaveGivesTheSameBytesAndTheSameTable) {
  // A game from play, and one with families, fans and the narrow layout written directly.
  std::vector<std::string> files;
  {
    TestTable t;
    t.Deal(4242);
    ClickStock(t);
    ClickStock(t);
    t.TheGame().Stats.LongGames[1] = {412, "Nr 9  01.02.2026 10:00 - Ærø"};
    t.TheGame().Current.MoveCount = 3;
    ASSERT_TRUE(t.TheGame().SaveGame("played.dat", true));
    files.push_back("played.dat");
  }
  WriteBytes("rich.dat", WriteSaveFile(RichGame(), true));
  files.push_back("rich.dat");

  for (const std::string& name : files) {
    std::filesystem::copy_file(name, "tarmelune.dat", std::filesystem::copy_options::overwrite_existing);
    TestTable first;
    ASSERT_TRUE(first.TheGame().Current.GameActive) << name;
    ASSERT_TRUE(first.TheGame().SaveGame("again.dat", true));
    EXPECT_EQ(ReadBytes("again.dat"), ReadBytes(name)) << name;
    // The same table again after a second start, the drawing order included.
    std::filesystem::copy_file("again.dat", "tarmelune.dat", std::filesystem::copy_options::overwrite_existing);
    TestTable second;
    EXPECT_EQ(Shot(second), Shot(first)) << name;
    EXPECT_EQ(ZOrder(second), ZOrder(first)) << name;
    // And it is a sound table: every card once, each drawn where its cell and its column's fan put it.
    EXPECT_EQ(oracle::TableFaults(second), "") << name;
  }
}

// ---- damage ----

// A running game with one step in its history, to load damaged files over.
struct Running {
  TestTable t;
  Running() {
    t.Deal(7);
    ClickStock(t);
  }
};

TEST_F(SaveFileTest, ADamagedGameSectionChangesNothingOfTheTable) {
  const struct {
    const char* what;
    std::function<void(SaveContent&)> damage;
  } cases[] = {
      {"card value 0 in its low byte", [](SaveContent& f) { f.Cards[50].Value = 0x100; }},
      {"card value 53", [](SaveContent& f) { f.Cards[50].Value = 53; }},
      {"card value 255", [](SaveContent& f) { f.Cards[95].Value = -1; }},
      {"row 0 of a column", [](SaveContent& f) { f.Cards[61].Row = 0; }},
      {"row 101", [](SaveContent& f) { f.Cards[61].Row = 101; }},
      {"column 11", [](SaveContent& f) { f.Cards[89].Col = 11; }},
      {"two cards in one cell", [](SaveContent& f) { f.Cards[89].Col = f.Cards[88].Col; }},
      {"a gap in a column", [](SaveContent& f) { f.Cards[61].Row = 24; }},
      {"StockNext 50", [](SaveContent& f) { f.StockNext = 50; }},
      {"StockNext 106", [](SaveContent& f) { f.StockNext = 106; }},
      {"a dealt card at the stock's place",
       [](SaveContent& f) {
         f.Cards[89] = {5, 0, 0};
       }},
      {"a stock card on the table",
       [](SaveContent& f) {
         f.Cards[90] = {5, 5, 9};
       }},
      {"StockNext past a stock card", [](SaveContent& f) { f.StockNext = 91; }},
      {"a family beyond FamiliesDone", [](SaveContent& f) { f.FamiliesDone = 2; }},
      {"a family slot twice", [](SaveContent& f) { f.Cards[2].Row = -1; }},
      {"slot 14", [](SaveContent& f) { f.Cards[13].Row = -14; }},
      {"family 9", [](SaveContent& f) { f.Cards[13].Col = -9; }},
      {"FamiliesDone 9", [](SaveContent& f) { f.FamiliesDone = 9; }},
      {"FamiliesDone -1", [](SaveContent& f) { f.FamiliesDone = -1; }},
      {"a removed family short of a card",
       [](SaveContent& f) {
         f.Cards[13] = {5, 1, 9};
       }},
      {"FanRow 0", [](SaveContent& f) { f.Fans[4].FanRow = 0; }},
      {"FanRow 101", [](SaveContent& f) { f.Fans[10].FanRow = 101; }},
      {"FanRow at the lowest integer", [](SaveContent& f) { f.Fans[2].FanRow = INT32_MIN; }},
  };
  for (const auto& c : cases) {
    SaveContent file = RichGame();
    file.Narrow = 0;
    c.damage(file);
    WriteBytes("damaged.dat", WriteSaveFile(file, true));
    Running r;
    TestTable& t = r.t;
    const TableShot before = Shot(t);
    t.TheGame().LoadGame("damaged.dat", true);
    EXPECT_EQ(Shot(t), before) << c.what;
    EXPECT_FALSE(t.TheGame().Current.GameActive) << c.what;
    EXPECT_TRUE(t.form->zurcknehmen1->IsEnabled()) << c.what;
    // What the failure rules keep: statistics, both record tables and options as read, the game number.
    EXPECT_EQ(t.TheGame().Stats.Wins, 12) << c.what;
    EXPECT_EQ(t.TheGame().Stats.BestGames[1].Moves, 88) << c.what;
    EXPECT_EQ(t.TheGame().Stats.LongGames[1].Moves, 300) << c.what;
    EXPECT_TRUE(t.form->erweitert->Checked) << c.what;
    EXPECT_EQ(t.TheGame().Current.GameNumber, -17) << c.what;
  }
}

TEST_F(SaveFileTest, ATruncatedFileLoadsAsTheFailureRulesSay) {
  const std::string full = WriteSaveFile(RichGame(), true);
  const size_t R = 180;
  ASSERT_EQ(full.size(), R + 1364);
  Running r;
  TestTable& t = r.t;
  TTarmelune& f = *t.form;
  Game& g = t.TheGame();
  const auto reset = [&] {
    if (f.engeAuslage1->Checked) f.engeAuslage1->Click();
    g.Current.GameActive = true;
    g.Current.GameNumber = 7;
    g.Stats.Wins = 1;
    g.Stats.Losses = 2;
    g.Stats.ResetRecords();
    g.Stats.BestGames[1] = {50, "alt"};
    for (vcl::TMenuItem* item : {f.erweitert, f.beimBeendenspeichern1, f.nachnamenfragen}) item->Checked = false;
    f.Statistik1->Enabled = false;
  };
  reset();
  const TableShot before = Shot(t);

  for (size_t size = 0; size < full.size(); ++size) {
    // A new name each time: rewriting one file in place makes some file systems wait for the disk.
    const std::string name = "cut" + std::to_string(size) + ".dat";
    WriteBytes(name, full.substr(0, size));
    g.LoadGame(name, true);
    const std::string at = "cut at " + std::to_string(size);
    const bool statisticsOnly = size == R;
    EXPECT_FALSE(g.Current.GameActive) << at;
    EXPECT_EQ(f.engeAuslage1->Checked, size >= 8) << at;
    EXPECT_EQ(g.Stats.Wins, size >= 12 ? 12 : 1) << at;
    EXPECT_EQ(g.Stats.Losses, size >= 16 ? 5 : 2) << at;
    // A record table read in full stays; the shortest games end at 124, the longest at R.
    EXPECT_EQ(g.Stats.BestGames[1].Moves, size >= 124 ? 88 : 1000) << at;
    EXPECT_EQ(g.Stats.LongGames[1].Moves, size >= R ? 300 : 0) << at;
    EXPECT_EQ(f.erweitert->Checked, size >= R + 8) << at;
    EXPECT_EQ(f.beimBeendenspeichern1->Checked, size >= R + 16) << at;
    EXPECT_EQ(f.nachnamenfragen->Checked, size >= R + 20) << at;
    EXPECT_EQ(g.Current.GameNumber, size >= R + 24 ? -17 : 7) << at;
    EXPECT_EQ(f.Statistik1->Enabled, statisticsOnly || size >= R + 24) << at;
    // The table, its history and the caption are the running game's, drawn for the layout in force.
    TableShot after = Shot(t);
    after.sprites = before.sprites;
    EXPECT_EQ(after, before) << at;
    for (int32_t n = 1; n <= 60; ++n) {
      const CellPos p = t.T().CardPos[n];
      EXPECT_EQ(f.Cards[n]->Left, f.Geo.ColumnX(p.Col)) << at;
      EXPECT_EQ(f.Cards[n]->Top, f.Geo.RowY(p.Row)) << at;
    }
    reset();
  }
  WriteBytes("cut.dat", full);
  g.LoadGame("cut.dat", true);
  EXPECT_TRUE(g.Current.GameActive);
  EXPECT_EQ(f.Caption, "Tarmelune -17");
}

// ---- saving ----

TEST_F(SaveFileTest, AFailedSaveLeavesTheOldFileAndSaysSo) {
  TestTable t;
  t.Deal(9);
  const std::string old = "das alte Spiel";
  WriteBytes("tarmelune.dat", old);
  ::chmod("tarmelune.dat", 0640);
  const TableShot before = Shot(t);

  // The file cannot be created.
  EXPECT_FALSE(t.TheGame().SaveGame("fehlt/tarmelune.dat", true));
  EXPECT_EQ(t.form->Bemerkung->Caption, "Filefehler beim Speichern");
  EXPECT_EQ(t.sound.played.back(), "bell");

  // The disk fills up in the middle of the file.
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  t.form->Bemerkung->SetCaption("");
  const bool written = t.TheGame().SaveGame("tarmelune.dat", true);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(written);
  EXPECT_EQ(t.form->Bemerkung->Caption, "Filefehler beim Speichern");
  EXPECT_EQ(ReadBytes("tarmelune.dat"), old);
  EXPECT_EQ(DirEntries("."), (std::vector<std::string>{"set", "tarmelune.dat"}));  // no temporary file left
  EXPECT_EQ(Shot(t), before);

  // A save that works replaces the file and keeps its permissions.
  ASSERT_TRUE(t.TheGame().SaveGame("tarmelune.dat", true));
  EXPECT_EQ(ReadBytes("tarmelune.dat").size(), 1500u);
  struct stat st {};
  ::stat("tarmelune.dat", &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(DirEntries("."), (std::vector<std::string>{"set", "tarmelune.dat"}));
}

TEST_F(SaveFileTest, ClosingWithAndWithoutTheOption) {
  const struct {
    bool ticked, running;
    int32_t losses;
    size_t size;
  } cases[] = {{true, true, 4, 1500}, {false, true, 5, 136}, {false, false, 4, 136}, {true, false, 4, 1500}};
  for (const auto& c : cases) {
    TableShot played;
    {
      TestTable t;
      t.Deal(31);
      ClickStock(t);
      t.TheGame().Current.MoveCount = 6;
      t.TheGame().Stats.Losses = 4;
      if (!c.running) t.TheGame().Current.GameActive = false;
      if (c.ticked) t.form->beimBeendenspeichern1->Click();
      played = Shot(t);
      t.form->FormClose();
      t.form->FormClose();  // the close path runs once, however often the window is asked to close
      EXPECT_EQ(t.TheGame().Stats.Losses, c.losses);
    }
    EXPECT_EQ(ReadBytes("tarmelune.dat").size(), c.size);
    TestTable next;
    EXPECT_EQ(next.TheGame().Stats.Losses, c.losses);
    EXPECT_EQ(next.form->beimBeendenspeichern1->Checked, c.ticked);
    EXPECT_EQ(next.TheGame().Current.GameActive, c.ticked && c.running);
    if (c.ticked && c.running) {
      TableShot back = Shot(next);
      EXPECT_TRUE(back.historyEmpty);  // nothing can be taken back
      back.historyEmpty = played.historyEmpty;
      EXPECT_EQ(back, played);
      EXPECT_EQ(next.TheGame().Current.MoveCount, 6);
    } else if (!c.ticked) {
      EXPECT_TRUE(next.form->Label2->Visible);
    }
    std::filesystem::remove("tarmelune.dat");
  }
}

TEST_F(SaveFileTest, UntickingTheOptionRewritesTheFileWithoutTheGame) {
  TestTable t;
  t.Deal(44);
  t.form->beimBeendenspeichern1->Click();
  t.form->FormClose();
  ASSERT_EQ(ReadBytes("tarmelune.dat").size(), 1500u);
  TestTable next;
  ASSERT_TRUE(next.TheGame().Current.GameActive);
  next.form->beimBeendenspeichern1->Click();  // ticking again would write nothing; unticking writes at once
  EXPECT_EQ(ReadBytes("tarmelune.dat").size(), 136u);
  TestTable third;
  EXPECT_FALSE(third.TheGame().Current.GameActive);
  EXPECT_FALSE(third.form->beimBeendenspeichern1->Checked);
}

TEST_F(SaveFileTest, CountsAtTheLimitsOfTheIntegers) {
  SaveContent file = RichGame();
  file.Wins = INT32_MAX;
  file.Losses = INT32_MAX;
  file.MoveCount = INT32_MAX;
  file.beimBeendenspeichern1 = false;
  WriteBytes("tarmelune.dat", WriteSaveFile(file, true));
  TestTable t;
  EXPECT_TRUE(t.form->Statistik1->Enabled);
  // A move (the last card of the eighth column onto the empty tenth) counts on without passing the largest count.
  t.Click(t.CX(89), t.CY(89));
  t.Click(t.form->Places[10]->Left + 20, t.form->Places[10]->Top + 5);
  EXPECT_EQ(t.T().CardPos[89].Col, 10);
  EXPECT_EQ(t.TheGame().Current.MoveCount, INT32_MAX);
  // Closing counts the running game as lost without passing the largest count either.
  t.form->FormClose();
  EXPECT_EQ(t.TheGame().Stats.Losses, INT32_MAX);
}

// ---- what the player earned is not lost ----

std::string Reread(const std::string& name, SaveContent& c) {
  const std::string bytes = ReadBytes(name);
  ReadSaveFile(bytes, c);
  return bytes;
}

TEST_F(SaveFileTest, ADamagedFileAtStartKeepsBothRecordTablesAndSaysSoOnce) {
  SaveContent file = RichGame();
  file.Cards[50].Value = 53;
  WriteBytes("tarmelune.dat", WriteSaveFile(file, true));
  {
    TestTable t;
    EXPECT_EQ(t.TheGame().Stats.Wins, 12);
    EXPECT_EQ(Entry(t.TheGame().Stats.BestGames[1]), Entry({88, "Jürgen"}));
    EXPECT_EQ(Entry(t.TheGame().Stats.LongGames[1]), Entry({300, "Nr 3"}));
    ASSERT_EQ(t.form->StartNotes.size(), 1u);
    EXPECT_NE(t.form->StartNotes[0].find("tarmelune.dat ist beschädigt"), std::string::npos);
    t.form->FormClose();
  }
  // The next close writes them back with the counts (and, the option being ticked in the file, no game).
  SaveContent back;
  EXPECT_EQ(Reread("tarmelune.dat", back).size(), 180u + 1364u);
  EXPECT_FALSE(back.GameActive);
  EXPECT_EQ(back.Records[0], (SavedEntry{88, "Jürgen"}));
  EXPECT_EQ(back.Records[10], (SavedEntry{300, "Nr 3"}));
  TestTable next;
  EXPECT_TRUE(next.form->StartNotes.empty());
}

// A damaged or unreadable game file is renamed before the close writes a new one, so nothing of it is lost, and
// the box at start names the kept file. An earlier kept file is never overwritten.
TEST_F(SaveFileTest, ADamagedFileIsKeptAsItWasBeforeTheCloseWritesANewOne) {
  const std::string good = WriteSaveFile(RichGame(), true);
  SaveContent negative = RichGame();
  negative.Wins = INT32_MIN + 3;
  std::string markerFlipped = good;
  markerFlipped[3] = static_cast<char>(markerFlipped[3] ^ 0x80);  // -4 becomes 2147483644
  const struct {
    const char* what;
    std::string bytes;
    bool unreadable;
  } cases[] = {
      {"padded past any game", good + std::string(MaxSaveFileSize + 1 - good.size(), '\0'), false},
      {"a bit flipped in the marker", markerFlipped, false},
      {"a negative count of wins", WriteSaveFile(negative, true), false},
      {"no permission to read", good, true},
  };
  const std::string kept = "tarmelune.dat.beschädigt";
  for (const auto& c : cases) {
    // Root reads whatever the permissions say.
    if (c.unreadable && ::geteuid() == 0) continue;
    std::filesystem::remove(kept);
    std::filesystem::remove(kept + ".2");
    WriteBytes("tarmelune.dat", c.bytes);
    if (c.unreadable) std::filesystem::permissions("tarmelune.dat", std::filesystem::perms::none);
    {
      TestTable t;
      EXPECT_FALSE(t.TheGame().Current.GameActive) << c.what;
      ASSERT_EQ(t.form->StartNotes.size(), 1u) << c.what;
      EXPECT_NE(t.form->StartNotes[0].find("bleibt als " + kept + " erhalten"), std::string::npos)
          << c.what << ": " << t.form->StartNotes[0];
      t.form->FormClose();
    }
    if (c.unreadable) std::filesystem::permissions(kept, std::filesystem::perms::owner_read);
    EXPECT_EQ(ReadBytes(kept), c.bytes) << c.what;
    SaveContent written;
    EXPECT_NE(ReadSaveFile(ReadBytes("tarmelune.dat"), written).End, SaveEnd::Damaged)
        << c.what << ": the close wrote a new file";
    // Damaged once more: the first kept file stays, the second gets a name of its own.
    WriteBytes("tarmelune.dat", "kaputt");
    { TestTable again; }
    EXPECT_EQ(ReadBytes(kept), c.bytes) << c.what;
    EXPECT_EQ(ReadBytes(kept + ".2"), "kaputt") << c.what;
  }
}

// A sign bit set in a count is damage of the statistics: no play makes such a count, and it is neither shown nor
// written back. What the file held before it stays taken, as after any other damage.
TEST_F(SaveFileTest, ANegativeCountIsDamageOfTheStatistics) {
  for (const bool inWins : {true, false}) {
    SaveContent file = RichGame();
    (inWins ? file.Wins : file.Losses) = INT32_MIN + 3;
    SaveContent read;
    const SaveRead r = ReadSaveFile(WriteSaveFile(file, true), read);
    EXPECT_EQ(r.End, SaveEnd::Damaged) << inWins;
    EXPECT_EQ(r.Reached, inWins ? SaveField::Wins : SaveField::Losses) << inWins;
    WriteBytes("tarmelune.dat", WriteSaveFile(file, true));
    TestTable t;
    EXPECT_EQ(t.TheGame().Stats.Wins, inWins ? 0 : 12) << inWins;
    EXPECT_EQ(t.TheGame().Stats.Losses, 0) << inWins;
    EXPECT_EQ(t.form->StartNotes.size(), 1u) << inWins;
    t.form->FormClose();
    SaveContent back;
    Reread("tarmelune.dat", back);
    EXPECT_GE(back.Wins, 0) << inWins;
    EXPECT_GE(back.Losses, 0) << inWins;
    std::filesystem::remove("tarmelune.dat.beschädigt");
  }
}

// A named pipe in place of a game is opened without waiting for a writer (which would hang the program, deaf to
// the signals that ask it to end) and refused like any file that is not plain: at start said once and kept
// aside, by "&Laden" with the running game left as it was.
TEST_F(SaveFileTest, APipeIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo("tarmelune.dat", 0600), 0);
  {
    TestTable start;
    EXPECT_FALSE(start.TheGame().Current.GameActive);
    EXPECT_EQ(start.form->StartNotes.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_fifo("tarmelune.dat.beschädigt"));
    start.form->FormClose();
  }
  EXPECT_TRUE(std::filesystem::is_regular_file("tarmelune.dat"));
  ASSERT_EQ(::mkfifo("pipe.dat", 0600), 0);
  Running r;
  const TableShot before = Shot(r.t);
  r.t.windows.fileNames = {"pipe.dat"};
  r.t.form->Laden1->Click();
  EXPECT_TRUE(r.t.TheGame().Current.GameActive);
  EXPECT_EQ(r.t.TheGame().Current.GameNumber, 7);
  EXPECT_EQ(Shot(r.t), before);
}

// However the program ends while a box of the win is open, the file holds the finished booking: the win with its
// record under the name a cancelled box gives, no loss, no running game.
TEST_F(SaveFileTest, AWinIsBookedOnceWhateverEndsTheProgramDuringItsBoxes) {
  const std::string stamp = "Nr 1  15.12.2026 14:05";
  const struct {
    const char* box;
    bool askName, keepGame;
    std::string text;
  } cases[] = {
      {"InputBox", true, false, stamp + " - "},
      {"InputBox", true, true, stamp + " - "},
      {"InfoBox", false, false, stamp},
      {"InfoBox", false, true, stamp},
      {"Statistik", true, false, stamp + " - Eva"},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.box) + (c.keepGame ? ", game kept" : "");
    {
      TestTable t;
      t.ClearTable();
      t.SetColumn(1, {"hK", "hD", "hB", "h10", "h9", "h8", "h7", "h6", "h5", "h4", "h3", "h2", "hA"}, 1);
      t.T().FamiliesDone = 7;
      t.TheGame().Current.MoveCount = 42;
      if (c.askName) t.form->nachnamenfragen->Click();
      if (c.keepGame) t.form->beimBeendenspeichern1->Click();
      t.windows.typedNames = {"Eva"};
      t.windows.whileOpen = [&](const std::string& kind) {
        if (kind == c.box) t.form->FormClose(TTarmelune::CloseBy::Outside);
      };
      t.TheGame().RemoveFamily(1, 1);
      ASSERT_EQ(t.TheGame().Stats.Wins, 1) << what;
    }
    SaveContent saved;
    Reread("tarmelune.dat", saved);
    EXPECT_EQ(saved.Wins, 1) << what;
    EXPECT_EQ(saved.Losses, 0) << what;
    EXPECT_EQ(saved.Records[0], (SavedEntry{42, c.text})) << what;
    EXPECT_EQ(saved.Records[10].Moves, 42) << what;
    TestTable next;
    EXPECT_FALSE(next.TheGame().Current.GameActive) << what;
    EXPECT_EQ(next.TheGame().Stats.Losses, 0) << what;
    std::filesystem::remove("tarmelune.dat");
  }
}

TEST_F(SaveFileTest, AFileLargerThanAnyGameIsRefusedUnread) {
  // The largest game: every record text as long as the program makes them.
  SaveContent largest = RichGame();
  for (SavedEntry& e : largest.Records) e.Text = std::string(MaxRecordText, 'a');
  const std::string bytes = WriteSaveFile(largest, true);
  ASSERT_EQ(bytes.size(), MaxSaveFileSize);
  WriteBytes("groesste.dat", bytes);
  WriteBytes("zu-gross.dat", bytes + std::string(4, '\0'));  // one integer more than any game
  {
    std::ofstream(std::string("riesig.dat"));
    std::filesystem::resize_file("riesig.dat", uintmax_t{100} << 30);  // sparse
  }
  Running r;
  TestTable& t = r.t;
  t.windows.fileNames = {"groesste.dat"};
  t.form->Laden1->Click();
  EXPECT_EQ(t.TheGame().Current.GameNumber, -17);
  for (const char* name : {"zu-gross.dat", "riesig.dat"}) {
    t.TheGame().Current.GameNumber = 5;
    t.windows.log.clear();
    t.windows.fileNames = {name};
    t.form->Laden1->Click();
    EXPECT_EQ(t.TheGame().Current.GameNumber, 5) << name;
    EXPECT_EQ(t.windows.log.size(), 2u) << name;
  }
  // As the program's own file it is refused at start too, and the start goes on.
  std::filesystem::rename("riesig.dat", "tarmelune.dat");
  TestTable start;
  EXPECT_EQ(start.TheGame().Stats.Wins, 0);
  EXPECT_EQ(start.form->StartNotes.size(), 1u);
}

TEST_F(SaveFileTest, AFailedLadenKeepsTheRunningGameAndNamesTheFile) {
  const std::string good = WriteSaveFile(RichGame(), true);
  SaveContent badCard = RichGame();
  badCard.Cards[61].Row = 101;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut in the game section", good.substr(0, good.size() - 100)},
      {"cut in the options", good.substr(0, 180 + 10)},
      {"a card out of the table", WriteSaveFile(badCard, true)},
      {"a foreign file", "Hallo, Welt! Das ist kein Spiel."},
      {"an empty file", ""},
  };
  for (const auto& c : cases) {
    WriteBytes("kaputt.dat", c.bytes);
    Running r;
    TestTable& t = r.t;
    TTarmelune& f = *t.form;
    const TableShot before = Shot(t);
    const int32_t number = t.TheGame().Current.GameNumber, moves = t.TheGame().Current.MoveCount;
    t.windows.fileNames = {"kaputt.dat"};
    t.windows.log.clear();
    f.Laden1->Click();
    EXPECT_EQ(Shot(t), before) << c.what;
    EXPECT_TRUE(t.TheGame().Current.GameActive) << c.what;
    EXPECT_EQ(t.TheGame().Current.GameNumber, number) << c.what;
    EXPECT_EQ(t.TheGame().Current.MoveCount, moves) << c.what;
    EXPECT_EQ(f.Caption, "Tarmelune 7") << c.what;
    for (vcl::TMenuItem* item :
         {f.erweitert, f.auchaufLeer, f.beimBeendenspeichern1, f.engeAuslage1, f.nachnamenfragen})
      EXPECT_FALSE(item->Checked) << c.what << " " << item->Name;
    EXPECT_EQ(t.windows.log, (std::vector<std::string>{"OpenDialog Tarmelune laden",
                                                       "Error Aus der Datei kaputt.dat konnte kein Spiel geladen "
                                                       "werden. Das laufende Spiel bleibt, wie es war."}))
        << c.what;
  }
}

TEST_F(SaveFileTest, AFailedSaveAtTheCloseIsNotSilent) {
  const std::string why = "Das Spiel konnte nicht gespeichert werden: Unter diesem Namen liegt ein Verzeichnis.";
  const struct {
    const char* what;
    TTarmelune::CloseBy by;
    std::deque<bool> retries;
    bool written;
  } cases[] = {
      {"player tries again", TTarmelune::CloseBy::Player, {true}, true},
      {"player ends without saving", TTarmelune::CloseBy::Player, {false}, false},
      {"signal", TTarmelune::CloseBy::Outside, {}, false},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directory("tarmelune.dat");  // rename cannot put a file in its place
    TestTable t;
    t.Deal(5);
    t.windows.log.clear();
    t.windows.retries = c.retries;
    t.windows.whileOpen = [](const std::string&) { std::filesystem::remove("tarmelune.dat"); };
    testing::internal::CaptureStderr();
    t.form->FormClose(c.by);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.by == TTarmelune::CloseBy::Player) {
      EXPECT_EQ(t.windows.log, (std::vector<std::string>{"RetrySave " + why})) << c.what;
      EXPECT_EQ(err, "") << c.what;
    } else {
      EXPECT_TRUE(t.windows.log.empty()) << c.what;
      EXPECT_EQ(err, "tarmelune: " + why + "\n") << c.what;
    }
    EXPECT_EQ(t.TheGame().Stats.Losses, 1) << c.what;  // counted once, however often the save is tried
    EXPECT_EQ(std::filesystem::is_regular_file("tarmelune.dat"), c.written) << c.what;
    if (c.written) {
      SaveContent saved;
      EXPECT_EQ(Reread("tarmelune.dat", saved).size(), 136u) << c.what;
      EXPECT_EQ(saved.Losses, 1) << c.what;
    }
    std::filesystem::remove_all("tarmelune.dat");
  }
}

TEST_F(SaveFileTest, ADataDirectoryThatCannotBeWrittenIsSaidAtStart) {
  // The program's file is a link into a directory that is not there (a disk not mounted, say).
  std::filesystem::create_symlink("fehlt/tarmelune.dat", "tarmelune.dat");
  TestTable t;
  ASSERT_EQ(t.form->StartNotes.size(), 1u);
  EXPECT_EQ(t.form->StartNotes[0].rfind("In das Verzeichnis " + dir.Path() +
                                            "/fehlt kann nicht geschrieben werden. "
                                            "Die Datei oder das Verzeichnis gibt es nicht.",
                                        0),
            0u);
}

TEST_F(SaveFileTest, StaleTemporaryFilesOfKilledSavesAreRemovedAtStart) {
  for (const char* name :
       {".tarmelune-a1B2c3", ".tarmelune-zzzzzz", ".tarmelune-lauft", "x.tarmelune-abcdef", ".tarmelune-offen1"})
    WriteBytes(name, "halb");
  // A save still running in another instance of the program holds its file locked.
  const int running = ::open(".tarmelune-offen1", O_RDONLY);
  ASSERT_EQ(::flock(running, LOCK_EX), 0);
  TestTable t;
  ::close(running);
  EXPECT_EQ(DirEntries("."),
            (std::vector<std::string>{".tarmelune-lauft", ".tarmelune-offen1", "set", "x.tarmelune-abcdef"}));
}

// What a directory holds, down to the bytes: each entry's name, kind, permissions and content (a link's target),
// and the directory's own time of change.
std::vector<std::string> Snapshot(const std::string& dir) {
  std::vector<std::string> lines;
  struct stat self {};
  ::stat(dir.c_str(), &self);
  lines.push_back("changed " + std::to_string(self.st_mtim.tv_sec) + "." + std::to_string(self.st_mtim.tv_nsec));
  for (const std::string& name : DirEntries(dir)) {
    const std::string path = dir + "/" + name;
    struct stat st {};
    ::lstat(path.c_str(), &st);
    std::string line = name + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_ino);
    if (S_ISREG(st.st_mode)) line += " " + ReadBytes(path);
    if (S_ISLNK(st.st_mode)) line += " -> " + std::filesystem::read_symlink(path).string();
    lines.push_back(line);
  }
  return lines;
}

TEST_F(SaveFileTest, ASymlinkedFileStaysALinkAndItsTargetIsReplaced) {
  std::filesystem::create_directories("woanders/tief");
  WriteBytes("woanders/tief/echt.dat", WriteSaveFile(RichGame(), true));
  std::filesystem::create_symlink("woanders/tief/echt.dat", "tarmelune.dat");
  TestTable t;
  EXPECT_TRUE(t.form->StartNotes.empty());
  EXPECT_EQ(t.TheGame().Stats.Wins, 12);
  t.Deal(12);
  ASSERT_TRUE(t.TheGame().SaveGame("tarmelune.dat", true));
  EXPECT_TRUE(std::filesystem::is_symlink("tarmelune.dat"));
  SaveContent written;
  EXPECT_EQ(ReadSaveFile(ReadBytes("woanders/tief/echt.dat"), written).End, SaveEnd::Complete);
  EXPECT_EQ(written.GameNumber, 12);
  EXPECT_EQ(DirEntries("woanders/tief"), (std::vector<std::string>{"echt.dat"}));
  EXPECT_EQ(DirEntries("."), (std::vector<std::string>{"set", "tarmelune.dat", "woanders"}));
}

// A damaged game file that is a link is kept as the link, in the data directory, and the close writes a new file
// under the program's own name there: what the link points to (a pipe, a file of someone else's in another
// directory) is neither read nor written, moved or replaced, and its directory stays as it was.
TEST_F(SaveFileTest, ADamagedLinkIsKeptAsTheLinkAndWhatItPointsToIsLeftAlone) {
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a pipe", [] { ASSERT_EQ(::mkfifo("woanders/pipe", 0600), 0); }},
      {"a foreign text", [] { WriteBytes("woanders/echt.dat", "root:x:0:0:root:/root:/bin/bash\n"); }},
      {"a damaged game", [] { WriteBytes("woanders/echt.dat", "kaputt"); }},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all("woanders");
    std::filesystem::remove("tarmelune.dat.beschädigt");
    std::filesystem::create_directory("woanders");
    c.make();
    const std::string target = "woanders/" + DirEntries("woanders").front();
    std::filesystem::create_symlink(target, "tarmelune.dat");
    const std::vector<std::string> before = Snapshot("woanders");
    {
      TestTable t;
      ASSERT_EQ(t.form->StartNotes.size(), 1u) << c.what;
      EXPECT_NE(t.form->StartNotes[0].find("bleibt als tarmelune.dat.beschädigt erhalten"), std::string::npos)
          << c.what << ": " << t.form->StartNotes[0];
      t.Deal(3);
      t.form->FormClose();
    }
    EXPECT_EQ(Snapshot("woanders"), before) << c.what;
    EXPECT_EQ(std::filesystem::read_symlink("tarmelune.dat.beschädigt"), target) << c.what;
    EXPECT_FALSE(std::filesystem::is_symlink("tarmelune.dat")) << c.what;
    SaveContent written;
    EXPECT_NE(ReadSaveFile(ReadBytes("tarmelune.dat"), written).End, SaveEnd::Damaged) << c.what;
    std::filesystem::remove("tarmelune.dat");
  }
}

// The disk is full at the close after a damaged start: the damaged file still stands under the program's own name,
// so the next start takes over what was readable of it once more, and keeps it under the same name as before.
TEST_F(SaveFileTest, AFullDiskAfterADamagedStartKeepsTheReadableCountsWhereTheNextStartFindsThem) {
  SaveContent file = RichGame();
  file.Cards[50].Value = 53;
  file.beimBeendenspeichern1 = false;
  const std::string damaged = WriteSaveFile(file, true);
  WriteBytes("tarmelune.dat", damaged);
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit full = saved;
  full.rlim_cur = 10;
  for (const bool diskFull : {true, true, false}) {
    TestTable t;
    ASSERT_EQ(t.form->StartNotes.size(), 1u) << diskFull;
    EXPECT_NE(t.form->StartNotes[0].find("bleibt als tarmelune.dat.beschädigt erhalten"), std::string::npos)
        << t.form->StartNotes[0];
    EXPECT_EQ(t.TheGame().Stats.Wins, 12) << diskFull;
    EXPECT_EQ(ReadBytes("tarmelune.dat"), damaged) << "the name still holds the damaged file until it is replaced";
    if (diskFull) ::setrlimit(RLIMIT_FSIZE, &full);
    const int error = t.TheGame().FormClose();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(error != 0, diskFull);
    if (!diskFull) break;
    EXPECT_EQ(ReadBytes("tarmelune.dat"), damaged);
    EXPECT_EQ(DirEntries("."), (std::vector<std::string>{"set", "tarmelune.dat", "tarmelune.dat.beschädigt"}));
  }
  SaveContent written;
  EXPECT_EQ(ReadSaveFile(ReadBytes("tarmelune.dat"), written).End, SaveEnd::StatisticsOnly);
  EXPECT_EQ(written.Wins, 12);
  EXPECT_EQ(ReadBytes("tarmelune.dat.beschädigt"), damaged);
  EXPECT_EQ(DirEntries("."), (std::vector<std::string>{"set", "tarmelune.dat", "tarmelune.dat.beschädigt"}));
}

// A game the player saved into the program's own file is not cut away by a close with the option unticked.
TEST_F(SaveFileTest, AGameSavedIntoTheProgramsOwnFileSurvivesTheClose) {
  std::string kept;
  {
    TestTable t;
    t.Deal(21);
    ClickStock(t);
    t.windows.fileNames = {"tarmelune.dat"};
    t.form->Speichern1->Click();
    kept = ReadBytes("tarmelune.dat");
    ClickStock(t);  // played on, then given up
    t.form->FormClose();
    EXPECT_EQ(t.TheGame().Stats.Losses, 1);
  }
  SaveContent saved, expected;
  EXPECT_EQ(Reread("tarmelune.dat", saved).size(), 1500u);
  ReadSaveFile(kept, expected);
  expected.Losses = 1;
  EXPECT_EQ(saved, expected);
  {
    TestTable next;
    EXPECT_TRUE(next.TheGame().Current.GameActive);
    EXPECT_EQ(next.TheGame().Current.GameNumber, 21);
    // Unticking the option (once ticked) still drops it, as it always has.
    next.form->beimBeendenspeichern1->Click();
    next.form->beimBeendenspeichern1->Click();
    next.form->FormClose();
  }
  EXPECT_EQ(ReadBytes("tarmelune.dat").size(), 136u);
}

// ---- the window's settings file ----

// The text Qt's settings wrote before is read the same, and a setting written back keeps what the file held
// besides it.
TEST(SettingsFile, ReadsWhatQtsSettingsWroteAndKeepsTheRestWhenWritten) {
  const struct {
    const char* text;
    SettingsMap read;
  } cases[] = {
      {"[General]\nTischAnsFensterAnpassen=true\n", {{"TischAnsFensterAnpassen", "true"}}},
      {"[General]\r\n  a = 1 \r\n; kommentar\n#auch\nohne gleich\n=leer\n[Fenster]\nb=x=y\n[General]\nc=\n",
       {{"a", "1"}, {"Fenster/b", "x=y"}, {"c", ""}}},
      {"vor=jedem Abschnitt\n[kaputt\nd=2", {{"vor", "jedem Abschnitt"}, {"d", "2"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadSettings(c.text), c.read) << c.text;
    EXPECT_EQ(ReadSettings(WriteSettings(c.read)), c.read) << c.text;
  }
  SettingsMap kept = ReadSettings("[Fenster]\nb=1\n[General]\nTischAnsFensterAnpassen=false\n");
  kept["TischAnsFensterAnpassen"] = "true";
  EXPECT_EQ(WriteSettings(kept), "[General]\nTischAnsFensterAnpassen=true\n\n[Fenster]\nb=1\n");
}

}  // namespace
