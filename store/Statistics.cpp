// Booking of won games into the record tables.
#include "store/Statistics.h"

#include <utility>

void Statistics::ResetRecords() {
  for (size_t i = 1; i < BestGames.size(); ++i) BestGames[i] = RecordEntry{1000, ""};
  for (size_t i = 1; i < LongGames.size(); ++i) LongGames[i] = RecordEntry{0, ""};
}

std::string NumText(int32_t n) { return std::to_string(n); }

namespace {

// Calls the name prompt the first time a table takes the game. The returned name (if any) is
// appended to the entry that triggered the prompt even when empty; later entries only get a
// non-empty name, which is why an empty name can leave a dangling " - " in one table only.
void AskOnce(bool& asked, std::string& name, RecordEntry& carried, const AskName& ask) {
  if (asked) return;
  asked = true;
  std::optional<std::string> typed;
  if (ask) typed = ask();
  if (typed) {
    name = *typed;
    carried.Text += " - " + name;
  }
}

}  // namespace

bool BookWin(Statistics& s, int32_t moveCount, int32_t gameNumber, const std::string& winStamp, const AskName& ask) {
  // Counters loaded from a file may sit at the limit; wrap instead of overflowing.
  s.Wins = static_cast<int32_t>(static_cast<uint32_t>(s.Wins) + 1u);

  std::string name;
  bool asked = false;
  const std::string stamp = "Nr " + NumText(gameNumber) + "  " + winStamp;

  s.BestMark = 0;
  s.LongMark = 0;

  // The new game is carried down the table, swapping with every entry it does not lose to,
  // so on a tie the newer game ranks first and the last entry falls off the end.
  RecordEntry carried{moveCount, stamp};
  for (int32_t i = 1; i <= 10; ++i) {
    RecordEntry& slot = s.BestGames[static_cast<size_t>(i)];
    if (carried.Moves <= slot.Moves) {
      if (s.BestMark == 0) s.BestMark = i;
      AskOnce(asked, name, carried, ask);
      std::swap(carried, slot);
    }
  }

  carried = RecordEntry{moveCount, name.empty() ? stamp : stamp + " - " + name};
  for (int32_t i = 1; i <= 5; ++i) {
    RecordEntry& slot = s.LongGames[static_cast<size_t>(i)];
    if (carried.Moves >= slot.Moves) {
      if (s.LongMark == 0) s.LongMark = 10 + i;
      AskOnce(asked, name, carried, ask);
      std::swap(carried, slot);
    }
  }

  return asked;
}
