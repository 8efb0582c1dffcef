// Flying coins and the revive shield.
#include <gtest/gtest.h>

#include "car/CoinController.h"
#include "car/RideTestWorld.h"
#include "platform/physics/Collider.h"
#include "platform/render/VirtualCamera.h"
#include "platform/widgets/RectTransform.h"

namespace Tavrix::Testing {
namespace {

// Throws coins with TakeCoin in a test ride and checks where they go, what they add and how a
// revived car is shielded. Coins become children of the transform they fly to, so a test finds
// them there, moves time on with RunSeconds and then reads the controller's counters and the UI
// labels. Build has to come first in each test: it creates the world and the panel, which is null
// until then.
class Coins : public RideTestWorld {
protected:
    void Build() {
        RideTestWorld::Build();
        controller().carIsRestarting = true;
        panel = &P::CreateUIObject("CoinPanel", &scene.ui->gameObject());
    }
    // Skips coins already marked for destruction, because a landed coin can still hang under the
    // panel until the destroy is carried out. The pointers go stale once time moves on far enough
    // for the coins to land.
    std::vector<P::SceneObject*> FlyingCoins() {
        std::vector<P::SceneObject*> out;
        for (const auto& child : panel->children()) {
            if (child->GetComponent<CoinController>() && !child->IsDestroyPending()) out.push_back(child.get());
        }
        return out;
    }
    P::SceneObject* panel = nullptr;
};

TEST_F(Coins, ACoinBurstsOutThenFliesToTheCounterAndAddsTen) {
    Build();
    // Chosen so that the two labels differ: 500 + 10 gives 510 on the counter, and 510 − 120 gives
    // 390 on the level-end screen.
    controller().coins = 500;
    controller().currentCoins = 0;
    controller().levelCoins = 120;
    car().TakeCoin(P::Vec3(100.f, 50.f, 0.f), &panel->transform(), true);
    ASSERT_EQ(FlyingCoins().size(), 1u);
    P::SceneObject& coin = *FlyingCoins()[0];
    EXPECT_EQ(coin.GetComponent<P::RectTransform>()->anchoredPosition(), P::Vec2(100.f, 50.f));
    const P::Vec3 start = coin.transform().localPosition();

    RunSeconds(1.f);
    // The burst: 100 units in a random direction on the screen's plane.
    const P::Vec3 burst = coin.transform().localPosition() - start;
    EXPECT_NEAR(glm::length(burst), 100.f, 0.5f);
    EXPECT_NEAR(burst.z, 0.f, 1e-4f);
    EXPECT_EQ(controller().currentCoins, 0);

    RunSeconds(0.85f);
    EXPECT_TRUE(FlyingCoins().empty());
    EXPECT_EQ(controller().currentCoins, 10);
    EXPECT_EQ(scene.ui->coinsText->text, "510");
    EXPECT_EQ(scene.ui->coinsTextLevelComplete->text, "390");  // only what arrived since the level-end screen
}

TEST_F(Coins, ACoinFromTheRoadFliesToo) {
    Build();
    // With false the point is a world position, here 3 above the car; with true it is taken as a
    // position on the panel.
    car().TakeCoin(car().transform().position() + P::Vec3(0.f, 3.f, 0.f), &panel->transform(), false);
    car().TakeCoin(car().transform().position() + P::Vec3(0.f, 3.f, 0.f), &panel->transform(), false);
    EXPECT_EQ(FlyingCoins().size(), 2u);
    RunSeconds(2.f);
    EXPECT_TRUE(FlyingCoins().empty());
    EXPECT_EQ(controller().currentCoins, 20);
}

TEST_F(Coins, ACoinLandsOnTheIconItFliesTo) {
    Build();
    P::Transform& icon = *scene.ui->coinImage.Get();  // off its panel's centre
    // Guards the premise: on a centred icon, a coin heading for the panel's centre would pass too.
    ASSERT_NE(icon.localPosition(), P::Vec3(0.f));
    car().TakeCoin(P::Vec3(100.f, 50.f, 0.f), &icon, true);
    ASSERT_EQ(icon.childCount(), 1);
    P::Transform& coin = *icon.GetChild(0);
    RunSeconds(1.78f);  // the last frame before it lands
    ASSERT_EQ(icon.childCount(), 1);
    EXPECT_LT(glm::length(coin.position() - icon.position()), 2.f) << "it flew beside the icon";
    RunSeconds(0.1f);
    EXPECT_EQ(controller().currentCoins, 10);
}

TEST_F(Coins, ACoinWhoseCarIsGoneLandsNowhere) {
    Build();
    car().TakeCoin(P::Vec3(0.f), &panel->transform(), true);
    ASSERT_EQ(FlyingCoins().size(), 1u);
    RunSeconds(0.5f);
    // Half a second in, the coin is still in flight, so its ten must not be counted.
    P::Destroy(scene.carObject);
    RunSeconds(2.f);
    EXPECT_TRUE(FlyingCoins().empty());
    EXPECT_EQ(controller().currentCoins, 0);
}

TEST_F(Coins, ARevivedCarCannotCollideForItsFirstTenUnits) {
    Build();
    P::Collider* body = scene.carObject->GetComponent<P::Collider>();
    mover().distance = 60.f;
    // Lets the mover carry the car to 60 before the revive, which puts the end of the shield at 60
    // + 10 = 70.
    Step(2);
    car().SetCurrentGpsLineIndexRevive();
    EXPECT_TRUE(car().active);
    EXPECT_EQ(car().virtualCamera->priority, car().virtualCameraCar->priority + 1);
    EXPECT_FALSE(body->enabled());
    ASSERT_NE(P::SceneObject::Find("ShieldPurple"), nullptr);

    // Exactly ten units on, not a step later or earlier.
    mover().distance = 69.99f;
    Step(1);
    EXPECT_FALSE(body->enabled());
    mover().distance = 70.f;
    Step(1);
    EXPECT_TRUE(body->enabled());
    Step(2);
    EXPECT_EQ(P::SceneObject::Find("ShieldPurple"), nullptr);
}

}  // namespace
}  // namespace Tavrix::Testing
