// UIManager: the upgrade cards of the start menu (level, bar, price or video badge of each track) and the two
// performance sliders of the garage's selected car.
#include <string>

#include "car/CarController.h"
#include "game/GameController.h"
#include "platform/services/AdMediation.h"
#include "ui/UIManager.h"
#include "ui/UpgradesController.h"

namespace Tavrix {
namespace {

// Draws the upgrade cards and the two performance bars from the game controller's state, and
// passes card presses on. A press goes to UpgradesController, which after a purchase calls the
// matching card update here, so the card shows the level and wallet just written. The three cards
// share RefreshCard, and the bars take their colours from performanceSliderColors through
// ColorBand. A missing controller, node or label is passed over. The constants are child positions
// under a card's button node, so reordering those children in the scene would show and hide the
// wrong ones.
constexpr int kDecorationChild = 3, kPriceChild = 4, kVideoChild = 5;

// A node with too few children is left alone. Only the upper bound is checked, so the index must
// not be negative.
void SetChildShown(Platform::Transform* node, int child, bool shown) {
    if (node && child < node->childCount()) node->GetChild(child)->gameObject().SetActive(shown);
}

// One upgrade card: the level label, the price label, the button node and the bar of a track.
void RefreshCard(UIManager& ui, Platform::Text* levelText, Platform::Text* priceText, Platform::Transform* node,
                 Platform::Slider* slider, int level, int price, int coins) {
    Platform::Button* button = node ? node->gameObject().GetComponent<Platform::Button>() : nullptr;
    if (levelText) levelText->text = "LEVEL " + std::to_string(level);
    // Undoes a greying-out left by an earlier refresh. The affordable case at the end relies on
    // this and does not enable the button again.
    if (button) button->interactable = true;
    // Comes before the top-level return, so that a finished track still gets its full bar.
    ui.UpdateUpgradeSlider(slider, level);
    // The top level is settled before coins are compared, because there is no next level to pay
    // for, whatever the wallet holds.
    if (level >= UpgradesController::kMaxUpgradeLevel) {
        if (button) button->interactable = false;
        if (levelText) levelText->text = "MAX LEVEL";
        for (int child : {kDecorationChild, kPriceChild, kVideoChild}) SetChildShown(node, child, false);
        return;
    }
    // Coins equal to the price are enough: 900 coins against a price of 900 keep the cash offer.
    // UpgradesController's Press makes the same comparison, so the two must change together or the
    // card would offer one thing and the press do another.
    if (coins < price) {
        // Short of cash: the same button offers the level for a video, while one can be shown.
        if (button) button->interactable = Platform::AdMediation::Instance().IsRewardedVideoAvailable();
        SetChildShown(node, kPriceChild, false);
        SetChildShown(node, kVideoChild, true);
        return;
    }
    // Both children are set in each branch, since the card may have shown the other offer at its
    // last refresh.
    SetChildShown(node, kPriceChild, true);
    SetChildShown(node, kVideoChild, false);
    if (priceText) priceText->text = std::to_string(price);
}

// Band 0 below `first`, then one band per `step`, up to band 4.
int ColorBand(float value, float first, float step) {
    // Counts the thresholds the value has reached; a value equal to a threshold is already in the
    // higher band. With first 6 and step 6 the thresholds are 6, 12, 18 and 24, so 5 gives band 0,
    // 13 gives band 2 and 30 stops at band 4.
    int band = 0;
    while (band < 4 && value >= first + step * static_cast<float>(band)) ++band;
    return band;
}

void Colour(Platform::Slider* slider, const std::vector<Platform::Color>& colours, int band) {
    // The list needs five colours to cover bands 0 to 4. With a shorter one, a bar in a higher
    // band keeps the colour it had.
    if (!slider || band < 0 || band >= static_cast<int>(colours.size())) return;
    if (Platform::RectTransform* fill = slider->fillRect.Get()) {
        if (auto* image = fill->gameObject().GetComponent<Platform::Image>()) image->color = colours[band];
    }
}

}  // namespace

void UIManager::PressSpeedUpgradeButton() {
    GameController* controller = gameController.Get();
    if (UpgradesController* upgrades = controller ? controller->upgradeController.Get() : nullptr) {
        upgrades->UpgradeSpeedButton();
    }
}

void UIManager::PressBrakeUpgradeButton() {
    GameController* controller = gameController.Get();
    if (UpgradesController* upgrades = controller ? controller->upgradeController.Get() : nullptr) {
        upgrades->UpgradeBrakeButton();
    }
}

void UIManager::PressAccelerationUpgradeButton() {
    GameController* controller = gameController.Get();
    if (UpgradesController* upgrades = controller ? controller->upgradeController.Get() : nullptr) {
        upgrades->UpgradeAccelerationButton();
    }
}

// Also reached from UpgradesController's Raise through the track's refresh pointer, so it must
// only draw: buying or raising from here would loop back into itself.
void UIManager::UpdateSpeedUpgradeButton() {
    GameController* controller = gameController.Get();
    UpgradesController* upgrades = controller ? controller->upgradeController.Get() : nullptr;
    if (!upgrades) return;
    RefreshCard(*this, speedLevelText.Get(), speedPriceText.Get(), speedButtonTransform.Get(), speedSlider.Get(),
                controller->speedUpgradeLevel, upgrades->CalculateSpeedUpgradePrice(), controller->coins);
}

void UIManager::UpdateBrakeUpgradeButton() {
    GameController* controller = gameController.Get();
    UpgradesController* upgrades = controller ? controller->upgradeController.Get() : nullptr;
    if (!upgrades) return;
    RefreshCard(*this, brakeLevelText.Get(), brakePriceText.Get(), brakeButtonTransform.Get(), brakeSlider.Get(),
                controller->brakeUpgradeLevel, upgrades->CalculateBrakeUpgradePrice(), controller->coins);
}

void UIManager::UpdateAccelerationUpgradeButton() {
    GameController* controller = gameController.Get();
    UpgradesController* upgrades = controller ? controller->upgradeController.Get() : nullptr;
    if (!upgrades) return;
    RefreshCard(*this, accelerationLevelText.Get(), accelerationPriceText.Get(), accelerationButtonTransform.Get(),
                accelerationSlider.Get(), controller->accelerationUpgradeLevel,
                upgrades->CalculateAccelerationUpgradePrice(), controller->coins);
}

// The bar takes the level itself as its value, not a fraction. Level 13 sets 13 and picks colour
// 2, having passed 6 and 12 but not 18.
void UIManager::UpdateUpgradeSlider(Platform::Slider* slider, int value) {
    if (!slider) return;
    slider->SetValueWithoutNotify(static_cast<float>(value));
    Colour(slider, performanceSliderColors, ColorBand(static_cast<float>(value), 6.f, 6.f));
}

void UIManager::UpdatePowerSlider() {
    GameController* controller = gameController.Get();
    Platform::Slider* slider = performanceSlider.Get();
    if (!controller || !slider) return;
    const int car = controller->currentCarIndex;
    // With no valid car selected, the bar and its colour stay as they were.
    if (car < 0 || car >= static_cast<int>(controller->cars.size())) return;
    // The figures come from the car's template, not from the car being driven, so a change made to
    // the live car alone does not show here.
    Platform::ObjectTemplate* drivable = controller->cars[static_cast<std::size_t>(car)].carTemplate;
    const CarController* stats = drivable ? drivable->root().GetComponent<CarController>() : nullptr;
    if (!stats) return;
    // One unit of acceleration counts as much as 30 of top speed. Acceleration 1.5 and top speed
    // 30 give 75: the bar is set to 0.75 and the colour to band 2, past 60 and 70 but short of 80.
    const float power = stats->acceleration * 30.f + stats->maxSpeed;
    slider->SetValueWithoutNotify(power / 100.f);
    // The band is taken from the unscaled power; passing the value already divided by 100 would
    // leave ordinary cars in band 0.
    Colour(slider, performanceSliderColors, ColorBand(power, 60.f, 10.f));
}

void UIManager::UpdateBrakingSlider() {
    GameController* controller = gameController.Get();
    Platform::Slider* slider = brakingSlider.Get();
    if (!controller || !slider) return;
    const int car = controller->currentCarIndex;
    if (car < 0 || car >= static_cast<int>(controller->cars.size())) return;
    Platform::ObjectTemplate* drivable = controller->cars[static_cast<std::size_t>(car)].carTemplate;
    const CarController* stats = drivable ? drivable->root().GetComponent<CarController>() : nullptr;
    if (!stats) return;
    // Braking 3 sets the bar to 0.75. Its colour thresholds are 2, 2.5, 3 and 3.5 on the unscaled
    // figure, so the same car gets band 3.
    slider->SetValueWithoutNotify(stats->braking * 0.25f);
    Colour(slider, performanceSliderColors, ColorBand(stats->braking, 2.f, 0.5f));
}

}  // namespace Tavrix
