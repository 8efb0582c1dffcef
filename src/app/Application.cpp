/*
 * Takes the options to a finished run and an exit code: checks, data directory and log, services
 * and save store, then a game loop with or without a window. Run drives these steps in order, and
 * later ones rely on what earlier ones left: CheckOptions fills dataDir, adSettings and
 * inputScript, ConfigureServices uses the first two, and both loops play the script. A failing
 * step writes its message to err and returns false, which its caller turns into exit code 1 or 2.
 * Help, balance runs and save printing leave before the data directory is created.
 */
#include "app/Application.h"

#include <cstdlib>
#include <fstream>

#include <filesystem>
#include <iomanip>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/Autopilot.h"
#include "app/BalanceRun.h"
#include "app/LevelStatsRecorder.h"
#include "app/RunReporter.h"
#include "content/Content.h"
#include "content/demo/DemoTown.h"
#include "persistence/RemoteConfigLoader.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/backend/sdl/DesktopRunner.h"
#include "platform/core/Core.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputScriptPlayer.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/services/RemoteConfigService.h"
#include "platform/storage/SaveStore.h"

namespace Tavrix::App {

using namespace Platform;

Application::Application(Options o) : options(std::move(o)) {}

// A variable that is set but empty counts as unset. With only HOME=/home/player the result is
// /home/player/.local/share/tavrix; with neither variable it is a folder relative to the working
// directory.
std::string Application::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/tavrix";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/tavrix";
    return "tavrix-data";
}

// Besides checking, this fills the members that later steps read without testing them again. The
// order decides which problem is reported, since the first one found ends the checks.
bool Application::CheckOptions(std::ostream& err) {
    dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::error_code ec;
    // A directory that does not exist yet passes, because PrepareDataDir creates it later. Only an
    // existing path of another kind is refused here.
    if (std::filesystem::exists(dataDir, ec) && !std::filesystem::is_directory(dataDir, ec)) {
        err << "tavrix: cannot use data directory '" << dataDir << "': not a directory\n";
        return false;
    }
    // adSettings is still empty on this path, so Run must return before ConfigureServices, which
    // dereferences it.
    if (options.printSave) return true;  // nothing else is used
    if (!options.clock.empty()) {
        // RunHeadless parses the same text again and dereferences the result unchecked, so it
        // depends on this test.
        if (!DateTime::Parse(options.clock)) {
            err << "tavrix: --clock got '" << options.clock
                << "'; expected a date-time such as 2026-12-23T10:00:00 (month 01-12, a day of that month, hour "
                   "00-23, minutes and seconds 00-59)\n";
            return false;
        }
        if (!options.headless) {
            err << "tavrix: --clock is for headless runs (a window follows the real clock)\n";
            return false;
        }
    }
    std::string adError;
    adSettings = AdSettings::Parse(options.ads, options.headless, adError);
    if (!adSettings) {
        err << "tavrix: --ads: " << adError << "\n";
        return false;
    }
    if (!options.inputFile.empty()) {
        std::string scriptError;
        inputScript = InputScript::Load(options.inputFile, &scriptError);
        if (!inputScript) {
            err << "tavrix: " << scriptError << "\n";
            return false;
        }
    }
    return ReadSettings(err);
}

// Must come before the services, which are given this directory. A directory that already exists
// is no error for create_directories, so repeated launches pass.
bool Application::PrepareDataDir(std::ostream& err) {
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

// Exit code 2 stands for refused options, an unusable data directory, damaged content or an
// unwritable level report; 1 for a save store, window or run result that failed. A balance run
// returns its own code.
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
    // Balance runs branch off before CheckOptions, so dataDir, adSettings and inputScript are not
    // filled for them.
    if (!options.balanceDir.empty()) return RunBalance(options, out, err);
    // Nothing is created or written before every option has been found good.
    if (!CheckOptions(err)) return 2;
    if (options.printSave) return SaveStore::PrintSave(dataDir, out) ? 0 : 1;
    if (!PrepareDataDir(err)) return 2;
    // Seeding comes before the engine is built and the content installed, so random draws made
    // during start-up follow the seed too.
    if (options.seed) Random::InitState(*options.seed);
    if (!ConfigureServices(err)) return 1;

    // A headless run that wants a screenshot still goes through RunWindow, which has something to
    // draw with; RunHeadless does not draw.
    if (!options.headless || !options.screenshot.empty()) return RunWindow(out, err);
    return RunHeadless(out, err);
}

