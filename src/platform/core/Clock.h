#pragma once
// Local wall-clock date-time. Game logic never reads the system clock directly: it asks Clock, which in headless
// runs and tests starts at a settable moment and advances with simulated real time, so 24-hour rules are testable.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tavrix::Platform {

// A local date-time (no time zone), to the millisecond.
class DateTime {
public:
    constexpr DateTime() = default;
    static constexpr DateTime FromMilliseconds(std::int64_t ms) { return DateTime(ms); }
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // "2026-12-23T10:00:00" (a trailing "Z" or fraction is accepted); nullopt when it is not a date-time.
    static std::optional<DateTime> Parse(std::string_view iso);

    std::int64_t Milliseconds() const { return ms; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int DayOfWeek() const;  // 0 = Sunday
    DateTime Date() const;  // midnight of the same day

    DateTime AddSeconds(double seconds) const { return DateTime(ms + static_cast<std::int64_t>(seconds * 1000.0)); }
    DateTime AddHours(double hours) const { return AddSeconds(hours * 3600.0); }
    DateTime AddDays(double days) const { return AddSeconds(days * 86400.0); }
    // Seconds from `other` to this.
    double SecondsSince(const DateTime& other) const { return (ms - other.ms) / 1000.0; }
    double HoursSince(const DateTime& other) const { return SecondsSince(other) / 3600.0; }

    std::string ToIso() const;  // "YYYY-MM-DDTHH:MM:SS"
    auto operator<=>(const DateTime&) const = default;

private:
    constexpr explicit DateTime(std::int64_t milliseconds) : ms(milliseconds) {}
    std::int64_t ms = 0;
};

// A deadline `length` seconds after some moment, seen from `now`: a wall clock that was moved back (by hand or by
// the end of summer time) would otherwise leave it further away than its own length, so it is brought back to
// now + length. A deadline already past stays as it is (its wait is over).
inline DateTime KeepDeadlineWithin(DateTime deadline, DateTime now, double lengthSeconds) {
    const DateTime latest = now.AddSeconds(lengthSeconds);
    return deadline > latest ? latest : deadline;
}

// "HH:MM:SS" of the time from `now` to `deadline`, never negative.
std::string FormatRemaining(DateTime deadline, DateTime now);

class Clock {
public:
    static DateTime Now();
    static int DayOfMonth() { return Now().Day(); }

    // Simulated mode: Now() = start + simulated real time elapsed since the call.
    static void SetSimulated(DateTime start);
    static void UseSystemClock();
    static bool IsSimulated();
    // Moves a simulated clock forward (tests jump a day without running frames).
    static void Advance(double seconds);
};

}  // namespace Tavrix::Platform
