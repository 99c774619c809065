// Small services of the platform behind interfaces, so tests can script them: clock, sounds, file dialog terms.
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

// A common open or save file dialog. Filter is written "Description|*.ext" and shown the Qt way; DefaultExt is
// appended (with its dot) to a chosen name that has no extension.
struct FileDialogRequest {
  std::string Title;
  std::string Filter;
  std::string DefaultExt;
  std::string FileName;  // proposed name
  bool MustExist = false;
};
