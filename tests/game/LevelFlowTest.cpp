// The level flow: level numbers and their game scenes, advancing and stepping back, the restart, the per-frame
// checkpoint tracking, and the progress bar.
#include <gtest/gtest.h>

#include "difficulty/DifficultyManager.h"
#include "game/FlowWorld.h"
#include "persistence/SaveKeys.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

class LevelFlowTest : public FlowWorld {
protected:
    // Thirty levels make three blocks of ten, enough for both changes of game scene (10 to 11, 20
    // to 21) and for the wrap from 30 to 1.
    LevelFlowTest() { levelCount = 30; }

    // Opens the game with the saved level `level`, in the game scene that holds it.
    void StartAtLevel(int level) {
        // The level must be saved before the scene opens, because the controller takes its level
        // from the save as it starts.
        Platform::SaveStore::Current().Save(SaveKeys::level, level);
        OpenGameScene(GameSceneForLevel(level));
        ASSERT_EQ(Controller().level, level);
    }
    // Call this after the starting scene is open, or that load is recorded too. The subscription
    // belongs to the current engine, so each Relaunch needs a new one.
    void RecordSceneLoads() {
        // The list belongs to the fixture and survives a Relaunch, so loads from the previous case
        // have to be dropped.
        loads.clear();
        Platform::Engine::Current().scenes().sceneLoaded.Subscribe(
            [this](Platform::Scene& s, Platform::LoadSceneMode) { loads.push_back(s.buildIndex()); }, this);
    }
    // Polled while scenes change, so it must cope with a missing controller or level. The name
    // alone is not enough: on the way through the loading scene the level is built there first and
    // then again, so the load must be over and the right game scene active.
    bool LevelBuilt(int level) {
        GameController* c = GameController::Instance();
        return c && c->currentLevel && c->currentLevel->name == "Level" + std::to_string(level) &&
               !Platform::Engine::Current().scenes().IsLoading() && ActiveScene() == GameSceneForLevel(level);
    }
    // Events are matched by kind and name without a status, and a fail carries the same name as a
    // start. The number therefore counts starts only while the level has not ended.
    int ProgressionStarts(int level) {
        return Platform::Analytics::Instance().CountNamed("progression", "Level " + std::to_string(level));
    }
    std::vector<int> loads;
};

// Runs a call once, where input runs: before the components' Update.
struct InputPhaseCall : Platform::EngineSystem {
    std::function<void()> call;
    void BeforeUpdate() override {
        // The exchange empties `call` before running it, so it runs in one frame only, and a call
        // that sets a new one leaves that for the next frame.
        if (call) std::exchange(call, {})();
    }
};

}  // namespace

// The expected values follow the block number (level - 1) / 10: even blocks are in scene 1, odd
// ones in scene 2. Level 15 is in block 1, so scene 2; level 21 is in block 2, so scene 1. Level 0
// is no real level but must still give a scene that exists.
TEST(GameScene, LevelsAlternateBetweenTheTwoGameScenesByBlocksOfTen) {
    const std::pair<int, int> cases[] = {{0, 1},  {1, 1},  {10, 1}, {11, 2}, {15, 2}, {20, 2},
                                         {21, 1}, {30, 1}, {31, 2}, {40, 2}, {41, 1}};
    for (auto [level, scene] : cases) EXPECT_EQ(GameSceneForLevel(level), scene) << "level " << level;
}

