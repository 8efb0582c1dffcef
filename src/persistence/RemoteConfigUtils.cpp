/*
 * Turns separator-delimited text into numbers. Split cuts the text into views, ReadFloat and
 * ReadInt each convert one part and log the whole text when that fails, and the list functions run
 * them over the parts in order. The ParseDynamic functions replace a failed part by 0, so
 * positions in the result match positions in the text. Nothing is kept between calls, and the
 * views point into the caller's text, which must outlive them.
 */
#include "persistence/RemoteConfigUtils.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"

namespace Tavrix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Moves the ends of the view without copying; all-blank text ends up empty. The readers need this
// because std::from_chars does not skip leading blanks, and a trailing one would fail their end
// check.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

void LogParseError(std::string_view variableString) {
    Platform::Log::Error("Error, parsing variable string : ", variableString);
}

}  // namespace

std::vector<std::string_view> RemoteConfigUtils::Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    if (Trim(text).empty()) return parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            // The rest after the last separator is a part even when it is empty: "1_2_" gives "1",
            // "2" and "".
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::optional<float> RemoteConfigUtils::ReadFloat(std::string_view part, std::string_view variableString) {
    std::string_view s = Trim(part);
    float value = 0.f;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // The end check rejects "1.5x", where from_chars stops early without an error. The finite
    // check is needed because from_chars accepts "inf" and "nan" as floats.
    if (s.empty() || ec != std::errc() || end != last || !std::isfinite(value)) {
        LogParseError(variableString);
        return std::nullopt;
    }
    return value;
}

std::optional<int> RemoteConfigUtils::ReadInt(std::string_view part, std::string_view variableString) {
    std::string_view s = Trim(part);
    int value = 0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // "12" returns here. "12.7" stops at the point and "3000000000" overflows, so both go on to
    // the second reading.
    if (!s.empty() && ec == std::errc() && end == last) return value;

    // Not a plain integer: a number with a fraction is truncated (with a note in the log), anything else is bad.
    double real = 0.0;
    auto [realEnd, realEc] = std::from_chars(first, last, real);
    // The cast below truncates toward zero, so the bounds lie one beyond the int range and are
    // themselves excluded. With a 32-bit int, 2147483647.9 passes and becomes 2147483647, while
    // 2147483648 is refused; casting it would be undefined.
    if (s.empty() || realEc != std::errc() || realEnd != last || !std::isfinite(real) ||
        real <= static_cast<double>(std::numeric_limits<int>::min()) - 1.0 ||
        real >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0) {
        LogParseError(variableString);
        return std::nullopt;
    }
    Platform::Log::Error("Error, parsing variable string : ", variableString, " (", s, " is not a whole number; using ",
                         static_cast<int>(real), ")");
    return static_cast<int>(real);
}

std::vector<std::optional<float>> RemoteConfigUtils::TryParseFloats(const std::string& variableString, char separator) {
    std::vector<std::optional<float>> out;
    for (std::string_view part : Split(variableString, separator)) out.push_back(ReadFloat(part, variableString));
    return out;
}

std::vector<std::optional<int>> RemoteConfigUtils::TryParseInts(const std::string& variableString, char separator) {
    std::vector<std::optional<int>> out;
    for (std::string_view part : Split(variableString, separator)) out.push_back(ReadInt(part, variableString));
    return out;
}

float RemoteConfigUtils::ParseDynamicFloat(const std::string& variableString, int index, char separator) {
    auto parts = Split(variableString, separator);
    // Blank text has no parts, so even index 0 ends here. Negative indexes must be caught before
    // the cast to an unsigned type.
    if (index < 0 || index >= static_cast<int>(parts.size())) {
        Platform::Log::Error("Error, can't load intex ", index, " for variable string : ", variableString);
        return 0.f;
    }
    return ReadFloat(parts[static_cast<std::size_t>(index)], variableString).value_or(0.f);
}

std::vector<float> RemoteConfigUtils::ParseDynamicFloatIntoList(const std::string& variableString, char separator) {
    std::vector<float> out;
    for (const auto& v : TryParseFloats(variableString, separator)) out.push_back(v.value_or(0.f));
    return out;
}

std::vector<int> RemoteConfigUtils::ParseDynamicIntIntoList(const std::string& variableString, char separator) {
    std::vector<int> out;
    for (const auto& v : TryParseInts(variableString, separator)) out.push_back(v.value_or(0));
    return out;
}

std::vector<std::vector<int>> RemoteConfigUtils::ParseDynamicIntIntoBidimentionalList(const std::string& variableString,
                                                                                      char separator,
                                                                                      char secondSeparator) {
    std::vector<std::vector<int>> out;
    for (std::string_view batch : Split(variableString, separator)) {
        std::vector<int> row;
        // An empty batch still adds an empty row, so "1.2__3" gives [[1, 2], [], [3]] with '_' and
        // '.'. An empty part inside a batch is logged and reads 0.
        for (std::string_view part : Split(batch, secondSeparator)) {
            row.push_back(ReadInt(part, variableString).value_or(0));
        }
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace Tavrix
