#pragma once
// The interface manager of a game scene: it holds every canvas, panel and label of the interface (bound by the
// content's interface builder) and runs the screens: the start menu that opens every level, the start of the ride,
// the environment progression row, the money labels, the level-complete countdown, the button sound and the
// forwarding of button presses to the game controller and its rewarded ads.
//
// Other components show, hide and fill many of its panels directly through the public fields below (the level
// flow, the level end, the ride messages, the challenges, the test drive, the rewards). Every element is optional:
// one the interface does not have is simply not shown or moved.
//
// Implemented in one file per concern:
//   ui/UIManager.cpp           start-up, scene-load hook, money texts, button sound, first-press report, forwards
//   ui/UIManagerStartMenu.cpp  the start-menu sequence, the start button, progression row, tutorial hint
//   ui/UIManagerLevelEnd.cpp   the level-complete countdown and buttons, the gift present, the win-car sequence
//   ui/UIManagerDaily.cpp      the ways into the daily challenges, the test drive and the daily-rewards calendar
// The garage, paint, upgrades and settings join it with the work on those screens; where the start menu or an ad
// grant calls one of their operations, it is reached only once the operation exists.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TimedSequence.h"
#include "platform/tween/Tween.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "ui/CarPanel.h"
#include "ui/ChallengePanel.h"
#include "ui/Visibility.h"

namespace Tavrix::Platform {
class AudioSource;
class Camera;
}  // namespace Tavrix::Platform

namespace Tavrix {

class GameController;

class UIManager : public Platform::ComponentOf<UIManager> {
public:
    template <class T>
    using Ref = Platform::Ref<T>;
    using SceneObject = Platform::SceneObject;
    using RectTransform = Platform::RectTransform;
    using Transform = Platform::Transform;
    using Image = Platform::Image;
    using Text = Platform::Text;
    using Color = Platform::Color;
    using Vec3 = Platform::Vec3;

    Ref<GameController> gameController;  // taken from GameController::Instance() when empty

    // The interface elements (ui/UIManagerElements.h lists them with their types).
#define TAVRIX_UI_ELEMENT(Type, name) Ref<Type> name;
#define TAVRIX_UI_ELEMENT_LIST(Type, name) std::vector<Ref<Type>> name;
#include "ui/UIManagerElements.h"
#undef TAVRIX_UI_ELEMENT
#undef TAVRIX_UI_ELEMENT_LIST

    // --- environment progression row ---
    std::vector<Platform::SpritePtr> environmentSprites;  // one per block of ten levels, plus the one after the last
    Color levelFinnishedColor = Color::Hex(0x2ec27e);
    Color levelCurrentColor = Color::Hex(0xffb703);
    Color levelUpcomingColor = Color::Hex(0x8d99ae);

    // --- client message bubble ---
    Vec3 clientImageDefaultPos{0.f};  // the avatar's resting anchored position, stored at start
    Vec3 clientImageOutPos{0.f};      // where it hides

    // --- garage state these screens touch (the garage itself is its own work) ---
    std::vector<CarPanel> carPanels;
    int carPanelLayout = 0;
    Platform::ObjectTemplate* carButtonTemplate = nullptr;           // resource "CarButton"
    Platform::ObjectTemplate* carButtonTestdriveTemplate = nullptr;  // resource "CarButtonTestdrive"
    Platform::ObjectTemplate* carPanelTemplate = nullptr;            // resource "CarPanel"

    // --- level-complete screen ---
    Color color3x = Color::Hex(0x7b2ff7), color2x = Color::Hex(0xffb703);

    // --- daily challenges screen: one row of elements per challenge ---
    std::vector<ChallengePanel> challengePanels;

    // --- HUD ---
    Color goodRideColor = Color::Hex(0x2ec27e), okRideColor = Color::Hex(0xffb703), badRideColor = Color::Hex(0xff3b3b);

    // --- running state ---
    Platform::SequenceHandle nextLevelCoroutine;  // the running countdown to the next level

    // --- start menu and ride start ---
    // The start-menu sequence: run on the first frame and after every scene initialisation.
    void StartScene();
    Platform::TimedSequence StartSceneCoroutine();
    // The player pressed start (also called once a revive has placed the car).
    void StartButton();
    void UpdateProgressionImages();
    void CheckChallengesNotification();
    // Waits `time` seconds, then shows the hold-to-drive hint.
    Platform::TimedSequence TutorialCoroutine(float time);
    void CheckWinButton();

