// Finds the file behind a sound event name without asking the sound system, so the choice can be checked.
#include "platform/SoundFiles.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The order of the result is the order of the search: the user's own folder first, then the
// system's, so a user's file wins over a system file of the same name. A variable that is set but
// empty counts as unset. With neither XDG_DATA_HOME nor HOME there is no user folder at all.
std::vector<fs::path> DataDirs() {
  std::vector<fs::path> dirs;
  const char* home = std::getenv("XDG_DATA_HOME");
  if (home && *home)
    dirs.emplace_back(home);
  else if (const char* h = std::getenv("HOME"); h && *h)
    dirs.push_back(fs::path(h) / ".local/share");
  const char* list = std::getenv("XDG_DATA_DIRS");
  std::istringstream in(list && *list ? list : "/usr/local/share:/usr/share");
  // An empty entry, as in "/a::/b", would become a path relative to the current directory, so it
  // is skipped.
  for (std::string dir; std::getline(in, dir, ':');)
    if (!dir.empty()) dirs.emplace_back(dir);
  return dirs;
}

bool IsFile(const fs::path& p) {
  std::error_code ec;
  // The overload with an error code reports an unreadable or missing path as false instead of
  // throwing.
  return fs::is_regular_file(p, ec);
}

}  // namespace

std::string ThemeSoundFile(const std::string& eventName) {
  // A slash would let the name lead out of the sound folder.
  if (eventName.empty() || eventName.find('/') != std::string::npos) return {};
  const std::vector<fs::path> dirs = DataDirs();
  // A name is tried in every folder and with every extension before it is shortened: "a-b-c" gives
  // "a-b", then "a", then an empty name, which ends the loop.
  for (std::string name = eventName; !name.empty();) {
    for (const fs::path& dir : dirs)
      for (const char* ext : {".oga", ".ogg", ".wav"}) {
        const fs::path p = dir / "sounds/freedesktop/stereo" / (name + ext);
        if (IsFile(p)) return p.string();
      }
    const size_t dash = name.rfind('-');
    name = dash == std::string::npos ? std::string() : name.substr(0, dash);
  }
  return {};
}

std::string NearSoundName(const std::string& eventName) {
  if (eventName == "dialog-question") return "window-question";
  if (eventName == "desktop-login") return "service-login";
  return {};
}

std::string OwnSoundFile(const std::string& dir, const std::string& eventName) {
  if (dir.empty() || eventName.empty() || eventName.find('/') != std::string::npos) return {};
  const fs::path p = fs::path(dir) / (eventName + ".wav");
  return IsFile(p) ? p.string() : std::string();
}

std::string SoundFileFor(const std::string& eventName, const std::string& ownDir) {
  // The shortened forms of the event's own name come before its near name: "dialog-question" also
  // tries "dialog" before "window-question". An event without a near name passes an empty string
  // on, which finds nothing.
  if (std::string f = ThemeSoundFile(eventName); !f.empty()) return f;
  if (std::string f = ThemeSoundFile(NearSoundName(eventName)); !f.empty()) return f;
  return OwnSoundFile(ownDir, eventName);
}

std::string OwnSoundDir(const std::string& programDir) {
  for (const char* sub : {"sounds", "../share/tarmelune/sounds"}) {
    const fs::path p = fs::path(programDir) / sub;
    std::error_code ec;
    if (fs::is_directory(p, ec)) return fs::weakly_canonical(p, ec).string();
  }
  return {};
}
