// What the game asks of the outside world: modal windows, message boxes, the clock and sounds.
#pragma once

#include "platform/Vcl.h"

#include <cstdint>
#include <string>

class TMisch;

class IWindows {
 public:
  virtual ~IWindows() = default;
  virtual vcl::TModalResult ShowMisch(TMisch& dialog) = 0;
  virtual void ShowStatistik() = 0;
  virtual void ShowHelp() = 0;
  virtual void ShowLizenz() = 0;
  // The input box: what the player typed, or the default text when cancelled.
  virtual std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) = 0;
  virtual void InfoBox(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
};

class IClock {
 public:
  virtual ~IClock() = default;
  virtual uint32_t MillisecondsOfDayUtc() = 0;
  // A short local date and time for the record tables, without a line break.
  virtual std::string WinStamp() = 0;
};

class ISound {
 public:
  virtual ~ISound() = default;
  // Plays a named system sound in the background; nothing at all when the name has no sound.
  virtual void Play(const std::string& eventName) = 0;
};
