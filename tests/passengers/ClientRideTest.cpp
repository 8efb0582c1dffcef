// A client's ride: boarding when the car drives into its volume, the walk in and fade-out, the ride timer, and the
// drop-off with its rating and fare.
#include <gtest/gtest.h>

#include <cmath>

#include "car/RideTestWorld.h"
#include "passengers/RideRating.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/services/Analytics.h"
#include "platform/widgets/Animator.h"

namespace Tavrix::Testing {
namespace {

class ClientRide : public RideTestWorld {
protected:
    P::Collider& CarBody() { return *scene.carObject->GetComponent<P::Collider>(); }

    // The car is handed the level's clients and starts, as the start button does.
    void StartLevel() {
        car().clientControllers = scene.levelManager()->clientControllers;
        car().StartRiding();
    }

    // Client 0 boards (as if the car had driven in) and the fade-out is let run to its end.
    ClientController& Boarded() {
        ClientController& client = *scene.client(0);
        client.OnTriggerEnter(CarBody());
        EXPECT_EQ(car().currentClient.Get(), &client);
        RunSeconds(6.f);  // walked in, faded, and the greeting is over
        EXPECT_FALSE(car().autoStop);
        return client;
    }

    // Steps until `done` holds, at most `seconds`.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        const double end = P::Time::unscaledTime() + seconds;
        while (!done() && P::Time::unscaledTime() < end) Step(1);
        return done();
    }

    // Stars lit in the active colour.
    int LitStars() {
        int lit = 0;
        for (auto& star : scene.ui->stars) {
            const P::Color c = star->transform().GetChild(0)->gameObject().GetComponent<P::Image>()->color;
            if (c == controller().starActiveColor) ++lit;
        }
        return lit;
    }

