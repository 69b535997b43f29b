#include "platform/dos_file.h"

#include <gtest/gtest.h>

#include <ctime>

// Date and time are local time with the calendar's own numbering (month
// 1-12, four-digit year).  Read twice around the host clock so that a
// change of second in between does not fail the test.
TEST(DosClock, DateAndTimeAreLocalTime) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        time_t before = time(nullptr);
        DosDate date = dos_get_date();
        DosTime now = dos_get_time();
        if (time(nullptr) != before) continue;
        struct tm tm {};
        localtime_r(&before, &tm);
        EXPECT_EQ(date.year, tm.tm_year + 1900);
        EXPECT_EQ(date.month, tm.tm_mon + 1);
        EXPECT_EQ(date.day, tm.tm_mday);
        EXPECT_EQ(now.hour, tm.tm_hour);
        EXPECT_EQ(now.minute, tm.tm_min);
        EXPECT_EQ(now.second, tm.tm_sec);
        EXPECT_GE(now.hundredths, 0);
        EXPECT_LE(now.hundredths, 99);
        return;
    }
    FAIL() << "clock kept moving";
}

TEST(DosClock, StartupClockIsTakenOnce) {
    uint16_t first = dos_startup_clock();
    struct timespec pause {
        0, 120 * 1000 * 1000
    }; // longer than two ticks
    nanosleep(&pause, nullptr);
    EXPECT_EQ(dos_startup_clock(), first);
}
