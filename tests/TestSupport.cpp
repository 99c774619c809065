// Scripted services and a ready main-window model for the tests.
#include "tests/TestSupport.h"

#include "engine/Hint.h"
#include "solver/Board.h"

#include <stdexcept>

// Thirteen values per suit in the order c, d, h, s: "dA" gives 13 * 1 + 1 = 14 and "h12" the same
// 38 as "hD". An unknown suit letter throws.
uint8_t FaceValue(const std::string& name) {
  static const std::string suits = "cdhs";
  const auto suit = suits.find(name.at(0));
  if (suit == std::string::npos) throw std::invalid_argument(name);
  const std::string r = name.substr(1);
  int rank = r == "A" ? 1 : r == "B" ? 11 : r == "D" ? 12 : r == "K" ? 13 : std::stoi(r);
  return static_cast<uint8_t>(13 * suit + rank);
}

ScratchDir::ScratchDir() : old_(std::filesystem::current_path()) {
  if (!dir_.isValid()) throw std::runtime_error("no temporary directory");
  // The link points to an absolute path, so it still resolves once the working directory changes
  // below.
  std::filesystem::create_directory_symlink(old_ / "set", Path() + "/set");
  std::filesystem::current_path(Path());
}

// Runs before the members are destroyed, so the process has left the directory when dir_ removes
// it.
ScratchDir::~ScratchDir() { std::filesystem::current_path(old_); }

TestTable::TestTable() {
  form = std::make_unique<TTarmelune>(windows, clock, sound, &timer);
  form->PlayTimer.SetBackend(&playTimer);
  form->FormCreate();
}

void TestTable::Deal(int32_t n) {
  // The script stays in place: later dialogs confirm game n too, until it is replaced.
  windows.ConfirmGame(n);
  TheGame().Mische();
}

void TestTable::ClearTable() {
  if (!TheGame().Current.GameActive) Deal(1);
  Table& t = T();
  for (auto& row : t.Grid)
    for (int32_t& cell : row) cell = 0;
  for (int32_t c = 1; c <= 10; ++c) {
    t.ColumnTop[c] = 0;
    t.ColumnFan[c] = FanState{19, false};
  }
  for (int32_t i = 1; i <= 104; ++i) {
    t.CardPos[i] = CellPos{0, 0};
    form->Cards[i]->Visible = false;
  }
  // One past the last card, 104, so nothing is left to deal.
  t.StockNext = 105;
  t.FamiliesDone = 0;
}

// Appends below what the column already holds. Three faces from card 14 take cards 14, 15 and 16;
// keep these ranges within 104 and apart between columns.
void TestTable::SetColumn(int32_t col, const std::vector<std::string>& faces, int32_t firstCard) {
  int32_t card = firstCard;
  for (const std::string& f : faces) {
    T().SetFace(card, FaceValue(f));
    form->Cards[card]->Enabled = true;
    T().PutCard(card, T().NextRow(col), col);
    ++card;
  }
}

void TestTable::Click(int x, int y) {
  form->MouseDown(x, y, vcl::TMouseButton::mbLeft, 0, false);
  form->MouseUp(x, y, vcl::TMouseButton::mbLeft);
}

void TestTable::DoubleClick(int x, int y) {
  // The first click takes full effect before the press flagged as double arrives at the same
  // point.
  Click(x, y);
  form->MouseDown(x, y, vcl::TMouseButton::mbLeft, 0, true);
  form->MouseUp(x, y, vcl::TMouseButton::mbLeft);
}

std::optional<core::Step> RandomLegalStep(Game& game, uint32_t& seed) {
  const tarmelune::solver::Problem now = hint::ProblemOf(game);
  tarmelune::solver::MoveList legal;
  tarmelune::solver::GenerateMoves(now.start, now, tarmelune::solver::Breadth::All, legal);
  if (legal.moves.empty()) return std::nullopt;
  seed = seed * 1103515245u + 12345u;
  // The low bits of such a generator repeat quickly, hence the shift. Seed 1 becomes 1103527590,
  // shifted 4310654, which picks index 4 of 5 moves.
  return tarmelune::solver::StepOf(now.start, legal.moves[(seed >> 8) % legal.moves.size()]);
}

bool DoWhatTheHintSays(TestTable& t) {
  const std::string& words = t.form->Bemerkung->Caption;
  // Must come before the general "Tipp: " test, which matches these words too and would send Enter
  // without Shift.
  if (words.rfind("Tipp: Familie", 0) == 0) return t.form->KeyDown(vcl::TKey::Enter, vcl::ssShift);
  if (words.rfind("Tipp: ", 0) == 0) return t.form->KeyDown(vcl::TKey::Enter, 0);
  return words.rfind("Von hier aus nicht zu gewinnen: ", 0) == 0;
}
