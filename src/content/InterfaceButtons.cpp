#include "content/InterfaceButtons.h"

#include <map>
#include <string>

#include "platform/core/Core.h"
#include "platform/widgets/Button.h"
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
        {"OpenChallengesButton", &UIManager::OpenDailyChallengesButton},
        {"CloseChallengesButton", &UIManager::CloseDailyChallengesButton},
        {"OpenTestDriveButton", &UIManager::OpenTestDriveButton},
        {"CloseTestDriveButton", &UIManager::CloseTestDriveButton},
        {"testdriveTryButton", &UIManager::TryCarButton},
        {"OpenDailyRewardsButton", &UIManager::OpenDailyRewardsButton},
        {"rewardBackButton", &UIManager::CloseRewardPanelButton},
    };
    return actions;
}

void Wire(UIManager& manager, SceneObject& object) {
    if (Button* button = object.GetComponent<Button>()) {
        const std::string name = object.name;
        button->onClick.AddListener(&manager, [name](UIManager& m) {
            m.ButtonSound();
            m.CheckButton(name);
        });
        if (auto it = Actions().find(name); it != Actions().end()) button->onClick.AddListener(&manager, it->second);
        // The consent screen closes with either answer; the answer itself is the player's.
        if (name == "acceptConsentButton" || name == "DeclineConsentButton") {
            const bool consent = name == "acceptConsentButton";
            button->onClick.AddListener(&manager, [consent](UIManager& m) {
                m.SetConsent(consent);
                m.ClosePanelButton(m.consentCanvas.Get());
            });
        }
    }
    for (const auto& child : object.children()) Wire(manager, *child);
}

}  // namespace

void WireInterfaceButtons(UIManager& manager, SceneObject& interfaceRoot) { Wire(manager, interfaceRoot); }

}  // namespace Tavrix::Content
