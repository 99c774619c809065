// The save file: a flat sequence of little-endian 32-bit integers in three generations, and its safe replacement.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Builds the elements of a file in memory. Texts are UTF-8 here and one integer per Windows-1252 code in the file.
class ElementWriter {
 public:
  void WriteInt(int32_t value);
  void WriteFlag(bool value) { WriteInt(value ? 1 : 0); }
  // One integer per code, then 0. A character without a code is written as '?'; a NUL character is left out,
  // because its 0 would end the text early and shift every element after it.
  void WriteText(std::string_view utf8);
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Reads elements from the bytes of a file. A read that finds fewer than four bytes left fails and takes nothing.
class ElementReader {
 public:
  explicit ElementReader(std::string_view bytes) : bytes_(bytes) {}
  bool ReadInt(int32_t& value);
  bool ReadFlag(bool& value);  // any integer other than 0 is true
  // Integers above 0 append the character of their low 8 bits, those below 0 are skipped, 0 ends the text.
  bool ReadText(std::string& utf8);
  bool AtEnd() const { return pos_ == bytes_.size(); }
  size_t Offset() const { return pos_; }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// The first integer of a file tells its generation: -4 or lower the current one, -3..-1 the older one without
// record tables, `nachnamenfragen` and move count, 0 or higher the oldest one, which also lacks the marker and
// the layout, so that its first integer is the number of won games.
enum class SaveGeneration { Oldest, Older, Current };
inline SaveGeneration GenerationOf(int32_t marker) {
  return marker <= -4 ? SaveGeneration::Current : marker < 0 ? SaveGeneration::Older : SaveGeneration::Oldest;
}

struct SavedEntry {
  int32_t Moves = 0;
  std::string Text;  // UTF-8
  bool operator==(const SavedEntry&) const = default;
};

struct SavedCard {
  int32_t Value = 0;  // as written; a reader uses its low 8 bits
  int32_t Row = 0;
  int32_t Col = 0;
  bool operator==(const SavedCard&) const = default;
};

struct SavedFan {
  int32_t FanRow = 0;
  bool Fanned = false;
  bool operator==(const SavedFan&) const = default;
};

// Everything a file holds, as plain values in file order. The current generation is the only one written.
struct SaveContent {
  int32_t Marker = -4;
  int32_t Narrow = 0;
  int32_t Wins = 0, Losses = 0;
  std::array<SavedEntry, 15> Records;  // the ten shortest won games, then the five longest
  // The statistics section ends here.
  bool GameActive = false;
  bool erweitert = false, auchaufLeer = false, beimBeendenspeichern1 = false, nachnamenfragen = false;
  int32_t GameNumber = 0;
  int32_t FamiliesDone = 0;
  int32_t StockNext = 0;
  std::array<SavedCard, 105> Cards{};  // 1..104
  std::array<SavedFan, 11> Fans{};     // 1..10
  int32_t MoveCount = 0;
  bool operator==(const SaveContent&) const = default;
};

// The fields in reading order. The fields a generation lacks count as read once the reader is past their place.
enum class SaveField {
  Marker,
  Narrow,
  Wins,
  Losses,
  Records,
  GameActive,
  erweitert,
  auchaufLeer,
  beimBeendenspeichern1,
  nachnamenfragen,
  GameNumber,
  Game,  // the table from FamiliesDone to the move count, read only when GameActive is true
  End,
};

enum class SaveEnd {
  Complete,        // every field the file's generation holds was read
  StatisticsOnly,  // the file ends exactly after its statistics section
  Damaged,         // it ends anywhere else, or within an element
};

struct SaveRead {
  SaveEnd End = SaveEnd::Damaged;
  SaveField Reached = SaveField::Marker;  // the first field not read
  int32_t Entries = 0;                    // record entries read completely, 0..15
  // Whether field f was read completely.
  bool Has(SaveField f) const { return static_cast<int>(f) < static_cast<int>(Reached); }
};

// The full variant holds the game after the statistics, the other one stops after the record tables.
std::string WriteSaveFile(const SaveContent& content, bool withGame);
// Reads as far as the file goes. Fields before `Reached` hold what was read; the game fields mean something only
// when the whole game section was read.
SaveRead ReadSaveFile(std::string_view bytes, SaveContent& content);

// The most characters a record text of the program's own making holds (game number, win stamp, name), and so the
// largest file a game can be: anything larger is refused before it is read.
constexpr int32_t MaxRecordText = 400;
constexpr size_t MaxSaveFileSize = 1500 + 4 * 15 * MaxRecordText;

// The whole content of a plain file of at most maxBytes; nothing when it cannot be opened or read, is larger, or
// is a device or a pipe. error, when given, receives the reason (EFBIG for a file too large).
std::optional<std::string> ReadWholeFile(const std::string& fileName, size_t maxBytes = MaxSaveFileSize,
                                         int* error = nullptr);
// Writes the bytes to a temporary file beside fileName, flushes it to the disk and renames it over fileName, so
// that the name always holds either the old file or the complete new one. Through a link (throughLink), the link
// stays a link and the file it points to is replaced, in that file's directory; otherwise the name itself is
// replaced, whatever it is. On any failure the temporary file is removed, the old file is left as it was, the
// result is false and error, when given, receives the reason.
bool ReplaceFile(const std::string& fileName, std::string_view bytes, int* error = nullptr, bool throughLink = true);
// Removes the temporary files that saves cut short by a kill left in dir; a save still running keeps its own.
// Returns how many were removed.
int RemoveStaleTemporaries(const std::string& dir);
// Keeps the entry fileName (the name itself, a link as the link) under its own name followed by suffix, or by
// suffix and ".2", ".3" and so on when that name is taken, so that no earlier kept file is overwritten. The entry
// keeps its name too, until a save replaces it; one already kept under such a name is not kept twice. Returns the
// kept name, or nothing (error receives the reason) when there is nothing to keep, it is a directory, or keeping
// failed. Nothing a link points to is touched.
std::optional<std::string> KeepAside(const std::string& fileName, std::string_view suffix, int* error = nullptr);
// 0 when a file can be created where a save of fileName goes (with throughLink, the directory of a link's
// target), or the reason why not; dir receives that directory.
int WriteProbe(const std::string& fileName, std::string& dir, bool throughLink = true);
// A German sentence for an error number of the file functions above.
std::string FileErrorText(int error);