// Settings a player or a build may change without touching code: the house-ad service's application key (eight
// hexadecimal characters). TAVRIX_AD_APP_KEY in the environment wins over assets/settings.json.
bool Application::ReadSettings(std::ostream& err) {
    // With the key in the environment the file is not even opened, so a broken settings.json
    // cannot stop the launch.
    if (const char* key = std::getenv("TAVRIX_AD_APP_KEY"); key && *key) return true;
    const std::string path = AssetsDir() + "/settings.json";
    std::ifstream file(path);
    if (!file) return true;  // no settings file: ads stay off, as the game's log says
    // The false argument turns parse exceptions off; bad text comes back as a discarded value,
    // tested on the next line.
    nlohmann::json doc = nlohmann::json::parse(file, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        err << "tavrix: " << path << ": not a JSON object\n";
        return false;
    }
    if (auto it = doc.find("adApplicationKey"); it != doc.end()) {
        // The is_string test must stay first, because get<std::string> throws on a number or any
        // other type. A seven-character text fails on its length, and eight characters with a "g"
        // among them fail on the last test.
        const bool hex8 = it->is_string() && it->get<std::string>().size() == 8 &&
                          it->get<std::string>().find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (!hex8) {
            err << "tavrix: " << path << ": adApplicationKey: expected eight hexadecimal characters\n";
            return false;
        }
        setenv("TAVRIX_AD_APP_KEY", it->get<std::string>().c_str(), 0);
    }
    return true;
}

// Defaults are set before either loop creates its Engine. The save store is opened last, and a
// failure there ends the launch with code 1.
bool Application::ConfigureServices(std::ostream& err) {
    AdMediation::SetDefaultSettings(*adSettings);
    RemoteConfigSettings remote = RemoteConfigService::DefaultSettings();
    // An option that was not given is passed as nullopt, which keeps it distinct from a source the
    // player named.
    remote.source = RemoteConfigSettings::ResolveSource(
        options.remoteConfig.empty() ? std::nullopt : std::optional<std::string>(options.remoteConfig));
    RemoteConfigService::SetDefaultSettings(remote);
    Analytics::SetDefaultDataDirectory(dataDir);
    const SaveStore& store = SaveStore::Open(dataDir);
    if (!store.Usable()) {
        // Playing on would start the player at level 1 over a save that is only out of reach for now.
        err << "tavrix: " << store.OpenError() << "\n";
        return false;
    }
    return true;
}

std::string Application::AssetsDir() {
    if (const char* dir = std::getenv("TAVRIX_ASSETS"); dir && *dir) return dir;
    return TAVRIX_SOURCE_ASSETS;
}

// The demo builds its own town and returns early, without installing content, resetting the fetch
// flags or loading scene 0.
bool Application::InstallGame(Engine& engine, std::ostream& err) {
    if (options.demo) {
        Content::Demo::BuildDemo();
        return true;
    }
    // Install returns its problems as text, so an empty string means success.
    std::string problems = Content::Install(engine, AssetsDir());
    if (!problems.empty()) {
        err << "tavrix: the game's content is damaged:\n" << problems << "\n";
        return false;
    }
    // A launch starts with no fetch behind it (several runs may share one process, as in tests).
    RemoteConfigLoader::ResetFlags();
    engine.scenes().LoadScene(0);
    return true;
}

// No report asked for counts as success; only a file that cannot be opened ends the run.
bool Application::OpenLevelReport(Engine& engine, std::ostream& err) {
    if (options.levelReport.empty()) return true;
    if (!engine.System<LevelStatsRecorder>().Open(options.levelReport)) {
        err << "tavrix: --level-report: cannot write '" << options.levelReport << "'\n";
        return false;
    }
    return true;
}

