#include "content/InterfaceButtons.h"

#include <map>
#include <string>

#include "platform/core/Core.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Toggle.h"
#include "ui/ToggleController.h"
#include "ui/UIManager.h"

namespace Tavrix::Content {

using Platform::Button;
using Platform::SceneObject;

namespace {

using Action = void (UIManager::*)();

// Element name → the interface manager's operation it runs.
const std::map<std::string, Action>& Actions() {
    static const std::map<std::string, Action> actions = {
        {"startButton", &UIManager::StartButton},
        {"continueButtonLevelComplete", &UIManager::ContinueButton},
        {"collectButtonImage", &UIManager::MultiplyButton},
        {"skipLevelButton", &UIManager::SkipLevelButton},
        {"powerUpButton", &UIManager::BlowerButton},
        {"alternativeCarButton", &UIManager::AlternativeCarButton},
        {"PreviousLevelButton", &UIManager::PreviousLevelButton},
        {"winCarButton", &UIManager::WinCarRewardedButton},
        {"settingsButton", &UIManager::SettingsButton},
        {"RateButton", &UIManager::RateButton},
        {"acceptConsentButton", &UIManager::AcceptConsentButton},
        {"KeepConsentChoicesButton", &UIManager::KeepConsentChoicesButton},
    };
    return actions;
}

using Choice = void (UIManager::*)(bool);

// Switch or toggle name → the operation its new state goes to.
const std::map<std::string, Choice>& Choices() {
    static const std::map<std::string, Choice> choices = {
        {"soundToggle", &UIManager::SoundButton},
        {"vibrationToggle", &UIManager::VibrationButton},
        {"gfxToggle", &UIManager::GfxButton},
        {"adsConsentToggle", &UIManager::SetConsent},
        {"consentAdsToggle", &UIManager::SetConsent},
        {"analyticsConsentToggle", &UIManager::SetConsentAnalytics},
        {"consentAnalyticsToggle", &UIManager::SetConsentAnalytics},
    };
    return choices;
}

void Wire(UIManager& manager, SceneObject& object) {
    if (Button* button = object.GetComponent<Button>()) {
        const std::string name = object.name;
        button->onClick.AddListener(&manager, [name](UIManager& m) {
            m.ButtonSound();
            m.CheckButton(name);
        });
        if (auto it = Actions().find(name); it != Actions().end()) button->onClick.AddListener(&manager, it->second);
        if (name == "CloseSettingsButton") {
            button->onClick.AddListener(&manager, [](UIManager& m) { m.ClosePanelButton(m.settingsCanvas.Get()); });
        }
    }
    if (auto it = Choices().find(object.name); it != Choices().end()) {
        if (auto* control = object.GetComponent<ToggleController>()) control->onChangeEvent.AddListener(&manager, it->second);
        if (auto* toggle = object.GetComponent<Platform::Toggle>()) toggle->onValueChanged.AddListener(&manager, it->second);
    }
    for (const auto& child : object.children()) Wire(manager, *child);
}

}  // namespace

void WireInterfaceButtons(UIManager& manager, SceneObject& interfaceRoot) { Wire(manager, interfaceRoot); }

}  // namespace Tavrix::Content
