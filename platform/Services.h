// Small services of the platform behind interfaces, so tests can script them: the clock and named sounds.
#pragma once

#include <cstdint>
#include <string>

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
