// A hand-written "timetable.conf" (CRLF, as the server sends it) and a
// fixture that loads it with the server clock on Wednesday 2025-01-15, so
// that the file's dates fall in 2025:
//   Wed 01-01 holiday, Sat 01-04, Sun 01-05 (extra trading day of market 3),
//   Fri 01-10, Sat 01-11, Sun 01-12, Mon 01-13, Tue 01-14, Wed 01-15,
//   Mon 02-10, Tue 02-11.
#pragma once

#include <string>

#include "reference_fixture.h"
#include "store/reference/timetable.h"

namespace reftest {

inline const char kTimetableFile[] =
    "; trading timetable\r\n"
    "[Sessions]\r\n"
    "3=0930-1200,1300-1600\r\n"
    "1=0915-1200,1300-1630,1715-0300\r\n"
    "6=0915-1200,1300-1630HSI,1715-0300HSI,0900-1600MCH\r\n"
    "14=0930-1600\r\n"
    "39=0900-1700\r\n"
    "40=1715-0300\r\n"
    "41=0900-0900\r\n"
    "\r\n"
    "[Holidays]\r\n"
    "3=0101,0210HSI,0211 Two Words\r\n"
    "1=0101\r\n"
    "14=0101\r\n"
    "6=0101\r\n"
    "\r\n"
    "[DayStart]\r\n"
    "# night sessions open the next trading day\r\n"
    "6=-480HSI,0MCH\r\n"
    "1=-480\r\n"
    "\r\n"
    "[Weekend]\r\n"
    "Sat=39\r\n"
    "Sun=\r\n"
    "\r\n"
    "[ExtraDays]\r\n"
    "# extra trading days\r\n"
    "3=0105,0101XYZ\r\n";

class TimetableFixture : public ReferenceFixture {
 protected:
  void SetUp() override {
    ReferenceFixture::SetUp();
    SetUserNow(CTimeKey(2025, 1, 15, 10, 0, 0));
    WriteFile("timetable.conf", kTimetableFile);
    ASSERT_TRUE(timetable.Load());
  }

  // The server clock for a user time: server time = user time + the setting.
  void SetUserNow(const CTimeKey& user) {
    CTimeKey server = user;
    server.AddSeconds(60 * static_cast<int64_t>(ClockConfig().GetExchangeTimeZoneMinutes()));
    runTime.serverClock.serverTime = server;
    runTime.serverClock.userTime = user;
  }

  static CTimeKey K(int y, int mo, int d, int h = 0, int mi = 0) { return CTimeKey(y, mo, d, h, mi, 0); }

  CTimetable timetable;
};

}  // namespace reftest
