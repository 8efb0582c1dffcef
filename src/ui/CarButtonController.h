#pragma once
// One car button of the garage: it knows its car and the parts the garage shows and hides on it (the picture, the
// two selection frames, the badges and the padlock).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/widgets/Image.h"

namespace Tavrix {

class GameController;

class CarButtonController : public Platform::ComponentOf<CarButtonController> {
public:
    int index = 0;
    Platform::Ref<Platform::Image> carImage;  // white when owned, black when locked
    Platform::Ref<Platform::Image> highlightLocked, highlightUnlocked;
    // The badges of a level-gift car, a daily-reward car and the videos left; the day badge's parent is the badge
    // area shown for locked cars.
    Platform::Ref<Platform::SceneObject> unlockLevelGO, unlockDayGO, unlockAdsGO;
    Platform::Ref<Platform::SceneObject> lockIcon;
    bool forTestdrive = false;  // a button of the test-drive garage

    // The button was pressed.
    void ChangeCarButton();
    // The car's unlock video, asked for from its button.
    void ShowRewarded();
    void ButtonSound();

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Start() override;

private:
    GameController* Controller();
    Platform::Ref<GameController> gameController;
};

}  // namespace Tavrix
