#include "platform/input/InputScript.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Tavrix::Platform {
namespace {

struct Token {
    std::string_view text;
    std::size_t offset;
};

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

bool ParseNumber(std::string_view text, double& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc{} && ptr == last && std::isfinite(out);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

class LineParser {
public:
    LineParser(std::string_view cmd, const std::vector<Token>& tokens) : command(cmd), tokens(tokens) {}
    std::string error;

    bool Time(std::size_t index, double& out) {
        std::string_view t = tokens[index].text;
        if (!ParseNumber(t, out)) return Fail("'" + std::string(t) + "' is not a time in seconds");
        if (out < 0.0) return Fail("time " + std::string(t) + " is before the start of the run");
        return true;
    }
    bool Position(std::size_t index, Vec2& out) {
        double x = 0, y = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            std::string_view t = tokens[index + k].text;
            if (!ParseNumber(t, k == 0 ? x : y))
                return Fail("'" + std::string(t) + "' is not a screen position in pixels");
        }
        out = {static_cast<float>(x), static_cast<float>(y)};
        return true;
    }
    bool Ordered(std::size_t startIndex, std::size_t endIndex, double start, double end) {
        if (end > start) return true;
        return Fail(std::string(command) + " must end after it starts (" + std::string(tokens[startIndex].text) +
                    " s to " + std::string(tokens[endIndex].text) + " s)");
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
            ok = p.Fail("unknown command '" + std::string(cmd) + "' (expected hold, tap, press or drag)");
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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot read the input script (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

}  // namespace Tavrix::Platform
