// Plays many numbered deals to their win by seeded random pointer, key and menu events around the solver's winning
// lines, and checks the whole table after each event and the statistics after each win.
#include "engine/Hint.h"
#include "solver/Solver.h"
#include "tests/TableOracle.h"
#include "tests/TestSupport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using vcl::TMouseButton;

struct Options {
  long deals = 20;       // games played to their end, won or abandoned
  long events = 0;       // and at least this many events in all
  long wins = 0;         // and at least this many won games
  long minWins = 0;      // fewer won games than this fail the run
  long nodes = 2000000;  // the solver's budget for one search, its default
  // Processes sharing the work: job k plays its share of the deals, the events and the wins (rounded up) with seed
  // seed + k - 1, so `--seed seed + k - 1 --jobs 1` and that share repeat it alone; each stops at 20 faults.
  long jobs = 1;
  uint32_t seed = 1;
};

// What a run counts; the runs of several jobs add up. `toDeal` counts the take-backs that went all the way back to
// the deal.
struct Figures {
  long deals = 0, wins = 0, losses = 0, events = 0, undos = 0, toDeal = 0, saves = 0, faults = 0, families = 0,
       moves = 0, searches = 0, asked = 0, longGames = 0, gaveUpUnsolved = 0, gaveUpLong = 0;
  int32_t mostMoves = 0;

  void Add(const Figures& o) {
    deals += o.deals, wins += o.wins, losses += o.losses, events += o.events, undos += o.undos;
    toDeal += o.toDeal, saves += o.saves, faults += o.faults, families += o.families, moves += o.moves;
    searches += o.searches, asked += o.asked, longGames += o.longGames, gaveUpUnsolved += o.gaveUpUnsolved;
    gaveUpLong += o.gaveUpLong, mostMoves = std::max(mostMoves, o.mostMoves);
  }
  void Print(const char* who, double secs) const {
    std::printf(
        "%sdeals %ld, won %ld, lost %ld, events %ld, take-backs %ld (back to the deal %ld), saved and loaded %ld, "
        "time %.1f s, faults %ld (families removed %ld, moves %ld, searches %ld, record boxes %ld, long games %ld, "
        "most moves in a won game %d, given up unsolved %ld, too long %ld)\n",
        who, deals, wins, losses, events, undos, toDeal, saves, secs, faults, families, moves, searches, asked,
        longGames, mostMoves, gaveUpUnsolved, gaveUpLong);
    std::fflush(stdout);
  }
};

// The won/lost counts and the two record tables as the rules of the game describe them, kept beside the game's own
// and compared with them after every event.
struct Records {
  struct Entry {
    int32_t moves = 0;
    std::string text;
    bool operator==(const Entry&) const = default;
  };
  int32_t wins = 0, losses = 0;
  std::array<Entry, 11> shortest;  // 1..10, fewest moves first; 1000 moves marks a free place
  std::array<Entry, 6> longest;    // 1..5, most moves first; 0 moves marks a free place
  int32_t bestMark = 0, longMark = 0;

  Records() {
    for (size_t i = 1; i <= 10; ++i) shortest[i] = {1000, ""};
    for (size_t i = 1; i <= 5; ++i) longest[i] = {0, ""};
  }

  // A won game of `moves` moves named `head` ("Nr ", number, two spaces, stamp). The player is asked once, at the
  // first place the game takes; with the input box the asking entry gets " - " and the name even when it is empty,
  // the entry of the other table only a name that is not. Returns whether the player was asked.
  bool Win(int32_t moves, const std::string& head, bool inputBox, const std::string& typed) {
    ++wins;
    bestMark = longMark = 0;
    bool asked = false;
    std::string name;
    auto ask = [&](Entry& e) {
      asked = true;
      if (!inputBox) return;
      name = typed;
      e.text += " - " + name;
    };
    Entry carried{moves, head};
    for (int32_t i = 1; i <= 10; ++i)
      if (carried.moves <= shortest[static_cast<size_t>(i)].moves) {
        if (bestMark == 0) bestMark = i;
        if (!asked) ask(carried);
        std::swap(carried, shortest[static_cast<size_t>(i)]);
      }
    carried = Entry{moves, name.empty() ? head : head + " - " + name};
    for (int32_t i = 1; i <= 5; ++i)
      if (carried.moves >= longest[static_cast<size_t>(i)].moves) {
        if (longMark == 0) longMark = 10 + i;
        if (!asked) ask(carried);
        std::swap(carried, longest[static_cast<size_t>(i)]);
      }
    return asked;
  }
};

// One recorded step and what the replay needs besides it: whether empty columns were served when it was dealt.
struct Step {
  int32_t card, from, to;
  bool onEmpty;
};

// The cards of the columns, the stock and the families as the recorded steps alone make them, from the deal on.
struct Replay {
  std::vector<int32_t> cols[11];
  int32_t stockNext = 51;
  int32_t families = 0;
};

class Driver {
 public:
  Driver(const Options& o, std::string who) : opt_(o), rng_(o.seed), who_(std::move(who)) {
    t_.windows.misch = [this](TMisch& d) {
      d.FormActivate();
      d.Spielnummer.SetValue(nextNumber_);
      d.OKBtnClick();
      newDeal_ = true;
      return vcl::TModalResult::mrOk;
    };
  }

  Figures Run();

 private:
  TestTable t_;
  Options opt_;
  std::mt19937 rng_;
  std::string who_;  // what the lines of this run start with
  int32_t nextNumber_ = 0;
  bool newDeal_ = false;
  Figures fig_;  // what this run counts

  // What the driver itself knows of the game: the statistics, the moves counted, the number dealt, and whether
  // the game runs (from the deal to its win).
  Records model_;
  int32_t movesModel_ = 0, numberModel_ = 0;
  bool running_ = false;
  int32_t familiesBefore_ = 0;
  std::string pendingName_;  // what the player types when the next record box asks
  bool booked_ = false;      // a win was booked in this event

