// The save file's element codec, its layout in three generations, and the replacement of a file on disk.
#include "store/SaveFile.h"

#include "platform/Cp1252.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Windows-1252 leaves five codes undefined. Windows reads them as the C1 control characters of the same number;
// keeping them so means that every code 1..255 in a file is written back as it was read.
bool Undefined(unsigned char code) { return vcl::Cp1252ToCodePoint(code) == 0xFFFD; }

std::string CodesToUtf8(std::string_view codes) {
  std::string out;
  out.reserve(codes.size());
  for (const char c : codes) {
    const auto code = static_cast<unsigned char>(c);
    vcl::AppendUtf8(out, Undefined(code) ? char32_t{code} : vcl::Cp1252ToCodePoint(code));
  }
  return out;
}

std::string Utf8ToCodes(std::string_view utf8) {
  // A C1 control character is the two bytes C2 xx. C2 never continues a sequence, so cutting the text there
  // leaves the conversion of the pieces around it as it would have been.
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i + 1 < utf8.size(); ++i) {
    const auto next = static_cast<unsigned char>(utf8[i + 1]);
    if (static_cast<unsigned char>(utf8[i]) == 0xC2 && Undefined(next)) {
      out += vcl::Utf8ToCp1252(utf8.substr(start, i - start));
      out.push_back(static_cast<char>(next));
      start = i + 2;
      ++i;
    }
  }
  out += vcl::Utf8ToCp1252(utf8.substr(start));
  return out;
}

}  // namespace

// ---- elements ----

void ElementWriter::WriteInt(int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<char>((u >> shift) & 0xFF));
}

void ElementWriter::WriteText(std::string_view utf8) {
  for (const char code : Utf8ToCodes(utf8))
    if (code != 0) WriteInt(static_cast<unsigned char>(code));
  WriteInt(0);
}

bool ElementReader::ReadInt(int32_t& value) {
  if (bytes_.size() - pos_ < 4) return false;
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(bytes_[pos_ + static_cast<size_t>(i)]);
  value = static_cast<int32_t>(u);
  pos_ += 4;
  return true;
}

bool ElementReader::ReadFlag(bool& value) {
  int32_t v = 0;
  if (!ReadInt(v)) return false;
  value = v != 0;
  return true;
}

bool ElementReader::ReadText(std::string& utf8) {
  std::string codes;
  for (;;) {
    int32_t v = 0;
    if (!ReadInt(v)) return false;
    if (v == 0) break;
    if (v > 0) codes.push_back(static_cast<char>(v & 0xFF));
  }
  utf8 = CodesToUtf8(codes);
  return true;
}

// ---- layout ----

std::string WriteSaveFile(const SaveContent& c, bool withGame) {
  ElementWriter out;
  out.WriteInt(-4);
  out.WriteInt(c.Narrow);
  out.WriteInt(c.Wins);
  out.WriteInt(c.Losses);
  for (const SavedEntry& e : c.Records) {
    out.WriteInt(e.Moves);
    out.WriteText(e.Text);
  }
  if (!withGame) return out.Bytes();
  out.WriteFlag(c.GameActive);
  out.WriteFlag(c.erweitert);
  out.WriteFlag(c.auchaufLeer);
  out.WriteFlag(c.beimBeendenspeichern1);
  out.WriteFlag(c.nachnamenfragen);
  out.WriteInt(c.GameNumber);
  out.WriteInt(c.FamiliesDone);
  out.WriteInt(c.StockNext);
  for (size_t n = 1; n <= 104; ++n) {
    out.WriteInt(c.Cards[n].Value);
    out.WriteInt(c.Cards[n].Row);
    out.WriteInt(c.Cards[n].Col);
  }
  for (size_t col = 1; col <= 10; ++col) {
    out.WriteInt(c.Fans[col].FanRow);
    out.WriteFlag(c.Fans[col].Fanned);
  }
  out.WriteInt(c.MoveCount);
  return out.Bytes();
}

SaveRead ReadSaveFile(std::string_view bytes, SaveContent& c) {
  ElementReader in(bytes);
  const auto stop = [](SaveField f) { return SaveRead{SaveEnd::Damaged, f}; };

  if (!in.ReadInt(c.Marker)) return stop(SaveField::Marker);
  const SaveGeneration gen = GenerationOf(c.Marker);
  if (gen == SaveGeneration::Oldest) {
    c.Wins = c.Marker;
  } else {
    if (!in.ReadInt(c.Narrow)) return stop(SaveField::Narrow);
    if (!in.ReadInt(c.Wins)) return stop(SaveField::Wins);
  }
  if (!in.ReadInt(c.Losses)) return stop(SaveField::Losses);
  if (gen == SaveGeneration::Current) {
    // Entries are taken one by one, so a file that ends among them leaves the earlier ones read.
    for (SavedEntry& e : c.Records)
      if (!in.ReadInt(e.Moves) || !in.ReadText(e.Text)) return stop(SaveField::Records);
  }
  if (in.AtEnd()) return {SaveEnd::StatisticsOnly, SaveField::GameActive};

  if (!in.ReadFlag(c.GameActive)) return stop(SaveField::GameActive);
  if (!in.ReadFlag(c.erweitert)) return stop(SaveField::erweitert);
  if (!in.ReadFlag(c.auchaufLeer)) return stop(SaveField::auchaufLeer);
  if (!in.ReadFlag(c.beimBeendenspeichern1)) return stop(SaveField::beimBeendenspeichern1);
  if (gen == SaveGeneration::Current && !in.ReadFlag(c.nachnamenfragen)) return stop(SaveField::nachnamenfragen);
  if (!in.ReadInt(c.GameNumber)) return stop(SaveField::GameNumber);
  if (!c.GameActive) return {SaveEnd::Complete, SaveField::Game};

  bool ok = in.ReadInt(c.FamiliesDone) && in.ReadInt(c.StockNext);
  for (size_t n = 1; ok && n <= 104; ++n)
    ok = in.ReadInt(c.Cards[n].Value) && in.ReadInt(c.Cards[n].Row) && in.ReadInt(c.Cards[n].Col);
  for (size_t col = 1; ok && col <= 10; ++col) ok = in.ReadInt(c.Fans[col].FanRow) && in.ReadFlag(c.Fans[col].Fanned);
  if (ok && gen == SaveGeneration::Current) ok = in.ReadInt(c.MoveCount);
  if (!ok) return stop(SaveField::Game);
  return {SaveEnd::Complete, SaveField::End};
}

// ---- files ----

std::optional<std::string> ReadWholeFile(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Only a plain file has an end: a device or a pipe chosen as a game could be read for ever.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The permissions of the file being replaced, or those a newly created file gets.
mode_t ModeFor(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool ReplaceFile(const std::string& fileName, std::string_view bytes) {
  std::filesystem::path dir = std::filesystem::path(fileName).parent_path();
  if (dir.empty()) dir = ".";
  std::string temp = (dir / ".tarmelune-XXXXXX").string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, ModeFor(fileName)) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), fileName.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The new name is in place; making the directory entry durable is worth a try but no reason to call it failed.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}
