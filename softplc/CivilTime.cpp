/*
 * Converts a DeviceClock's calendar fields to seconds since 1970-01-01 and back, using
 * std::chrono's civil calendar with the count treated as UTC, so no time-zone offset or daylight
 * shift ever enters. IsValidClock checks a clock's range, and LocalWallSeconds brings the PC's
 * local time onto the same scale.
 */
#include "softplc/CivilTime.h"

#include <chrono>
#include <ctime>

namespace softplc {

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// The date is built without validation. A day such as 31 February gives a year_month_day whose
// ok() is false, which IsValidClock tests.
year_month_day Date(const DeviceClock& c) {
    return year_month_day{year{c.year}, month{static_cast<unsigned>(c.month)},
                          day{static_cast<unsigned>(c.day)}};
}

}  // namespace

int64_t SecondsFromCivil(const DeviceClock& c) {
    const auto days = sys_days{Date(c)}.time_since_epoch().count();
    // For example, 1970-01-02 12:00:30 gives 1 × 86400 + 43200 + 30 = 129630.
    return static_cast<int64_t>(days) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
}

DeviceClock CivilFromSeconds(int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds at{std::chrono::seconds{seconds}};
    // floor rounds toward the earlier day for negative counts: −1 gives 1969-12-31 with 23:59:59
    // left over.
    const sys_days date = floor<days>(at);
    const year_month_day ymd{date};
    const hh_mm_ss time{at - date};
    DeviceClock c;
    c.year = static_cast<int>(ymd.year());
    c.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    c.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    c.hour = static_cast<int>(time.hours().count());
    c.minute = static_cast<int>(time.minutes().count());
    c.second = static_cast<int>(time.seconds().count());
    return c;
}

bool IsValidClock(const DeviceClock& c) {
    // The year is tested first because year_month_day::ok() accepts years far outside 1970..2099.
    if (c.year < 1970 || c.year > 2099) return false;
    if (!Date(c).ok()) return false;
    return c.hour >= 0 && c.hour < 24 && c.minute >= 0 && c.minute < 60 && c.second >= 0 &&
           c.second < 60;
}

int64_t LocalWallSeconds() {
    // The PC's local wall time, taken as if it were UTC: the PLC clock knows no time zone.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DeviceClock c;
    c.year = local.tm_year + 1900;
    c.month = local.tm_mon + 1;
    c.day = local.tm_mday;
    c.hour = local.tm_hour;
    c.minute = local.tm_min;
    // tm_sec may be 60 during a leap second, which IsValidClock and the PLC clock would reject.
    c.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
    return SecondsFromCivil(c);
}

}  // namespace softplc
