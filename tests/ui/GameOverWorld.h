#pragma once
// The interface test world with what a crash works on: the revive offer (its wobbling button and countdown fill),
// the game-over screen with its quote and skip button, the ride timer panel and the brake hint, and a crash raised
// the way the car raises one (the car stops riding, lies wrecked and calls the controller's GameOver). Header-only,
// shared by the game-flow and interface tests.
#include <gtest/gtest.h>

#include <string>

#include "car/CarController.h"
#include "passengers/ClientController.h"
#include "platform/services/AdMediation.h"
#include "ui/HudWorld.h"

namespace Tavrix::Testing {

class GameOverWorld : public HudWorld {
protected:
    GameOverWorld() {
        auto hud = configure;
        configure = [this, hud](GameController& controller) {
            hud(controller);
            BuildGameOverInterface(*controller.uIManager.Get());
        };
    }

    void BuildGameOverInterface(UIManager& ui) {
        P::SceneObject& gameplay = *ui.gameplayCanvas.Get();
        ui.timerPanel = P::CreateUIObject("TimerPanel", &gameplay).GetComponent<P::RectTransform>();
        ui.brakeText = &P::CreateUIObject("BrakeText", &gameplay);
        P::SceneObject& offer = P::CreateUIObject("RevivePanel", &gameplay);
        P::SceneObject& button = P::CreateUIObject("ReviveButton", &offer);
        ui.reviveButtonFill = &P::CreateUIObject("Fill", &button).AddComponent<P::Image>();
        ui.revivePanel = &offer;
        offer.SetActive(false);

        P::SceneObject& root = ui.gameObject();
        P::SceneObject& screen = P::CreateUIObject("GameOver", &root);
        screen.AddComponent<P::Canvas>();
        ui.gameOverCanvas = &screen;
        ui.quoteText = &P::CreateUIObject("Quote", &screen).AddComponent<P::Text>();
        ui.skipLevelButton = &P::CreateUIObject("SkipLevel", &screen);
        screen.SetActive(false);
    }

    // Rewarded videos of `seconds`, calling back in `order`.
    void SetVideos(float seconds, P::AdCallbackOrder order = P::AdCallbackOrder::RewardFirst) {
        P::AdSettings settings;
        settings.fillRate = 1.f;
        settings.videoSeconds = seconds;
        settings.order = order;
        P::AdMediation::SetDefaultSettings(settings);
        P::AdMediation::Instance().SetSettings(settings);
    }

    // The start menu's start button pressed: the car rides.
    void Ride() {
        Ui().StartButton();
        Frames(2);
        ASSERT_TRUE(Car().active);
    }

    // The car hits a hazard at route distance `at`, as the car's collision handler reports it.
    void CrashAt(float at) {
        CarController& car = Car();
        car.trs->distance = at;
        car.RotateTarget();
        car.active = false;
        car.crashed = true;
        Controller().GameOver();
        CarController::OnCrashed.Raise();
    }

    ClientController& ClientOf(int index) {
        LevelManager* manager = Controller().currentLevel->GetComponent<LevelManager>();
        return *manager->clientsContainer->GetChild(index)->gameObject().GetComponent<ClientController>();
    }

    // Puts client `index` in the riding car with a ride timer part run: `currentTime` of `bestTime` seconds.
    ClientController& Aboard(int index, float currentTime, float bestTime) {
        ClientController& client = ClientOf(index);
        CarController& car = Car();
        client.isMoving = true;
        client.currentTime = currentTime;
        client.bestTime = bestTime;
        client.remainingTime = bestTime - currentTime;
        client.distance = 140.f;
        car.currentClient = &client;
        car.nextClientIndex = index;
        Controller().currentCheckpoint = index;
        Controller().clientIndex = index;
        return client;
    }

    bool RevivePlacing() { return static_cast<bool>(Controller().setCarDistance); }
    // The revive has placed its car and the ride goes on.
    bool ReviveDone(P::SceneObject* crashedLevel) {
        GameController& c = Controller();
        return c.currentLevel.Get() && c.currentLevel.Get() != crashedLevel && !c.setCarDistance &&
               !Ui().loadingCanvas->activeSelf() && c.currentCar && Car().active;
    }

    int Designs(const std::string& name) {
        int count = 0;
        for (const std::string& event : DesignEvents()) count += event == name;
        return count;
    }
};

}  // namespace Tavrix::Testing
