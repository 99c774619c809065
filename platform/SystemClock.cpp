// The system clock through Qt's date and time.
#include "platform/SystemClock.h"

#include <QDateTime>

#include <cstdio>

uint32_t SystemClock::MillisecondsOfDayUtc() {
  // At most 86,399,999, which fits in 32 bits with room to spare.
  return static_cast<uint32_t>(QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay());
}

std::string SystemClock::WinStamp() {
  // The clock is read once, so date and time belong together even when midnight passes between the
  // calls below.
  const QDateTime now = QDateTime::currentDateTime();
  return FormatWinStamp(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                        now.time().minute());
}

std::string FormatWinStamp(int year, int month, int day, int hour, int minute) {
  char buf[80];
  // 5 March 2024, 7:09 gives "05.03.2024 07:09". Five ints of up to 11 characters each with their
  // separators still fit the buffer.
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", day, month, year, hour, minute);
  return buf;
}
