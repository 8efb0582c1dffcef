// A crash and what follows it: the game-over sequence and its reports, the first level's automatic revive, the
// game-over screen, and the revive that rebuilds the level and puts the car back just before the crash.
#include <gtest/gtest.h>

#include "difficulty/DifficultyManager.h"
#include "ui/GameOverWorld.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

constexpr float kGameOverSeconds = 2.5f;

class GameOverRevive : public GameOverWorld {
protected:
    GameOverRevive() {
        // One long ride in the middle, so a crash at 153 happens with a client aboard.
        levelShape = [](int) {
            LevelShape shape;
            shape.checkpoints = {{10.f, 50.f}, {60.f, 200.f}, {210.f, 300.f}};
            return shape;
        };
    }

    // Crashes at `at`, then waits for the first level's automatic revive to put the car back and ride on.
    void CrashAndRevive(float at) {
        P::SceneObject* crashed = Controller().currentLevel.Get();
        CrashAt(at);
        ASSERT_TRUE(StepUntil([&] { return ReviveDone(crashed); }, 1500)) << "the revive never finished";
    }
};

}  // namespace

TEST_F(GameOverRevive, TheRevivedCarComesBackBeforeTheCrashWithItsCheckpointAndClient) {
    struct Case {
        float crash;
        float lastDropOff;
        float offset;
        float expected;  // the revived car's distance (the target, or where the car starts when that is behind it)
        int checkpoint;  // reached at the crash, or after it when the car is put back past drop-offs
    };
    // 153 − 16; a target behind the start leaves the car where it stands; a crash far past the last drop-off comes
    // back only 5; an offset pointing past the crash brings the car back to the crash itself.
    for (Case c : {Case{153.7f, 300.f, -16.f, 137.f, 1}, Case{10.f, 300.f, -16.f, 0.f, 0},
                   Case{170.f, 150.f, -16.f, 165.f, 3}, Case{120.f, 300.f, 20.f, 120.f, 1}}) {
        SCOPED_TRACE(c.crash);
        Relaunch([&] {
            levelShape = [&](int) {
                LevelShape shape;
                shape.checkpoints = {{10.f, 50.f}, {60.f, c.lastDropOff - 10.f}, {c.lastDropOff - 5.f, c.lastDropOff}};
                return shape;
            };
            tune = [&](GameController& g) { g.reviveDistanceOffset = c.offset; };
            OpenAtLevel(1);
            Ride();
            const bool withClient = c.crash > 60.f && c.crash < c.lastDropOff - 10.f;
            if (withClient) Aboard(1, 4.f, 30.f);
            Controller().currentCheckpoint = c.crash > 60.f ? 1 : 0;
            CrashAndRevive(c.crash);

            GameController& controller = Controller();
            const float distance = Car().trs->distance;
            EXPECT_GE(distance, c.expected);
            EXPECT_LT(distance, c.expected + 1.f) << "one unit per physics step, stopping at the target";
            EXPECT_EQ(controller.currentCheckpoint, c.checkpoint) << "the checkpoint reached is kept";
            EXPECT_FALSE(controller.carIsRestarting);
            EXPECT_TRUE(Car().triggerCheckEnemy) << "the ride started again";
            if (withClient) {
                ClientController& client = ClientOf(1);
                EXPECT_EQ(Car().currentClient.Get(), &client);
                EXPECT_TRUE(client.isMoving);
                EXPECT_NEAR(client.currentTime, 4.f, 0.05f) << "the ride clock stood still from the crash on";
                EXPECT_NEAR(client.remainingTime, 26.f, 0.05f);
                EXPECT_FLOAT_EQ(client.bestTime, 30.f);
                EXPECT_FLOAT_EQ(client.distance, 140.f);
            }
            tune = nullptr;
        });
    }
}

