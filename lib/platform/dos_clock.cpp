// Date, time and the start-up clock value.
#include "platform/dos_file.h"

#include <ctime>

namespace {

struct timespec nowLocal(struct tm& tm) {
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    time_t secs = ts.tv_sec;
    ::localtime_r(&secs, &tm);
    return ts;
}

// The BIOS timer counts 1193180 / 65536 (about 18.2) ticks a second from
// midnight; the DOS programs read its low word.
uint16_t biosTicks() {
    struct tm tm {};
    struct timespec ts = nowLocal(tm);
    long long ms = (tm.tm_hour * 3600LL + tm.tm_min * 60LL + tm.tm_sec) * 1000LL + ts.tv_nsec / 1000000;
    return static_cast<uint16_t>(ms * 1193180LL / 65536000LL);
}

// Taken while the program starts, before main.
const uint16_t startupClock = biosTicks();

} // namespace

DosDate dos_get_date() {
    struct tm tm {};
    nowLocal(tm);
    return DosDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

DosTime dos_get_time() {
    struct tm tm {};
    struct timespec ts = nowLocal(tm);
    return DosTime{tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ts.tv_nsec / 10000000)};
}

uint16_t dos_startup_clock() { return startupClock; }
