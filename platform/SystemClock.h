// The system clock: the time of day in UTC that seeds the generator, and the local stamp of a won game.
#pragma once

#include "platform/Services.h"

#include <cstdint>
#include <string>

class SystemClock : public IClock {
 public:
  uint32_t MillisecondsOfDayUtc() override;
  std::string WinStamp() override;
};

// "dd.mm.yyyy hh:mm", the stamp a won game is listed with.
std::string FormatWinStamp(int year, int month, int day, int hour, int minute);
