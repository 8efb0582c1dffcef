#pragma once
// The game-flow test world with the interface the start menu and the level-complete screen work on: a level
// panel and progression row, side buttons, the coin panel, the level-complete screen with its collect offer and
// gift progress, and rewarded videos that play for half a second. Header-only, shared by the ui and ads tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/FlowWorld.h"
#include "persistence/SaveKeys.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Sprite.h"
#include "ui/UIManager.h"

namespace Tavrix::Testing {

class HudWorld : public FlowWorld {
protected:
    HudWorld() {
        configure = [this](GameController& controller) {
            BuildInterface(*controller.uIManager.Get());
            controller.level = startLevel;
            if (tune) tune(controller);
        };
    }

    void SetUp() override {
        FlowWorld::SetUp();
        SetAds(P::AdCallbackOrder::RewardFirst);
    }

    // Rewarded videos and interstitials always fill and play for half a second, calling back in `order`.
    void SetAds(P::AdCallbackOrder order) {
        P::AdSettings settings;
        settings.fillRate = 1.f;
        settings.videoSeconds = 0.5f;
        settings.order = order;
        P::AdMediation::SetDefaultSettings(settings);
        P::AdMediation::Instance().SetSettings(settings);
    }

    void BuildInterface(UIManager& ui) {
        P::SceneObject& menu = *ui.startMenuCanvas.Get();
        P::SceneObject& levelPanel = P::CreateUIObject("LevelPanel", &menu);
        levelPanel.AddComponent<P::CanvasGroup>();
        ui.levelPanel = levelPanel.GetComponent<P::RectTransform>();
        ui.levelText = &P::CreateUIObject("LevelText", &levelPanel).AddComponent<P::Text>();

        P::SceneObject& row = P::CreateUIObject("Progression", &menu);
        ui.progressionCanvasGroup = &row.AddComponent<P::CanvasGroup>();
        for (int i = 0; i < 10; ++i) {
            ui.progressionImages.emplace_back(
                &P::CreateUIObject("Marker" + std::to_string(i), &row).AddComponent<P::Image>());
        }
        ui.currentEnvironment = &P::CreateUIObject("Current", &row).AddComponent<P::Image>();
        ui.nextEnvironment = &P::CreateUIObject("Next", &row).AddComponent<P::Image>();
        for (int i = 0; i < 4; ++i) ui.environmentSprites.push_back(P::Sprite::Register("Env" + std::to_string(i)));

        P::SceneObject& mission = P::CreateUIObject("MissionButton", &menu);
        ui.challengesButtonNotification = &P::CreateUIObject("Dot", &mission).AddComponent<P::Image>();
        ui.alternativeCarButton = &P::CreateUIObject("AlternativeCar", &menu);
        ui.iapButtonPanel = P::CreateUIObject("Store", &menu).GetComponent<P::RectTransform>();
        ui.iapButtonPanel->anchorMin = ui.iapButtonPanel->anchorMax = {0.f, 0.5f};
        ui.iapButtonPanel->SetAnchoredPosition({110.f, 200.f});
        ui.carsButtonPanel->SetAnchoredPosition({110.f, 420.f});

        ui.timerUnlockAdText = &P::CreateUIObject("UnlockTimer", &menu).AddComponent<P::Text>();
        ui.watchAnAdPanel = &P::CreateUIObject("WatchAnAd", &menu);

        P::SceneObject& hud = *ui.gameplayCanvas.Get();
        P::SceneObject& coinPanel = P::CreateUIObject("CoinPanel", &hud);
        ui.coinImage = &P::CreateUIObject("CoinImage", &coinPanel).transform();

        P::SceneObject& screen = *ui.levelCompleteCanvas.Get();
        auto group = [&](const char* name) { return &P::CreateUIObject(name, &screen).AddComponent<P::CanvasGroup>(); };
        auto label = [&](const char* name) { return &P::CreateUIObject(name, &screen).AddComponent<P::Text>(); };
        ui.cashPanelLevelCompleteCanvasGroup = group("CashPanel");
        ui.rewardedButtonLevelCompleteCanvasGroup = group("RewardedButton");
        ui.nextRewardLevelCompleteCanvasGroup = group("NextReward");
        ui.collectButtonImage = &P::CreateUIObject("Collect", &ui.rewardedButtonLevelCompleteCanvasGroup->gameObject())
                                     .AddComponent<P::Image>();
        ui.collectText = label("CollectText");
        ui.collectMultiplierText = label("CollectMultiplier");
        ui.coinsTextLevelFinish = label("LevelFinishCoins");
        ui.nextRewardProgressText = label("GiftText");
        ui.nextRewardProgressSlider = &P::CreateUIObject("GiftSlider", &screen).AddComponent<P::Slider>();
        ui.levelFinishedTimerFill = &P::CreateUIObject("TimerFill", &screen).AddComponent<P::Image>();
        ui.continueButtonLevelComplete = &P::CreateUIObject("Continue", &screen);
        ui.moneyFXGift = &P::CreateUIObject("MoneyFX", &screen);
        ui.rewardAnimator = &P::CreateUIObject("Present", &screen).AddComponent<P::Animator>();
        ui.color2x = P::Color::Hex(0x00ff00);
        ui.color3x = P::Color::Hex(0xff00ff);
        screen.SetActive(false);
    }

    UIManager& Ui() { return *Controller().uIManager.Get(); }
    CarController& Car() { return *Controller().currentCar->GetComponent<CarController>(); }

    // Runs frames for `seconds` of game time.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.f + 0.5f)); }

    // The game opened at `level` (saved, as a player who got there) with its start menu up and the start button
    // shown.
    void OpenAtLevel(int level) {
        startLevel = level;
        P::SaveStore::Current().Save(SaveKeys::level, level);
        OpenGameScene(GameSceneForLevel(level));
        ASSERT_TRUE(StepUntil([&] { return Ui().startButton->activeSelf(); })) << "the start button never showed";
    }

    int Named(const std::string& name) { return P::Analytics::Instance().CountNamed("named", name); }

    std::function<void(GameController&)> tune;  // content changes of a test, applied when the scene is built
    int startLevel = 1;                         // a fresh install's level unless a test opens another
};

}  // namespace Tavrix::Testing
