// The settings screen and the consent screen as the shipped interface builds them: the switches start as saved,
// turn the way they show, silence the game and turn the vibration off; the consent screen asks until it is answered and
// can always be left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "car/CarController.h"
#include "content/Content.h"
#include "game/GameController.h"
#include "persistence/RemoteConfigLoader.h"
#include "persistence/SaveKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/core/Log.h"
#include "platform/render/ParticleEffect.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/services/Haptics.h"
#include "platform/storage/SaveStore.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Toggle.h"
#include "support/TestWorld.h"
#include "ui/ToggleController.h"
#include "ui/UIManager.h"

using namespace Tavrix;
namespace P = Tavrix::Platform;

namespace {

class SettingsScreenTest : public Testing::TestWorld {
protected:
    void SetUp() override {
        P::SaveStore::OpenInMemory();
        Open();
    }
    void TearDown() override {
        // Engines end in the reverse order of their launches, each handing back to the one before.
        while (!launches.empty()) {
            P::Engine::Current().scenes().UnloadAll();
            launches.pop_back();
        }
        P::Engine::Current().scenes().UnloadAll();
    }

    // A launch of the game: the shipped content, straight into the first game scene.
    void Open() {
        P::ScopedLogCapture quiet;
        ASSERT_EQ(Content::Install(P::Engine::Current(), TAVRIX_SOURCE_ASSETS), "");
        P::Engine::Current().scenes().LoadScene(1);
        Frames(3);
        ASSERT_NE(GameController::Instance(), nullptr);
    }
    // Quits (the save store stays, as a phone keeps its files) and launches again in a fresh engine.
    void Relaunch() {
        P::Engine::Current().scenes().UnloadAll();
        RemoteConfigLoader::ResetFlags();
        launches.push_back(std::make_unique<P::Engine>());
        Open();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) P::Engine::Current().RunFrame(1.f / 60.f);
    }
    GameController& Controller() { return *GameController::Instance(); }
    UIManager& Ui() { return *Controller().uIManager.Get(); }
    int Saved(const char* key) { return P::SaveStore::Current().Load(key, -7); }

    // A press of the named button, as a tap on it runs it.
    static P::SceneObject* Named(P::SceneObject& under, const std::string& name) {
        if (under.name == name) return &under;
        for (const auto& child : under.children()) {
            if (P::SceneObject* found = Named(*child, name)) return found;
        }
        return nullptr;
    }
    void Press(const char* name) {
        P::SceneObject* object = Named(Ui().gameObject(), name);
        ASSERT_NE(object, nullptr) << name;
        P::Button* button = object->GetComponent<P::Button>();
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->interactable) << name << " is not pressable";
        button->onClick.Invoke();
    }
    // Presses a switch and lets its animation run to its end.
    void Flip(ToggleController& toggle) {
        toggle.GetComponent<P::Button>()->onClick.Invoke();
        for (int i = 0; i < 120 && toggle.switching(); ++i) Frames(1);
        ASSERT_FALSE(toggle.switching());
    }

    // Asks for each kind of haptic the game plays; how many of them played.
    int HapticsPlayed() {
        P::Haptics& haptics = P::Haptics::Instance();
        haptics.Clear();
        for (P::HapticKind kind : {P::HapticKind::Light, P::HapticKind::Success, P::HapticKind::Failure}) {
            haptics.Play(kind);
        }
        return static_cast<int>(haptics.PlayedHaptics().size());
    }

    // The shipped blower effect a third of a second after it starts: the particles it has out.
    int BlowerParticlesOut() {
        P::ObjectTemplate* effect = Controller().blowerParticles;
        if (!effect) {
            ADD_FAILURE() << "no blower effect";
            return 0;
        }
        P::SceneObject& fx = P::Instantiate(*effect, nullptr);
        Frames(20);
        int particles = 0;
        for (P::ParticleEffect* e : fx.GetComponentsInChildren<P::ParticleEffect>(true)) {
            particles += e->particleCount();
        }
        P::Destroy(&fx);
        Frames(1);
        return particles;
    }

    std::vector<std::unique_ptr<P::Engine>> launches;
};

}  // namespace