    int RatingEvents(int stars) {
        return P::Analytics::Instance().CountNamed("named", "rating_" + std::to_string(stars));
    }
};

TEST_F(ClientRide, DrivingIntoTheVolumeBoardsTheClientAndHoldsTheCarUntilItHasFadedIn) {
    Build();
    StartLevel();
    RideScene::Hold(true);
    ClientController& client = *scene.client(0);
    ASSERT_TRUE(RunUntil([&] { return car().currentClient.Get() != nullptr; }, 6.f)) << "no client boarded";
    EXPECT_EQ(car().currentClient.Get(), &client);
    EXPECT_TRUE(client.isMoving);
    EXPECT_TRUE(car().autoStop);
    EXPECT_TRUE(client.anim->GetBool("Move"));
    EXPECT_FLOAT_EQ(client.distance, 80.f);
    EXPECT_FLOAT_EQ(client.bestTime, 80.f / 5.6f);
    EXPECT_FLOAT_EQ(car().currentColor.r, controller().lineColorClient.r);

    // Held the whole time the character walks in and fades, though the player holds the screen.
    P::Renderer& look = *client.renderer;
    while (look.enabled()) {
        ASSERT_TRUE(car().autoStop);
        Step(1);
        ASSERT_LT(P::Time::unscaledTime(), 20.0) << "the character never vanished";
    }
    EXPECT_FALSE(car().autoStop);
    EXPECT_FALSE(client.anim->GetBool("Move"));
    EXPECT_FALSE(client.collider->enabled());
    EXPECT_LT(mover().speed, 1.f);
    RunSeconds(1.f);
    EXPECT_GT(mover().speed, 5.f) << "free to drive on";
}

TEST_F(ClientRide, OnlyAnEmptyPlayerCarThatIsNotRestartingBoardsAClient) {
    Build();
    P::SceneObject& stranger = P::CreateObject("Stranger");
    auto& strangerBody = stranger.AddComponent<P::BoxCollider>();
    ClientController& first = *scene.client(0);
    ClientController& second = *scene.client(1);

    first.OnTriggerEnter(strangerBody);
    EXPECT_FALSE(first.isMoving) << "not tagged Player";

    controller().carIsRestarting = true;
    first.OnTriggerEnter(CarBody());
    EXPECT_FALSE(first.isMoving) << "while the revived car is moved into place";
    controller().carIsRestarting = false;

    car().currentClient = &second;
    first.OnTriggerEnter(CarBody());
    EXPECT_FALSE(first.isMoving) << "the car carries someone";
    car().currentClient = nullptr;

    first.OnTriggerEnter(CarBody());
    EXPECT_TRUE(first.isMoving);
    EXPECT_EQ(car().currentClient.Get(), &first);
}

TEST_F(ClientRide, TheTimerCountsOnPastZeroAndEachDisplayStateComesOnce) {
    Build();
    ClientController& client = Boarded();
    client.bestTime = 2.f;
    client.currentTime = 0.f;
    client.threeStars = client.twoStars = client.oneStar = false;
    RunSeconds(0.5f);
    EXPECT_TRUE(client.threeStars);
    EXPECT_FALSE(client.twoStars);
    RunSeconds(1.f);
    EXPECT_TRUE(client.twoStars);
    EXPECT_FALSE(client.oneStar);
    RunSeconds(1.5f);
    EXPECT_TRUE(client.oneStar);
    EXPECT_FLOAT_EQ(client.remainingTime, 0.f);
    EXPECT_NEAR(client.currentTime, 3.f, 0.05f);
    EXPECT_EQ(client.minutes + ":" + client.seconds, "00:00");
}

TEST_F(ClientRide, ATwoStarDropOffPaysItsFareAndHoldsTheCarForTwoSeconds) {
    Build();
    ClientController& client = Boarded();
    client.distance = 3000.f;
    client.bestTime = 100.f;
    client.currentTime = 60.f;  // between half and all of the allowed time: two stars
    const int dropoffs = controller().dropoffsPerLevel;
    Step(1);
    EXPECT_EQ(scene.ui->potentialMoneyText->text, "$80") << "the fare shown in the two-star state, with its sign";
    EXPECT_EQ(scene.ui->potentialMoneyText->color, scene.ui->okRideColor);
    EXPECT_EQ(scene.ui->timerText->text, "00:40");

    client.FinishRide();
    EXPECT_TRUE(client.isFinished);
    EXPECT_EQ(car().currentClient.Get(), nullptr);
    EXPECT_EQ(car().nextClientIndex, 1);
    EXPECT_EQ(controller().dropoffsPerLevel, dropoffs + 1);
    EXPECT_FALSE(client.collider->enabled());
    EXPECT_TRUE(client.renderer->enabled()) << "out of the car again";
    EXPECT_TRUE(car().autoStop);
    // Out on the ground two units to the car's right.
    const P::Vec3 beside = car().transform().position() - P::Vec3(0.f, 0.5f, 0.f) + car().transform().right() * 2.f;
    EXPECT_NEAR(glm::length(client.transform().position() - beside), 0.f, 1e-3f);

    RunSeconds(1.9f);
    EXPECT_TRUE(car().autoStop);
    RunSeconds(0.2f);
    EXPECT_FALSE(car().autoStop);
    // 8 coins of 10 have flown in: the fare of 80.
    EXPECT_EQ(controller().currentCoins, 80);
    EXPECT_EQ(controller().perfectRidesPerLevel, 0);

    RunSeconds(3.f);
    EXPECT_EQ(RatingEvents(2), 1);
    EXPECT_EQ(LitStars(), 2);
    EXPECT_EQ(scene.ui->messageText->text, "Fine.");
    RunSeconds(8.f);
    EXPECT_FALSE(client.renderer->enabled()) << "gone once the next client's call has been shown";
}

TEST_F(ClientRide, TheTutorialLevelAlwaysShowsThreeStarsButPaysTheRealRating) {
    RideSceneOptions options;
    options.level = 1;
    Build(options);
    ClientController& client = Boarded();
    client.distance = 3000.f;
    client.bestTime = 100.f;
    client.currentTime = 150.f;  // too slow: one star
    client.FinishRide();
    RunSeconds(5.f);
    EXPECT_EQ(RatingEvents(3), 1);
    EXPECT_EQ(RatingEvents(1), 0);
    EXPECT_EQ(LitStars(), 3);
    EXPECT_EQ(scene.ui->messageText->text, "Great ride!");
    EXPECT_EQ(controller().currentCoins, 10 * RideRating::CoinCount(3000.f, 1, 0.2f, 10));
    EXPECT_EQ(controller().perfectRidesPerLevel, 0);
}

TEST_F(ClientRide, AThreeStarRideCountsAsPerfect) {
    Build();
    ClientController& client = Boarded();
    client.bestTime = 100.f;
    client.currentTime = 10.f;
    client.FinishRide();
    RunSeconds(6.f);
    EXPECT_EQ(controller().perfectRidesPerLevel, 1);
    EXPECT_EQ(RatingEvents(3), 1);
}

TEST_F(ClientRide, ATutorialMessageDuringTheFadeOutStillLetsTheCarGo) {
    Build();
    ClientController& client = *scene.client(0);
    client.OnTriggerEnter(CarBody());
    ASSERT_TRUE(RunUntil([&] { return client.fadeOut.IsRunning(); }, 5.f));
    Step(2);
    ASSERT_TRUE(car().autoStop);
    client.CustomMessage("Cops! Brake!", 2.f);
    EXPECT_FALSE(car().autoStop);
    EXPECT_FALSE(client.renderer->enabled());
    EXPECT_EQ(car().currentClient.Get(), &client);
}

TEST_F(ClientRide, TheNextClientBoardsAtOnceEvenDuringTheLastDropOff) {
    Build();
    ClientController& first = Boarded();
    first.FinishRide();
    RunSeconds(0.5f);
    ClientController& second = *scene.client(1);
    second.OnTriggerEnter(CarBody());
    EXPECT_EQ(car().currentClient.Get(), &second);
    EXPECT_TRUE(car().autoStop);
    RunSeconds(12.f);
    // The first drop-off was cut off: it never reached its end, where the client is put away.
    EXPECT_TRUE(first.renderer->enabled());
    EXPECT_FALSE(car().autoStop) << "the second client's fade-out let the car go";
}

TEST_F(ClientRide, ANextClientReachedWhileTheStarsLightGetsTheBubbleOnlyOnceTheyAreRead) {
    Build();
    ClientController& first = Boarded();
    first.bestTime = 100.f;
    first.currentTime = 60.f;  // two stars
    first.FinishRide();
    RunSeconds(2.3f);  // the line is typed and the rating has begun
    ClientController& second = *scene.client(1);
    second.OnTriggerEnter(CarBody());
    EXPECT_EQ(car().currentClient.Get(), &second) << "the car stops for the next client at once";
    EXPECT_TRUE(car().autoStop);

    ASSERT_TRUE(RunUntil([&] { return LitStars() == 2; }, 3.f)) << "the rating was cut off";
    EXPECT_EQ(scene.ui->messageText->text, "Fine.") << "the bubble still holds the rating's line";
    RunSeconds(0.5f);
    EXPECT_EQ(LitStars(), 2);
    ASSERT_TRUE(RunUntil([&] { return scene.ui->messageText->text == second.greetMessage; }, 4.f))
        << "the greeting came after the rating";
}

TEST_F(ClientRide, HoldingThroughTheLevelServesEveryClientInOrder) {
    Build();
    StartLevel();
    RideScene::Hold(true);
    ASSERT_TRUE(RunUntil([&] { return car().nextClientIndex == 2; }, 90.f))
        << "served " << car().nextClientIndex << " clients";
    EXPECT_TRUE(scene.client(0)->isFinished);
    EXPECT_TRUE(scene.client(1)->isFinished);
    EXPECT_EQ(controller().currentCheckpoint, 2);
    EXPECT_EQ(controller().dropoffsPerLevel, 2);
    RunSeconds(3.f);
    EXPECT_GE(controller().currentCoins, 40);  // at least two coins a ride
    // The last drop-off completed the level: the level end took the car off the road.
    EXPECT_TRUE(controller().levelFinished);
    EXPECT_FALSE(car().active);
}

}  // namespace
}  // namespace Tavrix::Testing
