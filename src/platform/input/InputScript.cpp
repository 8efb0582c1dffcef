/*
 * Turns the text of an input script into a list of commands, or into one message about the first
 * line that cannot be used. Load checks the kind and size of the file, reads it and hands the text
 * to Parse, which cuts it into lines, drops comments, splits the rest into words and has a
 * LineParser check and convert them. A failed check returns false and leaves its message in the
 * LineParser, so Parse adds source and line number in one place. Commands keep the order of the
 * file; nothing here sorts them by time.
 */
#include "platform/input/InputScript.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Tavrix::Platform {
namespace {

struct Token {
    std::string_view text;
    // Where the word starts in its line; press needs it to take the rest of the line as the widget
    // name.
    std::size_t offset;
};

// Splits at spaces and tabs only, and a run of them counts as one gap. A '\r' would stay part of
// the last word, which is why Parse removes it first.
std::vector<Token> Tokenize(std::string_view line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        out.push_back({line.substr(start, i - start), start});
    }
    return out;
}

// Accepts the text only if the whole of it is one finite number. from_chars stops at the first
// character it cannot use, so the test of ptr refuses "1.5s"; isfinite refuses "inf" and "nan",
// which from_chars reads as numbers.
bool ParseNumber(std::string_view text, double& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars does not accept a leading plus sign.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc{} && ptr == last && std::isfinite(out);
}

// What a message may quote of the script: a short excerpt, with anything that is not printable shown as \xNN, so a
// binary file or a line of a megabyte makes a message of one readable line.
std::string Excerpt(std::string_view text) {
    // Counted in bytes of the input: an escaped byte takes four characters, so the result is at
    // most 24 * 4 + 3 = 99 characters long.
    constexpr std::size_t kMaxShown = 24;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kMaxShown; ++i) {
        // Unsigned, as a negative char would be widened and print as more than two hex digits.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    if (text.size() > kMaxShown) out += "...";
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Checks and converts the words of one line. Callers must make sure that the indexes they pass
// exist, as tokens is read without a range check; it is held by reference and has to outlive the
// parser.
class LineParser {
public:
    LineParser(std::string_view cmd, const std::vector<Token>& tokens) : command(cmd), tokens(tokens) {}
    std::string error;

    bool Time(std::size_t index, double& out) {
        std::string_view t = tokens[index].text;
        if (!ParseNumber(t, out)) return Fail("'" + Excerpt(t) + "' is not a time in seconds");
        if (out < 0.0) return Fail("time " + Excerpt(t) + " is before the start of the run");
        return true;
    }
    // Reads two words, x at index and y after it, and writes out only when both are numbers.
    bool Position(std::size_t index, Vec2& out) {
        double x = 0, y = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            std::string_view t = tokens[index + k].text;
            if (!ParseNumber(t, k == 0 ? x : y)) return Fail("'" + Excerpt(t) + "' is not a screen position in pixels");
        }
        out = {static_cast<float>(x), static_cast<float>(y)};
        return true;
    }
    // Equal times are refused too, so the span of a parsed drag is above zero when
    // InputScriptPlayer divides by it.
    bool Ordered(std::size_t startIndex, std::size_t endIndex, double start, double end) {
        if (end > start) return true;
        return Fail(std::string(command) + " must end after it starts (" + Excerpt(tokens[startIndex].text) + " s to " +
                    Excerpt(tokens[endIndex].text) + " s)");
    }
    bool Fail(std::string message) {
        error = std::move(message);
        return false;
    }

private:
    std::string_view command;
    const std::vector<Token>& tokens;
};

}  // namespace

// All or nothing: the first bad line discards the commands read before it. A text without commands
// gives a script with an empty list, not an error.
std::optional<InputScript> InputScript::Parse(std::string_view text, std::string_view sourceName, std::string* error) {
    InputScript script;
    script.source = std::string(sourceName);
    int lineNumber = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto tokens = Tokenize(line);
        if (tokens.empty()) {
            if (end == text.size()) break;
            continue;
        }

        std::string_view cmd = tokens[0].text;
        LineParser p(cmd, tokens);
        InputCommand c;
        c.line = lineNumber;
        const std::size_t args = tokens.size() - 1;
        bool ok = true;
        if (cmd == "hold") {
            c.kind = InputCommand::Kind::Hold;
            if (args != 2 && args != 4) {
                ok = p.Fail("hold takes a start and an end time and optionally a position: hold START END [X Y]");
            } else {
                // The chain stops at the first failure, so that message is the one kept, and
                // Ordered compares only times that were read.
                ok = p.Time(1, c.time) && p.Time(2, c.endTime) && p.Ordered(1, 2, c.time, c.endTime);
                if (ok && args == 4) {
                    ok = p.Position(3, c.position);
                    c.hasPosition = true;
                }
            }
        } else if (cmd == "tap") {
            c.kind = InputCommand::Kind::Tap;
            c.hasPosition = true;
            if (args != 3) {
                ok = p.Fail("tap takes a time and a position: tap TIME X Y");
            } else {
                ok = p.Time(1, c.time) && p.Position(2, c.position);
            }
        } else if (cmd == "press") {
            c.kind = InputCommand::Kind::Press;
            if (args < 2) {
                ok = p.Fail("press takes a time and a widget name: press TIME NAME");
            } else {
                ok = p.Time(1, c.time);
                // For "press 1.5 Start Button" tokens[2] starts at offset 10, and the line from
                // there on is "Start Button".
                c.widget = std::string(Trim(line.substr(tokens[2].offset)));
            }
        } else if (cmd == "drag") {
            c.kind = InputCommand::Kind::Drag;
            c.hasPosition = true;
            if (args != 6) {
                ok = p.Fail("drag takes a start and an end time and two positions: drag START END X1 Y1 X2 Y2");
            } else {
                ok = p.Time(1, c.time) && p.Time(2, c.endTime) && p.Ordered(1, 2, c.time, c.endTime) &&
                     p.Position(3, c.position) && p.Position(5, c.endPosition);
            }
        } else {
            ok = p.Fail("unknown command '" + Excerpt(cmd) + "' (expected hold, tap, press or drag)");
        }
        if (!ok) {
            if (error) *error = std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " + p.error;
            return std::nullopt;
        }
        script.commands.push_back(std::move(c));
        if (end == text.size()) break;
    }
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": cannot read the input script (" + why + ")";
        return std::nullopt;
    };
    // A device, a pipe or a directory is not a script: /dev/zero would be read until memory runs out.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) return fail(ec.message());
    if (std::filesystem::is_directory(status)) return fail("it is a directory");
    if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail(ec.message());
    if (size > kMaxBytes) {
        return fail(std::to_string(size) + " bytes; a script may hold at most " + std::to_string(kMaxBytes) + " bytes");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(std::strerror(errno));
    // Read at most one byte past the limit: a file that grew since it was measured is still refused.
    std::string text(static_cast<std::size_t>(kMaxBytes) + 1, '\0');
    // A file shorter than the buffer puts the stream in a failed state, which is expected here;
    // gcount tells how much arrived.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxBytes) return fail("it grew beyond " + std::to_string(kMaxBytes) + " bytes");
    return Parse(text, path, error);
}

}  // namespace Tavrix::Platform
