// Whether the table can still be won, told after every step: from a winning line known for the table (the hint's
// plan or a line found before), from a proof that the table is lost, or from a search beside the window.
#pragma once

#include "core/Step.h"
#include "engine/Hint.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class Game;

namespace hint {

class Outlook {
 public:
  enum class Claim {
    None,      // nothing known: the check runs, found neither within its budget, or no game runs
    Winnable,  // Line() wins from the table as it stands
    Lost,      // the table is proven lost
  };

  // The searches go to `runner`, which must not be the hint's: a step cancels them, a hint must not.
  Outlook(Game& game, const Service& hints, Runner* runner);
  ~Outlook();
  Outlook(const Outlook&) = delete;
  Outlook& operator=(const Outlook&) = delete;

  void SetRunner(Runner* runner);
  // Off, nothing is checked and nothing is said; on, the table as it stands is checked at the next Update.
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }
  // After every input: when a step was made or taken back, a game began or a rule changed, the check before is
  // cancelled and the table as it stands is checked.
  void Update();

  Claim Now() const { return claim_; }
  // The words of the claim: "gewinnbar", "nicht mehr gewinnbar", or nothing.
  std::string Words() const;
  // The winning line from the table as it stands behind Winnable; empty otherwise.
  const std::vector<core::Step>& Line() const { return line_; }
  bool Checking() const { return checking_; }
  // How many searches the checks have started: a table on a known line or after a lost one starts none.
  int Searches() const { return searches_; }

  // The bounds of a search, as the hint's.
  double Seconds = 2.0;
  uint64_t Nodes = 0;
  // The claim changed; the words are to be shown.
  std::function<void()> Shown;
  // A winning line was found from the table as it stands (to be offered to the hint).
  std::function<void(const tarmelune::solver::Problem& from, const std::vector<core::Step>& line)> Found;

 private:
  // What tells that the table may have changed: the game, its history and the rules.
  struct Seen {
    int32_t number = 0;
    uint64_t changes = 0;
    size_t length = 0;
    bool active = false, extended = false, dealOnEmpty = false;
    // The history's length is not compared: its count of changes tells every change.
    bool operator==(const Seen& o) const {
      return number == o.number && changes == o.changes && active == o.active && extended == o.extended &&
             dealOnEmpty == o.dealOnEmpty;
    }
    bool SameRules(const Seen& o) const {
      return number == o.number && extended == o.extended && dealOnEmpty == o.dealOnEmpty;
    }
  };
  Seen SeenNow() const;
  void Check(const std::optional<Seen>& before);
  // A winning line from the table with this key: the rest of a line found before, replayed on the table.
  std::vector<core::Step> KnownLine(const tarmelune::solver::Problem& table, const std::string& key) const;
  void Set(Claim claim, std::vector<core::Step> line = {});
  void Cancel();

  Game& game_;
  const Service& hints_;
  Runner* runner_;
  bool enabled_ = false;
  std::optional<Seen> seen_;
  Claim claim_ = Claim::None;
  std::vector<core::Step> line_;
  bool checking_ = false;
  int searches_ = 0;
  // The lines the checks found in this game under these rules, the latest last, with their tables (TableKey), and
  // the tables proven lost; a step from a lost table leads to a lost table.
  std::vector<Service::Plan> found_;
  std::set<std::string> lost_;
  std::optional<Seen> rules_;
};

}  // namespace hint