TEST_F(LevelFlowTest, NextLevelGoesThroughTheLoadingSceneExactlyWhenANewBlockOfTenStarts) {
    struct Case {
        int from, to;
        bool throughLoading;
    };
    // The block decides, not the scene: levels 30 and 1 are both in game scene 1, yet going from
    // one to the other passes through the loading scene.
    for (Case c : {Case{1, 2, false}, Case{10, 11, true}, Case{11, 12, false}, Case{20, 21, true}, Case{30, 1, true}}) {
        Relaunch([&] {
            StartAtLevel(c.from);
            GameController& controller = Controller();
            // These stand for what a played level leaves behind; the checks after the build show
            // that the checkpoint and the client flag were cleared.
            controller.currentCheckpoint = 2;
            controller.clientIndex = 2;
            controller.hasClient = true;
            RecordSceneLoads();
            controller.NextLevel();
            EXPECT_EQ(controller.level, c.to);
            // No frame has run since NextLevel, so the save must happen inside the call itself.
            EXPECT_EQ(Platform::SaveStore::Current().Load(SaveKeys::level, 0), c.to) << "saved at once";
            ASSERT_TRUE(StepUntil([&] { return LevelBuilt(c.to); })) << c.from << " → " << c.to;
            // The reference taken before the scene change is still good, because the controller
            // outlives scene loads.
            EXPECT_EQ(controller.currentCheckpoint, 0);
            EXPECT_FALSE(controller.hasClient);
            if (c.throughLoading) {
                // The loading scene comes first and then the level's own: 10 to 11 gives {0, 2},
                // and 30 to 1 gives {0, 1}.
                EXPECT_EQ(loads, (std::vector<int>{0, GameSceneForLevel(c.to)})) << c.from << " → " << c.to;
                EXPECT_EQ(ProgressionStarts(c.to), 2) << "the level is built in the loading scene and again";
            } else {
                // Inside a block the level is rebuilt in the open scene, so no load is seen and
                // the level is built once.
                EXPECT_TRUE(loads.empty()) << c.from << " → " << c.to;
                EXPECT_EQ(ProgressionStarts(c.to), 1);
            }
        });
    }
}

TEST_F(LevelFlowTest, ANewLevelSendsOnlyTheEventsOfItsFirstCheckpointWhateverTheLastCarReached) {
    for (auto [from, to] : {std::pair{10, 11}, std::pair{20, 21}, std::pair{30, 1}, std::pair{4, 5}}) {
        // The pair is copied by name because C++17 does not let a lambda capture structured
        // bindings by reference.
        Relaunch([&, from = from, to = to] {
            StartAtLevel(from);
            GameController& controller = Controller();
            Platform::RouteMover& car = DriveableCar();
            car.distance = 400.f;  // past every checkpoint of the level just played
            // One checkpoint is passed per frame, so three frames reach the third, and the fourth
            // shows that the count stays there.
            Frames(4);
            ASSERT_EQ(controller.currentCheckpoint, 3);
            // This drops the events of the level just played, so whatever is recorded from here on
            // belongs to the change of level.
            Platform::Analytics::Instance().ClearEvents();

            // As a button press does: in the input phase, before the controller's Update of the same frame.
            Platform::Engine::Current().System<InputPhaseCall>().call = [&] { controller.NextLevel(); };
            ASSERT_TRUE(StepUntil([&] { return LevelBuilt(to); })) << from << " → " << to;
            // If the old car's distance of 400 were still read, these frames would pass the new
            // level's checkpoints one by one and send their events.
            Frames(3);
            // Each event is compared, but their number is not: a level reached through the loading
            // scene is built twice and may report its start twice.
            for (const std::string& event : DesignEvents()) {
                EXPECT_EQ(event, "LevelStart: Level:" + std::to_string(to) + ":0") << from << " → " << to;
            }
            EXPECT_EQ(controller.currentCheckpoint, 0) << from << " → " << to;
        });
    }
}

// Two numbers are kept apart here. The stored level returns to 1, while the shown one adds the 30
// levels of each finished round: 1 + 1 × 30 = 31, with 32 as the next.
TEST_F(LevelFlowTest, CompletingTheLastLevelStartsTheListOverAndTheShownNumberKeepsCounting) {
    StartAtLevel(30);
    GameController& c = Controller();
    EXPECT_EQ(c.uIManager->currentLevelText->text, "30");
    EXPECT_EQ(c.uIManager->nextLevelText->text, "31");
    c.NextLevel();
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.gameFinishedCount, 1);
    EXPECT_EQ(c.DisplayLevel(), 31);
    ASSERT_TRUE(StepUntil([&] { return LevelBuilt(1); }));
    EXPECT_EQ(c.uIManager->currentLevelText->text, "31");
    EXPECT_EQ(c.uIManager->nextLevelText->text, "32");
    // At least one and not exactly one, because the wrap goes through the loading scene, where the
    // level is built an extra time.
    EXPECT_GE(ProgressionStarts(1), 1) << "analytics carry the stored level";
    EXPECT_EQ(ProgressionStarts(31), 0);
    EXPECT_EQ(DesignEvents().back(), "LevelStart: Level:1:0");
}

