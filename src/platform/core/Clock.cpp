/*
 * Turns calendar fields into a count of milliseconds from 1970-01-01 and back, and supplies the
 * current time from the system or a simulated clock. Building a value goes through DaysFromCivil;
 * the date getters go back through CivilFromDays, after a floor division splits day from time of
 * day. Now, SetSimulated, UseSystemClock and Advance share one static state, and simulated time
 * runs on from the moment SetSimulated was called.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/core/Time.h"

namespace Tavrix::Platform {
namespace {

// Days from 1970-01-01 to a civil date (Howard Hinnant's algorithm), so no time zone is ever involved.
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day falls at the end of its year and shifts no later
    // month.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days; 719468 moves day zero from 0000-03-01 to 1970-01-01.
    return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    int year;
    unsigned month, day;
};

// Inverse of DaysFromCivil, with the same March-based years.
Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days so that the last day of a leap year doesn't spill into
    // the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int y = static_cast<int>(yoe) + static_cast<int>(era) * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so they get one added back.
    return {y + (m <= 2), m, d};
}

constexpr std::int64_t kMsPerDay = 86400000;

// Rounds down where plain division rounds toward zero: -1 ms gives day -1, so times before 1970
// keep a time of day from 0 up.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct ClockState {
    bool simulated = false;
    DateTime start;
    double startRealtime = 0;
    double advanced = 0;
};

// Constructed on first use, so it doesn't depend on static initialisation order between source
// files.
ClockState& State() {
    static ClockState s;
    return s;
}

}  // namespace

// Ranges aren't checked: a day past the month's end runs into the next month, which Parse relies
// on.
DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return DateTime(days * kMsPerDay + ((hour * 60LL + minute) * 60LL + second) * 1000LL);
}

std::optional<DateTime> DateTime::Parse(std::string_view iso) {
    // Fixed-width fields of digits only: a sign, a space or a missing digit is not a date-time.
    auto number = [&](std::size_t at, std::size_t width, int& out) {
        if (at + width > iso.size()) return false;
        out = 0;
        for (std::size_t i = at; i < at + width; ++i) {
            if (iso[i] < '0' || iso[i] > '9') return false;
            out = out * 10 + (iso[i] - '0');
        }
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The size test must come before iso[4] and iso[7] are read.
    if (!number(0, 4, y) || iso.size() < 10 || iso[4] != '-' || !number(5, 2, mo) || iso[7] != '-' || !number(8, 2, d))
        return std::nullopt;
    std::string_view rest = iso.substr(10);
    if (!rest.empty()) {
        if (rest[0] != 'T' && rest[0] != ' ') return std::nullopt;
        if (!number(11, 2, h) || iso.size() < 16 || iso[13] != ':' || !number(14, 2, mi)) return std::nullopt;
        std::string_view tail = iso.substr(16);
        if (!tail.empty() && tail[0] == ':') {
            if (!number(17, 2, s)) return std::nullopt;
            // number has proved two digits follow the colon, so three characters are there to
            // drop.
            tail = tail.substr(3);
        }
        if (!tail.empty() && tail[0] == '.') {
            size_t i = 1;
            while (i < tail.size() && tail[i] >= '0' && tail[i] <= '9') ++i;
            // Fraction digits are skipped, not stored.
            tail = tail.substr(i);
        }
        // Z is dropped without shifting the time; an offset such as +02:00 stays in the tail and
        // is refused.
        if (tail == "Z") tail = {};
        if (!tail.empty()) return std::nullopt;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    DateTime result = FromParts(y, mo, d, h, mi, s);
    // 2023-02-31 becomes 3 March, and 3 differs from 31.
    if (result.Day() != d) return std::nullopt;  // 31 February and the like
    return result;
}

int DateTime::Year() const { return CivilFromDays(FloorDiv(ms, kMsPerDay)).year; }
int DateTime::Month() const { return static_cast<int>(CivilFromDays(FloorDiv(ms, kMsPerDay)).month); }
int DateTime::Day() const { return static_cast<int>(CivilFromDays(FloorDiv(ms, kMsPerDay)).day); }
int DateTime::Hour() const { return static_cast<int>((ms - FloorDiv(ms, kMsPerDay) * kMsPerDay) / 3600000); }
int DateTime::Minute() const { return static_cast<int>((ms - FloorDiv(ms, kMsPerDay) * kMsPerDay) / 60000 % 60); }
int DateTime::Second() const { return static_cast<int>((ms - FloorDiv(ms, kMsPerDay) * kMsPerDay) / 1000 % 60); }
int DateTime::DayOfWeek() const {
    std::int64_t days = FloorDiv(ms, kMsPerDay);
    return static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
}
DateTime DateTime::Date() const { return DateTime(FloorDiv(ms, kMsPerDay) * kMsPerDay); }

std::string DateTime::ToIso() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(), Second());
    return buf;
}

std::string FormatRemaining(DateTime deadline, DateTime now) {
    const std::int64_t ms = deadline.Milliseconds() - now.Milliseconds();
    // A passed deadline shows 00:00:00; hours don't wrap at 24, so 90000 s gives 25:00:00.
    const std::int64_t seconds = ms > 0 ? ms / 1000 : 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buf;
}

DateTime Clock::Now() {
    auto& s = State();
    if (s.simulated) {
        return s.start.AddSeconds(Time::realtimeSinceStartup() - s.startRealtime + s.advanced);
    }
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto msPart = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // The local wall-clock fields are stored as they read, with no zone kept, so the getters
    // return local time.
    return DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               local.tm_sec)
        .AddSeconds(msPart / 1000.0);
}

void Clock::SetSimulated(DateTime start) {
    auto& s = State();
    s.simulated = true;
    s.start = start;
    // Now measures elapsed time from this reading, so it must be taken together with start.
    s.startRealtime = Time::realtimeSinceStartup();
    s.advanced = 0;
}

void Clock::UseSystemClock() { State().simulated = false; }
bool Clock::IsSimulated() { return State().simulated; }
// Shows in Now only while simulated; SetSimulated resets the sum to zero.
void Clock::Advance(double seconds) { State().advanced += seconds; }

}  // namespace Tavrix::Platform