  // The winning line being followed: still `takeBacks_` take-backs, then line_[lineNext_...]. It holds while the
  // history has changed only by the driver's own steps (`version_` counts every change) and the rules are the same.
  std::vector<core::Step> line_;
  size_t lineNext_ = 0;
  int takeBacks_ = 0;
  long version_ = 0, planVersion_ = -1;
  bool ownChange_ = false;
  bool planExtended_ = false, planOnEmpty_ = false;
  int failedSearches_ = 0;
  // A long game: a step of the line and its take-back in turn, until the move count reaches padTo_.
  int32_t padTo_ = 0;
  bool padBack_ = false;

  // The button is down since `held_`; the point where the pointer is and where it is headed.
  bool held_ = false;
  int px_ = 0, py_ = 0, aimX_ = 0, aimY_ = 0;
  int32_t aimCol_ = 0;
  int backtrack_ = 0;  // the column the last chosen head was meant for

  std::vector<Step> steps_;
  std::vector<Replay> replays_;  // [k]: the table after the first k steps
  std::vector<std::string> dealt_, dealtModel_;
  int32_t dealtNarrow_ = 0;
  std::string lastEvent_;

  Game& TheGame() { return t_.TheGame(); }
  Table& T() { return t_.T(); }
  TCard* S(int32_t card) { return t_.form->Cards[card]; }
  uint32_t R(uint32_t n) { return n ? static_cast<uint32_t>(rng_() % n) : 0; }
  bool Chance(uint32_t percent) { return R(100) < percent; }

  void Deal();
  void AfterDeal();
  void PlayGame();
  // One event with everything that goes with it: the name the record box would get, the checks, the clock.
  void Act(const std::function<void()>& action);
  void Event();
  void Check();
  void Fault(const std::string& what);

  // Following the solver.
  bool PlanHolds();
  bool Plan();
  void Follow();
  void Pad();

  // The win and the statistics.
  std::string NextName();
  void CheckBooking();
  std::string StatisticsDifferences(bool withMarks);

  // Pointer and key events, as the window passes them on.
  void Down(int x, int y, bool dbl = false, TMouseButton b = TMouseButton::mbLeft) {
    t_.form->MouseDown(x, y, b, 0, dbl);
    held_ = b == TMouseButton::mbLeft;
    px_ = aimX_ = x, py_ = aimY_ = y;
  }
  void Up(int x, int y, TMouseButton b = TMouseButton::mbLeft) {
    t_.form->MouseUp(x, y, b);
    held_ = false;
  }
  void ClickAt(int x, int y) {
    Down(x, y);
    Up(x, y);
  }

  // Points a player aims at.
  void CardPoint(int32_t card, int& x, int& y) {
    x = S(card)->Left + 2 + static_cast<int>(R(12));
    y = S(card)->Top + 2 + static_cast<int>(R(18));
  }
  void PlacePoint(int32_t col, int& x, int& y) {
    const vcl::TLabel* place = t_.form->Places[col];
    const int32_t top = T().ColumnTop[col];
    x = place->Left + 2 + static_cast<int>(R(60));
    y = top ? S(top)->Top + TCard::CardHeight + 2 + static_cast<int>(R(8)) : place->Top + 2 + static_cast<int>(R(40));
  }
  void LabelPoint(const vcl::TControl* c, int& x, int& y) {
    x = c->Left + 1 + static_cast<int>(R(static_cast<uint32_t>(std::max(1, c->Width - 2))));
    y = c->Top + 1 + static_cast<int>(R(static_cast<uint32_t>(std::max(1, c->Height - 2))));
  }
  void AnyPoint(int& x, int& y);
  void TargetPoint(int& x, int& y);

  // The heads a player would press: free runs (of mixed suits only with the extended moves ticked), best first
  // those that have somewhere to go.
  int32_t FreeHead(bool fitting);
  int32_t FittingColumn();
  int32_t FamilyAce();
  int32_t ParkedCard();

  // The table as text, for comparing whole tables.
  std::vector<std::string> Everything(bool picture);

  void FollowHistory();
  bool ReplayStep(Replay& r, const Step& s, std::string& why);
  // Saves the game through the menu and loads it again; the table must come back the same, with nothing selected
  // or parked and an empty history. Saved during a selection, the parked pieces stay where they were parked.
  void SaveAndLoad(bool withStatistics = false);
  std::string saveDir_;
  bool fromLoad_ = false;  // the table that taking back ends at was loaded, not dealt
};

