// The start menu that opens every level and the start button that begins the ride.
#include <gtest/gtest.h>

#include "passengers/ClientController.h"
#include "persistence/SaveKeys.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "ui/HudWorld.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

// Runs the start menu inside a whole game scene, calling the interface's methods directly and
// letting time pass before reading what is shown. A test opens a level, acts, waits with Seconds
// for delays and slides to finish, then checks active flags, positions, texts or colours. Tests
// that need a changed controller assign tune before opening the level, and those that need a fresh
// start do their work inside Relaunch.
class StartMenuTest : public HudWorld {};

}  // namespace

TEST_F(StartMenuTest, StartButtonHandsTheScenesClientsToTheCarAndStartsTheRide) {
    OpenAtLevel(2);
    GameController& controller = Controller();
    controller.clientIndex = 1;  // one client already dropped off before a revive
    CarController& car = Car();
    // Emptied first, so whatever the list holds afterwards was put there by StartButton.
    car.clientControllers.clear();
    ASSERT_FALSE(car.active);

    Ui().StartButton();

    const auto clients = P::FindObjectsOfType<ClientController>();
    ASSERT_EQ(clients.size(), 3u);
    ASSERT_EQ(car.clientControllers.size(), clients.size());
    // The order must match too, since nextClientIndex is a position in this list: with clientIndex
    // 1, the client at position 1 is the one that gets its link to the car.
    for (std::size_t i = 0; i < clients.size(); ++i) EXPECT_EQ(car.clientControllers[i].Get(), clients[i]);
    EXPECT_EQ(car.nextClientIndex, 1);
    EXPECT_EQ(clients[1]->carController.Get(), &car) << "the next client knows the car that picks it up";
    EXPECT_TRUE(car.active) << "the ride started";
    EXPECT_FALSE(Ui().startButton->activeSelf());

    Seconds(1.1f);
    EXPECT_FALSE(Ui().startMenuCanvas->activeSelf()) << "the menu goes once its title has faded";
    EXPECT_TRUE(Ui().gameplayCanvas->activeSelf());
}

TEST_F(StartMenuTest, StartButtonComesOneAndAHalfSecondsAfterTheMenu) {
    OpenGameScene(1);
    // Stops on the frame the menu appears, so the delay is timed from there: at 1.4 s the button
    // is still hidden, at 1.55 s it is out.
    ASSERT_TRUE(StepUntil([&] { return Ui().startMenuCanvas->activeSelf(); }));
    EXPECT_FALSE(Ui().loadingCanvas->activeSelf());
    EXPECT_TRUE(Ui().gameplayCanvas->activeSelf());
    Seconds(1.4f);
    EXPECT_FALSE(Ui().startButton->activeSelf());
    Seconds(0.15f);
    EXPECT_TRUE(Ui().startButton->activeSelf());
}

TEST_F(StartMenuTest, SideButtonsSlideInToTheirPlacesAndOutOfTheScreenWhenTheRideStarts) {
    OpenAtLevel(2);
    Seconds(1.1f);
    const P::RectTransform& garage = *Ui().carsButtonPanel.Get();
    const P::RectTransform& store = *Ui().iapButtonPanel.Get();
    EXPECT_NEAR(garage.anchoredPosition().x, 110.f, 0.01f);
    EXPECT_NEAR(garage.anchoredPosition().y, 420.f, 0.01f);
    EXPECT_NEAR(store.anchoredPosition().x, 110.f, 0.01f);

    Ui().StartButton();
    Seconds(1.1f);
    EXPECT_LT(garage.anchoredPosition().x, -garage.width() * 0.5f) << "left-edge buttons leave to the left";
    EXPECT_NEAR(garage.anchoredPosition().y, 420.f, 0.01f);
    EXPECT_GT(Ui().tryButtonPanel->anchoredPosition().x, 0.f) << "right-edge buttons leave to the right";

    // The next level's menu brings them back to the same places.
    Ui().StartScene();
    // Waits longer than the 1.1 s used for the other slides, and expects the same x of 110 as
    // before the ride.
    Seconds(2.f);
    EXPECT_NEAR(garage.anchoredPosition().x, 110.f, 0.01f);
}

TEST_F(StartMenuTest, LevelTitleKeepsCountingWhenTheLevelListStartsOver) {
    // One finished pass over a list of three levels plus level 2 gives 1 * 3 + 2 = 5 in the title,
    // while the name stays that of the second level.
    tune = [](GameController& c) { c.gameFinishedCount = 1; };
    OpenAtLevel(2);
    EXPECT_EQ(Ui().levelText->text, "Level 5 : Level2");  // three levels in the list
    EXPECT_FLOAT_EQ(Ui().levelPanel->GetComponent<P::CanvasGroup>()->alpha, 1.f);
}

