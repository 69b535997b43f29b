#include "platform/dos_file.h"

#include <gtest/gtest.h>

#include <ctime>

// Date and time are local time with the calendar's own numbering (month
// 1-12, four-digit year).  The DOS clock reads CLOCK_REALTIME, so the test
// reads that same clock before and after it: each reading of the DOS clock
// must be the local time of a second between the two (time() would not do,
// as it reads a coarser clock that lags by up to a timer tick).
namespace {

bool dateIsOf(const DosDate& date, time_t secs) {
    struct tm tm {};
    localtime_r(&secs, &tm);
    return date.year == tm.tm_year + 1900 && date.month == tm.tm_mon + 1 && date.day == tm.tm_mday;
}

bool timeIsOf(const DosTime& time, time_t secs) {
    struct tm tm {};
    localtime_r(&secs, &tm);
    return time.hour == tm.tm_hour && time.minute == tm.tm_min && time.second == tm.tm_sec;
}

time_t realtimeSeconds() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
}

} // namespace

TEST(DosClock, DateAndTimeAreLocalTime) {
    time_t before = realtimeSeconds();
    DosDate date = dos_get_date();
    DosTime now = dos_get_time();
    time_t after = realtimeSeconds();
    bool dateMatches = false;
    bool timeMatches = false;
    for (time_t secs = before; secs <= after; ++secs) {
        dateMatches = dateMatches || dateIsOf(date, secs);
        timeMatches = timeMatches || timeIsOf(now, secs);
    }
    EXPECT_TRUE(dateMatches) << date.year << "-" << date.month << "-" << date.day << " read between " << before
                             << " and " << after;
    EXPECT_TRUE(timeMatches) << now.hour << ":" << now.minute << ":" << now.second << " read between " << before
                             << " and " << after;
    EXPECT_GE(now.hundredths, 0);
    EXPECT_LE(now.hundredths, 99);
}

TEST(DosClock, StartupClockIsTakenOnce) {
    uint16_t first = dos_startup_clock();
    struct timespec pause {
        0, 120 * 1000 * 1000
    }; // longer than two ticks
    nanosleep(&pause, nullptr);
    EXPECT_EQ(dos_startup_clock(), first);
}
