// The save file's element codec, its layout in three generations, and the replacement of a file on disk.
#include "store/SaveFile.h"

#include "platform/Cp1252.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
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
  int32_t entries = 0;
  const auto stop = [&entries](SaveField f) { return SaveRead{SaveEnd::Damaged, f, entries}; };

  if (!in.ReadInt(c.Marker)) return stop(SaveField::Marker);
  const SaveGeneration gen = GenerationOf(c.Marker);
  if (gen == SaveGeneration::Oldest) {
    c.Wins = c.Marker;
  } else {
    if (!in.ReadInt(c.Narrow)) return stop(SaveField::Narrow);
    if (!in.ReadInt(c.Wins)) return stop(SaveField::Wins);
  }
  // No play makes a count negative: a set sign bit is damage, not a count to show and write back.
  if (c.Wins < 0) return stop(SaveField::Wins);
  if (!in.ReadInt(c.Losses) || c.Losses < 0) return stop(SaveField::Losses);
  if (gen == SaveGeneration::Current) {
    // Entries are taken one by one, so a file that ends among them leaves the earlier ones read.
    for (SavedEntry& e : c.Records) {
      if (!in.ReadInt(e.Moves) || !in.ReadText(e.Text)) return stop(SaveField::Records);
      ++entries;
    }
  }
  if (in.AtEnd()) return {SaveEnd::StatisticsOnly, SaveField::GameActive, entries};

  if (!in.ReadFlag(c.GameActive)) return stop(SaveField::GameActive);
  if (!in.ReadFlag(c.erweitert)) return stop(SaveField::erweitert);
  if (!in.ReadFlag(c.auchaufLeer)) return stop(SaveField::auchaufLeer);
  if (!in.ReadFlag(c.beimBeendenspeichern1)) return stop(SaveField::beimBeendenspeichern1);
  if (gen == SaveGeneration::Current && !in.ReadFlag(c.nachnamenfragen)) return stop(SaveField::nachnamenfragen);
  if (!in.ReadInt(c.GameNumber)) return stop(SaveField::GameNumber);
  if (!c.GameActive) return {SaveEnd::Complete, SaveField::Game, entries};

  bool ok = in.ReadInt(c.FamiliesDone) && in.ReadInt(c.StockNext);
  for (size_t n = 1; ok && n <= 104; ++n)
    ok = in.ReadInt(c.Cards[n].Value) && in.ReadInt(c.Cards[n].Row) && in.ReadInt(c.Cards[n].Col);
  for (size_t col = 1; ok && col <= 10; ++col) ok = in.ReadInt(c.Fans[col].FanRow) && in.ReadFlag(c.Fans[col].Fanned);
  if (ok && gen == SaveGeneration::Current) ok = in.ReadInt(c.MoveCount);
  if (!ok) return stop(SaveField::Game);
  return {SaveEnd::Complete, SaveField::End, entries};
}

// ---- files ----

std::optional<std::string> ReadWholeFile(const std::string& fileName, size_t maxBytes, int* error) {
  const auto fail = [error](int reason) -> std::optional<std::string> {
    if (error) *error = reason;
    return std::nullopt;
  };
  // Only a plain file has an end: a device or a pipe chosen as a game could be read for ever, and opening a device
  // can do things of its own, so what is not plain is not even opened. A file larger than any game is not read at
  // all, however large it claims to be.
  const auto refused = [maxBytes](const struct stat& st) -> int {
    if (!S_ISREG(st.st_mode)) return EINVAL;
    return static_cast<uintmax_t>(st.st_size) > maxBytes ? EFBIG : 0;
  };
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return fail(errno);
  if (const int reason = refused(st)) return fail(reason);
  // The name may have changed since: opened without waiting (a named pipe waits for a writer, for ever and deaf to
  // the signals that ask the program to end), and what was opened is checked again.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail(errno);
  if (const int reason = ::fstat(fd, &st) != 0 ? errno : refused(st)) {
    ::close(fd);
    return fail(reason);
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int reason = errno;
      ::close(fd);
      return fail(reason);
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      ::close(fd);
      return fail(EFBIG);
    }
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

// The permissions of the plain file being replaced, or those a newly created file gets.
mode_t ModeFor(const std::string& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

namespace {

constexpr std::string_view kTempPrefix = ".tarmelune-";
constexpr size_t kTempLength = kTempPrefix.size() + 6;  // mkostemp's six characters

// The file a name stands for in the end: a symbolic link is followed (also one whose target does not exist yet),
// so that replacing the file keeps the link and updates what it points to.
std::filesystem::path FinalTarget(const std::filesystem::path& name) {
  std::filesystem::path p = name;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec))) return p;
    const std::filesystem::path target = std::filesystem::read_symlink(p, ec);
    if (ec) return p;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return p;  // a loop of links: rename then fails on it as the system says
}

}  // namespace

