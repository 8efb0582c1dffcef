#pragma once
// The shipped game with its real content (36 cars, the garage interface, the named templates), opened at a level's
// start menu with an in-memory save, rewarded videos that always fill and play for half a second, and helpers to
// open the garage and to relaunch. Header-only, shared by the garage, paint and upgrade tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "content/Content.h"
#include "game/GameController.h"
#include "persistence/RemoteConfigLoader.h"
#include "persistence/SaveKeys.h"
#include "platform/core/Core.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/storage/SaveStore.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/SnapPagedScrollView.h"
#include "platform/widgets/Text.h"
#include "support/TestWorld.h"
#include "ui/CarButtonController.h"
#include "ui/UIManager.h"
#include "ui/UpgradesController.h"

namespace Tavrix::Testing {

namespace P = Tavrix::Platform;

class GarageWorld : public TestWorld {
protected:
    GarageWorld() {
        // The ad service starts only with an application key, as the shipped settings give it.
        setenv("TAVRIX_AD_APP_KEY", "0a1b2c3d", 0);
        P::SaveStore::OpenInMemory();
        RemoteConfigLoader::ResetFlags();
    }

    void SetUp() override {
        P::AdSettings settings;
        settings.fillRate = 1.f;
        settings.videoSeconds = 0.5f;
        settings.order = P::AdCallbackOrder::RewardFirst;
        P::AdMediation::SetDefaultSettings(settings);
        P::AdMediation::Instance().SetSettings(settings);
        // A player past the first levels: consent given, the side buttons of the start menu shown.
        P::SaveStore& store = P::SaveStore::Current();
        store.Save(SaveKeys::level, 4);
        store.Save(SaveKeys::nonpersonalizedads, 0);
        store.Save(SaveKeys::nonpersonalizedanalytics, 0);
        OpenGame();
    }

    void OpenGame() {
        ASSERT_EQ(Content::Install(P::Engine::Current(), TAVRIX_SOURCE_ASSETS), "");
        P::Engine::Current().scenes().LoadScene(1);
        ASSERT_TRUE(StepUntil([&] { return GameController::Instance() && Ui().startButton->activeSelf(); }))
            << "the start menu never came";
        if (tune) tune(Controller());
    }

    // Ends this launch and runs the next one in a fresh engine on the same save.
    void Relaunch(const std::function<void()>& nextLaunch) {
        P::Engine::Current().scenes().UnloadAll();
        RemoteConfigLoader::ResetFlags();
        P::Engine next;
        OpenGame();
        nextLaunch();
    }

    GameController& Controller() { return *GameController::Instance(); }
    UIManager& Ui() { return *Controller().uIManager.Get(); }
    UpgradesController& Upgrades() { return *Controller().upgradeController.Get(); }
    P::AdMediation& Ads() { return P::AdMediation::Instance(); }

    bool StepUntil(const std::function<bool()>& done, int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            P::Engine::Current().RunFrame(1.f / 60.f);
        }
        return done();
    }
    void Seconds(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.f + 0.5f); ++i) P::Engine::Current().RunFrame(1.f / 60.f);
    }

    // The garage button pressed, the garage built and its opening sequence over.
    void OpenGarage(int layout = static_cast<int>(CarPanelLayouts::Default)) {
        Ui().carPanelLayout = layout;
        Ui().OpenShopButton();
        ASSERT_TRUE(StepUntil([&] { return !Ui().carButtons.empty() && !Ui().startMenuCanvas->activeSelf(); }));
        Seconds(0.1f);
    }
    // The category view sent straight to page `page` and its prices shown.
    void ShowPage(int page) {
        Ui().CategoryScroller()->GoToScreen(page, true);
        Ui().ChangeCategory();
    }
    P::SceneObject* PerLayout(const std::vector<P::Ref<P::SceneObject>>& list) {
        return list.at(static_cast<std::size_t>(Ui().carPanelLayout)).Get();
    }
    std::string PerLayoutText(const std::vector<P::Ref<P::Text>>& list) {
        return list.at(static_cast<std::size_t>(Ui().carPanelLayout))->text;
    }
    static bool Interactable(P::SceneObject* object) {
        return object && object->GetComponent<P::Button>() && object->GetComponent<P::Button>()->interactable;
    }
    CarButtonController& CarButton(int car) {
        return *Ui().carButtons.at(static_cast<std::size_t>(car))->GetComponent<CarButtonController>();
    }
    int Owned() {
        int owned = 0;
        for (int locked : Controller().carsLocked) owned += locked == 0;
        return owned;
    }
    // Every car of the list locked but those given.
    void OwnOnly(std::initializer_list<int> cars) {
        for (int& locked : Controller().carsLocked) locked = 1;
        for (int car : cars) Controller().carsLocked.at(static_cast<std::size_t>(car)) = 0;
    }
    int DesignEvents(const std::string& name) { return P::Analytics::Instance().CountNamed("design", name); }
    bool UntilAdEnds() {
        Seconds(0.1f);
        return StepUntil([&] { return !Ads().IsShowing(); });
    }

    std::function<void(GameController&)> tune;  // applied once the game is open, at every launch
};

}  // namespace Tavrix::Testing
