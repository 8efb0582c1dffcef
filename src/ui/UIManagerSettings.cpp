// UIManager: the settings screen (sound, vibration and graphics switches, the consent switches), the consent
// screen's answers, the rate button and ClearChildren.
#include <cstdlib>
#include <string>

#include "ads/AnalyticsEvents.h"
#include "game/GameController.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/services/UrlOpener.h"
#include "ui/UIManager.h"

namespace Tavrix {
namespace {

// A saved switch value of 1 or 0 draws that state; any other value leaves the switch as it is.
void DrawSaved(ToggleController* toggle, int saved) {
    if (toggle && (saved == 0 || saved == 1)) toggle->SetIsOn(saved == 1);
}
// A consent of 0 (given) or 1 (refused) draws its switch; −1 (not yet asked) leaves it as it is.
void DrawConsent(Platform::Toggle* toggle, int consent) {
    // The stored number runs opposite to the switch: 0 turns it on, 1 turns it off. Setting it
    // without notifying keeps a mere redraw from passing for the player's own change of consent.
    if (toggle && (consent == 0 || consent == 1)) toggle->SetIsOnWithoutNotify(consent == 0);
}
// Draws `on` for 1 and `off` for 0. Any other value, or a missing sprite, keeps the picture
// already shown, so the image is never blanked.
void ShowPicture(Platform::Image* image, int value, const Platform::SpritePtr& on, const Platform::SpritePtr& off) {
    if (!image || (value != 0 && value != 1)) return;
    const Platform::SpritePtr& picture = value == 1 ? on : off;
    if (picture) image->sprite = picture;
}

}  // namespace

// The switches are drawn from the saved values before the panel opens, so it does not appear with
// stale states.
void UIManager::SettingsButton() {
    AnalyticsEvents::SettingsOpened();
    settingsOpened = true;
    CheckSettings();
    OpenPanelButton(settingsCanvas.Get());
}

// Stores the switch as 1 or 0, the form CheckSettings reads back, and updates the picture here
// because the saved value has just changed. Without a controller nothing is stored or redrawn.
void UIManager::SoundButton(bool isOn) {
    GameController* controller = gameController.Get();
    if (!controller) return;
    controller->soundActive = isOn ? 1 : 0;
    ShowPicture(soundImage.Get(), controller->soundActive, soundOnSprite, soundOffSprite);
    controller->SaveProgress();
    controller->SetSound();
}

void UIManager::VibrationButton(bool isOn) {
    GameController* controller = gameController.Get();
    if (!controller) return;
    controller->vibrationActive = isOn ? 1 : 0;
    ShowPicture(vibrationImage.Get(), controller->vibrationActive, vibrationOnSprite, vibrationOffSprite);
    controller->SaveProgress();
    controller->SetVibration();
}

// Works like the sound and vibration switches, but has no picture to swap.
void UIManager::GfxButton(bool isOn) {
    GameController* controller = gameController.Get();
    if (!controller) return;
    controller->graphicsActive = isOn ? 1 : 0;
    controller->SaveProgress();
    controller->SetGraphics();
}

// Redraws the switches from the controller's values and changes none of those values itself. It
// runs at interface set-up, when settings open and after a consent answer.
void UIManager::CheckSettings() {
    GameController* controller = gameController.Get();
    if (!controller) return;
    DrawSaved(vibrationToggle.Get(), controller->vibrationActive);
    DrawSaved(soundToggle.Get(), controller->soundActive);
    DrawSaved(gfxToggle.Get(), controller->graphicsActive);
    ShowPicture(vibrationImage.Get(), controller->vibrationActive, vibrationOnSprite, vibrationOffSprite);
    ShowPicture(soundImage.Get(), controller->soundActive, soundOnSprite, soundOffSprite);
    // Two switches show the same consent, so both are drawn from the one value and cannot disagree
    // after a redraw.
    for (Platform::Toggle* toggle : {analyticsConsentToggle.Get(), consentAnalyticsToggle.Get()}) {
        DrawConsent(toggle, controller->nonpersonalizedanalytics);
    }
    for (Platform::Toggle* toggle : {adsConsentToggle.Get(), consentAdsToggle.Get()}) {
        DrawConsent(toggle, controller->nonpersonalizedads);
    }
    controller->CheckForGameAvailable();
}

void UIManager::SetConsentAnalytics(bool value) {
    if (GameController* controller = gameController.Get()) controller->SetConsentAnalytics(value);
}

void UIManager::AcceptConsentButton() {
    GameController* controller = gameController.Get();
    if (!controller) return;
    // Accept stands for both consents; while one is refused the button is not pressable.
    if (Platform::Button* accept = acceptConsentButton.Get(); accept && !accept->interactable) return;
    // Both consents are set before the answer is reported, and the redraw follows so that the
    // switches show the new values.
    controller->SetConsent(true);
    controller->SetConsentAnalytics(true);
    controller->ConsentAnswered();
    CheckSettings();
    ClosePanelButton(consentCanvas.Get());
}

// Sets neither consent, unlike accepting: the choices stand as they are and are only marked as
// answered.
void UIManager::KeepConsentChoicesButton() {
    GameController* controller = gameController.Get();
    if (!controller) return;
    controller->ConsentAnswered();
    CheckSettings();
    ClosePanelButton(consentCanvas.Get());
}

void UIManager::RateButton() {
    // The configured address wins; the environment variable is read only when that one is empty.
    std::string url = storePageUrl;
    if (url.empty()) {
        // getenv returns null for an unset variable, and a std::string must not be assigned from
        // null.
        if (const char* fromSettings = std::getenv("TAVRIX_STORE_URL")) url = fromSettings;
    }
    if (url.empty()) {
        Platform::Log::Error("the rate button has no store page address (storePageUrl in the settings)");
        return;
    }
    OpenURL(url);
}

void UIManager::OpenURL(const std::string& url) { Platform::UrlOpener::Instance().Open(url); }

// Destroys the direct children and keeps the parent itself; a null parent is ignored.
void UIManager::ClearChildren(Transform* parent) {
    if (!parent) return;
    for (const auto& child : parent->gameObject().children()) Platform::Destroy(child.get());
}

}  // namespace Tavrix