TEST_F(SettingsScreenTest, SoundOffSilencesTheGameAndSurvivesARelaunch) {
    Press("KeepConsentChoicesButton");
    Press("settingsButton");
    EXPECT_TRUE(Ui().settingsCanvas->activeInHierarchy());
    EXPECT_EQ(P::Analytics::Instance().CountNamed("design", "UI:Settings:Clicked"), 1);
    Frames(2);
    ToggleController& sound = *Ui().soundToggle.Get();
    ASSERT_TRUE(sound.isOn) << "a fresh install has sound on";
    EXPECT_FLOAT_EQ(P::AudioListener::volume(), 1.f);

    Flip(sound);
    EXPECT_FALSE(sound.isOn);
    EXPECT_EQ(Controller().soundActive, 0);
    EXPECT_FLOAT_EQ(P::AudioListener::volume(), 0.f) << "silent at once";
    EXPECT_EQ(Saved(SaveKeys::soundActive), 0);
    EXPECT_EQ(Ui().soundImage->sprite, Ui().soundOffSprite);

    Relaunch();
    EXPECT_EQ(Controller().soundActive, 0);
    EXPECT_FLOAT_EQ(P::AudioListener::volume(), 0.f) << "still silent after a relaunch";
    ToggleController& again = *Ui().soundToggle.Get();
    EXPECT_FALSE(again.isOn) << "the switch starts as saved";
    EXPECT_EQ(Ui().soundImage->sprite, Ui().soundOffSprite);
    Press("settingsButton");
    Frames(2);
    Flip(again);
    EXPECT_TRUE(again.isOn) << "the first tap turns it the way it shows: on";
    EXPECT_FLOAT_EQ(P::AudioListener::volume(), 1.f);
    EXPECT_EQ(Saved(SaveKeys::soundActive), 1);
}

TEST_F(SettingsScreenTest, VibrationOffSilencesEveryHapticSurvivesARelaunchAndSwitchesAnimateOnTheirOwn) {
    Press("KeepConsentChoicesButton");
    Press("settingsButton");
    Frames(2);
    ToggleController& vibration = *Ui().vibrationToggle.Get();
    ToggleController& gfx = *Ui().gfxToggle.Get();
    // The graphics switch is pressed a few frames after the vibration switch: the first to finish must not cut the
    // other's animation short or start it over.
    vibration.GetComponent<P::Button>()->onClick.Invoke();
    Frames(5);
    gfx.GetComponent<P::Button>()->onClick.Invoke();
    Frames(1);
    const bool gfxWasOn = gfx.isOn;
    int framesToVibrationDone = 0, framesToGfxDone = 0;
    for (int i = 1; i <= 60; ++i) {
        Frames(1);
        if (!framesToVibrationDone && !vibration.switching()) framesToVibrationDone = i;
        if (!framesToGfxDone && !gfx.switching()) framesToGfxDone = i;
    }
    ASSERT_GT(framesToVibrationDone, 0);
    ASSERT_GT(framesToGfxDone, 0);
    EXPECT_EQ(framesToGfxDone - framesToVibrationDone, 5) << "each switch takes its own time, the same for both";
    EXPECT_NE(gfx.isOn, gfxWasOn) << "flipped once";
    EXPECT_FALSE(vibration.isOn);
    EXPECT_EQ(Controller().vibrationActive, 0);
    EXPECT_EQ(Saved(SaveKeys::vibrationActive), 0);
    EXPECT_EQ(Ui().vibrationImage->sprite, Ui().vibrationOffSprite);
    // The level end's success haptic too: every haptic of the game passes the one gate the switch closes.
    P::Haptics::Instance().Clear();
    ASSERT_TRUE(Controller().currentCar);
    Controller().currentCar->GetComponent<CarController>()->LevelComplete();
    EXPECT_TRUE(P::Haptics::Instance().PlayedHaptics().empty()) << "the level end";
    EXPECT_EQ(HapticsPlayed(), 0);

    Relaunch();
    EXPECT_FALSE(Ui().vibrationToggle->isOn) << "the switch starts as saved";
    EXPECT_EQ(HapticsPlayed(), 0) << "still silent after a relaunch";
    ToggleController& saved = *Ui().vibrationToggle.Get();
    EXPECT_LT(saved.offPosX(), 0.f);
    EXPECT_FLOAT_EQ(saved.handle->GetComponent<P::RectTransform>()->anchoredPosition().x, saved.offPosX())
        << "the knob sits at the off end";
    Press("settingsButton");
    Frames(2);
    Flip(saved);
    EXPECT_EQ(HapticsPlayed(), 3) << "on again: light, success and failure all play";
}

