// What a level object does when it is created: clients get their records, the finish line and the garage camera
// go up; and the loading panel's tips.
#include <gtest/gtest.h>

#include "game/FlowWorld.h"
#include "game/LoadingController.h"
#include "persistence/SaveKeys.h"
#include "scenery/WeatherController.h"
#include "traffic/ObstacleGroupController.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

// BuildLevel gives a test a running game with one level of the wanted shape. The order matters:
// shape and count are set first, then Boot runs, then the game scene opens, and only after that is
// currentLevel read.
class LevelLayoutTest : public FlowWorld {
protected:
    LevelManager& BuildLevel(const LevelShape& shape) {
        // The shape is captured by value, so the stored function stays usable after the caller's
        // own shape is gone. It ignores the level number it is given.
        levelShape = [shape](int) { return shape; };
        levelCount = 1;
        Boot();
        OpenGameScene();
        return *Controller().currentLevel->GetComponent<LevelManager>();
    }
};

}  // namespace

// Five clients are built once with five records and once with four. With four, none is copied, not
// even for the first four clients: client 3 keeps "own call Client3" and an empty avatar.
TEST_F(LevelLayoutTest, ClientRecordsAreCopiedOnlyWhenThereIsOnePerClient) {
    LevelShape five;
    five.checkpoints = {{5, 20}, {25, 40}, {45, 60}, {65, 80}, {85, 100}};
    five.clientObjects = 5;
    for (int records : {5, 4}) {
        five.clientRecords = records;
        Relaunch([&] {
            LevelManager& level = BuildLevel(five);
            // Guards the indexing below. A failed ASSERT returns from the lambda alone, so the
            // loop can still go on to the next record count.
            ASSERT_EQ(level.clientControllers.size(), 5u);
            for (int i = 0; i < 5; ++i) {
                ClientController& client = *level.clientControllers[i];
                if (records == 5) {
                    EXPECT_EQ(client.callMessage, "call " + std::to_string(i));
                    EXPECT_EQ(client.greetMessage, "greet " + std::to_string(i));
                    EXPECT_EQ(client.avatar, "avatar" + std::to_string(i));
                } else {
                    EXPECT_EQ(client.callMessage, "own call Client" + std::to_string(i));
                    EXPECT_EQ(client.avatar, "");
                }
            }
        });
    }
}

TEST_F(LevelLayoutTest, ClientsAreServedInSiblingOrderWhateverTheirNames) {
    LevelShape shape;
    // Sorted by name these would come out as A, B, C, so the expected B, A, C shows that names
    // play no part.
    shape.clientNames = {"B", "A", "C"};
    shape.clientRecords = 0;
    LevelManager& level = BuildLevel(shape);
    ASSERT_EQ(level.clientControllers.size(), 3u);
    EXPECT_EQ(level.clientControllers[0]->name(), "B");
    EXPECT_EQ(level.clientControllers[1]->name(), "A");
    EXPECT_EQ(level.clientControllers[2]->name(), "C");
}

TEST_F(LevelLayoutTest, FinishLineStandsPastTheLastDropOffTurnedAcrossTheRoad) {
    struct Case {
        Platform::Vec3 direction;
        float yaw;
    };
    // The yaw turns +Z onto the direction of travel: (1, 0, 0) needs 90 degrees, (0, 0, 1) none
    // and (-1, 0, 0) minus 90. The position lies 152 units along the same direction, so the middle
    // case expects (0, 0, 152).
    for (Case c : {Case{{1, 0, 0}, 90.f}, Case{{0, 0, 1}, 0.f}, Case{{-1, 0, 0}, -90.f}}) {
        LevelShape shape;
        shape.direction = c.direction;
        Relaunch([&] {
            LevelManager& level = BuildLevel(shape);
            Platform::Transform* line = level.transform().Find("FinnishLine");
            ASSERT_NE(line, nullptr);
            EXPECT_LT(Platform::Distance(line->position(), c.direction * 152.f), 1e-3f) << "2 units past 150";
            EXPECT_LT(Platform::Angle(line->rotation(), Platform::Euler(0.f, c.yaw, 0.f)), 0.01f) << c.yaw;
            Frames(1);
            EXPECT_FALSE(level.carTrs) << "the placing mover is gone";
        });
    }
}

