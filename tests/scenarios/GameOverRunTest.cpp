// Whole-game runs through a crash: the autopilot watches the revive video or declines it and restarts from the
// game-over screen. The crash is raised here, the way the car's collision handler raises one, once per fresh
// attempt at a given route distance; a revived car is left to finish its level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "car/CarController.h"
#include "game/GameController.h"
#include "platform/core/Core.h"
#include "platform/core/EngineSystem.h"

namespace fs = std::filesystem;
using namespace Tavrix;
using namespace Tavrix::App;

namespace {

class CrashOnEachAttempt final : public Platform::EngineSystem {
public:
    float crashAt = 70.f;

    void EndOfFrame() override {
        GameController* controller = GameController::Instance();
        Platform::SceneObject* level = controller ? controller->currentLevel.Get() : nullptr;
        if (!level) return;
        if (level->handle() != attempt) {
            attempt = level->handle();
            // A level rebuilt by a revive goes on with the same attempt: its car is left alone.
            armed = !controller->setCarDistance;
        }
        CarController* car = controller->currentCar ? controller->currentCar->GetComponent<CarController>() : nullptr;
        if (!armed || !car || !car->active || !car->trs || car->trs->distance < crashAt) return;
        armed = false;
        car->trs->speed = 0.f;
        car->active = false;
        car->crashed = true;
        controller->GameOver();
        CarController::OnCrashed.Raise();
    }

private:
    Platform::Handle attempt;
    bool armed = false;
};

class GameOverRunTest : public ::testing::Test {
protected:
    GameOverRunTest() {
        dataDir = fs::temp_directory_path() / ("tavrix-gameover-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
    }
    ~GameOverRunTest() override { fs::remove_all(dataDir); }

    struct RunResult {
        int code;
        std::string out, err;
    };
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.end(), {"--headless", "--data-dir", dataDir.string(), "--log-level", "off"});
        ParseResult parsed = ParseCommandLine(args);
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        std::ostringstream out, err;
        Application app(parsed.options);
        app.onEngineReady = [](Platform::Engine& engine) { engine.System<CrashOnEachAttempt>(); };
        const int code = app.Run(out, err);
        return {code, out.str(), err.str()};
    }
    std::string Analytics() {
        std::ifstream in(dataDir / "analytics.jsonl");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static int Count(const std::string& text, const std::string& pattern) {
        const std::regex re(pattern);
        return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), {}));
    }

    fs::path dataDir;
};

}  // namespace

TEST_F(GameOverRunTest, WithVideosEveryCrashIsRevivedAndTheLevelsAreFinished) {
    RunResult r = Run({"--autopilot", "reckless,videos", "--levels", "3", "--seed", "7"});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    // One crash of each attempt is made here; the reckless player may run into the live hazards besides.
    const int crashes = Count(r.out, "crashed");
    const int firstLevelCrashes = Count(r.out, "level 1: crashed");
    EXPECT_GE(crashes, 3) << r.out;
    EXPECT_EQ(Count(r.out, "revived, back on the road at "), crashes) << r.out;
    EXPECT_EQ(Count(r.out, "revive offered"), crashes - firstLevelCrashes) << "the first level revives by itself\n"
                                                                           << r.out;
    EXPECT_EQ(Count(r.out, "game over screen"), 0) << r.out;
    EXPECT_EQ(Count(r.out, "level [0-9]+ complete"), 3) << r.out;

    const std::string analytics = Analytics();
    EXPECT_EQ(Count(analytics, R"("name":"Rewarded:Revive Reward:Watched")"), crashes - firstLevelCrashes);
    EXPECT_EQ(Count(analytics, R"("name":"LevelFail:Level:[0-9]+:[0-9]+:[0-9]+")"), crashes);
    EXPECT_EQ(Count(analytics, R"("kind":"progression","status":"fail","name":"Level [0-9]+")"), crashes);
}

TEST_F(GameOverRunTest, WithoutVideosTheGameOverScreenComesAndEveryRestartIsAFreshAttempt) {
    RunResult r = Run({"--autopilot", "reckless", "--frames", "20000", "--seed", "7"});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const int restarts = Count(r.out, "level 2: restarted");
    EXPECT_GE(restarts, 5) << r.out;
    EXPECT_GE(Count(r.out, "level 2: revive skipped"), restarts);
    EXPECT_GE(Count(r.out, "level 2: game over screen"), restarts);

    // Each restart starts the level afresh: a start event after each fail.
    const std::string analytics = Analytics();
    EXPECT_GE(Count(analytics, R"("kind":"progression","status":"start","name":"Level 2")"), restarts + 1);
    EXPECT_GE(Count(analytics, R"("kind":"progression","status":"fail","name":"Level 2")"), restarts);
    EXPECT_GE(Count(analytics, R"("name":"InterstitialGameOver")"), 1);
}