int Application::RunWindow(std::ostream& out, std::ostream& err) {
    Engine engine;
    DesktopOptions desktop;
    // A screenshot of a headless run is drawn offscreen: no window on the screen.
    desktop.hidden = options.headless;
    desktop.audio = !options.headless;
    desktop.assetDirs = {AssetsDir()};
    desktop.fpsReport = options.fpsReport;
    desktop.screenshotPath = options.screenshot;
    // A headless run without --fps gets 60 fixed frames a second. A visible window without --fps
    // keeps the default of DesktopOptions.
    if (options.headless || options.fps) desktop.fixedFps = options.fps.value_or(60);
    if (options.frames) desktop.frameLimit = *options.frames;
    // With --frames, the screenshot is of the last frame: `--autoplay --frames 900 --screenshot ride.png`.
    if (options.frames && !options.screenshot.empty()) desktop.screenshotFrame = *options.frames;
    if (options.seconds) desktop.secondsLimit = *options.seconds;
    DesktopRunner runner(desktop);
    std::string openError;
    // The runner opens on the engine before the game is installed, so a missing display is
    // reported before any content is loaded.
    if (!runner.Open(engine, &openError)) {
        err << "tavrix: cannot open the game window: " << openError
            << "\n(run with --headless to play without a window)\n";
        return 1;
    }
    if (!InstallGame(engine, err)) return 2;
    if (onEngineReady) onEngineReady(engine);
    if (options.headless) Clock::SetSimulated(Clock::Now());
    if (inputScript) engine.System<InputScriptPlayer>().Play(*inputScript);
    auto& reporter = engine.System<RunReporter>();
    reporter.SetOutput(&out);
    if (options.autoplay) engine.System<Autopilot>().plan = options.autopilot;
    if (!OpenLevelReport(engine, err)) return 2;

    const int levelLimit = options.levels.value_or(0);
    // The level count is tested after a step, so the frame that finishes the last level runs to
    // its end. Unlike RunHeadless, this loop adds no time limit of its own.
    while (runner.Step()) {
        if (levelLimit > 0 && reporter.levelsFinished() >= levelLimit) break;
    }
    int code = 0;
    if (!options.screenshot.empty() && !runner.screenshotSaved()) {
        err << "tavrix: the screenshot " << options.screenshot << " was not written (see the log)\n";
        code = 1;
    }
    if (options.fpsReport) {
        out << "frames: " << runner.framesRun() << " on " << runner.videoDriver() << ", " << runner.glRenderer()
            << "\n";
        runner.stats().Print(out);
    }
    // The runner closes before the save store, so the store is still open while the runner shuts
    // down.
    runner.Close();
    SaveStore::CloseCurrent();
    return code;
}

int Application::RunHeadless(std::ostream& out, std::ostream& err) {
    Engine engine;
    // Nothing here draws or reads what would have been drawn; gathering the scene each frame would be wasted.
    InstallHeadlessBackends(engine).render->KeepSummaries(false);
    if (!InstallGame(engine, err)) return 2;
    if (onEngineReady) onEngineReady(engine);
    if (inputScript) engine.System<InputScriptPlayer>().Play(*inputScript);
    if (!options.clock.empty()) {
        Clock::SetSimulated(*DateTime::Parse(options.clock));
    } else {
        Clock::SetSimulated(Clock::Now());
    }
    auto& reporter = engine.System<RunReporter>();
    reporter.SetOutput(&out);
    if (options.autoplay) engine.System<Autopilot>().plan = options.autopilot;
    if (!OpenLevelReport(engine, err)) return 2;

    const int fps = options.fps.value_or(60);
    // Every frame advances by the same step, 1/60 s by default, however long it really took to
    // compute.
    const float frameSeconds = 1.f / static_cast<float>(fps);
    const long long frameLimit = options.frames.value_or(0);
    double secondsLimit = options.seconds.value_or(0.0);
    const int levelLimit = options.levels.value_or(0);
    // A run with nothing to stop it still ends: a minute, or five minutes of game time per level asked for.
    const bool levelsBounded = levelLimit > 0 && secondsLimit == 0.0 && frameLimit == 0;
    if (levelsBounded) secondsLimit = 300.0 * levelLimit;
    // With --frames 900 this is skipped and the time limit stays 0, meaning off; the run then
    // lasts 900 frames, 15 s at 60 fps.
    if (frameLimit == 0 && secondsLimit == 0.0) secondsLimit = 60.0;

    long long frames = 0;
    // Zero switches a limit off, and the first limit reached ends the run. Unscaled time is used
    // so that slow motion in the game does not lengthen the run.
    while ((frameLimit == 0 || frames < frameLimit) && (secondsLimit == 0.0 || Time::unscaledTime() < secondsLimit) &&
           (levelLimit == 0 || reporter.levelsFinished() < levelLimit)) {
        engine.RunFrame(frameSeconds);
        ++frames;
    }
    int code = 0;
    if (levelsBounded && reporter.levelsFinished() < levelLimit) {
        err << "tavrix: only " << reporter.levelsFinished() << " of " << levelLimit << " levels were finished in "
            << secondsLimit << " s of play\n";
        code = 1;
    }
    // The quit notice goes out while the save store is still open, so whatever saves on quitting
    // can still write. Closing the store first would break that.
    engine.SendApplicationQuit();
    SaveStore::CloseCurrent();
    out << "tavrix: headless run of " << frames << " frames, " << std::fixed << std::setprecision(2)
        << Time::unscaledTime() << " s at " << fps << " fps, " << reporter.levelsFinished()
        << " levels finished, " << reporter.revives() << " revives, " << reporter.skips() << " revives skipped, "
        << reporter.restarts() << " restarts; data in " << dataDir << "\n";
    return code;
}

}  // namespace Tavrix::App
