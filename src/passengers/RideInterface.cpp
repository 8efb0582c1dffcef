/*
 * Looks up the widgets and settings of the ride screen through a manager pointer that may be null.
 * Pointer accessors test the manager first, then unwrap the held reference with Get(), so callers
 * have to test the result before using it. StarRow is built on Stars; the other accessors stand
 * alone.
 */
#include "passengers/RideInterface.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "ui/UIManager.h"

namespace Tavrix::RideInterface {

Platform::Text* TimerText(const UIManager* ui) { return ui ? ui->timerText.Get() : nullptr; }

Platform::Text* PotentialMoneyText(const UIManager* ui) { return ui ? ui->potentialMoneyText.Get() : nullptr; }

Platform::Transform* TimerPanel(const UIManager* ui) {
    // The panel is tested on its own because transform() is called through it; a null panel must
    // stop here.
    Platform::RectTransform* panel = ui ? ui->timerPanel.Get() : nullptr;
    return panel ? &panel->transform() : nullptr;
}

Platform::Color GoodRideColor(const UIManager* ui) { return ui ? ui->goodRideColor : Platform::Color::White(); }
Platform::Color OkRideColor(const UIManager* ui) { return ui ? ui->okRideColor : Platform::Color::White(); }
Platform::Color BadRideColor(const UIManager* ui) { return ui ? ui->badRideColor : Platform::Color::White(); }

// Unbound slots are skipped, so the result can be shorter than ui->stars and indexes shift: with
// only the second of three unbound, the third star lands at index 1.
std::vector<Platform::Image*> Stars(const UIManager* ui) {
    std::vector<Platform::Image*> out;
    if (!ui) return out;
    for (const auto& star : ui->stars) {
        if (Platform::Image* image = star.Get()) out.push_back(image);
    }
    return out;
}

Platform::Transform* StarRow(const UIManager* ui) {
    std::vector<Platform::Image*> stars = Stars(ui);
    if (stars.empty()) return nullptr;
    // The front is the first bound star, not necessarily slot 0. A star without a parent or
    // grandparent gives null.
    Platform::Transform* parent = stars.front()->transform().parent();
    return parent ? parent->parent() : nullptr;
}

Platform::Text* MessageText(const UIManager* ui) { return ui ? ui->messageText.Get() : nullptr; }

Platform::Image* ClientImage(const UIManager* ui) { return ui ? ui->clientImage.Get() : nullptr; }

// Zero can also be a real position, so the result alone does not reveal a missing manager.
Platform::Vec3 ClientImageDefaultPos(const UIManager* ui) {
    return ui ? ui->clientImageDefaultPos : Platform::Vec3(0.f);
}

Platform::Vec3 ClientImageOutPos(const UIManager* ui) { return ui ? ui->clientImageOutPos : Platform::Vec3(0.f); }

Platform::SceneObject* MessagePanel(const UIManager* ui) { return ui ? ui->messagePanel.Get() : nullptr; }

Platform::Transform* CoinImage(const UIManager* ui) { return ui ? ui->coinImage.Get() : nullptr; }

Platform::Transform* CoinImageLevelComplete(const UIManager* ui) {
    return ui ? ui->coinImageLevelComplete.Get() : nullptr;
}

Platform::Text* CoinsText(const UIManager* ui) { return ui ? ui->coinsText.Get() : nullptr; }

Platform::Text* CoinsTextLevelComplete(const UIManager* ui) { return ui ? ui->coinsTextLevelComplete.Get() : nullptr; }

Platform::Text* CurrentLevelText(const UIManager* ui) { return ui ? ui->currentLevelText.Get() : nullptr; }

Platform::SceneObject* BrakeText(const UIManager* ui) { return ui ? ui->brakeText.Get() : nullptr; }

}  // namespace Tavrix::RideInterface
