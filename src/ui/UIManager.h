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
//   ui/UIManagerGameOver.cpp   the revive offer and its countdown, the game-over screen's restart
//   ui/UIManagerGarage.cpp     the garage: pages of car buttons, choosing, buying and drawing cars, its layouts
//   ui/UIManagerPaint.cpp      the paint colours of the garage
//   ui/UIManagerUpgrades.cpp   the upgrade cards of the start menu and the garage's performance sliders
//   ui/UIManagerDaily.cpp      the ways into the daily challenges, the test drive and the daily-rewards calendar
//   ui/UIManagerSettings.cpp   the settings screen, the consent screen's answers, the rate button, ClearChildren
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
#include "platform/widgets/SnapPagedScrollView.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "ui/CarPanel.h"
#include "ui/ChallengePanel.h"
#include "ui/ToggleController.h"
#include "ui/Visibility.h"

namespace Tavrix::Platform {
class AudioSource;
class Camera;
}  // namespace Tavrix::Platform

namespace Tavrix {

class GameController;
class TestdriveController;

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

    // --- garage (ui/UIManagerGarage.cpp); its elements are in ui/UIManagerElements.h ---
    // Per-layout arrays are indexed by CarPanelLayouts; each holds that layout's own element.
    std::vector<CarPanel> carPanels;  // one per category, in category order
    Ref<Transform> garagesContainer;  // child 0 the old garage scenery, child 1 the new one (scenery, not interface)
    std::vector<Ref<SceneObject>> carDummies;  // one display model per car, on the turntable
    Color unlockBuyColor = Color::Hex(0x2ec27e), unlockAdColor = Color::Hex(0x7b2ff7);
    std::vector<Ref<Platform::Button>> carButtons;  // one per car
    int carPanelLayout = 0;                         // a CarPanelLayouts value
    Platform::SpritePtr switchButtonSpraySprite;
    Color categoryButtonsColorOn = Color::Hex(0xffb703), categoryButtonsColorOff = Color::Hex(0x8d99ae);
    Platform::ObjectTemplate* carButtonTemplate = nullptr;           // resource "CarButton"
    Platform::ObjectTemplate* carButtonTestdriveTemplate = nullptr;  // resource "CarButtonTestdrive"
    Platform::ObjectTemplate* carPanelTemplate = nullptr;            // resource "CarPanel"
    std::vector<Color> performanceSliderColors;                      // five, from low to high
    Ref<Transform> colorButtonsContainer;                            // the active layout's paint buttons
    std::vector<Ref<Transform>> colorButtons;                        // paint button i previews colour i
    int currentSelectedCar = 0;                                      // the locked car the buy button acts on
    Platform::SequenceHandle buyRandomCarCoroutine;                  // the running random draw, empty otherwise
    std::vector<bool> dailyUnlockableCars, levelUnlockableCars;
    std::vector<int> dailyUnlockableCarsDay, levelUnlockableCarsIndex;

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
    // A revive has placed its car: the ride goes on at once, and the start menu the rebuilt level opened behind the
    // loading cover never shows over it.
    void ResumeRevivedRide();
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

    // --- revive offer and game-over screen ---
    // The revive button starts to wobble and its countdown to run; when it runs out the offer is declined.
    void RevivePanel();
    Platform::TimedSequence ReviveTime(float time);
    void ReviveButton();
    // The revive video paid out: the countdown stops and the revive runs.
    void StartRevive();
    void SkipReviveButton();
    // The offer is on screen and its countdown has not run out: the only time a revive video may revive.
    bool ReviveOfferOpen() const;
    // The game-over screen's restart (showTestDrive false: after the game-over interstitial).
    void RestartButton(bool showTestDrive);
    // A restart counts against the player's skill: the level's restart count grows and is reported.
    void HandlePlayerRestartSkillTracking();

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
    // The garage's test-drive button: a drive of the garage's selected car when the batch offers it.
    void TryCarShopButton();
    // The daily-rewards calendar window (and its parent, hidden at every scene initialisation).
    void OpenDailyRewardsButton();
    // The reward panel's back button: back to the start menu.
    void CloseRewardPanelButton();

    // --- settings (ui/UIManagerSettings.cpp) ---
    Platform::SpritePtr soundOffSprite, soundOnSprite, vibrationOffSprite, vibrationOnSprite;
    std::string storePageUrl;  // the rate button's page; TAVRIX_STORE_URL (from the settings file) when empty

    // Opens the settings screen with the saved choices drawn on its switches.
    void SettingsButton();
    void SoundButton(bool isOn);
    void VibrationButton(bool isOn);
    // The "high detail" switch: off gives the lighter look (GameController::SetGraphics), saved.
    void GfxButton(bool isOn);
    // Draws the saved vibration, sound, graphics and consent choices on their switches (the switches take those
    // states).
    void CheckSettings();
    void SetConsentAnalytics(bool value);
    // The consent screen's buttons: accept gives both consents; the other keeps what its switches show (a
    // refusal stays refused). Either answer is stored and closes the screen.
    void AcceptConsentButton();
    void KeepConsentChoicesButton();
    void RateButton();
    void OpenURL(const std::string& url);
    // Destroys every child of `parent`.
    void ClearChildren(Transform* parent);