TEST_F(GameOverRevive, TheFirstLevelRevivesByItselfAfterTwoAndAHalfSecondsWithNoOffer) {
    OpenAtLevel(1);
    Ride();
    P::SceneObject* crashed = Controller().currentLevel.Get();
    Ui().brakeText->SetActive(true);  // crashed riding into a tutorial stop
    CrashAt(30.f);
    EXPECT_TRUE(Controller().gameOver);
    Frames(1);
    EXPECT_FALSE(Ui().brakeText->activeSelf()) << "the attempt is over: the stop asks for nothing";
    Seconds(kGameOverSeconds - 0.1f);
    EXPECT_EQ(Controller().currentLevel.Get(), crashed);
    Seconds(0.2f);
    EXPECT_NE(Controller().currentLevel.Get(), crashed) << "rebuilt";
    EXPECT_TRUE(Ui().loadingCanvas->activeSelf()) << "the car is placed behind the loading cover";
    Frames(2);
    Ui().StartButton();  // a tap that reaches the start button under the cover
    Frames(1);
    EXPECT_FALSE(Car().active) << "the car rides only once it is in place";
    ASSERT_TRUE(StepUntil([&] { return ReviveDone(crashed); }, 1200));
    EXPECT_FALSE(Ui().revivePanel->activeSelf());
    EXPECT_FALSE(Ui().gameOverCanvas->activeSelf());
    EXPECT_FALSE(Ui().brakeText->activeSelf());
    EXPECT_FALSE(Ui().startMenuCanvas->activeSelf()) << "the rebuilt level's menu never shows over the ride";
}

TEST_F(GameOverRevive, ARevivedAttemptLosesItsRoadCoinsButKeepsThePaidFares) {
    OpenAtLevel(1);
    Ride();
    Controller().coins = 300;  // fares already paid
    Controller().currentCoins = 50;
    CrashAndRevive(40.f);
    EXPECT_EQ(Controller().currentCoins, 0);
    EXPECT_EQ(Controller().coins, 300);
}

TEST_F(GameOverRevive, ASecondReviveWhileTheCarIsPlacedStartsNothing) {
    OpenAtLevel(1);
    Ride();
    CrashAt(120.f);
    ASSERT_TRUE(StepUntil([&] { return RevivePlacing(); }, 300));
    Frames(10);
    P::SceneObject* rebuilt = Controller().currentLevel.Get();
    const float placedSoFar = Car().trs->distance;
    Controller().Revive();
    Frames(1);
    EXPECT_EQ(Controller().currentLevel.Get(), rebuilt);
    EXPECT_EQ(P::FindObjectsOfType<LevelManager>().size(), 1u);
    EXPECT_GE(Car().trs->distance, placedSoFar) << "the placing goes on";
    ASSERT_TRUE(StepUntil([&] { return ReviveDone(nullptr); }, 1200));
    EXPECT_GE(Car().trs->distance, 104.f);
}

TEST_F(GameOverRevive, ThePlacingEndsWhereTheRouteEndsAndLiftsTheCover) {
    // The crashed car rode a longer route than the rebuilt one has (a lent car's route): the placing stops at the
    // route's end instead of pushing for ever.
    OpenAtLevel(1);
    Ride();
    CrashAt(120.f);
    Controller().reviveDistance = 5000.f;
    ASSERT_TRUE(StepUntil([&] { return ReviveDone(nullptr); }, 1500)) << "the cover stayed up";
    EXPECT_NEAR(Car().trs->distance, 400.f, 1.f);
}

TEST_F(GameOverRevive, TheGameOverSequenceReportsTheCrashOnceAndOpensTheOffer) {
    OpenAtLevel(2);
    Ride();
    GameController& controller = Controller();
    controller.coins = 120;
    const float skillBefore = controller.DifficultyManager().PlayerSkill();
    CrashAt(95.5f);
    Seconds(0.5f);
    controller.GameOver();  // the wreck is hit again while the sequence runs
    EXPECT_EQ(controller.distancePerLevel, 95) << "still recorded";
    EXPECT_FLOAT_EQ(controller.reviveDistance, 95.f);
    Seconds(kGameOverSeconds);
    ASSERT_TRUE(Ui().revivePanel->activeSelf());
    controller.GameOver();  // and once more after it
    Seconds(1.f);

    EXPECT_EQ(controller.crashesPerLevel, 1);
    EXPECT_FLOAT_EQ(controller.DifficultyManager().PlayerSkill(), skillBefore + 1.f) << "one crash report";
    EXPECT_EQ(Designs("LevelFail:Level:2:0:0"), 1);
    const auto& events = P::Analytics::Instance().Events();
    int fails = 0;
    for (const auto& e : events)
        fails += e.kind == "progression" && e.name == "Level 2" && e.status == "fail" && e.score == 120;
    EXPECT_EQ(fails, 1);
    EXPECT_FALSE(Ui().gameOverCanvas->activeSelf()) << "the offer is still open";
}

