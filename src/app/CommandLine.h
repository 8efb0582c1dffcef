#pragma once
// The command line of `tavrix`. Every option a player may give, parsed into Options; bad input gets a clear
// message and exit code 2, never a crash.
#include <optional>
#include <string>
#include <vector>

namespace Tavrix::App {

// How the built-in player plays: a careful one brakes for every hazard that will cross its path, an average one
// reacts late now and then, a reckless one never brakes for hazards. With `videos` it accepts every rewarded offer.
enum class AutopilotStyle { Careful, Average, Reckless };
struct AutopilotPlan {
    AutopilotStyle style = AutopilotStyle::Careful;
    bool takesVideos = false;
    // A player who watches only now and then: the first revive offer of each level is declined and the level
    // restarts from the game-over screen; a crash in that attempt is revived (other videos as with takesVideos).
    bool declinesFirstReviveOfLevel = false;
};
// "careful", "average" or "reckless", optionally followed by ",videos" or ",some-videos"; nothing for anything else.
std::optional<AutopilotPlan> ParseAutopilotPlan(const std::string& text);
const char* AutopilotStyleName(AutopilotStyle style);

// Above this a headless run spends its time on frames far shorter than any physics step or game timer needs, and a
// level stalls for minutes.
inline constexpr int kMaxFps = 1000;

struct Options {
    bool headless = false;
    bool autoplay = false;  // also set by --autopilot
    AutopilotPlan autopilot;
    std::string inputFile;
    std::optional<int> levels;
    std::optional<long long> frames;
    std::optional<double> seconds;
    std::optional<unsigned long long> seed;
    std::string dataDir;
    std::string remoteConfig;
    std::string ads;
    std::string clock;
    std::optional<int> fps;
    std::string screenshot;
    std::optional<std::pair<int, int>> windowSize;  // width and height in points
    std::string galleryDir;
    bool fpsReport = false;
    bool printSave = false;
    bool demo = false;
    std::string logLevel;
    std::string levelReport;  // a file for one JSON line of figures per finished level
    std::string balanceDir;   // the balance report's folder: a game per autopilot style is played there
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was good
    bool ok() const { return error.empty(); }
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace Tavrix::App
