// The revive offer and the game-over screen as the window draws them: a level-2 ride started by a scripted press,
// a crash raised at a fixed frame, and the picture of a later frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "car/CarController.h"
#include "game/GameController.h"
#include "platform/backend/sdl/PngImage.h"
#include "platform/core/Core.h"
#include "platform/core/EngineSystem.h"
#include "ui/UIManager.h"

// The GL driver (Mesa) keeps a few allocations of its own until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\n"
           "leak:libEGL.so\nleak:libGLdispatch\n";
}

namespace fs = std::filesystem;
using namespace Tavrix;
using namespace Tavrix::App;

namespace {

constexpr long long kCrashFrame = 300;  // two seconds into the ride

// Crashes the riding car once, at a fixed frame, and notes which screens were up at the last frame.
class CrashAtFrame final : public Platform::EngineSystem {
public:
    void EndOfFrame() override {
        GameController* controller = GameController::Instance();
        if (!controller) return;
        CarController* car = controller->currentCar ? controller->currentCar->GetComponent<CarController>() : nullptr;
        if (!crashed && car && car->active && Platform::Time::frameCount() >= kCrashFrame) {
            crashed = true;
            car->active = false;
            car->crashed = true;
            if (car->trs) car->trs->speed = 0.f;
            controller->GameOver();
            CarController::OnCrashed.Raise();
        }
        if (UIManager* ui = controller->uIManager.Get()) {
            reviveShown = ui->revivePanel && ui->revivePanel->activeInHierarchy();
            gameOverShown = ui->gameOverCanvas && ui->gameOverCanvas->activeInHierarchy();
        }
    }
    bool crashed = false, reviveShown = false, gameOverShown = false;
};

class GameOverScreensTest : public ::testing::Test {
protected:
    GameOverScreensTest() {
        dir = fs::path(::testing::TempDir()) / ("tavrix-gameover-screens-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A player who finished the first level: the revive is offered from level 2 on.
        std::ostringstream out, err;
        ParseResult first = ParseCommandLine(
            {"--headless", "--autoplay", "--levels", "1", "--data-dir", (dir / "data").string(), "--log-level", "off"});
        Application(first.options).Run(out, err);
        std::ofstream(dir / "ride.txt") << "press 3.0 startButton\nhold 3.3 60\n";
    }
    ~GameOverScreensTest() override { fs::remove_all(dir / "data"); }

    // Runs the window offscreen for `frames` frames and writes the last one to `shot`. False when no window can be
    // made here.
    bool Shoot(long long frames, const fs::path& shot, CrashAtFrame*& crash) {
        ParseResult parsed = ParseCommandLine({"--headless", "--data-dir", (dir / "data").string(), "--input",
                                               (dir / "ride.txt").string(), "--frames", std::to_string(frames),
                                               "--screenshot", shot.string(), "--log-level", "off"});
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        std::ostringstream out, err;
        Application app(parsed.options);
        app.onEngineReady = [&crash](Platform::Engine& engine) { crash = &engine.System<CrashAtFrame>(); };
        const int code = app.Run(out, err);
        if (code != 0 && err.str().find("cannot open the game window") != std::string::npos) return false;
        EXPECT_EQ(code, 0) << err.str() << out.str();
        return true;
    }

    static Platform::Color At(const Platform::RgbaImage& shot, float x, float yFromTop) {
        return shot.Pixel(static_cast<int>(x * static_cast<float>(shot.width)),
                          static_cast<int>(yFromTop * static_cast<float>(shot.height)));
    }

    fs::path dir;
};

}  // namespace

TEST_F(GameOverScreensTest, TheReviveOfferAndTheGameOverScreenAreDrawn) {
    struct Case {
        const char* name;
        long long frame;  // the crash, 2.5 s to the offer, 0.4 s + 4.5 s of countdown, 2 s before the quote types
        bool revive;
    };
    for (Case c :
         {Case{"revive-panel.png", kCrashFrame + 180, true}, Case{"game-over.png", kCrashFrame + 660, false}}) {
        SCOPED_TRACE(c.name);
        const fs::path shot = dir / c.name;
        CrashAtFrame* crash = nullptr;
        if (!Shoot(c.frame, shot, crash)) GTEST_SKIP() << "no OpenGL 3.3 context can be made here";
        ASSERT_NE(crash, nullptr);
        EXPECT_TRUE(crash->crashed);
        EXPECT_EQ(crash->reviveShown, c.revive);
        EXPECT_EQ(crash->gameOverShown, !c.revive);
        std::string error;
        auto picture = Platform::ReadPng(shot.string(), &error);
        ASSERT_TRUE(picture) << error;
        std::cout << c.name << ": " << shot.string() << "\n";
        if (c.revive) {
            // The big green revive button in the middle, a little above the centre.
            const Platform::Color button = At(*picture, 0.35f, 0.45f);
            EXPECT_GT(button.g, button.r + 0.1f);
        } else {
            // The game-over panel's deep blue fills the screen.
            const Platform::Color panel = At(*picture, 0.05f, 0.95f);
            EXPECT_GT(panel.b, panel.r);
            EXPECT_LT(panel.r + panel.g + panel.b, 1.f);
        }
    }
}
