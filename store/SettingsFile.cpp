// Sections and key=value lines, as Qt's settings write them on this system.
#include "store/SettingsFile.h"

#include <vector>

namespace {

constexpr std::string_view kGeneral = "General";

std::string_view Trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

SettingsMap ReadSettings(std::string_view bytes) {
  SettingsMap settings;
  std::string section;    // empty: [General], or no section yet
  bool skipping = false;  // in a section whose name holds a '/'
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view line = Trimmed(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      const std::string_view name = Trimmed(line.substr(1, line.size() - 2));
      // A '/' in a name would stand for a section of its own: no such section is one the program writes.
      skipping = name.find('/') != std::string_view::npos;
      section = name == kGeneral ? std::string() : std::string(name) + "/";
      continue;
    }
    if (skipping) continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trimmed(line.substr(0, equals));
    if (key.empty() || key.find('/') != std::string_view::npos) continue;
    settings[section + std::string(key)] = std::string(Trimmed(line.substr(equals + 1)));
  }
  return settings;
}

std::string WriteSettings(const SettingsMap& settings) {
  // A key with a '/' belongs to the section before it, as Qt's settings lay such keys out.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections;
  for (const auto& [key, value] : settings) {
    const size_t slash = key.find('/');
    if (slash == std::string::npos)
      sections[std::string(kGeneral)].emplace_back(key, value);
    else
      sections[key.substr(0, slash)].emplace_back(key.substr(slash + 1), value);
  }
  std::string out;
  const auto write = [&out](const std::string& name, const auto& lines) {
    if (!out.empty()) out += '\n';
    out += "[" + name + "]\n";
    for (const auto& [key, value] : lines) out += key + "=" + value + "\n";
  };
  if (const auto general = sections.find(std::string(kGeneral)); general != sections.end())
    write(general->first, general->second);
  for (const auto& [name, lines] : sections)
    if (name != kGeneral) write(name, lines);
  return out;
}
