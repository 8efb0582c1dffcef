#include "app/Application.h"

#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>

#include "platform/core/Core.h"

namespace Tavrix::App {

using namespace Platform;

Application::Application(Options o) : options(std::move(o)) {}

std::string Application::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/tavrix";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/tavrix";
    return "tavrix-data";
}

bool Application::PrepareDataDir(std::ostream& err) {
    dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec || !std::filesystem::is_directory(dataDir)) {
        err << "tavrix: cannot use data directory '" << dataDir << "': " << (ec ? ec.message() : "not a directory")
            << "\n";
        return false;
    }
    if (!Log::OpenFile(dataDir + "/tavrix.log")) {
        err << "tavrix: cannot write the log file in '" << dataDir << "'\n";
        return false;
    }
    return true;
}

int Application::Run(std::ostream& out, std::ostream& err) {
    if (options.help) {
        out << UsageText();
        return 0;
    }
    if (!options.logLevel.empty()) {
        LogLevel level;
        Log::ParseLevel(options.logLevel, level);
        Log::SetConsoleLevel(level);
    }
    if (!PrepareDataDir(err)) return 2;
    if (options.seed) Random::InitState(*options.seed);

    if (!options.clock.empty()) {
        auto start = DateTime::Parse(options.clock);
        if (!start) {
            err << "tavrix: --clock got '" << options.clock << "'; expected a date-time such as 2026-12-23T10:00:00\n";
            return 2;
        }
        if (!options.headless) {
            err << "tavrix: --clock is for headless runs (a window follows the real clock)\n";
            return 2;
        }
    }

    if (!options.headless) {
        // The window backend is not part of this build yet: run headless and say so.
        err << "tavrix: no window backend in this build; running headless\n";
        options.headless = true;
    }
    return RunHeadless(out, err);
}

int Application::RunHeadless(std::ostream& out, std::ostream& err) {
    (void)err;
    Engine engine;
    if (!options.clock.empty()) {
        Clock::SetSimulated(*DateTime::Parse(options.clock));
    } else {
        Clock::SetSimulated(Clock::Now());
    }
    const int fps = options.fps.value_or(60);
    const float frameSeconds = 1.f / static_cast<float>(fps);
    long long frameLimit = options.frames.value_or(0);
    double secondsLimit = options.seconds.value_or(0.0);
    if (frameLimit == 0 && secondsLimit == 0.0) secondsLimit = 60.0;

    long long frames = 0;
    while ((frameLimit == 0 || frames < frameLimit) && (secondsLimit == 0.0 || Time::time() < secondsLimit)) {
        engine.RunFrame(frameSeconds);
        ++frames;
    }
    engine.SendApplicationQuit();
    out << "tavrix: headless run of " << frames << " frames, " << std::fixed << std::setprecision(2) << Time::time()
        << " s of game time at " << fps << " fps; data in " << dataDir << "\n";
    return 0;
}

}  // namespace Tavrix::App
