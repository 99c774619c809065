// Booking of won games into the record tables.
#include "store/Statistics.h"

#include "store/SaveFile.h"

#include <climits>
#include <utility>

void Statistics::ResetRecords() {
  for (size_t i = 1; i < BestGames.size(); ++i) BestGames[i] = RecordEntry{1000, ""};
  for (size_t i = 1; i < LongGames.size(); ++i) LongGames[i] = RecordEntry{0, ""};
}

std::string NumText(int32_t n) { return std::to_string(n); }

// "Nr ", the longest game number, two spaces, the stamp, " - " and the name.
static_assert(3 + 11 + 2 + MaxStampLength + 3 + MaxNameLength <= MaxRecordText);

namespace {

// At most n characters of a UTF-8 text; every character becomes one integer in the file.
std::string FirstCharacters(const std::string& utf8, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;  // continues a character
    if (chars++ == n) return utf8.substr(0, i);
  }
  return utf8;
}

}  // namespace

bool BookWin(Statistics& s, int32_t moveCount, int32_t gameNumber, const std::string& winStamp,
             const NamePrompt& prompt) {
  if (s.Wins < INT32_MAX) s.Wins += 1;  // counters loaded from a file may sit at the limit

  const std::string stamp = "Nr " + NumText(gameNumber) + "  " + FirstCharacters(winStamp, MaxStampLength);
  s.BestMark = 0;
  s.LongMark = 0;

  // The entry that asked for the name gets " - " and the name even when it is empty; the entry of the second
  // table gets them only with a name. Until the box has answered, the name is empty.
  RecordEntry* asking = nullptr;
  RecordEntry* second = nullptr;
  const std::string askingText = prompt.InputBox ? stamp + " - " : stamp;

  // The new game is carried down the table, swapping with every entry it does not lose to, so on a tie the newer
  // game ranks first and the last entry falls off the end. The carried game stops at BestMark.
  RecordEntry carried{moveCount, askingText};
  for (int32_t i = 1; i <= 10; ++i) {
    RecordEntry& slot = s.BestGames[static_cast<size_t>(i)];
    if (carried.Moves <= slot.Moves) {
      if (s.BestMark == 0) s.BestMark = i;
      std::swap(carried, slot);
    }
  }
  if (s.BestMark != 0) asking = &s.BestGames[static_cast<size_t>(s.BestMark)];

  carried = RecordEntry{moveCount, asking ? stamp : askingText};
  for (int32_t i = 1; i <= 5; ++i) {
    RecordEntry& slot = s.LongGames[static_cast<size_t>(i)];
    if (carried.Moves >= slot.Moves) {
      if (s.LongMark == 0) s.LongMark = 10 + i;
      std::swap(carried, slot);
    }
  }
  if (s.LongMark != 0) (asking ? second : asking) = &s.LongGames[static_cast<size_t>(s.LongMark - 10)];

  if (!asking) return false;
  if (prompt.Show) {
    const std::string name = FirstCharacters(prompt.Show(), MaxNameLength);
    if (prompt.InputBox && !name.empty()) {
      asking->Text += name;
      if (second) second->Text += " - " + name;
    }
  }
  return true;
}
