/*
 * Fills one calendar entry and tints it. Whoever creates the entry sets day and reward and then
 * calls Initialize, which writes the texts and pictures; state can change later, and Refresh must
 * follow to apply the matching colour. Unset references are skipped, so an entry may lack some of
 * its parts.
 */
#include "rewards/DailyRewardUI.h"

#include <array>

#include "game/GameController.h"

namespace Tavrix::RewardSystem {

namespace {
void ShowChild(Platform::Transform* container, int index, bool shown) {
    if (Platform::Transform* child = container ? container->GetChild(index) : nullptr) {
        child->gameObject().SetActive(shown);
    }
}
const char* CategoryName(CarCategories category) {
    static constexpr std::array<const char*, 4> names{"Generic", "Sport", "SportPlus", "Legendary"};
    // A negative value turns into a huge unsigned one, so the single upper test refuses both ends
    // and gives an empty name.
    const auto i = static_cast<std::size_t>(category);
    return i < names.size() ? names[i] : "";
}
}  // namespace

void DailyRewardUI::Initialize() {
    if (Platform::Text* t = textDay.Get()) t->text = "Day " + std::to_string(day);
    const GameController* controller = GameController::Instance();
    Platform::Transform* content = contentContainer.Get();
    if (reward.getCar) {
        // The content that does not apply is hidden and nothing is switched back on, so the car
        // content must start out shown. A reward with both flags set is treated as a car.
        ShowChild(content, 1, false);
        const bool known = controller && reward.rewardCarIndex >= 0 &&
                           reward.rewardCarIndex < static_cast<int>(controller->cars.size());
        if (known) {
            const Car& car = controller->cars[static_cast<std::size_t>(reward.rewardCarIndex)];
            if (Platform::Image* image = imageCarReward.Get(); image && car.carSprite) image->sprite = car.carSprite;
            if (Platform::Text* t = textCarReward.Get()) t->text = car.name;
            if (Platform::Text* t = textCarClassReward.Get()) t->text = CategoryName(car.category);
        }
    } else if (reward.getMoney) {
        ShowChild(content, 0, false);
        if (controller) {
            // The largest cash stack whose band the amount passes.
            const auto& bands = controller->rewardMoneyStacksMaximumValues;
            int stack = 0;
            // Searching down, the first band strictly below the amount is the highest: with bands
            // 100, 500, 1000, 5000, an amount of 700 stops at 1. Bands past the fourth are not
            // looked at, and no match leaves stack at 0.
            for (int i = 3; i >= 0; --i) {
                if (i < static_cast<int>(bands.size()) && bands[static_cast<std::size_t>(i)] < reward.rewardMoney) {
                    stack = i;
                    break;
                }
            }
            if (Platform::Image* image = imageMoneyReward.Get()) {
                if (stack < static_cast<int>(controller->rewardMoneySprites.size()) &&
                    controller->rewardMoneySprites[static_cast<std::size_t>(stack)]) {
                    image->sprite = controller->rewardMoneySprites[static_cast<std::size_t>(stack)];
                }
            }
        }
        if (Platform::Text* t = textMoneyReward.Get()) t->text = std::to_string(reward.rewardMoney);
    }
}

void DailyRewardUI::Refresh() {
    Platform::Image* background = imageRewardBackground.Get();
    if (!background) return;
    switch (state) {
        case DailyRewardState::CLAIMED:
            background->color = colorClaim;
            break;
        case DailyRewardState::UNCLAIMED_UNAVAILABLE:
            background->color = colorUnclaimed;
            break;
        case DailyRewardState::UNCLAIMED_AVAILABLE:
            background->color = colorAvailable;
            break;
    }
}

// Entries are cloned from a template, so a Ref added to the class needs a line here to follow the
// clone.
void DailyRewardUI::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(textDay);
    map.Remap(textMoneyReward);
    map.Remap(textCarReward);
    map.Remap(textCarClassReward);
    map.Remap(contentContainer);
    map.Remap(imageRewardBackground);
    map.Remap(imageMoneyReward);
    map.Remap(imageCarReward);
}

}  // namespace Tavrix::RewardSystem