TEST_F(StartMenuTest, MenuButtonsFollowTheLevel) {
    struct Case {
        int level;
        bool winCar, challenges;
    };
    for (Case c : {Case{1, false, false}, Case{2, false, false}, Case{3, false, true}}) {
        // Each case opens its level in its own launch, so buttons shown for one level cannot carry
        // over into the next case.
        Relaunch([&] {
            OpenAtLevel(c.level);
            EXPECT_EQ(Ui().winCarButton->activeSelf(), c.winCar) << "level " << c.level;
            // The flag is read from the notification's parent, so the check does not depend on
            // whether the notification itself is showing.
            EXPECT_EQ(Ui().challengesButtonNotification->gameObject().parentObject()->activeSelf(), c.challenges)
                << "level " << c.level;
            EXPECT_FALSE(Ui().alternativeCarButton->activeSelf()) << "the level has no alternative car";
        });
    }
}

TEST_F(StartMenuTest, LoadingCoverStaysWhileARevivePlacesTheCar) {
    OpenAtLevel(2);
    GameController& controller = Controller();
    // The 30 s wait outlasts the 2 s below, so setCarDistance holds a running sequence throughout.
    // The lambda captures nothing, which matters because the closure is gone after this statement
    // while the coroutine still runs.
    controller.setCarDistance = controller.StartSequence([]() -> P::TimedSequence { co_await P::WaitSeconds{30.f}; }());
    Ui().loadingCanvas->SetActive(true);
    Ui().StartScene();
    Seconds(2.f);
    EXPECT_TRUE(Ui().loadingCanvas->activeSelf());
    EXPECT_TRUE(Ui().startMenuCanvas->activeSelf());
}

TEST_F(StartMenuTest, ProgressionRowMarksTheLevelsOfTheCurrentBlockOfTen) {
    OpenAtLevel(1);
    UIManager& ui = Ui();
    struct Case {
        int level;
        int finished;  // markers before the current one
        int current;
        std::size_t environment;
    };
    // Marker and environment follow from level - 1: level 10 gives 9, so marker 9 of environment
    // 0; level 11 gives 10, so marker 0 of environment 1; level 25 gives 24, so marker 4 of
    // environment 2.
    for (Case c : {Case{1, 0, 0, 0}, Case{10, 9, 9, 0}, Case{11, 0, 0, 1}, Case{25, 4, 4, 2}}) {
        Controller().level = c.level;
        ui.UpdateProgressionImages();
        for (int i = 0; i < 10; ++i) {
            const P::Color expected = i < c.finished   ? ui.levelFinnishedColor
                                      : i == c.current ? ui.levelCurrentColor
                                                       : ui.levelUpcomingColor;
            EXPECT_EQ(ui.progressionImages[i]->color, expected) << "level " << c.level << " marker " << i;
        }
        EXPECT_EQ(ui.currentEnvironment->sprite, ui.environmentSprites[c.environment]) << "level " << c.level;
        // Level 25 reads index 3 here, so the sprite list needs at least four entries.
        EXPECT_EQ(ui.nextEnvironment->sprite, ui.environmentSprites[c.environment + 1]) << "level " << c.level;
    }
}

TEST_F(StartMenuTest, OnlyTheFirstButtonPressOfTheInstallationIsReported) {
    OpenAtLevel(1);
    Ui().CheckButton("Garage");
    Ui().CheckButton("Settings");
    // Looks up the analytics instance on every call instead of keeping a reference, so it can be
    // used again after the relaunch.
    auto reported = [&](const std::string& name) {
        return P::Analytics::Instance().CountNamed("design", "UI:FirstButtonClicked:" + name);
    };
    EXPECT_EQ(reported("Garage"), 1);
    EXPECT_EQ(reported("Settings"), 0);
    // The default is false, so a flag that was never saved fails here.
    EXPECT_TRUE(P::SaveStore::Current().Load(SaveKeys::firstButtonPressed, false));

    Relaunch([&] {
        OpenAtLevel(1);
        Ui().CheckButton("Start");
        EXPECT_EQ(reported("Start"), 0) << "the flag survives the relaunch";
    });
}

TEST_F(StartMenuTest, ButtonSoundPlaysThroughOneSourceMadeOnFirstUse) {
    // 2205 samples at a rate of 22050 last a tenth of a second. No time passes between the presses
    // and the isPlaying check, so the clip cannot have run out.
    auto clip = std::make_shared<P::AudioClip>("click", 22050, std::vector<float>(2205, 0.1f));
    tune = [&](GameController& c) { c.buttonSound = clip; };
    OpenAtLevel(1);
    // No source exists before the first press, so the single one found after two presses was made
    // by the first and reused by the second.
    EXPECT_EQ(Ui().GetComponent<P::AudioSource>(), nullptr);
    Ui().ButtonSound();
    Ui().ButtonSound();
    const auto sources = Ui().gameObject().GetComponents<P::AudioSource>();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]->clip, clip);
    EXPECT_FALSE(sources[0]->playOnAwake);
    EXPECT_TRUE(sources[0]->isPlaying());
}