// Levels 1 and 30 mark the two ends of the list, and both belong to game scene 1.
TEST_F(LevelFlowTest, PreviousLevelStepsBackAndWrapsToTheLastLevel) {
    StartAtLevel(1);
    GameController& c = Controller();
    c.PreviousLevel();
    EXPECT_EQ(c.level, 30);
    ASSERT_TRUE(StepUntil([&] { return LevelBuilt(30); }));

    // 11 lives in game scene 2, 10 in game scene 1: the restart's scene check takes the loading scene.
    Relaunch([&] {
        StartAtLevel(11);
        RecordSceneLoads();
        Controller().PreviousLevel();
        ASSERT_TRUE(StepUntil([&] { return LevelBuilt(10); }));
        EXPECT_EQ(loads, (std::vector<int>{0, 1}));
    });
}

TEST_F(LevelFlowTest, TheLoadingScenePicksTheGameSceneOfTheSavedLevel) {
    struct Case {
        int saved;
        int scene;
        int level;
    };
    // Saved numbers outside the list are brought to its nearest end: 0 opens level 1 and 45 opens
    // level 30. The other cases open as saved.
    for (Case c : {Case{15, 2, 15}, Case{21, 1, 21}, Case{1, 1, 1}, Case{0, 1, 1}, Case{45, 1, 30}}) {
        // Both values are written before the relaunch and read after it, since the save store
        // stays open across launches.
        Platform::SaveStore::Current().Save(SaveKeys::level, c.saved);
        Platform::SaveStore::Current().Save(SaveKeys::remoteConfigs, true, Platform::SaveFile::Two);
        Relaunch([&] {
            Platform::ScopedLogCapture log;  // 0 and 45 are not levels of this list
            Launch();
            EXPECT_EQ(Controller().level, c.level) << "saved " << c.saved;
            // Launch waits only until the controller is initialised, so the built level has to be
            // awaited separately.
            ASSERT_TRUE(StepUntil([&] { return LevelBuilt(c.level); })) << "saved " << c.saved;
            EXPECT_EQ(ActiveScene(), c.scene) << "saved " << c.saved;
        });
    }
}

TEST_F(LevelFlowTest, RestartRebuildsTheAttemptAndKeepsTheCountersOfTheLevel) {
    StartAtLevel(4);
    GameController& c = Controller();
    // A Ref turns false once its object is destroyed, so the old level and car can still be asked
    // about after the rebuild.
    Platform::Ref<Platform::SceneObject> oldLevel = c.currentLevel;
    Platform::Ref<Platform::SceneObject> oldCar = c.currentCar;
    // Every value checked below is first set to something a fresh attempt would not have;
    // otherwise a restart that forgot one would go unnoticed.
    c.currentCheckpoint = 2;
    c.currentReviveCheckpoint = 1;
    c.dropoffsPerLevel = 2;
    c.crashesPerLevel = 3;
    c.gameOver = true;
    c.uIManager->gameplayCanvas->SetActive(true);
    // Both counts belong to the engine and already include the start-up, so only the change since
    // here means anything.
    const int collections = Platform::Engine::Current().garbageCollections();
    const int unloads = Platform::Engine::Current().resources().unloadRequests();

    c.Restart(false);
    EXPECT_TRUE(c.uIManager->loadingCanvas->activeSelf()) << "the loading panel covers the rebuild";
    // Exactly one collection is expected, and within the call itself, as no frame has run yet.
    EXPECT_EQ(Platform::Engine::Current().garbageCollections(), collections + 1);
    Frames(1);
    EXPECT_FALSE(oldLevel);
    EXPECT_FALSE(oldCar);
    ASSERT_TRUE(c.currentLevel);
    EXPECT_EQ(c.currentLevel->name, "Level4");
    EXPECT_EQ(c.currentCheckpoint, 0);
    EXPECT_EQ(c.currentReviveCheckpoint, 0);
    EXPECT_EQ(c.dropoffsPerLevel, 0);
    EXPECT_EQ(c.crashesPerLevel, 3) << "crashes count over every attempt at the level";
    EXPECT_FALSE(c.gameOver);
    EXPECT_FALSE(c.uIManager->gameplayCanvas->activeSelf());
    EXPECT_GT(Platform::Engine::Current().resources().unloadRequests(), unloads);
    // Exactly one level manager shows that the old level has really gone and is not just hidden
    // beside the new one.
    EXPECT_EQ(Platform::FindObjectsOfType<LevelManager>().size(), 1u);

    c.NextLevel();
    // Checked without a frame in between: NextLevel clears the crash count itself, before the new
    // level is built.
    EXPECT_EQ(c.crashesPerLevel, 0) << "the next level starts the counters again";
}

