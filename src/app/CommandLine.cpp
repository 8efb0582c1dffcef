/*
 * Turns the program's arguments into an options structure or an error message. Two tables drive
 * it: one maps plain flags to the booleans they set, the other maps options with a value to a
 * setter and a phrase saying what is expected. The loop splits off an inline value, looks the name
 * up, and runs the setter, returning at the first problem. Rules about combined options are
 * checked after the loop, so the order of arguments does not matter to them. The autopilot style
 * has its own parser, which one of the setters uses.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace Tavrix::App {
namespace {

// Accepts the text only if the whole of it is a number. Floating-point types go through stod, the
// others through from_chars.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    if (text.empty()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        try {
            std::size_t used = 0;
            double v = std::stod(text, &used);
            // stod stops at the first character it cannot use, so "5s" gives used = 1 against a
            // size of 2 and is refused. It also reads "inf" and "nan", which the finite test turns
            // away.
            if (used != text.size() || !std::isfinite(v)) return false;
            out = static_cast<T>(v);
            return true;
        } catch (...) {
            // stod throws both for text that is no number and for one out of range; either counts
            // as a failed parse.
            return false;
        }
    } else {
        // from_chars reports overflow as an error and accepts no leading space or plus sign. The
        // end test refuses "12x", where reading stops at the x.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }
}

}  // namespace

// Reads a style with an optional suffix: "reckless,some-videos" gives the reckless style, videos
// taken, and the first revive of a level declined. Case matters, and unknown text gives nullopt.
std::optional<AutopilotPlan> ParseAutopilotPlan(const std::string& text) {
    AutopilotPlan plan;
    std::string style = text;
    // Splits at the first comma and compares all that follows, so "careful,videos,videos" fails
    // because "videos,videos" is neither suffix.
    if (auto comma = text.find(','); comma != std::string::npos) {
        const std::string videos = text.substr(comma + 1);
        if (videos != "videos" && videos != "some-videos") return std::nullopt;
        plan.takesVideos = true;
        plan.declinesFirstReviveOfLevel = videos == "some-videos";
        style = text.substr(0, comma);
    }
    if (style == "careful") {
        plan.style = AutopilotStyle::Careful;
    } else if (style == "average") {
        plan.style = AutopilotStyle::Average;
    } else if (style == "reckless") {
        plan.style = AutopilotStyle::Reckless;
    } else {
        return std::nullopt;
    }
    return plan;
}

// Gives the bare style word that ParseAutopilotPlan reads, without the video suffix. Careful
// leaves the switch and shares the final return with values outside the enumeration. With no
// default case, compilers can warn when a new style is not handled.
const char* AutopilotStyleName(AutopilotStyle style) {
    switch (style) {
        case AutopilotStyle::Average: return "average";
        case AutopilotStyle::Reckless: return "reckless";
        case AutopilotStyle::Careful: break;
    }
    return "careful";
}

// Written by hand, apart from the tables in ParseCommandLine; an option added there has to be
// added here too.
std::string UsageText() {
    return "usage: tavrix [options]\n"
           "  --headless            run without a window or sound, on a simulated clock\n"
           "  --autoplay            let the built-in autopilot play (a careful player)\n"
           "  --autopilot STYLE     the autopilot plays as careful, average or reckless; STYLE,videos also\n"
           "                        accepts every rewarded video offered, STYLE,some-videos declines the\n"
           "                        first revive of each level\n"
           "  --input FILE          play the scripted input in FILE (holds and presses by time)\n"
           "  --levels N            stop after N completed levels\n"
           "  --frames N            stop after N frames\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --seed N              seed every random draw with N\n"
           "  --data-dir DIR        where the save, the log and analytics live (default $XDG_DATA_HOME/tavrix)\n"
           "  --remote-config SRC   remote configuration: a JSON file or an http(s) URL\n"
           "  --ads SPEC            ad service settings: fill=F,seconds=S,order=reward-first|close-first\n"
           "  --clock ISO-8601      the local date-time a headless run starts at\n"
           "  --fps N               frames per second, 1 to 1000 (simulated frame time when headless)\n"
           "  --screenshot FILE     render one frame offscreen to a PNG and exit\n"
           "  --size WxH            the window's size in points (default 540x960, a phone held upright)\n"
           "  --gallery DIR         play a scripted session offscreen and write a picture of every stage into\n"
           "                        DIR, with DIR/index.html showing them side by side\n"
           "  --fps-report          print frame-time percentiles on exit\n"
           "  --print-save          print every stored key and exit\n"
           "  --demo                the backend demo scene\n"
           "  --log-level LEVEL     info, error or off (what reaches the terminal)\n"
           "  --level-report FILE   write one JSON line of figures per finished level to FILE\n"
           "  --balance DIR         with --levels N [--seed S]: play the first N levels headless once per autopilot\n"
           "                        style, side by side, and write DIR/balance.csv and DIR/balance.svg\n"
           "  --help                this text\n";
}

// On an error the options read so far stay set in the result, so the caller must look at the error
// before using them. When an option with a value is repeated, the last one wins.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    using Setter = std::function<bool(const std::string&)>;
    // The pointers, like the references held by the setters below, lead into result.options, so
    // both tables are valid only while result lives.
    const std::map<std::string, bool*> flags = {
        {"--headless", &o.headless}, {"--autoplay", &o.autoplay}, {"--fps-report", &o.fpsReport},
        {"--print-save", &o.printSave}, {"--demo", &o.demo},         {"--help", &o.help},
    };
    // Builds a setter for an optional number. Its type is taken from the field, so the same code
    // serves whole numbers and seconds. The value is parsed into a local first, so a refused one
    // such as "0" or "-3" leaves the field untouched.
    auto positive = [](auto& field, const char* what) {
        return [&field, what](const std::string& v) {
            std::remove_reference_t<decltype(*field)> n{};
            if (!ParseNumber(v, n) || n <= 0) return false;
            (void)what;
            field = n;
            return true;
        };
    };
    // Refusing empty text makes "--input=" an error, and lets an empty balanceDir below mean that
    // the option was not given.
    auto text = [](std::string& field) {
        return [&field](const std::string& v) {
            if (v.empty()) return false;
            field = v;
            return true;
        };
    };
    const std::map<std::string, std::pair<Setter, const char*>> valued = {
        {"--input", {text(o.inputFile), "a file name"}},
        {"--levels", {positive(o.levels, "levels"), "a whole number above 0"}},
        {"--frames", {positive(o.frames, "frames"), "a whole number above 0"}},
        {"--seconds", {positive(o.seconds, "seconds"), "a number of seconds above 0"}},
        {"--seed",
         {[&o](const std::string& v) {
              // Unsigned, so "-1" fails to parse, while 0 is a valid seed, which is why positive()
              // is not used here.
              unsigned long long n = 0;
              if (!ParseNumber(v, n)) return false;
              o.seed = n;
              return true;
          },
          "a whole number of 0 or more"}},
        {"--autopilot",
         {[&o](const std::string& v) {
              auto plan = ParseAutopilotPlan(v);
              if (!plan) return false;
              o.autopilot = *plan;
              // Naming a style also switches the autopilot on, so --autoplay is not needed beside
              // it.
              o.autoplay = true;
              return true;
          },
          "careful, average or reckless, optionally followed by ,videos or ,some-videos"}},
        {"--data-dir", {text(o.dataDir), "a directory"}},
        {"--remote-config", {text(o.remoteConfig), "a JSON file or an http(s) URL"}},
        {"--ads", {text(o.ads), "fill=F,seconds=S,order=reward-first|close-first"}},
        {"--clock", {text(o.clock), "a date-time such as 2026-12-23T10:00:00"}},
        {"--fps",
         {[&o](const std::string& v) {
              int n = 0;
              // The expected-value phrase below and the usage text spell this limit out, so they
              // have to change along with kMaxFps.
              if (!ParseNumber(v, n) || n < 1 || n > kMaxFps) return false;
              o.fps = n;
              return true;
          },
          "a whole number from 1 to 1000"}},
        {"--screenshot", {text(o.screenshot), "a PNG file name"}},
        {"--gallery", {text(o.galleryDir), "a directory"}},
        {"--size",
         {[&o](const std::string& v) {
              const auto x = v.find('x');
              int w = 0, h = 0;
              // The missing x is tested first, because substr(x + 1) would otherwise wrap round to
              // the start of the text. "960x540" gives 960 and 540; "1x2x3" fails, as "2x3" is no
              // number.
              if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
                  w < 64 || h < 64 || w > 8192 || h > 8192) {
                  return false;
              }
              o.windowSize = std::pair{w, h};
              return true;
          },
          "a width and height such as 960x540, each from 64 to 8192"}},
        {"--level-report", {text(o.levelReport), "a file name"}},
        {"--balance", {text(o.balanceDir), "a directory"}},
        {"--log-level",
         {[&o](const std::string& v) {
              if (v != "info" && v != "error" && v != "off") return false;
              o.logLevel = v;
              return true;
          },
          "info, error or off"}},
    };

    // Holds option names without their inline values, for the check against the list allowed with
    // --balance.
    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasInlineValue = false;
        // Splits at the first equals sign, so the value may hold more of them: "--ads=fill=0.5"
        // gives "--ads" and "fill=0.5". Arguments that do not begin with two dashes stay whole.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        given.insert(arg);
        if (auto f = flags.find(arg); f != flags.end()) {
            // An inline value on a flag is refused instead of dropped, so "--headless=no" cannot
            // switch headless on.
            if (hasInlineValue) {
                result.error = "option " + arg + " takes no value";
                return result;
            }
            *f->second = true;
            continue;
        }
        auto v = valued.find(arg);
        if (v == valued.end()) {
            // Quotes the argument as typed, including any inline value. Stray words without dashes
            // end up here as well.
            result.error = "unknown option '" + args[i] + "' (try --help)";
            return result;
        }
        if (!hasInlineValue) {
            if (i + 1 >= args.size()) {
                result.error = "option " + arg + " needs a value: " + v->second.second;
                return result;
            }
            // Takes the next argument whatever it looks like and steps past it: "--input
            // --headless" makes "--headless" the file name, and the flag is not set.
            value = args[++i];
        }
        if (!v->second.first(value)) {
            result.error = "option " + arg + " got '" + value + "'; expected " + v->second.second;
            return result;
        }
    }
    if (!o.balanceDir.empty()) {
        // The balance report runs games of its own, each with its own autopilot, data folder and report file.
        const std::set<std::string> allowed = {"--balance", "--levels", "--seed", "--log-level", "--headless"};
        // The set is sorted, so with several unsuitable options the message names the first in
        // sort order, not the first typed.
        for (const std::string& option : given) {
            if (!allowed.contains(option)) {
                result.error = "option " + option + " cannot be combined with --balance (it plays games of its own)";
                return result;
            }
        }
        // RunBalance dereferences levels without a test of its own, so this check must stay ahead
        // of it.
        if (!o.levels) {
            result.error = "option --balance needs --levels N: how many levels each style plays";
            return result;
        }
    }
    return result;
}

}  // namespace Tavrix::App