Figures Driver::Run() {
  const auto start = std::chrono::steady_clock::now();
  while (fig_.faults < 20 && (fig_.deals < opt_.deals || fig_.events < opt_.events || fig_.wins < opt_.wins)) {
    Act([this] { Deal(); });
    PlayGame();
    if (held_) Up(px_, py_);
    if (fig_.deals % 100 == 0) {
      const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("%s... deals %ld, won %ld, lost %ld, events %ld, time %.0f s, faults %ld\n", who_.c_str(), fig_.deals,
                  fig_.wins, fig_.losses, fig_.events, secs, fig_.faults);
      std::fflush(stdout);
    }
  }
  if (!saveDir_.empty()) std::filesystem::remove_all(saveDir_);
  fig_.Print(who_.c_str(), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return fig_;
}

void Driver::Act(const std::function<void()>& action) {
  if (t_.windows.typedNames.empty()) {
    pendingName_ = NextName();
    t_.windows.typedNames.push_back(pendingName_);
  }
  action();
  ++fig_.events;
  Check();
  t_.sound.played.clear();
  t_.windows.log.clear();
  if (R(8) == 0) t_.timer.Advance(1000, t_.form->Timer1);
  // Every booking is saved and loaded at once, the statistics compared field by field.
  if (booked_) {
    booked_ = false;
    Act([this] {
      lastEvent_ = "save and load after the win";
      SaveAndLoad(true);
    });
  }
}

void Driver::Deal() {
  nextNumber_ = static_cast<int32_t>(R(65536)) - 32768;
  // A game given up counts as lost.
  if (running_) ++model_.losses, ++fig_.losses;
  t_.clock.stamp = "Tisch " + std::to_string(fig_.deals + 1) + (Chance(50) ? " am Sonntag" : " früh um 5");
  lastEvent_ = "new deal " + std::to_string(nextNumber_);
  t_.form->Mische1->Click();
  running_ = true;
  numberModel_ = nextNumber_;
  movesModel_ = 0;
  AfterDeal();
}

void Driver::PlayGame() {
  const long start = fig_.events;
  padTo_ = Chance(3) ? 900 + static_cast<int32_t>(R(200)) : 0;
  padBack_ = false;
  failedSearches_ = 0;
  if (padTo_) ++fig_.longGames;
  // After the win a few more events, which must change nothing.
  long afterWin = -1;
  while (fig_.faults < 20) {
    if (!running_) {
      if (afterWin < 0) afterWin = R(6);
      if (afterWin-- == 0) return;
      Act([this] { Event(); });
      continue;
    }
    // A game the solver finds no way through, or one that goes on too long, is given up by the next deal.
    if (failedSearches_ >= 3) return void(++fig_.gaveUpUnsolved);
    if (fig_.events - start > 40000) return void(++fig_.gaveUpLong);
    if (held_) {
      Act([this] { Event(); });
    } else if (padBack_ || (padTo_ && TheGame().Current.MoveCount < padTo_)) {
      Act([this] { Pad(); });
    } else if (R(20000) == 0) {
      return;  // now and then a game is given up on a whim
    } else if (Chance(30)) {
      Act([this] { Event(); });
    } else {
      Act([this] { Follow(); });
    }
  }
}

bool Driver::PlanHolds() {
  return lineNext_ < line_.size() && planVersion_ == version_ && planExtended_ == TheGame().Options.Extended &&
         planOnEmpty_ == TheGame().Options.DealOnEmpty;
}

// Asks the solver for a winning line from the table as it stands; when it finds none, from one of the tables
// before the latest steps, reached by taking them back.
bool Driver::Plan() {
  using namespace tarmelune::solver;
  ++fig_.searches;
  const uint64_t nodes = static_cast<uint64_t>(opt_.nodes);
  Result r = Solve(hint::ProblemOf(TheGame()), Limits{nodes, 0.0, nullptr});
  takeBacks_ = 0;
  if (r.verdict != Verdict::Winnable) {
    // Lost, or too tangled for the budget: the detours since are what a player would take back first.
    const std::vector<Problem> earlier = hint::EarlierProblems(TheGame(), 30);
    for (size_t i = 0; i < earlier.size(); ++i) {
      r = Solve(earlier[i], Limits{nodes / 8, 0.0, nullptr});
      if (r.verdict == Verdict::Winnable) {
        takeBacks_ = static_cast<int>(i + 1);
        break;
      }
    }
  }
  line_.clear();
  lineNext_ = 0;
  if (r.verdict != Verdict::Winnable) {
    takeBacks_ = 0;
    ++failedSearches_;
    return false;
  }
  line_ = std::move(r.line);
  planVersion_ = version_;
  planExtended_ = TheGame().Options.Extended;
  planOnEmpty_ = TheGame().Options.DealOnEmpty;
  failedSearches_ = 0;
  return true;
}

// The next step of the winning line, played as a player's clicks; without a line, a random event.
void Driver::Follow() {
  if (TheGame().Taken.SelectedCard > 0) {
    // The solver reads a table without a selection.
    lastEvent_ = "Escape before the search";
    return t_.form->KeyEscape();
  }
  if (!PlanHolds() && !Plan()) return Event();
  if (takeBacks_ > 0) {
    --takeBacks_;
    ++fig_.undos;
    ownChange_ = true;
    lastEvent_ = "take back towards a table the solver can win";
    return t_.form->zurcknehmen1->Click();
  }
  const core::Step s = line_[lineNext_];
  lastEvent_ = "step " + std::to_string(lineNext_ + 1) + " of the line: kind " + std::to_string(s.kind) + " from " +
               std::to_string(s.from) + " to " + std::to_string(s.to) + " face " + std::to_string(s.face) + " row " +
               std::to_string(s.row);
  ++lineNext_;
  ownChange_ = true;
  if (!TheGame().MakeStep(s)) {
    Fault("the game refuses a step of the solver's line");
    line_.clear();
  }
}

// A long game: the line's next step and its take-back in turn, each counting a move.
void Driver::Pad() {
  if (padBack_) {
    padBack_ = false;
    ++fig_.undos;
    ownChange_ = true;
    lastEvent_ = "take back (a long game)";
    return t_.form->zurcknehmen1->Click();
  }
  if (TheGame().Taken.SelectedCard > 0 || !PlanHolds() || takeBacks_ > 0 || lineNext_ + 1 >= line_.size())
    return Follow();
  lastEvent_ = "step of the line, to be taken back (a long game)";
  ownChange_ = true;
  if (TheGame().MakeStep(line_[lineNext_]))
    padBack_ = true;
  else
    Fault("the game refuses a step of the solver's line");
}

std::string Driver::NextName() {
  // Every letter of Windows-1252.
  static const std::string letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzƒŠŒŽšœžŸªµºÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñ"
      "ò"
      "óôõöøùúûüýþÿ";
  switch (R(7)) {
    case 0: return "";
    case 1: return "Jürgen Größe-Öhler";
    case 2: return letters;
    case 3: {
      // 200 characters, some of them two bytes long in UTF-8.
      std::string name;
      for (int i = 0; i < 200; ++i) name += i % 7 == 3 ? "ä" : std::string(1, static_cast<char>('a' + R(26)));
      return name;
    }
    case 4: return "Spieler " + std::to_string(R(1000));
    case 5: return " ";
    default: return "Ærøskøbing & Šárka Žižková – «Straße» ÿ";
  }
}

// The win just booked, against the model: who was asked, with which box, and the statistics window.
void Driver::CheckBooking() {
  const bool inputBox = t_.form->nachnamenfragen->Checked;
  const bool typed = t_.windows.typedNames.empty();
  const std::string head = "Nr " + std::to_string(numberModel_) + "  " + t_.clock.stamp;
  const bool asked = model_.Win(movesModel_, head, inputBox, pendingName_);
  ++fig_.wins;
  if (asked) ++fig_.asked;
  fig_.mostMoves = std::max(fig_.mostMoves, movesModel_);
  int inputs = 0, infos = 0, windows = 0;
  for (const std::string& l : t_.windows.log) {
    inputs += l == "InputBox Neuer Rekord|Name eingeben:";
    infos += l == "InfoBox Neuer Rekord";
    windows += l == "Statistik";
  }
  if (inputs != (asked && inputBox ? 1 : 0) || infos != (asked && !inputBox ? 1 : 0) || windows != (asked ? 1 : 0))
    Fault("the win of " + std::to_string(movesModel_) + " moves showed " + std::to_string(inputs) + " input boxes, " +
          std::to_string(infos) + " information boxes and " + std::to_string(windows) + " statistics windows");
  if (typed != (asked && inputBox)) Fault("the typed name was taken where it should not, or not taken");
  if (T().FamiliesDone != 8 || TheGame().Current.GameActive || t_.form->zurcknehmen1->IsEnabled() ||
      !t_.form->Label2->Visible || t_.form->Label2->Caption != "Geschafft!")
    Fault("a won game still runs, can be taken back or does not say it is won");
}

std::string Driver::StatisticsDifferences(bool withMarks) {
  const Statistics& s = TheGame().Stats;
  std::string out;
  auto field = [&out](const std::string& what, const std::string& want, const std::string& got) {
    if (want != got) out += "\n  " + what + ": want '" + want + "' got '" + got + "'";
  };
  field("Wins", std::to_string(model_.wins), std::to_string(s.Wins));
  field("Losses", std::to_string(model_.losses), std::to_string(s.Losses));
  for (size_t i = 1; i <= 10; ++i) {
    field("BestGames " + std::to_string(i) + " moves", std::to_string(model_.shortest[i].moves),
          std::to_string(s.BestGames[i].Moves));
    field("BestGames " + std::to_string(i) + " text", model_.shortest[i].text, s.BestGames[i].Text);
  }
  for (size_t i = 1; i <= 5; ++i) {
    field("LongGames " + std::to_string(i) + " moves", std::to_string(model_.longest[i].moves),
          std::to_string(s.LongGames[i].Moves));
    field("LongGames " + std::to_string(i) + " text", model_.longest[i].text, s.LongGames[i].Text);
  }
  if (withMarks) {
    field("BestMark", std::to_string(model_.bestMark), std::to_string(s.BestMark));
    field("LongMark", std::to_string(model_.longMark), std::to_string(s.LongMark));
  }
  return out;
}

void Driver::SaveAndLoad(bool withStatistics) {
  if (held_) return;
  if (saveDir_.empty()) {
    char name[] = "/tmp/tarmelune-play-XXXXXX";
    if (!::mkdtemp(name)) return Fault("no temporary directory for the save file");
    saveDir_ = name;
  }
  const std::string file = saveDir_ + "/driver.dat";
  const bool selected = TheGame().Taken.SelectedCard != 0;
  auto kept = [selected](std::vector<std::string> lines) {
    // The foundation's card list is no part of the file (a load lays it out afresh), and a selection ends with the
    // load.
    std::erase_if(lines, [selected](const std::string& l) {
      return l.rfind("family ", 0) == 0 || l.rfind("selected ", 0) == 0 || (selected && l.rfind("card ", 0) == 0);
    });
    return lines;
  };
  const std::vector<std::string> before = kept(Everything(!selected));
  t_.windows.fileNames.push_back(file);
  t_.form->Speichern1->Click();
  if (t_.windows.fileNames.size() != 0) return Fault("the save dialog was not shown");
  const bool running = TheGame().Current.GameActive;
  const size_t history = steps_.size();
  if (withStatistics) {
    // As the program reads its file at the start: the statistics and record tables come from the file too.
    if (TheGame().LoadGame(file, true) != Game::LoadOutcome::Loaded) Fault("the file just saved does not load");
  } else {
    t_.windows.fileNames.push_back(file);
    t_.form->Laden1->Click();
  }
  ++fig_.saves;
  // The marks of the latest records are no part of the file and stay as they were.
  const std::string st = StatisticsDifferences(true);
  if (!st.empty()) Fault("saved and loaded, the statistics are not the same:" + st);
  const std::string d = oracle::Differences(before, kept(Everything(!selected)));
  if (!d.empty()) Fault("saved and loaded, the table is not the same:" + d);
  if (TheGame().Current.GameActive != running) Fault("saved and loaded, the game runs or has ended");
  if (!running) {
    // A file without a running game leaves the table and its history as they are.
    FollowHistory();
    if (steps_.size() != history) Fault("a load without a running game changed the history");
    return;
  }
  if (TheGame().Taken.SelectedCard != 0 || T().StashDepth != 0)
    Fault("a loaded game starts with a selection or parked pieces");
  if (TheGame().Steps.HistoryFirst != TheGame().Steps.HistoryCur) Fault("a loaded game has steps to take back");
  // Taking back now ends at the loaded table.
  AfterDeal();
  --fig_.deals;
  fromLoad_ = true;
}

void Driver::AfterDeal() {
  newDeal_ = false;
  fromLoad_ = false;
  ++fig_.deals;
  ++version_;
  familiesBefore_ = T().FamiliesDone;
  steps_.clear();
  replays_.assign(1, Replay{});
  replays_[0].stockNext = T().StockNext;
  replays_[0].families = T().FamiliesDone;
  for (int32_t c = 1; c <= 10; ++c)
    for (int32_t r = 1; T().Cell(r, c) != 0; ++r) replays_[0].cols[c].push_back(T().Cell(r, c));
  dealt_ = Everything(true);
  dealtModel_ = Everything(false);
  dealtNarrow_ = t_.form->Geo.Narrow;
}

void Driver::AnyPoint(int& x, int& y) {
  switch (R(6)) {
    case 0: {
      const int32_t card = 1 + static_cast<int32_t>(R(104));
      if (S(card)->Visible) return CardPoint(card, x, y);
      [[fallthrough]];
    }
    case 1: return PlacePoint(1 + static_cast<int32_t>(R(10)), x, y);
    case 2: return LabelPoint(S(105), x, y);
    case 3: return LabelPoint(t_.form->Fertigbereich, x, y);
    case 4: {
      const vcl::TControl* labels[] = {t_.form->Bemerkung, t_.form->Stapelzahl, t_.form->Zugzahllabel};
      return LabelPoint(labels[R(3)], x, y);
    }
    default: x = static_cast<int>(R(1100)); y = static_cast<int>(R(800));
  }
}

// Where a dragged run is headed: mostly a column that takes it, else anywhere.
void Driver::TargetPoint(int& x, int& y) {
  const int32_t col = Chance(70) ? FittingColumn() : 0;
  if (col == 0) return AnyPoint(x, y);
  if (T().ColumnTop[col] && Chance(70)) return CardPoint(T().ColumnTop[col], x, y);
  PlacePoint(col, x, y);
}

int32_t Driver::FreeHead(bool fitting) {
  struct Choice {
    int32_t head, col, score;
  };
  std::vector<Choice> choices;
  for (int32_t c = 1; c <= 10; ++c) {
    const int32_t last = T().ColumnTop[c];
    if (last == 0) continue;
    const int32_t length = T().CardPos[last].Row;
    int32_t r = length;
    bool oneSuit = true;
    while (r > 1) {
      const TCard* upper = S(T().Grid[r - 1][c]);
      const TCard* lower = S(T().Grid[r][c]);
      if (upper->Rank != lower->Rank + 1) break;
      if (upper->Suit != lower->Suit) {
        if (!t_.form->erweitert->Checked) break;
        oneSuit = false;
      }
      --r;
    }
    // Any card of the free part may be the head; the highest one moves the most.
    const int32_t head =
        T().Grid[Chance(75) ? r : r + static_cast<int32_t>(R(static_cast<uint32_t>(length - r + 1)))][c];
    if (!fitting) {
      choices.push_back({head, 0, 0});
      continue;
    }
    for (int32_t d = 1; d <= 10; ++d) {
      const int32_t top = T().ColumnTop[d];
      if (d == c || (top && S(top)->Rank != S(head)->Rank + 1) || (!top && T().CardPos[head].Row == 1)) continue;
      // A player likes to build in suit, to uncover cards and to keep empty columns.
      const int32_t above = T().CardPos[head].Row > 1 ? T().Grid[T().CardPos[head].Row - 1][c] : 0;
      const bool inSuitAlready = above && S(above)->Rank == S(head)->Rank + 1 && S(above)->Suit == S(head)->Suit;
      const int32_t score =
          (top && S(top)->Suit == S(head)->Suit ? 4 : 0) + (top ? 2 : 0) + (inSuitAlready ? -5 : 0) + (oneSuit ? 1 : 0);
      choices.push_back({head, d, score});
    }
  }
  if (choices.empty()) return 0;
  size_t pick = R(static_cast<uint32_t>(choices.size()));
  if (Chance(80))
    for (size_t i = 0; i < choices.size(); ++i)
      if (choices[i].score > choices[pick].score) pick = i;
  // Only moves that gain nothing left: a player deals from the stock now and then instead.
  if (fitting && choices[pick].score < 2 && T().StockNext <= 104 && Chance(30)) return 0;
  aimCol_ = choices[pick].col;
  return choices[pick].head;
}

int32_t Driver::FittingColumn() {
  if (TheGame().Taken.SelectedCard <= 0) return 0;
  const int32_t aimed = aimCol_;
  aimCol_ = 0;
  if (aimed && aimed != TheGame().Taken.RunCol && Chance(90)) {
    const int32_t top = T().ColumnTop[aimed];
    if (top ? S(top)->Rank == S(TheGame().Taken.SelectedCard)->Rank + 1 : TheGame().Taken.EmptyAllowed) return aimed;
  }
  std::vector<int32_t> cols;
  for (int32_t c = 1; c <= 10; ++c) {
    const int32_t top = T().ColumnTop[c];
    if (c != TheGame().Taken.RunCol &&
        (top ? S(top)->Rank == S(TheGame().Taken.SelectedCard)->Rank + 1 : TheGame().Taken.EmptyAllowed))
      cols.push_back(c);
  }
  return cols.empty() ? 0 : cols[R(static_cast<uint32_t>(cols.size()))];
}

int32_t Driver::FamilyAce() {
  for (int32_t c = 1; c <= 10; ++c) {
    const int32_t top = T().ColumnTop[c];
    if (!top || S(top)->Rank != 1) continue;
    const int32_t r = T().CardPos[top].Row;
    bool whole = r >= 13;
    for (int32_t k = 1; whole && k < 13; ++k) {
      const TCard* card = S(T().Grid[r - k][c]);
      whole = card->Rank == k + 1 && card->Suit == S(top)->Suit;
    }
    if (whole) return T().Grid[r - 12][c];
  }
  return 0;
}

int32_t Driver::ParkedCard() {
  if (T().StashDepth <= 0) return 0;
  const StashEntry& e = T().Stash[1 + R(static_cast<uint32_t>(T().StashDepth))];
  return T().Cell(e.Row + static_cast<int32_t>(R(static_cast<uint32_t>(e.Count + 1))), e.Col);
}

void Driver::Event() {
  int x = 0, y = 0;
  if (held_) {
    const uint32_t roll = R(100);
    if (roll < 8) {
      lastEvent_ = "Escape while the button is down";
      t_.form->KeyEscape();
    } else if (roll < 65 && (px_ != aimX_ || py_ != aimY_)) {
      // Towards the aim in a few steps, as a hand moves.
      const int step = 1 + static_cast<int>(R(40));
      const int dx = aimX_ - px_, dy = aimY_ - py_;
      const int dist = std::max(std::abs(dx), std::abs(dy));
      px_ = dist <= step ? aimX_ : px_ + dx * step / dist;
      py_ = dist <= step ? aimY_ : py_ + dy * step / dist;
      lastEvent_ = "move to " + std::to_string(px_) + "," + std::to_string(py_);
      t_.form->MouseMove(px_, py_);
    } else if (roll < 75) {
      AnyPoint(aimX_, aimY_);
      lastEvent_ = "new aim";
    } else {
      lastEvent_ = "release at " + std::to_string(px_) + "," + std::to_string(py_);
      Up(px_, py_);
    }
    return;
  }

  const uint32_t roll = R(1000);
  if (roll < 330 || (roll >= 655 && roll < 720)) {
    // A step of progress by two clicks: select a free run, then press the column that takes it.
    if (backtrack_ > 0 && !TheGame().Steps.Empty()) {
      // Stuck earlier with the stock used up: going back some steps to try another line.
      --backtrack_;
      ++fig_.undos;
      lastEvent_ = "take back to try another line";
      return t_.form->zurcknehmen1->Click();
    }
    if (TheGame().Taken.SelectedCard <= 0) {
      const int32_t head = FreeHead(true);
      if (head == 0 && T().StockNext > 104 && TheGame().Current.GameActive) backtrack_ = 5 + static_cast<int>(R(30));
      if (head == 0) {
        lastEvent_ = "stock click (nothing to move)";
        LabelPoint(S(105), x, y);
        return ClickAt(x, y);
      }
      lastEvent_ = "select " + std::to_string(head);
      CardPoint(head, x, y);
    } else {
      const int32_t col = FittingColumn();
      if (col == 0) {
        lastEvent_ = "press the head again";
        CardPoint(TheGame().Taken.SelectedCard, x, y);
      } else if (T().ColumnTop[col] && Chance(80)) {
        lastEvent_ = "press the last card of column " + std::to_string(col);
        CardPoint(T().ColumnTop[col], x, y);
      } else {
        lastEvent_ = "click the place of column " + std::to_string(col);
        PlacePoint(col, x, y);
      }
    }
    ClickAt(x, y);
  } else if (roll < 500) {
    // A drag begins: the button goes down on a free run and the hand heads for a column or anywhere.
    const int32_t head = TheGame().Taken.SelectedCard > 0 ? 0 : FreeHead(Chance(80));
    if (head)
      CardPoint(head, x, y);
    else
      AnyPoint(x, y);
    lastEvent_ = "button down at " + std::to_string(x) + "," + std::to_string(y) + " to drag";
    Down(x, y);
    if (TheGame().Taken.SelectedCard > 0)
      TargetPoint(aimX_, aimY_);
    else
      AnyPoint(aimX_, aimY_);
  } else if (roll < 560) {
    AnyPoint(x, y);
    lastEvent_ = "click at " + std::to_string(x) + "," + std::to_string(y);
    ClickAt(x, y);
  } else if (roll < 580) {
    AnyPoint(x, y);
    lastEvent_ = "right click at " + std::to_string(x) + "," + std::to_string(y);
    Down(x, y, false, TMouseButton::mbRight);
    Up(x, y, TMouseButton::mbRight);
  } else if (roll < 640) {
    const int32_t ace = Chance(70) ? FamilyAce() : 0;
    const int32_t card = ace ? T().ColumnTop[T().CardPos[ace].Col] : 1 + static_cast<int32_t>(R(104));
    if (S(card)->Visible)
      CardPoint(card, x, y);
    else
      AnyPoint(x, y);
    lastEvent_ = "double-click at " + std::to_string(x) + "," + std::to_string(y);
    ClickAt(x, y);
    Down(x, y, true);
    Up(x, y);
  } else if (roll < 645) {
    LabelPoint(S(105), x, y);
    lastEvent_ = "stock click";
    ClickAt(x, y);
  } else if (roll < 655) {
    LabelPoint(t_.form->Fertigbereich, x, y);
    lastEvent_ = "foundation click";
    ClickAt(x, y);
  } else if (roll < 750) {
    const int32_t card = ParkedCard();
    if (card)
      CardPoint(card, x, y);
    else
      AnyPoint(x, y);
    lastEvent_ = "press on a parked piece at " + std::to_string(x) + "," + std::to_string(y);
    Down(x, y);
    AnyPoint(aimX_, aimY_);
  } else if (roll < 770) {
    lastEvent_ = "Escape";
    t_.form->KeyEscape();
  } else if (roll < 820) {
    AnyPoint(x, y);
    lastEvent_ = "hover at " + std::to_string(x) + "," + std::to_string(y);
    t_.form->MouseMove(x, y);
  } else if (roll < 840) {
    lastEvent_ = "take back";
    ++fig_.undos;
    t_.form->zurcknehmen1->Click();
  } else if (roll < 870) {
    lastEvent_ = "tick erweitert";
    t_.form->erweitert->Click();
  } else if (roll < 880) {
    lastEvent_ = "tick nachnamenfragen";
    t_.form->nachnamenfragen->Click();
  } else if (roll < 900) {
    lastEvent_ = "tick auchaufLeer";
    t_.form->auchaufLeer->Click();
  } else if (roll < 910) {
    lastEvent_ = "layout switch";
    t_.form->engeAuslage1->Click();
  } else if (roll < 920) {
    lastEvent_ = "save and load";
    SaveAndLoad();
  } else {
    // Pressing the card of a fitting column while a run is selected, the other half of a move by clicks.
    const int32_t col = FittingColumn();
    if (col && T().ColumnTop[col])
      CardPoint(T().ColumnTop[col], x, y);
    else
      AnyPoint(x, y);
    lastEvent_ = "click at " + std::to_string(x) + "," + std::to_string(y);
    ClickAt(x, y);
  }
}

void Driver::Fault(const std::string& what) {
  ++fig_.faults;
  std::printf("fault in deal %ld (game %d), event %ld (%s): %s\n", fig_.deals, TheGame().Current.GameNumber,
              fig_.events, lastEvent_.c_str(), what.c_str());
}

std::vector<std::string> Driver::Everything(bool picture) {
  std::vector<std::string> lines = oracle::TableState(t_);
  if (picture) {
    const std::vector<std::string> drawn = oracle::Picture(t_);
    lines.insert(lines.end(), drawn.begin(), drawn.end());
  }
  return lines;
}

bool Driver::ReplayStep(Replay& r, const Step& s, std::string& why) {
  if (s.to == 0) {
    if (s.card != r.stockNext) return why = "a deal from the stock that does not start at its next card", false;
    for (int32_t c = 1; c <= 10 && r.stockNext <= 104; ++c) {
      const size_t n = r.cols[c].size();
      if ((n > 0 || s.onEmpty) && n < static_cast<size_t>(Table::MaxRows)) r.cols[c].push_back(r.stockNext++);
    }
    return true;
  }
  if (s.from < 1 || s.from > 10) return why = "a step from no column", false;
  std::vector<int32_t>& src = r.cols[s.from];
  size_t at = 0;
  while (at < src.size() && src[at] != s.card) ++at;
  if (at == src.size()) return why = "the step's card is not in its column", false;
  for (size_t i = at + 1; i < src.size(); ++i)
    if (S(src[i])->Rank + 1 != S(src[i - 1])->Rank) return why = "what moves is no run", false;
  if (s.to >= 11) {
    if (s.to != 11 + r.families || src.size() - at != 13 || S(s.card)->Rank != 13)
      return why = "no complete family, or not the next family", false;
    for (size_t i = at + 1; i < src.size(); ++i)
      if (S(src[i])->Suit != S(s.card)->Suit) return why = "a family of mixed suits", false;
    src.resize(at);
    r.families += 1;
    return true;
  }
  std::vector<int32_t>& dst = r.cols[s.to];
  if (s.to == s.from || (!dst.empty() && S(dst.back())->Rank != S(s.card)->Rank + 1))
    return why = "the run does not fit where it went", false;
  dst.insert(dst.end(), src.begin() + static_cast<long>(at), src.end());
  src.resize(at);
  return true;
}

// Keeps the replay in step with the recorded history: new steps are replayed, taken-back ones dropped.
void Driver::FollowHistory() {
  std::vector<const HistoryNode*> nodes;
  for (const HistoryNode* n = TheGame().Steps.HistoryFirst; n != TheGame().Steps.HistoryCur; n = n->Next)
    nodes.push_back(n);
  size_t same = 0;
  while (same < nodes.size() && same < steps_.size() && nodes[same]->Step.card == steps_[same].card &&
         nodes[same]->Step.from == steps_[same].from && nodes[same]->Step.Target() == steps_[same].to)
    ++same;
  if (steps_.size() - same > 1) Fault("more than one step vanished from the history");
  if (same < steps_.size() || same < nodes.size()) ++version_;

  const bool undone = same < steps_.size();
  steps_.resize(same);
  replays_.resize(same + 1);
  for (size_t i = same; i < nodes.size(); ++i) {
    const Step s{nodes[i]->Step.card, nodes[i]->Step.from, nodes[i]->Step.Target(), t_.form->auchaufLeer->Checked};
    Replay r = replays_.back();
    std::string why;
    if (!ReplayStep(r, s, why)) Fault("step " + std::to_string(i + 1) + " of the history cannot be replayed: " + why);
    steps_.push_back(s);
    replays_.push_back(r);
    // Every move of a run counts; deals, families and taking back count nothing.
    if (s.to >= 1 && s.to <= 10) ++fig_.moves, ++movesModel_;
    if (s.to >= 11) ++fig_.families;
  }
  if (undone && steps_.empty()) {
    ++fig_.toDeal;
    // Down to the pixel, unless the layout has changed since the deal.
    // A loaded table is compared without its picture: a fan opened since then stays open when the cards that
    // opened it are taken back, as fans do, so the way back to a loaded table may leave fans it did not have.
    const bool sameLayout = t_.form->Geo.Narrow == dealtNarrow_ && !fromLoad_;
    const std::string d = oracle::Differences(sameLayout ? dealt_ : dealtModel_, Everything(sameLayout));
    if (!d.empty()) Fault("taken back to the deal, the table is not the dealt one:" + d);
  }
}

void Driver::Check() {
  if (newDeal_) AfterDeal();
  FollowHistory();
  if (ownChange_) planVersion_ = version_;
  ownChange_ = false;

  // The eighth family out wins the game, and only that.
  const int32_t families = replays_.back().families;
  booked_ = families == 8 && familiesBefore_ < 8;
  familiesBefore_ = families;
  if (booked_) {
    running_ = false;
    CheckBooking();
  } else {
    for (const std::string& l : t_.windows.log)
      if (l.find("Neuer Rekord") != std::string::npos) Fault("a record box without a win: " + l);
    if (t_.windows.typedNames.empty()) Fault("a name was asked for without a win");
  }
  std::string facts;
  if (TheGame().Current.GameActive != running_ || TheGame().Current.GameActive != (T().FamiliesDone < 8))
    facts += "\n  the game runs: " + std::to_string(TheGame().Current.GameActive) + ", families out " +
             std::to_string(T().FamiliesDone) + ", should run " + std::to_string(running_);
  if (TheGame().Current.MoveCount != movesModel_)
    facts += "\n  MoveCount " + std::to_string(TheGame().Current.MoveCount) + ", steps recorded " +
             std::to_string(movesModel_);
  if (TheGame().Current.GameNumber != numberModel_)
    facts +=
        "\n  game number " + std::to_string(TheGame().Current.GameNumber) + ", dealt " + std::to_string(numberModel_);
  facts += StatisticsDifferences(true);
  if (!facts.empty()) Fault("the game's counts are not the driver's:" + facts);

  Table& tab = T();
  const std::string sel = std::to_string(TheGame().Taken.SelectedCard);
  const bool dragged = TheGame().Taken.SelectedCard > 0 && TheGame().Drag.DragMoved && t_.form->Dragging();
  // A selection that ends without a placement leaves its run over the fans to its right.
  oracle::Checks checks;
  checks.fansOverTheRight = false;
  checks.skipDraggedRun = dragged;
  std::string f = oracle::TableFaults(t_, checks);
  auto fail = [&f](const std::string& s) {
    if (f.size() < 2000) f += "\n  " + s;
  };

  // The recorded steps replayed from the deal give the table, whenever no selection has parked anything.
  if (TheGame().Taken.SelectedCard <= 0) {
    const Replay& r = replays_.back();
    for (int32_t c = 1; c <= 10; ++c) {
      std::vector<int32_t> col;
      for (int32_t row = 1; tab.Cell(row, c) != 0; ++row) col.push_back(tab.Cell(row, c));
      if (col != r.cols[c]) fail("column " + std::to_string(c) + " is not what the history's steps give");
    }
    if (r.stockNext != tab.StockNext || r.families != tab.FamiliesDone)
      fail("the stock or the families are not what the history's steps give");
  }
  // The foundation holds whole families, King to Ace of one suit.
  for (int32_t k = 1; k <= std::clamp(tab.FamiliesDone, 0, 8); ++k)
    for (int32_t p = 1; p <= 13; ++p) {
      const int32_t n = tab.Foundation[p][k];
      if (n < 1 || n > 104 || S(n)->Rank != p || S(n)->Suit != S(tab.Foundation[1][k] ? tab.Foundation[1][k] : n)->Suit)
        fail("family " + std::to_string(k) + " is no whole family at place " + std::to_string(p));
    }
  if (!f.empty()) Fault("selected " + sel + f);
}

bool ParseLong(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end && *end == '\0' && value >= 0;
}

// Runs the jobs as child processes, each with its share and a seed of its own, and adds up what they count. The
// children are forked before anything of Qt exists.
bool RunJobs(const Options& o, Figures& total) {
  auto share = [&o](long n) { return (n + o.jobs - 1) / o.jobs; };
  std::vector<std::pair<pid_t, int>> children;
  bool ok = true;
  for (long i = 0; i < o.jobs; ++i) {
    int fds[2];
    if (::pipe(fds) != 0) {
      ok = false;
      break;
    }
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      Options mine = o;
      mine.deals = share(o.deals), mine.events = share(o.events), mine.wins = share(o.wins);
      mine.seed = o.seed + static_cast<uint32_t>(i);
      mine.jobs = 1;
      Driver driver(mine, "[job " + std::to_string(i + 1) + "] ");
      const Figures f = driver.Run();
      const bool written = ::write(fds[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
      std::fflush(stdout);
      ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      ok = false;
      break;
    }
    children.emplace_back(pid, fds[0]);
  }
  for (const auto& [pid, fd] : children) {
    Figures f;
    const bool read = ::read(fd, &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    ::close(fd);
    int status = 0;
    const bool ended = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (read && ended)
      total.Add(f);
    else
      ok = false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    long v = 0;
    const char* names[] = {"--deals", "--events", "--seed", "--wins", "--min-wins", "--nodes", "--jobs"};
    bool known = false;
    for (const char* n : names) known = known || (i + 1 < argc && !std::strcmp(argv[i], n));
    if (!known || !ParseLong(argv[i + 1], v) || (!std::strcmp(argv[i], "--jobs") && (v < 1 || v > 64))) {
      std::fprintf(stderr,
                   "usage: %s [--deals N] [--events M] [--wins W] [--min-wins W] [--nodes K] [--seed S] [--jobs J]\n",
                   argv[0]);
      return 2;
    }
    if (!std::strcmp(argv[i], "--deals")) o.deals = v;
    if (!std::strcmp(argv[i], "--events")) o.events = v;
    if (!std::strcmp(argv[i], "--wins")) o.wins = v;
    if (!std::strcmp(argv[i], "--min-wins")) o.minWins = v;
    if (!std::strcmp(argv[i], "--nodes")) o.nodes = v;
    if (!std::strcmp(argv[i], "--jobs")) o.jobs = v;
    if (!std::strcmp(argv[i], "--seed")) o.seed = static_cast<uint32_t>(v);
    ++i;
  }
  Figures total;
  bool ok = true;
  if (o.jobs == 1) {
    Driver driver(o, "");
    total = driver.Run();
  } else {
    const auto start = std::chrono::steady_clock::now();
    ok = RunJobs(o, total);
    total.Print(("all " + std::to_string(o.jobs) + " jobs: ").c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!ok) std::printf("a job failed to report\n");
  }
  if (total.wins < o.minWins) std::printf("only %ld games won, fewer than %ld\n", total.wins, o.minWins);
  return ok && total.faults == 0 && total.wins >= o.minWins ? 0 : 1;
}