// --- checkpoint tracking ---

TEST_F(LevelFlowTest, ACheckpointIsPassedOnlyBeyondItsEndAndAtMostOneAFrame) {
    StartAtLevel(4);  // checkpoints end at 50, 100 and 150; revive checkpoints at 30 and 80
    GameController& c = Controller();
    Platform::RouteMover& car = DriveableCar();
    // Building the level has already reported the start of checkpoint 0, which would otherwise
    // head the list compared at the end.
    Platform::Analytics::Instance().ClearEvents();

    // At 50 the first checkpoint's end is reached but not passed. The first revive checkpoint,
    // ending at 30, is passed, and the second, at 80, is not.
    car.distance = 50.f;
    Frames(3);
    EXPECT_EQ(c.currentCheckpoint, 0) << "exactly at the end is not past it";
    EXPECT_EQ(c.currentReviveCheckpoint, 1);

    car.distance = 50.01f;
    Frames(1);
    EXPECT_EQ(c.currentCheckpoint, 1);
    // Position 2 in the colours is Done, so the passed checkpoint's segment is filled in.
    EXPECT_EQ(c.progressImages[0]->color, c.progressColors[2].color);

    // The ends at 100 and 150 are both behind the car now, yet the first frame moves only from 1
    // to 2 and the second from 2 to 3.
    car.distance = 400.f;  // past every end at once
    Frames(1);
    EXPECT_EQ(c.currentCheckpoint, 2);
    EXPECT_EQ(c.currentReviveCheckpoint, 2);
    Frames(1);
    EXPECT_EQ(c.currentCheckpoint, 3);
    Frames(5);
    EXPECT_EQ(c.currentCheckpoint, 3) << "after the last checkpoint the tracking stops";
    // Position 0 is Inactive: passing the last checkpoint does not colour its segment here.
    EXPECT_EQ(c.progressImages[2]->color, c.progressColors[0].color) << "the level end colours the last one";

    // Checkpoints are counted from 0 in the events. Passing one reports its completion and then
    // the start of the next; the last has no next, so the list ends with a completion.
    EXPECT_EQ(DesignEvents(),
              (std::vector<std::string>{"LevelComplete:Level:4:0", "LevelStart: Level:4:1", "LevelComplete:Level:4:1",
                                        "LevelStart: Level:4:2", "LevelComplete:Level:4:2"}));
}

TEST_F(LevelFlowTest, TrackingWaitsForTheCarsRouteMover) {
    StartAtLevel(2);
    GameController& c = Controller();
    EXPECT_TRUE(c.initialised);
    EXPECT_FALSE(c.PlayerTrs) << "the car finds its route one frame after it is made";
    Platform::RouteMover& car = DriveableCar();
    // 120 lies beyond the ends at 50 and 100 but short of 150, so two frames bring the count to 2
    // and no further.
    car.distance = 120.f;
    Frames(1);
    EXPECT_EQ(c.currentCheckpoint, 1);
    Frames(1);
    EXPECT_EQ(c.currentCheckpoint, 2);
}

TEST_F(LevelFlowTest, ProgressBarHasOneInactiveSegmentPerCheckpoint) {
    levelShape = [](int) {
        LevelShape shape;
        shape.checkpoints.clear();
        // The last of the eight runs from 285 to 315, so all of them fit on the 400 long route.
        for (int i = 0; i < 8; ++i) shape.checkpoints.push_back({i * 40.f + 5.f, i * 40.f + 35.f});
        return shape;
    };
    // SetUp has already made the levels with three checkpoints, so they have to be made again with
    // the new shape.
    Boot();
    StartAtLevel(3);
    GameController& c = Controller();
    ASSERT_EQ(c.progressImages.size(), 8u);
    for (auto& image : c.progressImages) EXPECT_EQ(image->color, c.progressColors[0].color);
    EXPECT_EQ(c.uIManager->progressImageContainer->childCount(), 8);

    c.Restart(false);
    Frames(2);
    EXPECT_EQ(c.progressImages.size(), 8u);
    // A restart that only added segments would leave 16 children here.
    EXPECT_EQ(c.uIManager->progressImageContainer->childCount(), 8) << "the old segments are gone";
}

