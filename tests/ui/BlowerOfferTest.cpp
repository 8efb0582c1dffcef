// The blower offer of the start menu: it slides in only where the game offers the blower, leaves when the ride
// starts, and its video fits the blower to the car.
#include <gtest/gtest.h>

#include "ui/GameOverWorld.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

constexpr float kRestingX = -890.f;  // in the middle of the screen; at x 0 it waits past the right edge

class BlowerOffer : public GameOverWorld {
protected:
    BlowerOffer() {
        auto previous = configure;
        configure = [this, previous](GameController& controller) {
            previous(controller);
            UIManager& ui = *controller.uIManager.Get();
            P::SceneObject& panel = P::CreateUIObject("PowerUpPanel", ui.gameplayCanvas.Get());
            ui.powerUpPanel = panel.GetComponent<P::RectTransform>();
            ui.powerUpPanel->SetAnchoredPosition({kRestingX, 760.f});  // where the layout puts it
            ui.powerUpButton = &P::CreateUIObject("PowerUpButton", &panel).transform();
            ui.powerUpMessagePanel = &P::CreateUIObject("PowerUpMessage", &panel).transform();
            controller.enableBlower = enableBlower;
        };
    }
    float PanelX() { return Ui().powerUpPanel->anchoredPosition().x; }

    bool enableBlower = true;
};

}  // namespace

TEST_F(BlowerOffer, TheOfferSlidesInFromTheThirdLevelOnlyAndLeavesWhenTheRideStarts) {
    struct Case {
        int level;
        bool enabled;
        bool offered;
    };
    for (Case c : {Case{2, true, false}, Case{3, true, true}, Case{3, false, false}}) {
        SCOPED_TRACE(c.level);
        Relaunch([&] {
            enableBlower = c.enabled;
            OpenAtLevel(c.level);
            Seconds(1.f);
            EXPECT_FLOAT_EQ(PanelX(), c.offered ? kRestingX : 0.f);
            EXPECT_FLOAT_EQ(Ui().powerUpMessagePanel->localScale().x, c.offered ? 1.f : 0.f);
            Ride();
            Seconds(1.f);
            EXPECT_FLOAT_EQ(PanelX(), 0.f) << "gone past the edge";
            EXPECT_FLOAT_EQ(Ui().powerUpMessagePanel->localScale().x, 0.f);
        });
    }
}

TEST_F(BlowerOffer, TheBlowerVideoFitsTheBlowerToTheCarAndPutsTheOfferAway) {
    OpenAtLevel(3);
    Seconds(1.f);
    Ui().BlowerButton();
    ASSERT_TRUE(P::AdMediation::Instance().IsShowing());
    Seconds(1.f);
    EXPECT_TRUE(Car().isInBlowerMode);
    EXPECT_TRUE(Car().checkBlower);
    EXPECT_FLOAT_EQ(PanelX(), 0.f);
    EXPECT_FLOAT_EQ(Ui().powerUpMessagePanel->localScale().x, 0.f);
    EXPECT_EQ(Designs("Rewarded:Blower Reward:Watched"), 1);
}