TEST_F(GameOverRevive, ACrashAfterTheLevelIsWonEndsNothing) {
    OpenAtLevel(2);
    Ride();
    Controller().LevelComplete();
    Seconds(1.f);
    CrashAt(305.f);
    EXPECT_FALSE(Controller().gameOver);
    Seconds(6.f);
    EXPECT_TRUE(Ui().levelCompleteCanvas->activeSelf());
    EXPECT_FALSE(Ui().revivePanel->activeSelf());
    EXPECT_FALSE(Ui().gameOverCanvas->activeSelf());
    EXPECT_EQ(Controller().crashesPerLevel, 0);
}

TEST_F(GameOverRevive, TheSkipLevelOfferAppearsFromTheThirdCrashOfTheLevel) {
    tune = [](GameController& g) { g.crashesSkipLevel = 3; };
    OpenAtLevel(2);
    for (int crash = 1; crash <= 4; ++crash) {
        SCOPED_TRACE(crash);
        Ride();
        CrashAt(30.f);
        Seconds(kGameOverSeconds + 0.1f);
        ASSERT_TRUE(Ui().revivePanel->activeSelf());
        Ui().SkipReviveButton();
        EXPECT_FALSE(Ui().revivePanel->activeSelf());
        ASSERT_TRUE(Ui().gameOverCanvas->activeSelf());
        EXPECT_FALSE(Ui().gameplayCanvas->activeSelf());
        EXPECT_EQ(Ui().skipLevelButton->activeSelf(), crash >= 3);
        Ui().RestartButton(false);
        ASSERT_TRUE(StepUntil([&] { return Ui().startButton->activeSelf() && !Ui().loadingCanvas->activeSelf(); }));
        EXPECT_FALSE(Controller().gameOver) << "a restart is a fresh attempt";
    }
    EXPECT_EQ(Controller().crashesPerLevel, 4);
}

TEST_F(GameOverRevive, TheQuoteIsTypedThreeFramesALetterAndAnEmptyListShowsNone) {
    const std::string quote = std::string(39, 'o') + "\u00e9";  // 40 letters, the last one two bytes long
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        Relaunch([&] {
            tune = [&](GameController& g) {
                g.gameOverQuotes.clear();
                if (!empty) g.gameOverQuotes.push_back(quote);
            };
            OpenAtLevel(2);
            Ride();
            CrashAt(30.f);
            Seconds(kGameOverSeconds + 0.1f);
            Ui().SkipReviveButton();
            Seconds(2.f);  // the screen settles before the typing starts
            P::Text& text = *Ui().quoteText.Get();
            int frames = 0;
            while (text.text.size() < quote.size() && frames < 400) {
                Frames(1);
                ++frames;
            }
            if (empty) {
                EXPECT_EQ(text.text, "");
            } else {
                EXPECT_EQ(text.text, quote);
                EXPECT_NEAR(frames, 120, 4);
            }
            tune = nullptr;
        });
    }
}

TEST_F(GameOverRevive, ALevelLeftBeforeTheOfferOpensGetsNoOffer) {
    OpenAtLevel(3);
    Ride();
    CrashAt(30.f);
    Seconds(1.f);
    Controller().PreviousLevel();  // the developer level buttons
    Seconds(kGameOverSeconds);
    EXPECT_EQ(Controller().level, 2);
    EXPECT_FALSE(Ui().revivePanel->activeSelf());
    EXPECT_FALSE(Ui().gameOverCanvas->activeSelf());
    EXPECT_FALSE(Controller().gameOver);
}