TEST_F(LevelLayoutTest, GarageCameraWeatherAndObstacleGroups) {
    levelCount = 1;
    Boot();
    // BuildLevel is not used here, because the template has to be changed after Boot has filled
    // levelTemplates and before OpenGameScene creates the level.
    Platform::SceneObject& root = levelTemplates[0]->root();
    root.GetComponent<LevelManager>()->weatherType = WeatherType::Rainy;
    root.AddChild("CrossingA").AddComponent<ObstacleGroupController>().positionOnAxis = 70.f;
    // CrossingB sits one step deeper than CrossingA, so a search of the root's direct children
    // alone would miss its 120.
    root.AddChild("Block").AddChild("CrossingB").AddComponent<ObstacleGroupController>().positionOnAxis = 120.f;
    auto& weather = Platform::Engine::Current().resources().CreateTemplate("Weather");
    weather.root().AddComponent<WeatherController>();
    // The builder places the weather object before the rest of the game scene, so a
    // WeatherController is already there when the level is built. It must be registered before
    // OpenGameScene.
    Platform::Engine::Current().scenes().RegisterScene(1, "Game1", {[this](Platform::Scene& s) {
                                                           s.Instantiate(*Platform::Resources::LoadTemplate("Weather"));
                                                           BuildGameScene(s);
                                                       }});
    OpenGameScene();

    GameController& c = Controller();
    LevelManager& level = *c.currentLevel->GetComponent<LevelManager>();
    EXPECT_EQ(level.obstaclePositions, (std::vector<float>{70.f, 120.f}));
    ASSERT_TRUE(level.weatherController);
    EXPECT_EQ(level.weatherController->selectedWeatherType, WeatherType::Rainy);

    ASSERT_TRUE(level.virtualCameraGarage);
    EXPECT_EQ(level.virtualCameraGarage->gameObject().name, "CameraGarage");
    EXPECT_EQ(level.virtualCameraGarage->gameObject().parentObject(), c.currentLevel.Get());
    EXPECT_EQ(level.virtualCameraGarage->follow.Get(), c.garageTarget.Get());
    EXPECT_EQ(level.virtualCameraGarage->lookAt.Get(), c.garageTarget.Get());
    EXPECT_LT(Platform::Distance(c.garageTarget->position(), {0.f, 500.f, 0.f}), 1e-4f);
    EXPECT_NE(level.garageCameraOrbit(), nullptr);
    EXPECT_EQ(c.finnishLine, Platform::Resources::LoadTemplate("FinnishLine"));
}

TEST_F(LevelLayoutTest, LevelNameShowsOnlyWhenTheGameShowsNames) {
    for (bool show : {true, false}) {
        // Set before each relaunch, so that the new controller starts with the setting under test.
        configure = [show](GameController& c) { c.showLevelName = show; };
        Relaunch([&] {
            OpenGameScene();
            Platform::Text& label = *Controller().uIManager->levelName;
            // Three frames must end before the 0.1 s delay and thirteen in all after it, so both
            // counts depend on the frame length.
            Frames(3);
            EXPECT_EQ(label.text, "") << "not before 0.1 s";
            Frames(10);
            EXPECT_EQ(label.text, show ? "Level1" : "");
            EXPECT_EQ(label.gameObject().activeSelf(), show);
        });
    }
}

TEST_F(LevelLayoutTest, LoadingTipsFollowTheStoredLevel) {
    configure = [](GameController& c) {
        // Each list holds one tip, so the expected text is known whichever entry is picked.
        c.loadingTipFirstLevel = "first";
        c.loadingTips = {"basic"};
        c.loadingTipsIntemediate = {"intermediate"};
        c.loadingTipsAdvanced = {"advanced"};
    };
    Boot();
    OpenGameScene();
    GameController& c = Controller();
    // Levels on both sides of each bound are tried: 0 has its own tip, 1 to 4 are basic, 5 to 9
    // intermediate, and 10 upwards advanced.
    const std::pair<int, const char*> cases[] = {{0, "first"},        {1, "basic"},        {4, "basic"},
                                                 {5, "intermediate"}, {9, "intermediate"}, {10, "advanced"},
                                                 {25, "advanced"}};
    for (auto [level, tip] : cases) EXPECT_EQ(LoadingController::PickTip(c, level), tip) << level;

    c.level = 7;
    auto& panel = Platform::CreateObject("LoadingPanel");
    for (int i = 0; i < 4; ++i) Platform::CreateObject("Child" + std::to_string(i), &panel);
    auto& label = panel.transform().GetChild(3)->gameObject().AddComponent<Platform::Text>();
    // The panel is inactive while the component is added, so activation comes when the children
    // and the label are in place. No frame runs before the text is read, so the tip must be set
    // during activation. Level 7 falls in the 5 to 9 band.
    panel.SetActive(false);
    panel.AddComponent<LoadingController>();
    panel.SetActive(true);
    EXPECT_EQ(label.text, "intermediate");

    // Level 2 falls in the basic band, whose list is now empty.
    c.loadingTips.clear();
    EXPECT_EQ(LoadingController::PickTip(c, 2), "") << "an empty list gives no tip, never an index past it";
}