TEST_F(LevelFlowTest, CheckForClientsHandsTheSceneClientsToTheCar) {
    StartAtLevel(2);
    GameController& c = Controller();
    auto* car = c.currentCar->GetComponent<CarController>();
    // Starting at 1 and not 0 shows that the car is given the controller's index and not a
    // default.
    c.clientIndex = 1;
    c.CheckForClients();
    // Three clients, because the default shape has one for each of its three checkpoints.
    ASSERT_EQ(car->clientControllers.size(), 3u);
    EXPECT_EQ(car->nextClientIndex, 1);
    EXPECT_EQ(car->clientControllers[1]->carController.Get(), car);

    c.hasClient = true;
    // The car now has a client aboard. CheckForClients must set that client moving even though the
    // index points past the list.
    car->currentClient = car->clientControllers[0];
    c.clientIndex = 7;  // past the list: nothing to hand over, nothing read past it
    c.CheckForClients();
    EXPECT_TRUE(car->clientControllers[0]->isMoving);
}

// --- start-up and scene initialisation ---

namespace {
class Marker : public Platform::ComponentOf<Marker> {
public:
    // The count is static and adds up over scene loads and tests, so a test sets it to 0 before it
    // starts.
    static inline int awakes = 0;

protected:
    void Awake() override { ++awakes; }
};
}  // namespace

TEST_F(LevelFlowTest, OnlyTheFirstControllerStaysAndTheRestOfItsSceneStillWakes) {
    Marker::awakes = 0;
    // Scene 1 is registered again with a builder that adds one more root after the usual content,
    // so waking the roots has to go on after the controller's object has left the scene.
    Platform::Engine::Current().scenes().RegisterScene(
        1, "Game1", {[this](Platform::Scene& s) {
            BuildGameScene(s);
            s.CreateObject("Town").AddComponent<Marker>();  // a root after the controller's, which moves away
        }});
    Platform::SaveStore::Current().Save(SaveKeys::level, 5);
    OpenGameScene(1);
    GameController* first = GameController::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Marker::awakes, 1);
    EXPECT_EQ(first->gameObject().scene(), &Platform::Engine::Current().scenes().dontDestroyOnLoadScene());
    // The scene builder makes no garage target, so this object and its two children come from the
    // controller's own start-up.
    ASSERT_NE(first->garageTarget.Get(), nullptr);
    EXPECT_EQ(first->garageTarget->gameObject().name, "GarageTarget");
    EXPECT_NE(first->garageTarget->Find("Shop"), nullptr);
    EXPECT_NE(first->garageTarget->Find("Testdrive"), nullptr);

    Platform::Engine::Current().scenes().LoadScene(1);  // the scene again, with a controller of its own
    // The second controller wakes and is removed within these frames, which is why the count below
    // can be exactly one.
    Frames(2);
    EXPECT_EQ(GameController::Instance(), first);
    EXPECT_EQ(Platform::FindObjectsOfType<GameController>(true).size(), 1u);
    // The marker of the second scene wakes too, although the controller beside it is thrown away.
    EXPECT_EQ(Marker::awakes, 2);
    // One build came with the first opening and one with the second, both of the saved level 5.
    EXPECT_EQ(Platform::Analytics::Instance().CountNamed("progression", "Level 5"), 2)
        << "the surviving controller builds the level again for the new scene";
}