    // --- garage (ui/UIManagerGarage.cpp) ---
    // Builds the garage of the active layout once: one page per category, a button and a display model per car.
    void InitializeShop();
    void OpenShopButton();
    Platform::TimedSequence OpenShopButtonCoroutine();
    // Leaves the garage: the car chosen there, in its paint, is the one on the road from now on.
    void CloseShopButton();
    // Price labels, random-draw button and title of the page the category view is going to.
    void ChangeCategory();
    void CheckRandomButtons();
    void CheckCategoryButtons();
    // DefaultButtons layout: a category button sends the view to its page.
    void CategoryButton(int category);
    void SelectCar(int i);
    void CheckCarsButtons(int index);
    void CheckNonBuyableCars();
    void UpdateShopButtons();
    void UpdateCarsPanel();
    void ChangeShopButtonIcon();
    void CheckShopItemAvailable();
    void BuyCarButton();
    void BuyCarEvent();
    void ShowUnlockCarRewarded();
    void BuyCar(bool isFree);
    void BuyRandomCar();
    void BuyRandomCarRewarded();
    // The draw on the page the view is going to; `paid` is handed back when that page has nothing left to draw.
    Platform::TimedSequence BuyRandomCarCoroutine(int paid = 0);
    void ApplyShopLayout();
    void ShopSwitch();
    void ResetShop();
    // The garage's page geometry: the first car of page p, the page holding car i (-1 for none), the number of
    // owned cars and of draw candidates of page p, and the price of a random draw there now.
    int PageStart(int page) const;
    int PageOfCar(int car) const;
    int OwnedCarsOnPage(int page) const;
    int DrawCandidatesOnPage(int page) const;
    int RandomCarPrice(int page) const;
    bool IsDrawCandidate(int car) const;
    // The page the active layout's category view is going to (0 before the garage is built).
    int TargetPage() const;
    // The cheapest locked car that can be bought directly (not reserved, not unlocked by videos), or -1.
    int CheapestBuyableCar() const;
    Platform::SnapPagedScrollView* CategoryScroller() const { return categoryScroller.Get(); }

    // --- paint (ui/UIManagerPaint.cpp) ---
    void SelectColor(int index);
    void BuyColor(bool isFree);
    void BuyPaintButton() { BuyColor(false); }
    void RewardedColorButton();
    int CurrentSelectedColor() const { return currentSelectedColor; }

    // --- upgrades (ui/UIManagerUpgrades.cpp) ---
    void PressSpeedUpgradeButton();
    void PressBrakeUpgradeButton();
    void PressAccelerationUpgradeButton();
    void UpdateSpeedUpgradeButton();
    void UpdateBrakeUpgradeButton();
    void UpdateAccelerationUpgradeButton();
    void UpdateUpgradeSlider(Platform::Slider* slider, int value);
    void UpdatePowerSlider();
    void UpdateBrakingSlider();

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
    // --- garage working state ---
    Platform::TimedSequence ResetShopCoroutine(int oldLayout);
    // Switch layout: the car grid and the paint grid under the node tagged "subPanelsContainer" of the first
    // background; false when there is none.
    bool FindSubPanels();
    // The lock look of a car's button: the picture black and the padlock shown while the car is locked.
    void ShowCarButtonLock(int car, bool locked);
    SceneObject* LayoutElement(const std::vector<Ref<SceneObject>>& perLayout) const;
    Ref<Platform::SnapPagedScrollView> categoryScroller;  // categoryScrollers[carPanelLayout]
    std::vector<Ref<SceneObject>> subPanels;              // Switch layout: 0 the car grid, 1 the paint grid
    std::vector<Ref<SceneObject>> shopBackgrounds;
    std::vector<Ref<Platform::Button>> categoryButtons;
    int currentSelectedColor = 0;
    bool shopState = true;  // Switch layout: true while the paint grid is shown
    Ref<TestdriveController> testdriveController;

    Ref<Platform::AudioSource> buttonAudio;  // made on the first button sound
    Ref<Platform::Camera> mainCamera;
    bool settingsOpened = false;
    Platform::SequenceHandle startSceneCoroutine;  // one start menu at a time
    void StopReviveCountdown();
    Platform::SequenceHandle revivePanelCoroutine;  // the running revive countdown
    Platform::Sequence buttonRotateSequence, buttonScaleSequence;  // the revive button's wobble
    bool interfaceInitialized = false;
    std::uint64_t sceneLoadedToken = 0;
};

}  // namespace Tavrix
