/*
 * Walks an interface tree depth first and attaches the interface manager's methods to the buttons,
 * toggles and page scrollers it meets. Object names decide the action: two tables map names to
 * methods, and special cases in the walk handle numbered buttons and calls that need an argument.
 * The tables are read only while wiring; a press then goes from the control's event straight to
 * the manager. Renaming an interface object therefore changes or removes its action.
 */
#include "content/InterfaceButtons.h"

#include <map>
#include <string>

#include "platform/core/Core.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/SnapPagedScrollView.h"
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
    // A list field is entered once under its bare name, which serves each of its indexes. A button
    // whose name is not here still gets the click sound and the press report.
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
        {"testDriveButton", &UIManager::TryCarShopButton},
        {"OpenDailyRewardsButton", &UIManager::OpenDailyRewardsButton},
        {"rewardBackButton", &UIManager::CloseRewardPanelButton},
        {"ReviveButton", &UIManager::ReviveButton},
        {"SkipReviveButton", &UIManager::SkipReviveButton},
        {"carsButtonPanel", &UIManager::OpenShopButton},
        {"closePanelButton", &UIManager::CloseShopButton},
        {"buyCarButtons", &UIManager::BuyCarEvent},
        {"buyRandomButtons", &UIManager::BuyRandomCar},
        {"buySkinButtons", &UIManager::BuyPaintButton},
        {"changeColorButton", &UIManager::BuyPaintButton},
        {"watchAdSkinButtons", &UIManager::RewardedColorButton},
        {"changeColorRewardedButton", &UIManager::RewardedColorButton},
        {"SwitchButton", &UIManager::ShopSwitch},
        {"WatchVideoButton", &UIManager::WatchRewardedForCoins},
        {"speedButtonTransform", &UIManager::PressSpeedUpgradeButton},
        {"brakeButtonTransform", &UIManager::PressBrakeUpgradeButton},
        {"accelerationButtonTransform", &UIManager::PressAccelerationUpgradeButton},
        {"settingsButton", &UIManager::SettingsButton},
        {"rateButtonPanel", &UIManager::RateButton},
        {"acceptConsentButton", &UIManager::AcceptConsentButton},
        {"KeepConsentChoicesButton", &UIManager::KeepConsentChoicesButton},
    };
    return actions;
}

// "field[3]" → "field"; other names stay as they are.
std::string FieldOf(const std::string& name) {
    const auto bracket = name.find('[');
    return bracket == std::string::npos ? name : name.substr(0, bracket);
}

// The number after `prefix` in `name` ("Paint7" → 7), or -1.
int NumberAfter(const std::string& name, const std::string& prefix) {
    // At least one digit must follow the prefix and nothing else may: "Paint" and "Paint7b" give
    // -1, while "Paint12" runs through 1 to 1 * 10 + 2 = 12. Zero is a real result, so callers
    // test for >= 0.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    int value = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

using Choice = void (UIManager::*)(bool);

// Switch or toggle name → the operation its new state goes to.
const std::map<std::string, Choice>& Choices() {
    // Separate from Actions() because these methods take the control's new state as a bool.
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

// Nothing here checks for earlier wiring, so a second walk over the same tree would call
// AddListener again for each control.
void Wire(UIManager& manager, SceneObject& object) {
    if (Button* button = object.GetComponent<Button>()) {
        const std::string name = object.name;
        // The name is copied into the listener, so the report keeps the name the button had when
        // it was wired. Sound and report are registered ahead of the button's own action.
        button->onClick.AddListener(&manager, [name](UIManager& m) {
            m.ButtonSound();
            m.CheckButton(name);
        });
        // A side button of the start menu is a plain "Button" inside the panel that names it.
        std::string field = FieldOf(name);
        // Only `field` takes the parent's name, and without cutting an index from it; the checks
        // on `name` below still see "Button".
        if (name == "Button" && object.parentObject()) field = object.parentObject()->name;
        if (auto it = Actions().find(field); it != Actions().end()) button->onClick.AddListener(&manager, it->second);
        // This button gets two actions: BuyCarEvent from the table, then this one.
        // "buyCarButtons[2]" has been cut to "buyCarButtons", so the index does not reach either
        // method.
        if (field == "buyCarButtons") button->onClick.AddListener(&manager, &UIManager::BuyCarButton);
        if (field == "CloseWatchButton") {
            // The panel is looked up in the manager when the button is pressed, not while wiring,
            // so it may be bound later.
            button->onClick.AddListener(&manager, [](UIManager& m) { m.ClosePanelButton(m.watchAnAdPanel.Get()); });
        }
        // Matched on the full name. "CategoryButton0" is valid and passes category 0; the number
        // is copied into the listener.
        if (const int category = NumberAfter(name, "CategoryButton"); category >= 0) {
            button->onClick.AddListener(&manager, [category](UIManager& m) { m.CategoryButton(category); });
        }
        if (const int colour = NumberAfter(name, "Paint"); colour >= 0) {
            button->onClick.AddListener(&manager, [colour](UIManager& m) { m.SelectColor(colour); });
        }
        if (name == "CloseSettingsButton") {
            button->onClick.AddListener(&manager, [](UIManager& m) { m.ClosePanelButton(m.settingsCanvas.Get()); });
        }
        // The game-over screen's restart counts against the player's skill, once per screen.
        if (name == "RestartButton") {
            button->onClick.AddListener(&manager, [](UIManager& m) {
                // A press is ignored once the game-over screen is inactive, which keeps one screen
                // from being counted twice. With no screen bound, the press goes through.
                if (m.gameOverCanvas && !m.gameOverCanvas->activeSelf()) return;
                m.HandlePlayerRestartSkillTracking();
                m.RestartButton(false);
            });
        }
    }
    // Looked up by full name, with no index cut off. An object with both kinds of control gets a
    // listener on each.
    if (auto it = Choices().find(object.name); it != Choices().end()) {
        if (auto* control = object.GetComponent<ToggleController>())
            control->onChangeEvent.AddListener(&manager, it->second);
        if (auto* toggle = object.GetComponent<Platform::Toggle>())
            toggle->onValueChanged.AddListener(&manager, it->second);
    }
    // The category view's page change refreshes the prices, the title and the category buttons.
    if (auto* scroller = object.GetComponent<Platform::SnapPagedScrollView>()) {
        // The page number from the event is dropped, since ChangeCategory takes no argument.
        scroller->onTargetPageChanged.AddListener(&manager, [](UIManager& m, int) { m.ChangeCategory(); });
    }
    // Runs whether or not this object had a control, so plain containers pass the walk on to what
    // they hold.
    for (const auto& child : object.children()) Wire(manager, *child);
}

}  // namespace

void WireInterfaceButtons(UIManager& manager, SceneObject& interfaceRoot) { Wire(manager, interfaceRoot); }

}  // namespace Tavrix::Content