TEST_F(LevelFlowTest, InitializeSceneBuildsThePaintedCarUnderTheLevel) {
    configure = [](GameController& c) {
        // Car and colour both differ from the first entries, so a controller that ignored the
        // choice would build the wrong car or paint.
        c.currentCarIndex = 1;
        c.carsCurrentColorIndex[1] = 7;
    };
    Boot();
    Platform::SaveStore::Current().Save(SaveKeys::level, 2);
    OpenGameScene();
    GameController& c = Controller();
    ASSERT_TRUE(c.currentCar);
    EXPECT_EQ(c.currentCar->name, "Car1");
    EXPECT_EQ(c.currentCar->parentObject(), c.currentLevel.Get());
    EXPECT_FALSE(c.currentCar->GetComponent<CarController>()->active);
    // Body and wheel both have a renderer, so this also catches paint that reaches only the upper
    // part.
    for (auto* renderer : c.currentCar->GetComponentsInChildren<Platform::Renderer>(true)) {
        EXPECT_EQ(renderer->materials[0]->name, "Car1 paint 7");
    }
    // The paint must go on the built copy; on the template it would also show on every car made
    // from it later.
    EXPECT_EQ(carTemplates[1]->root().GetComponentInChildren<Platform::Renderer>(true)->materials[0]->name, "factory")
        << "the template keeps its own look";
    EXPECT_TRUE(c.uIManager->carsButtonPanel->gameObject().activeSelf());
    EXPECT_FALSE(c.uIManager->tutorialImage->activeSelf());
    EXPECT_FALSE(c.uIManager->carsCanvas->activeSelf());
    auto* canvas = c.uIManager->carsCanvas->GetComponent<Platform::Canvas>();
    EXPECT_FLOAT_EQ(canvas->planeDistance, 6.75f);
    EXPECT_EQ(canvas->worldCamera.Get(), Platform::Camera::main());
    EXPECT_FLOAT_EQ(c.uIManager->loadingCanvas->GetComponent<Platform::Canvas>()->planeDistance, 0.2f);

    // 600 frames of a sixtieth of a second are ten seconds of game time.
    Frames(600);  // the hint shows after the tutorial time
    EXPECT_TRUE(c.uIManager->tutorialImage->activeSelf());
}

// The counterpart is the level 2 test above, where the cars button is visible.
TEST_F(LevelFlowTest, LevelOneHidesTheGarageButtons) {
    StartAtLevel(1);
    UIManager& ui = *Controller().uIManager;
    EXPECT_FALSE(ui.carsButtonPanel->gameObject().activeSelf());
    EXPECT_FALSE(ui.tryButtonPanel->gameObject().activeSelf());
    EXPECT_FALSE(ui.winCarButton->activeSelf());
}

TEST_F(LevelFlowTest, ReloadCarAndTestDrives) {
    StartAtLevel(3);
    GameController& c = Controller();
    auto* testdrive = c.GetComponent<TestdriveController>();
    // These are two different indices: 2 is the slot in the offered batch, which the used and
    // disabled lists are checked by, and 1 is the car that gets built.
    testdrive->selectedCarIndex = 2;
    c.currentTryCar = 1;
    Platform::Ref<Platform::SceneObject> before = c.currentCar;

    c.TryCar();
    Frames(1);
    EXPECT_TRUE(c.isInTryMode);
    EXPECT_FALSE(before);
    ASSERT_TRUE(c.currentCar);
    EXPECT_EQ(c.currentCar->name, "Car1");
    EXPECT_EQ(c.currentCar->parentObject(), c.currentLevel.Get());
    EXPECT_TRUE(c.uIManager->gameplayCanvas->activeSelf());
    EXPECT_FALSE(c.uIManager->carsButtonPanel->gameObject().activeSelf());
    EXPECT_EQ(testdrive->triesCount, 1);
    // The size is asserted first, because slot 2 must exist before it can be read.
    ASSERT_GT(testdrive->currentBatchCarsUsed.size(), 2u);
    EXPECT_TRUE(testdrive->currentBatchCarsUsed[2]);

    // The first try marks the slot as used, and a second try of the same slot marks it as
    // disabled.
    c.TryCar();  // the same car again: used up
    EXPECT_EQ(testdrive->triesCount, 2);
    ASSERT_GT(testdrive->currentBatchCarsDisabled.size(), 2u);
    EXPECT_TRUE(testdrive->currentBatchCarsDisabled[2]);

    c.Restart(false);
    Frames(2);
    EXPECT_EQ(c.currentCar->name, "Car0") << "a level start builds the player's own car";
    EXPECT_FALSE(c.isInTryMode) << "a test drive lasts one attempt";
    EXPECT_TRUE(c.uIManager->carsButtonPanel->gameObject().activeSelf()) << "the garage is back after the drive";

    // The frame lets the destruction finish, so the reference is empty when ReloadCar looks at it.
    Platform::Destroy(c.currentCar.Get());
    Frames(1);
    c.ReloadCar();  // no car: nothing to reload
    EXPECT_FALSE(c.currentCar);
}

