// Any bytes as a save file: the reader and the check of a game section must neither crash nor read out of range,
// and whatever they accept must write back to a file that reads back to the same values.
#include "engine/SaveLoad.h"
#include "store/SaveFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SaveContent read;
  const SaveRead r = ReadSaveFile(std::string_view(reinterpret_cast<const char*>(data), size), read);
  if (r.End == SaveEnd::Damaged) return 0;
  const bool withGame = r.End == SaveEnd::Complete && read.GameActive;
  if (withGame && !GameSectionValid(read)) return 0;

  // Written in the current generation; texts lose at most what the file cannot hold, once.
  const std::string once = WriteSaveFile(read, withGame);
  SaveContent again;
  const SaveRead r2 = ReadSaveFile(once, again);
  const SaveEnd expected = withGame ? SaveEnd::Complete : SaveEnd::StatisticsOnly;
  if (r2.End != expected || (withGame && !GameSectionValid(again)) || WriteSaveFile(again, withGame) != once)
    std::abort();
  return 0;
}
