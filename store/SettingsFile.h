// The window's own settings file, kept apart from the game file: the INI text of sections and key=value lines
// that Qt's settings write on this system, read from bytes and written as bytes.
#pragma once

#include <map>
#include <string>
#include <string_view>

// A key of the [General] section by its name, a key of any other section as "section/name"; the value as it
// stands after the '=', without the blanks around it.
using SettingsMap = std::map<std::string, std::string>;

// Takes whatever lines it understands and passes over the rest (comments, lines without '=', keys that are empty,
// and sections and keys whose names hold a '/', which would stand for a section of their own).
SettingsMap ReadSettings(std::string_view bytes);
// The [General] section first, then the others in order of their names; what ReadSettings reads back as the same.
std::string WriteSettings(const SettingsMap& settings);
