// The garage's paint colours and the upgrade cards of the start menu in the shipped game.
#include <gtest/gtest.h>

#include "car/CarController.h"
#include "platform/render/Renderer.h"
#include "platform/widgets/Image.h"
#include "ui/GarageWorld.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

// Plays the paint shop and the speed upgrade by calling the interface's button handlers directly,
// then compares the widgets, the controller's state and the car itself. Paint tests open the
// garage first, since they work on its colour buttons and car models. Upgrade tests fix the prices
// through `tune`, so that each level has a known cost. The wallet is set by hand before a
// purchase, often to the exact price, so an empty wallet afterwards proves the charge.
class PaintTest : public GarageWorld {
protected:
    P::SceneObject* BuyPaint() { return PerLayout(Ui().buySkinButtons); }
    P::Transform& PaintButton(int i) { return *Ui().colorButtons.at(static_cast<std::size_t>(i)).Get(); }
    // Child 0 of a colour button marks the applied colour and child 1 the previewed one. Both
    // marks can be on screen at once, on different buttons.
    static bool Shown(P::Transform& button, int child) { return button.GetChild(child)->gameObject().activeSelf(); }
    // Returns the material itself, so the tests check that a model wears the very same material
    // object and not merely one of equal colour.
    std::shared_ptr<P::Material> ModelPaint(int car) {
        return Ui()
            .carDummies.at(static_cast<std::size_t>(car))
            ->GetComponentInChildren<P::Renderer>(true)
            ->materials.front();
    }
};

class UpgradeCardTest : public GarageWorld {
protected:
    UpgradeCardTest() {
        // Set in the constructor because SetUp opens the game and applies `tune` there; set any
        // later, it would miss the first launch. Level n then costs 100 + 50 × (n − 1).
        tune = [](GameController& c) {
            c.baseSpeedPrice = 100;
            c.speedPricePerLevel = 50;
        };
    }
    P::Transform& SpeedButton() { return *Ui().speedButtonTransform.Get(); }
    // Child 4 shows while the wallet covers the price and child 5, the video badge, when it does
    // not. At the top level both are hidden.
    bool ChildShown(int child) { return SpeedButton().GetChild(child)->gameObject().activeSelf(); }
    P::Button& SpeedButtonWidget() { return *SpeedButton().gameObject().GetComponent<P::Button>(); }
};

}  // namespace

TEST_F(PaintTest, APreviewShowsOnTheModelAndBuyingAppliesItToTheCarAndItsMarks) {
    OpenGarage();
    GameController& c = Controller();
    const int applied = c.carsCurrentColorIndex[0];
    EXPECT_FALSE(BuyPaint()->activeSelf()) << "the applied colour offers nothing to buy";
    EXPECT_TRUE(Shown(PaintButton(applied), 0));

    // Differs from the applied colour whatever that is, and wraps within the 12 buttons: 10 gives
    // 1.
    const int other = (applied + 3) % 12;
    Ui().SelectColor(other);
    EXPECT_TRUE(BuyPaint()->activeSelf());
    EXPECT_TRUE(PerLayout(Ui().watchAdSkinButtons)->activeSelf());
    EXPECT_TRUE(Shown(PaintButton(other), 1));
    EXPECT_TRUE(Shown(PaintButton(applied), 0));
    EXPECT_EQ(ModelPaint(0), c.cars[0].materials[static_cast<std::size_t>(other)]);
    EXPECT_EQ(c.carsCurrentColorIndex[0], applied) << "a preview is not a purchase";

    c.coins = c.colorPrice;
    Ui().BuyColor(false);
    EXPECT_EQ(c.coins, 0);
    EXPECT_EQ(c.carsCurrentColorIndex[0], other);
    EXPECT_FALSE(BuyPaint()->activeSelf());
    EXPECT_TRUE(Shown(PaintButton(other), 0));
    EXPECT_FALSE(Shown(PaintButton(applied), 0));
    EXPECT_EQ(DesignEvents("UI:Shop:BuyPaint"), 1);
    // The garage model and the driven car are separate objects, so the purchase has to be checked
    // on the driven car too.
    auto* body = c.currentCar->transform().GetChild(0)->gameObject().GetComponentInChildren<P::Renderer>(true);
    EXPECT_EQ(body->materials.front(), c.cars[0].materials[static_cast<std::size_t>(other)]);

    // Selecting a locked car shows it locked and keeps the driven car's colour on the driven car's model.
    c.carsLocked[30] = 1;
    Ui().SelectCar(30);
    EXPECT_FALSE(PerLayout(Ui().colorPanels)->activeSelf());
    EXPECT_EQ(ModelPaint(0), c.cars[0].materials[static_cast<std::size_t>(other)]);
    EXPECT_EQ(ModelPaint(30), c.lockedCarMaterial);
}

TEST_F(PaintTest, EachSwatchWearsItsPaintAndACarWithFewerPaintsShowsFewer) {
    OpenGarage();
    GameController& c = Controller();
    for (int i = 0; i < 12; ++i) {
        P::Image* swatch = PaintButton(i).GetChild(2)->gameObject().GetComponent<P::Image>();
        EXPECT_EQ(swatch->color, c.cars[0].materials[static_cast<std::size_t>(i)]->color()) << i;
    }
    c.cars[0].materials.resize(8);
    // Selecting the applied colour again changes no paint but refreshes the buttons, which were
    // built for 12 paints. With 8 left, button 7 is the last one shown.
    Ui().SelectColor(c.carsCurrentColorIndex[0]);
    EXPECT_TRUE(PaintButton(7).gameObject().activeSelf());
    EXPECT_FALSE(PaintButton(8).gameObject().activeSelf());
}

