#pragma once
// The command line of `tavrix`. Every option a player may give, parsed into Options; bad input gets a clear
// message and exit code 2, never a crash.
#include <optional>
#include <string>
#include <vector>

namespace Tavrix::App {

struct Options {
    bool headless = false;
    bool autoplay = false;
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
    bool fpsReport = false;
    bool printSave = false;
    bool demo = false;
    std::string logLevel;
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