TEST_F(LevelFlowTest, AlternativeCarIsTakenFromTheLevel) {
    levelShape = [](int) { return LevelShape{}; };
    // The shape is the default one; the point of this Boot is to have fresh templates, which are
    // then altered before any scene is built from them.
    Boot();
    // Template 1 is level 2, the level opened below.
    levelTemplates[1]->GetComponent<LevelManager>()->alternativeCarIndex = 1;
    auto& dummy = levelTemplates[1]->root().AddChild("AltCarDummy");
    levelTemplates[1]->GetComponent<LevelManager>()->alternativeCarDummy = &dummy;
    StartAtLevel(2);
    GameController& c = Controller();
    EXPECT_EQ(c.currentCar->name, "Car0");
    ASSERT_NE(c.currentLevel->transform().Find("AltCarDummy"), nullptr);

    c.alternativeCar = true;
    c.Restart(false);
    Frames(2);
    EXPECT_EQ(c.currentCar->name, "Car1");
    EXPECT_EQ(c.currentLevel->transform().Find("AltCarDummy"), nullptr) << "the stand-in model goes";
}

TEST_F(LevelFlowTest, SoundStatsAndTheSkillModel) {
    StartAtLevel(2);
    GameController& c = Controller();
    auto& audio = Platform::Engine::Current().System<Platform::AudioSystem>();
    // Values other than 0 and 1 are tried as well: 2 is silent like 0, and 5 is audible like 1.
    for (auto [setting, volume] : {std::pair{0, 0.f}, std::pair{2, 0.f}, std::pair{1, 1.f}, std::pair{5, 1.f}}) {
        c.soundActive = setting;
        c.SetSound();
        EXPECT_FLOAT_EQ(audio.listenerVolume(), volume) << "soundActive " << setting;
    }

    c.speedBaseValue = 10.f;
    c.speedValuePerLevel = 2.f;
    c.speedUpgradeLevel = 4;
    c.accelerationBaseValue = 1.f;
    c.accelerationValuePerLevel = 0.5f;
    c.accelerationUpgradeLevel = 1;
    c.brakeBaseValue = 3.f;
    c.brakeValuePerLevel = 0.25f;
    c.brakeUpgradeLevel = 5;
    // Upgrade level 1 means the bare base value, so the steps count from there: speed 10 + 3 × 2 =
    // 16, acceleration 1 + 0 × 0.5 = 1, brake 3 + 4 × 0.25 = 4.
    EXPECT_FLOAT_EQ(c.CalculateMaxSpeed(), 16.f);
    EXPECT_FLOAT_EQ(c.CalculateAcceleration(), 1.f);
    EXPECT_FLOAT_EQ(c.CalculateBrake(), 4.f);

    auto& skill = c.DifficultyManager();
    // Asking again must return the same manager; the component count shows that no second one was
    // added on the way.
    EXPECT_EQ(&c.DifficultyManager(), &skill);
    EXPECT_EQ(c.gameObject().GetComponents<Difficulty::DifficultyManager>().size(), 1u);
    EXPECT_EQ(Platform::Time::targetFrameRate(), 60);
}

TEST_F(LevelFlowTest, TheLevelEventIsRaisedOnceTheLevelHasAdvancedAndTheOfferWhenATestDriveEnds) {
    int nextLevels = 0, offers = 0, levelSeen = 0;
    auto next = GameController::OnNextLevel.Subscribe([&] {
        ++nextLevels;
        // The level is read inside the handler, so the value is the one a listener sees at the
        // moment of the event.
        levelSeen = GameController::Instance()->level;
    });
    auto offer = GameController::CheckForTestdriveOffer.Subscribe([&] { ++offers; });
    StartAtLevel(2);
    Controller().NextLevel();
    Frames(3);
    EXPECT_EQ(nextLevels, 1);
    EXPECT_EQ(levelSeen, 3) << "raised after the level number has advanced";
    Controller().Restart(false);
    Frames(3);
    EXPECT_EQ(offers, 0) << "no test drive, no offer";

    // No frame runs between the try and the restart, so the offer depends only on the try mode
    // that the restart finds.
    Controller().TryCar();
    Controller().Restart(false);
    Frames(3);
    EXPECT_EQ(offers, 1) << "the drive's attempt is over: the offer to buy the car";
    EXPECT_FALSE(Controller().isInTryMode);
    // The events are static and the handlers refer to locals of this test, so both must be removed
    // before it ends.
    GameController::OnNextLevel.Unsubscribe(next);
    GameController::CheckForTestdriveOffer.Unsubscribe(offer);
    // Raised by hand to show that the removed handler is no longer called: the count stays at 1.
    GameController::OnNextLevel.Raise();
    EXPECT_EQ(nextLevels, 1);
}