TEST_F(SettingsScreenTest, HighDetailOffHalvesTheParticlesOfTheGamesEffectsAndSurvivesARelaunch) {
    Press("KeepConsentChoicesButton");
    Press("settingsButton");
    Frames(2);
    ToggleController& gfx = *Ui().gfxToggle.Get();
    ASSERT_TRUE(gfx.isOn) << "a fresh install draws in full detail";
    const int full = BlowerParticlesOut();
    ASSERT_GT(full, 10);

    Flip(gfx);
    EXPECT_FALSE(gfx.isOn);
    EXPECT_EQ(Controller().graphicsActive, 0);
    EXPECT_EQ(Saved(SaveKeys::graphicsActive), 0);
    EXPECT_NEAR(BlowerParticlesOut(), full / 2, 1) << "the lighter look at once";

    Relaunch();
    EXPECT_FALSE(Ui().gfxToggle->isOn) << "the switch starts as saved";
    EXPECT_NEAR(BlowerParticlesOut(), full / 2, 1) << "still light after a relaunch";
    Press("settingsButton");
    Frames(2);
    Flip(*Ui().gfxToggle.Get());
    EXPECT_EQ(Saved(SaveKeys::graphicsActive), 1);
    EXPECT_EQ(BlowerParticlesOut(), full) << "the first tap turns full detail back on";
}

TEST_F(SettingsScreenTest, ConsentIsAskedUntilAnsweredAndAnAnswerIsKept) {
    // A fresh install asks; both consents read as given while it does.
    ASSERT_TRUE(Ui().consentCanvas->activeInHierarchy());
    EXPECT_EQ(Controller().nonpersonalizedads, 0);
    EXPECT_EQ(Controller().nonpersonalizedanalytics, 0);
    EXPECT_TRUE(Ui().consentAdsToggle->isOn());
    EXPECT_TRUE(Ui().acceptConsentButton->interactable);

    // A save while the question is open (a level start, a purchase) does not store an answer, so a player who
    // quits now is asked again.
    Controller().SaveProgress();
    EXPECT_EQ(Saved(SaveKeys::nonpersonalizedads), -1);
    EXPECT_EQ(Saved(SaveKeys::nonpersonalizedanalytics), -1);
    Relaunch();
    ASSERT_TRUE(Ui().consentCanvas->activeInHierarchy()) << "asked again";

    Press("acceptConsentButton");
    EXPECT_FALSE(Ui().consentCanvas->activeInHierarchy());
    EXPECT_EQ(Saved(SaveKeys::nonpersonalizedads), 0);
    EXPECT_EQ(Saved(SaveKeys::nonpersonalizedanalytics), 0);
    EXPECT_EQ(P::AdMediation::Instance().Consent(), std::optional<bool>(true));
    Relaunch();
    EXPECT_FALSE(Ui().consentCanvas->activeInHierarchy()) << "not asked after an answer";
    EXPECT_EQ(P::AdMediation::Instance().Consent(), std::optional<bool>(true)) << "the answer is passed on at start";
}

TEST_F(SettingsScreenTest, RefusingAConsentDisablesAcceptButThePanelStillClosesAndKeepsTheRefusal) {
    ASSERT_TRUE(Ui().consentCanvas->activeInHierarchy());
    Ui().consentAdsToggle->SetIsOn(false);
    EXPECT_EQ(Controller().nonpersonalizedads, 1);
    EXPECT_EQ(P::AdMediation::Instance().Consent(), std::optional<bool>(false));
    EXPECT_FALSE(Ui().acceptConsentButton->interactable);
    Ui().AcceptConsentButton();  // a press that slips through does not give the refused consent
    EXPECT_EQ(Controller().nonpersonalizedads, 1);
    ASSERT_TRUE(Ui().consentCanvas->activeInHierarchy());

    Press("KeepConsentChoicesButton");
    EXPECT_FALSE(Ui().consentCanvas->activeInHierarchy()) << "the player can always leave";
    EXPECT_EQ(Saved(SaveKeys::nonpersonalizedads), 1);
    EXPECT_EQ(Saved(SaveKeys::nonpersonalizedanalytics), 0);

    Relaunch();
    EXPECT_FALSE(Ui().consentCanvas->activeInHierarchy());
    EXPECT_EQ(P::AdMediation::Instance().Consent(), std::optional<bool>(false));
    EXPECT_FALSE(Ui().adsConsentToggle->isOn()) << "the settings show the refusal";
    EXPECT_TRUE(Ui().analyticsConsentToggle->isOn());

    // The analytics switch of the settings stops the progression service's submissions, and is saved.
    Ui().analyticsConsentToggle->SetIsOn(false);
    EXPECT_FALSE(P::Analytics::Instance().IsEventSubmissionEnabled());
    EXPECT_EQ(Saved(SaveKeys::nonpersonalizedanalytics), 1);
    Ui().adsConsentToggle->SetIsOn(true);
    EXPECT_EQ(Saved(SaveKeys::nonpersonalizedads), 0);
}
