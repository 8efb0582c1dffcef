#pragma once
// What `tavrix` does once its command line is parsed: sets up the log, the clock, the seed and the data
// directory, builds the engine and runs it in a window or headless.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/input/InputScript.h"
#include "platform/services/AdMediation.h"

#include "app/CommandLine.h"

namespace Tavrix::Platform {
class Engine;
}

namespace Tavrix::App {

class Application {
public:
    explicit Application(Options options);
    // The process exit code: 0 on success, 2 on bad input, 1 on a failure of the run itself.
    int Run(std::ostream& out, std::ostream& err);

    // Called once the game is installed in the run's engine, before the first frame: whole-game tests and tools add
    // their own engine systems there (a scripted event, a recorder).
    std::function<void(Platform::Engine&)> onEngineReady;

    // $XDG_DATA_HOME/tavrix, else ~/.local/share/tavrix, else ./tavrix-data.
    static std::string DefaultDataDir();
    // The content files: $TAVRIX_ASSETS, else the source tree's assets/ folder.
    static std::string AssetsDir();

private:
    int RunHeadless(std::ostream& out, std::ostream& err);
    int RunWindow(std::ostream& out, std::ostream& err);
    // Everything the command line and the settings say, checked before anything is written.
    bool CheckOptions(std::ostream& err);
    bool PrepareDataDir(std::ostream& err);
    bool ConfigureServices(std::ostream& err);
    bool ReadSettings(std::ostream& err);
    bool InstallGame(Platform::Engine& engine, std::ostream& err);
    bool OpenLevelReport(Platform::Engine& engine, std::ostream& err);

    Options options;
    std::string dataDir;
    std::optional<Platform::InputScript> inputScript;
    std::optional<Platform::AdSettings> adSettings;
};

}  // namespace Tavrix::App
