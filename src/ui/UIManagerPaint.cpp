// UIManager: the paint colours of the garage. A paint button previews its colour on the turntable model; the
// buy-paint button applies it for the flat price, the paint-by-video button for a rewarded video. The applied colour
// is kept per car.
#include <string>

#include "ads/AnalyticsEvents.h"
#include "game/GameController.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix {
namespace {

void Paint(Platform::SceneObject* model, const std::shared_ptr<Platform::Material>& material) {
    if (!model || !material) return;
    for (Platform::Renderer* renderer : model->GetComponentsInChildren<Platform::Renderer>(true)) {
        for (auto& slot : renderer->materials) slot = material;
    }
}

template <class T>
T* At(const std::vector<Platform::Ref<T>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)].Get();
}

// The car's paint material `colour`, or null when the car has no such colour.
std::shared_ptr<Platform::Material> PaintOf(const GameController& controller, int car, int colour) {
    if (car < 0 || car >= static_cast<int>(controller.cars.size())) return nullptr;
    const auto& materials = controller.cars[static_cast<std::size_t>(car)].materials;
    if (colour < 0 || colour >= static_cast<int>(materials.size())) return nullptr;
    return materials[static_cast<std::size_t>(colour)];
}

int AppliedColor(const GameController& controller, int car) {
    return car >= 0 && car < static_cast<int>(controller.carsCurrentColorIndex.size())
               ? controller.carsCurrentColorIndex[static_cast<std::size_t>(car)]
               : -1;
}

}  // namespace

void UIManager::SelectColor(int index) {
    GameController* controller = gameController.Get();
    if (!controller) return;
    const int car = controller->currentCarIndex;
    const int applied = AppliedColor(*controller, car);
    currentSelectedColor = index;
    const bool isApplied = index == applied;
    for (SceneObject* button : {changeColorButton.Get(), changeColorRewardedButton.Get(),
                                At(buySkinButtons, carPanelLayout), At(watchAdSkinButtons, carPanelLayout)}) {
        SetShown(button, !isApplied);
    }
    for (int i = 0; i < static_cast<int>(colorButtons.size()); ++i) {
        Transform* button = colorButtons[static_cast<std::size_t>(i)].Get();
        if (!button) continue;
        // Each button wears its paint; a car with fewer paints than buttons leaves the rest out.
        const auto paint = PaintOf(*controller, car, i);
        button->gameObject().SetActive(paint != nullptr);
        if (!paint) continue;
        Platform::SceneObject* swatchObject =
            button->childCount() > 2 ? &button->GetChild(2)->gameObject() : &button->gameObject();
        if (auto* swatch = swatchObject->GetComponent<Image>()) swatch->color = paint->color();
        if (button->childCount() > 0) button->GetChild(0)->gameObject().SetActive(i == applied);
        if (button->childCount() > 1) button->GetChild(1)->gameObject().SetActive(i == index);
    }
    if (auto material = PaintOf(*controller, car, index)) Paint(At(carDummies, car), material);
}

void UIManager::BuyColor(bool isFree) {
    GameController* controller = gameController.Get();
    if (!controller) return;
    const int car = controller->currentCarIndex;
    auto material = PaintOf(*controller, car, currentSelectedColor);
    if (!material || car >= static_cast<int>(controller->carsCurrentColorIndex.size())) {
        Platform::Log::Error("car ", car, " has no paint colour ", currentSelectedColor, " to apply");
        return;
    }
    // Paint is for owned cars: a locked car shows no paint panel, and its colour is not sold.
    if (car < static_cast<int>(controller->carsLocked.size()) && controller->carsLocked[car] != 0) return;
    if (!isFree) {
        AnalyticsEvents::ShopBuyPaint();
        if (currentSelectedColor == AppliedColor(*controller, car)) return;
        if (controller->coins < controller->colorPrice) {
            SetShown(watchAnAdPanel.Get(), true);
            return;
        }
        controller->coins -= controller->colorPrice;
    }
    controller->carsCurrentColorIndex[static_cast<std::size_t>(car)] = currentSelectedColor;
    if (SceneObject* driven = controller->currentCar.Get(); driven && driven->transform().childCount() > 0) {
        Paint(&driven->transform().GetChild(0)->gameObject(), material);
    }
    UpdateCarsPanel();
    UpdateMoneyTexts();
    SelectColor(currentSelectedColor);
    controller->SaveProgress();
}

void UIManager::RewardedColorButton() {
    if (GameController* controller = gameController.Get()) controller->ShowPaintRewarded();
}

}  // namespace Tavrix
