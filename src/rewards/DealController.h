#pragma once
// On the deal panel: buys the deal's car for cash, or offers it for a video when the cash is short.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Tavrix {

class GameController;

class DealController : public Platform::ComponentOf<DealController> {
public:
    Platform::Ref<Platform::SceneObject> adPopup;    // the video offer shown when the cash is short
    Platform::Ref<Platform::SceneObject> buyButton;  // the deal's buy button

    void OnEnable() override;

    // Pays the deal's price and buys, or shows the video offer when the cash is short.
    void BuyDealButton();
    // The deal's car becomes owned and driven; the panel closes and the deal is done.
    void BuyDeal();
    // The "DealCar" video: its grant gives the car.
    void ShowAd();
    // The panel closed without buying: the deal is over, later deals may come.
    void CloseDealButton();

    void RemapRefs(const Platform::CloneMap& map) override;

private:
    void ClosePanel();

    Platform::Ref<GameController> gameController;
};

}  // namespace Tavrix
