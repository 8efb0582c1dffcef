// UIManager: start-up, the scene-load hook, the money texts, the button sound, the first-press report and the
// buttons that only forward to the game controller.
#include "ui/UIManager.h"

#include <string>

#include "ads/AnalyticsEvents.h"
#include "game/GameController.h"
#include "persistence/SaveKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/render/Camera.h"
#include "platform/storage/SaveStore.h"
#include "platform/widgets/Canvas.h"
#include "testdrive/TestdriveController.h"

namespace Tavrix {
void UIManager::Awake() {
    // The templates are loaded in Awake so that they are there before Start opens the first start
    // menu.
    carButtonTemplate = Platform::Resources::LoadTemplate("CarButton");
    carButtonTestdriveTemplate = Platform::Resources::LoadTemplate("CarButtonTestdrive");
    carPanelTemplate = Platform::Resources::LoadTemplate("CarPanel");
    for (const Ref<Text>* label : {&timerUnlockAdText, &timerTestdriveShopText}) {
        // The two timer labels stay blank until something writes a time into them.
        if (Text* text = label->Get()) text->text.clear();
    }
}

void UIManager::OnEnable() {
    if (!gameController) gameController = GameController::Instance();
    // The handler holds a Ref instead of the bare pointer, so a call that arrives after this
    // object is gone does nothing. The token is kept because OnDisable needs it to unsubscribe.
    sceneLoadedToken = Platform::Engine::Current().scenes().sceneLoaded.Subscribe(
        [self = Ref<UIManager>(this)](Platform::Scene&, Platform::LoadSceneMode) {
            if (UIManager* ui = self.Get()) ui->OnSceneLoaded();
        },
        this);
}

void UIManager::OnDisable() {
    // Zero stands for no subscription, and resetting the token keeps a repeated OnDisable from
    // unsubscribing twice.
    if (sceneLoadedToken) {
        Platform::Engine::Current().scenes().sceneLoaded.Unsubscribe(sceneLoadedToken);
        sceneLoadedToken = 0;
    }
}

void UIManager::OnSceneLoaded() {
    // The controller is looked up again here because the reference may be empty by the time a
    // scene has loaded.
    if (!gameController) gameController = GameController::Instance();
    UpdateCarsPanel();
}

void UIManager::Start() {
    if (!gameController) gameController = GameController::Instance();
    // The interface and the controller share their first frame: the ad callbacks are in place before the first
    // video can be asked for.
    if (GameController* controller = gameController.Get()) controller->SubscribeAdCallbacks();
    // The set-up stores the resting positions of the interface, so it has to run before the start
    // menu begins to move things.
    InitializeInterface();
    StartScene();
}

// Writes the current coins into the three labels once. The labels do not follow the wallet, so
// code that changes coins has to call this afterwards.
void UIManager::UpdateMoneyTexts() {
    GameController* controller = gameController.Get();
    if (!controller) return;
    const std::string wallet = std::to_string(controller->coins);
    for (const auto& label : {coinsText, coinsTextLevelComplete, coinsTextShopPanel}) {
        if (Text* text = label.Get()) text->text = wallet;
    }
}

void UIManager::CheckButton(const std::string& name) {
    GameController* controller = gameController.Get();
    // The flag in the controller stops further reports in this run, and the saved copy below
    // carries that over to later runs.
    if (!controller || controller->firstButtonPressed) return;
    AnalyticsEvents::FirstButtonClicked(name);
    controller->firstButtonPressed = true;
    Platform::SaveStore::Current().Save(SaveKeys::firstButtonPressed, true);
}

void UIManager::ButtonSound() {
    Platform::AudioSource* audio = buttonAudio.Get();
    if (!audio) {
        // The audio source is added on first use and then reused. It must not play on awake, since
        // Play below starts the sound.
        audio = &gameObject().AddComponent<Platform::AudioSource>();
        audio->playOnAwake = false;
        buttonAudio = audio;
    }
    // The clip is assigned on each press, so a source made before the controller was known still
    // gets its sound later.
    if (GameController* controller = gameController.Get()) audio->clip = controller->buttonSound;
    audio->Play();
}

// Looks up the main camera anew and gives it to each canvas found. Canvases created later are not
// covered until this runs again.
void UIManager::SetCanvasCameras() {
    mainCamera = Platform::Camera::main();
    for (Platform::Canvas* canvas : Platform::FindObjectsOfType<Platform::Canvas>(true)) {
        canvas->worldCamera = mainCamera.Get();
    }
}

// This and the following button handlers pass the press straight on and do nothing while there is
// no controller.
void UIManager::SkipLevelButton() {
    if (GameController* controller = gameController.Get()) controller->ShowLevelSkipRewarded();
}

void UIManager::BlowerButton() {
    if (GameController* controller = gameController.Get()) controller->ShowBlowerRewarded();
}

void UIManager::AlternativeCarButton() {
    if (GameController* controller = gameController.Get()) controller->ShowAlternativeCarRewarded();
}

void UIManager::PreviousLevelButton() {
    if (GameController* controller = gameController.Get()) controller->PreviousLevel();
}

void UIManager::WatchRewardedForCoins() {
    if (GameController* controller = gameController.Get()) controller->ShowMoneyRewarded();
}

void UIManager::WinCarRewardedButton() {
    // Unlike the offers above, this one goes through the general video call and is told apart by
    // its name.
    if (GameController* controller = gameController.Get()) controller->ShowRewardedVideo("WinCar");
}

UIManager::RectTransform* UIManager::RectOf(SceneObject* object) {
    // Passes null through, so callers can hand over an optional element without testing it first.
    return object ? object->GetComponent<RectTransform>() : nullptr;
}

void UIManager::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(gameController);
// The element list is included with both macros defined as Remap calls, which produces one call
// per listed element. An element added to that list is therefore covered here automatically, while
// a reference declared by hand in the class needs its own line below.
#define TAVRIX_UI_ELEMENT(Type, name) map.Remap(name);
#define TAVRIX_UI_ELEMENT_LIST(Type, name) map.Remap(name);
#include "ui/UIManagerElements.h"
#undef TAVRIX_UI_ELEMENT
#undef TAVRIX_UI_ELEMENT_LIST
    map.Remap(buttonAudio);
    map.Remap(mainCamera);
    // The panel and challenge rows are plain structs, so the references inside them are remapped
    // one by one. A new reference in either struct has to be added here too.
    for (auto& panel : carPanels) map.Remap(panel.panel);
    // The garage's own state.
    map.Remap(garagesContainer);
    map.Remap(colorButtonsContainer);
    for (auto* list : {&carDummies, &subPanels, &shopBackgrounds}) map.Remap(*list);
    map.Remap(colorButtons);
    map.Remap(categoryScroller);
    map.Remap(carButtons);
    map.Remap(categoryButtons);
    map.Remap(testdriveController);
    for (auto& row : challengePanels) {
        map.Remap(row.challengeName);
        map.Remap(row.progressionText);
        map.Remap(row.rewardText);
        map.Remap(row.buttonImage);
        map.Remap(row.fillCurrentProgress);
        map.Remap(row.fillTargetProgress);
        map.Remap(row.checkMark);
    }
}

void UIManager::SetConsent(bool value) {
    // Without a controller the answer is dropped, because nothing is stored here.
    if (GameController* controller = gameController.Get()) controller->SetConsent(value);
}

}  // namespace Tavrix