TEST_F(UpgradeCardTest, PricesRiseLinearlyToTheTopLevelWhichSellsNothing) {
    GameController& c = Controller();
    EXPECT_EQ(Upgrades().CalculateSpeedUpgradePrice(), 100);
    c.speedUpgradeLevel = 29;
    c.coins = 5000;
    // Level and wallet were written directly, so the card is told to redraw. The price is 100 + 28
    // × 50 = 1500.
    Ui().UpdateSpeedUpgradeButton();
    EXPECT_EQ(Upgrades().CalculateSpeedUpgradePrice(), 1500);
    EXPECT_EQ(Ui().speedPriceText->text, "1500");
    EXPECT_EQ(Ui().speedLevelText->text, "LEVEL 29");
    EXPECT_TRUE(ChildShown(4));
    EXPECT_FALSE(ChildShown(5));

    c.coins = 1500;
    Ui().PressSpeedUpgradeButton();
    EXPECT_EQ(c.speedUpgradeLevel, 30);
    EXPECT_EQ(c.coins, 0);
    EXPECT_EQ(Ui().speedLevelText->text, "MAX LEVEL");
    for (int child : {3, 4, 5}) EXPECT_FALSE(ChildShown(child)) << child;
    EXPECT_FALSE(SpeedButtonWidget().interactable);
    c.coins = 100000;
    // Called directly, the handler is not held back by the disabled widget, so it must itself
    // refuse to charge at the top level.
    Ui().PressSpeedUpgradeButton();
    EXPECT_EQ(c.speedUpgradeLevel, 30);
    EXPECT_EQ(c.coins, 100000);
    EXPECT_EQ(P::SaveStore::Current().Load(SaveKeys::speedUpgradeLevel, 0), 30);
}

TEST_F(UpgradeCardTest, AWalletLeftShortShowsTheVideoBadgeAndOnlyAVideoLevelReachesTheCarAtOnce) {
    GameController& c = Controller();
    CarController& car = *c.currentCar->GetComponent<CarController>();
    const float topSpeed = car.maxSpeed;
    c.coins = 150;  // one level, and 50 short of the next
    Ui().PressSpeedUpgradeButton();
    EXPECT_EQ(c.speedUpgradeLevel, 2);
    // The purchase left 50 coins and level 2 asks 150, so the badge takes the price's place.
    EXPECT_FALSE(ChildShown(4));
    EXPECT_TRUE(ChildShown(5));
    EXPECT_TRUE(SpeedButtonWidget().interactable) << "a video is there to watch";
    EXPECT_FLOAT_EQ(car.maxSpeed, topSpeed) << "a bought level waits for the car's next set-up";

    // Unlike the purchase, this raises the level and gives the car its new top speed in the same
    // call.
    c.ReceiveSpeedUpgrade();
    EXPECT_EQ(c.speedUpgradeLevel, 3);
    EXPECT_FLOAT_EQ(car.maxSpeed, c.CalculateMaxSpeed());
    EXPECT_GT(car.maxSpeed, topSpeed);
}

TEST_F(UpgradeCardTest, BarsTakeTheColourOfTheirBand) {
    OpenGarage();
    UIManager& ui = Ui();
    const auto& colours = ui.performanceSliderColors;
    ASSERT_EQ(colours.size(), 5u);
    auto fill = [](P::Slider* slider) { return slider->fillRect->gameObject().GetComponent<P::Image>()->color; };
    // Each band is six levels wide, and the pairs test its edges: 5 and 6, 17 and 18. Level 30
    // would begin a sixth band and stays in the last.
    const std::pair<int, int> levels[] = {{5, 0}, {6, 1}, {17, 2}, {18, 3}, {24, 4}, {30, 4}};
    for (auto [level, band] : levels) {
        ui.UpdateUpgradeSlider(ui.speedSlider.Get(), level);
        EXPECT_EQ(fill(ui.speedSlider.Get()), colours[static_cast<std::size_t>(band)]) << level;
    }
    // The garage's bars read the selected car's own stats.
    CarController& stats = *Controller().cars[0].carTemplate->root().GetComponent<CarController>();
    stats.braking = 2.5f;
    stats.acceleration = 1.f;
    stats.maxSpeed = 60.f;  // power 1 × 30 + 60 = 90
    // Selecting the car reads the template's stats into the bars, so they are changed before this
    // call.
    ui.SelectCar(0);
    // A fill of 0.625 takes the third colour here, although even fifths would give the fourth. The
    // garage bars therefore do not share the bands of the level bars above.
    EXPECT_EQ(fill(ui.brakingSlider.Get()), colours[2]);
    EXPECT_FLOAT_EQ(ui.brakingSlider->value(), 0.625f);
    EXPECT_EQ(fill(ui.performanceSlider.Get()), colours[4]);
    EXPECT_FLOAT_EQ(ui.performanceSlider->value(), 0.9f);
}
