// Win/loss counters and the two record tables (shortest and longest won games).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct RecordEntry {
  int32_t Moves = 0;
  std::string Text;
};

struct Statistics {
  int32_t Wins = 0, Losses = 0;
  // Slot 0 is unused in both tables so that positions read as the player sees them.
  std::array<RecordEntry, 11> BestGames;  // 1..10: shortest won games, fewest moves first
  std::array<RecordEntry, 6> LongGames;   // 1..5: longest won games, most moves first
  int32_t BestMark = 0;                   // 0, or the position 1..10 at which the latest win entered BestGames
  int32_t LongMark = 0;                   // 0, or 10 + the position 1..5 at which the latest win entered LongGames

  Statistics() { ResetRecords(); }
  // 1000 moves marks a free slot in BestGames (only shorter games are listed); 0 does the same in LongGames.
  void ResetRecords();
};

std::string NumText(int32_t n);

// How the player is asked when a win enters a table: an input box gives a name ("" when cancelled), an
// information box none, so that no " - " goes with the record.
struct NamePrompt {
  bool InputBox = false;
  std::function<std::string()> Show;  // opens the box; what was typed into an input box
};

// The longest name and win stamp a record keeps, so that every record text stays within MaxRecordText.
constexpr size_t MaxNameLength = 255;
constexpr size_t MaxStampLength = 64;

// Counts the win and files it into the record tables; the player is asked for a name at most once. The booking
// is complete before the box opens, with the name a cancelled box gives, so that a program ended while the box
// is open keeps the win and its record; a name typed then goes into the entries already made.
// Returns true when the game entered at least one table.
bool BookWin(Statistics& s, int32_t moveCount, int32_t gameNumber, const std::string& winStamp,
             const NamePrompt& prompt);