bool ReplaceFile(const std::string& fileName, std::string_view bytes, int* error, bool throughLink) {
  const std::filesystem::path target = throughLink ? FinalTarget(fileName) : std::filesystem::path(fileName);
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string temp = (dir / (std::string(kTempPrefix) + "XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errno;
    return false;
  }
  // The lock tells a later start that this temporary file is still being written; it lasts until the close,
  // which comes after the rename.
  ::flock(fd, LOCK_EX | LOCK_NB);
  int reason = 0;
  const auto check = [&reason](bool ok) {
    if (!ok && reason == 0) reason = errno != 0 ? errno : EIO;
    return ok;
  };
  errno = 0;
  const bool ok = check(::fchmod(fd, ModeFor(target.string())) == 0) && check(WriteAll(fd, bytes)) &&
                  check(::fsync(fd) == 0) && check(::rename(temp.c_str(), target.c_str()) == 0);
  // Once the synced file has its name, a failing close loses nothing: the save is done.
  ::close(fd);
  if (!ok) {
    ::unlink(temp.c_str());
    if (error) *error = reason;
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

int RemoveStaleTemporaries(const std::string& dir) {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != kTempLength || name.compare(0, kTempPrefix.size(), kTempPrefix) != 0) continue;
    std::error_code statError;
    if (!entry.is_regular_file(statError) || entry.is_symlink(statError)) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // A save in progress holds the lock; a save that was killed has let it go.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(entry.path().c_str()) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}

int WriteProbe(const std::string& fileName, std::string& dir, bool throughLink) {
  std::filesystem::path where = (throughLink ? FinalTarget(fileName) : std::filesystem::path(fileName)).parent_path();
  if (where.empty()) where = ".";
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(where, ec);
  dir = (ec ? where : absolute.lexically_normal()).string();
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string probe = (where / (std::string(kTempPrefix) + "XXXXXX")).string();
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  ::unlink(probe.c_str());
  return 0;
}

std::optional<std::string> KeepAside(const std::string& fileName, std::string_view suffix, int* error) {
  const auto fail = [error](int reason) -> std::optional<std::string> {
    if (error) *error = reason;
    return std::nullopt;
  };
  // The name itself, whatever it is: a link is kept as the link, and what it points to stays where it is, as it is.
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0) return fail(errno);
  // A directory cannot be replaced by a save, so there is nothing to keep it from.
  if (S_ISDIR(st.st_mode)) return fail(EISDIR);
  const std::string base = fileName + std::string(suffix);
  // A second name for the same entry keeps the bytes while the name still holds them: should the new file never
  // be written (a full disk), the next start finds the old one where it was. A file system without hard links
  // gets the name moved instead, as nothing of it may be lost either way.
  bool linked = true;
  for (int n = 1; n <= 999;) {
    const std::string kept = n == 1 ? base : base + "." + std::to_string(n);
    // A new name only: an earlier kept file is never overwritten.
    const int done = linked ? ::linkat(AT_FDCWD, fileName.c_str(), AT_FDCWD, kept.c_str(), 0)
                            : ::renameat2(AT_FDCWD, fileName.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE);
    if (done == 0) return kept;
    const int reason = errno;
    if (reason == EEXIST) {
      // Kept at an earlier start that could not write its new file: that one still holds these very bytes.
      struct stat other {};
      if (::lstat(kept.c_str(), &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino) return kept;
      ++n;
    } else if (linked && (reason == EPERM || reason == EOPNOTSUPP || reason == EMLINK || reason == EXDEV)) {
      linked = false;  // the same name again, moved
    } else {
      return fail(reason);
    }
  }
  return fail(EEXIST);
}

std::string FileErrorText(int error) {
  switch (error) {
    case ENOSPC: return "Der Datenträger ist voll.";
    case EDQUOT: return "Der zugeteilte Speicherplatz ist aufgebraucht.";
    case EROFS: return "Der Datenträger ist schreibgeschützt.";
    case EACCES:
    case EPERM: return "Keine Berechtigung.";
    case EIO: return "Ein- oder Ausgabefehler des Datenträgers.";
    case ENOENT: return "Die Datei oder das Verzeichnis gibt es nicht.";
    case ENOTDIR: return "Ein Teil des Pfades ist kein Verzeichnis.";
    case EISDIR: return "Unter diesem Namen liegt ein Verzeichnis.";
    case EFBIG: return "Die Datei ist zu groß.";
    case EINVAL: return "Das ist keine gewöhnliche Datei.";
    case ELOOP: return "Zu viele symbolische Verknüpfungen.";
    default: return "Systemfehler " + std::to_string(error) + ".";
  }
}