    // --- level-complete screen ---
    // Starts the countdown to the next level; a countdown already running starts over.
    void NextLevel();
    Platform::TimedSequence LevelCompleteTime(float time);
    void ContinueButton();
    void MultiplyButton();
    void OpenPresentButton();
    void OpenCardButton();
    void ResetAnimator(Platform::Animator* animator);
    // Advances to the next deal and saves: a bought, taken or dismissed deal is not offered again.
    void CloseDeal();

    // --- buttons that ask the controller for something ---
    void SkipLevelButton();
    void BlowerButton();
    void AlternativeCarButton();
    void PreviousLevelButton();
    void WatchRewardedForCoins();
    // The consent screen's answer (and the settings' ads switch): passed on to the controller.
    void SetConsent(bool value);
    void WinCarRewardedButton();
    Platform::TimedSequence WinCarRewardedCoroutine();

    // --- small operations ---
    void OpenPanelButton(SceneObject* panel) { SetShown(panel, true); }
    void ClosePanelButton(SceneObject* panel) { SetShown(panel, false); }
    // The first interface button pressed in the installation is reported once, by name.
    void CheckButton(const std::string& name);
    void ButtonSound();
    // The wallet on the HUD, the level-complete screen and the garage.
    void UpdateMoneyTexts();
    void SetCanvasCameras();

    // --- the daily systems' screens (ui/UIManagerDaily.cpp) ---
    void OpenDailyChallengesButton();
    void CloseDailyChallengesButton();
    // The test-drive garage, seen through the garage camera.
    void OpenTestDriveButton();
    void CloseTestDriveButton();
    void TryCarButton();
    // The daily-rewards calendar window (and its parent, hidden at every scene initialisation).
    void OpenDailyRewardsButton();
    // The reward panel's back button: back to the start menu.
    void CloseRewardPanelButton();

    // --- settings (ui/UIManagerSettings.cpp) ---
    // Draws the saved vibration, sound and consent choices on their switches.
    void CheckSettings();

    // --- the garage, paint and upgrade screens: their own work ---
    void UpdateSpeedUpgradeButton() {}
    void UpdateBrakeUpgradeButton() {}
    void UpdateAccelerationUpgradeButton() {}
    void InitializeShop() {}

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnSceneLoaded();
    // The first frame's set-up: resting positions, hidden bubbles and faded panels. Runs once, before the first
    // start menu, whichever comes first.
    void InitializeInterface();
    // The interface's scale factor: that of the first canvas in the scene (1 when there is none).
    float CanvasScale() const;
    // The off-screen anchored x of a side element at the left or the right screen edge.
    float OffscreenX(const RectTransform& rect, bool leftEdge) const;
    // The side elements of the start menu, each with its resting position and its screen edge.
    struct SideElement {
        RectTransform* rect;
        Vec3 restingPosition;
        bool leftEdge;
    };
    std::vector<SideElement> SlideInOrder() const;
    std::vector<SideElement> SlideOutOrder() const;
    RectTransform* MissionButtonPanel() const;
    RectTransform* LevelBadgePanel() const;
    RectTransform* CoinPanel() const;
    static RectTransform* RectOf(SceneObject* object);

    Platform::Vec2 defaultOffsetMinSettingsRect{0.f};
    Vec3 initialCarsButtonPanelPos{0.f}, initialTryButtonPanelPos{0.f}, initialWinCarButtonPanelPos{0.f},
        initialIapButtonPanelPos{0.f}, initialRateButtonPanelPos{0.f}, initialMissionButtonPanelPos{0.f},
        initialAlternativeCarButtonPanelPos{0.f}, initialAchievementsButtonPanelPos{0.f},
        initialLeaderboardCarsButtonPanelPos{0.f}, initialLevelPanelPos{0.f}, initialCoinPanelPos{0.f};
    Ref<Platform::AudioSource> buttonAudio;  // made on the first button sound
    Ref<Platform::Camera> mainCamera;
    Platform::SequenceHandle startSceneCoroutine;  // one start menu at a time
    bool interfaceInitialized = false;
    std::uint64_t sceneLoadedToken = 0;
};

}  // namespace Tavrix
