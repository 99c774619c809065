// Where the sound of an event comes from on this machine: the freedesktop sound theme, or the game's own files.
#pragma once

#include <string>

// The file of the plain freedesktop theme for an event name, looked up the way freedesktop sound themes are
// searched: in sounds/freedesktop/stereo below $XDG_DATA_HOME and each folder of $XDG_DATA_DIRS, dropping the
// name's last "-part" while nothing is found. Empty when the theme has no sound for it.
std::string ThemeSoundFile(const std::string& eventName);

// A name the plain freedesktop theme has for an event that fuller themes name otherwise; empty when none.
std::string NearSoundName(const std::string& eventName);

// The game's own sound for an event in dir ("<dir>/<event name>.wav"); empty when there is none.
std::string OwnSoundFile(const std::string& dir, const std::string& eventName);

// The file that sounds for an event, in the order the sound service tries them: the theme's sound for the
// name, the theme's sound for its near name, the game's own sound in ownDir. Empty when there is none.
std::string SoundFileFor(const std::string& eventName, const std::string& ownDir);

// The folder of the game's own sounds: "sounds" beside the program, or "share/tarmelune/sounds" of an
// installed one. Empty when neither exists.
std::string OwnSoundDir(const std::string& programDir);
