#pragma once
// A roadside client: a trigger volume beside the road with a character standing in it.
//
// waiting → boarding (the car drives into the volume empty: it is made to stop, the character walks to it with root
// motion and fades out) → riding (the ride timer counts; the car carries this client) → dropped off (the game flow
// calls FinishRide when the car passes the checkpoint's end: the client reappears beside the car, rates the ride,
// pays and walks away, and the next client's call is shown).
//
// Implemented in two files: passengers/ClientController.cpp (boarding, walking in, the drop-off sequence) and
// passengers/ClientControllerMessages.cpp (ride timer, rating, fare, the message panel and its typing).
// The messages, portrait, character and materials are filled from the level's client records when the level is
// created; `animator` and `avatar` name the character's animation set.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"
#include "platform/core/TimedSequence.h"
#include "platform/render/Material.h"
#include "platform/tween/Tween.h"
#include "platform/widgets/Sprite.h"

namespace Tavrix::Platform {
class Animator;
class Collider;
class RagdollRig;
class RectTransform;
class Renderer;
}  // namespace Tavrix::Platform

namespace Tavrix {

class CarController;
class GameController;
class LevelManager;
class UIManager;

class ClientController : public Platform::ComponentOf<ClientController> {
public:
    template <class T>
    using Ref = Platform::Ref<T>;

    // From the level's client records (or set on the client object by the content).
    std::string callMessage;   // shown when this client becomes the next one to pick up
    std::string greetMessage;  // shown when this client boards
    Platform::SpritePtr clientSprite;
    Platform::ObjectTemplate* characterTemplate = nullptr;  // instantiated as the client's first child
    std::shared_ptr<Platform::Material> defaultMaterial;
    std::shared_ptr<Platform::Material> transparentMaterial;  // exposes "_BaseColor" for the fade
    std::string animator;  // animator controller by resource name; its bool "Move" walks with root motion
    std::string avatar;

    // Found at start.
    Ref<GameController> gameController;
    Ref<CarController> carController;  // the player car, once known
    Ref<LevelManager> levelManager;
    Ref<Platform::Animator> anim;
    Ref<Platform::Renderer> renderer;  // the character's first renderer
    Ref<Platform::Collider> collider;  // the client's trigger volume
    Ref<Platform::RagdollRig> ragdollRig;
    Platform::Vec3 initialPos{0.f};
    float maxDistance = 99999.f;  // how far the character walks before it vanishes into the car

    // The ride.
    bool isMoving = false;    // picked up: walks to the car, then rides
    bool isFinished = false;  // dropped off
    float bestTime = -1.f;    // seconds allowed
    float currentTime = 0.f;
    float remainingTime = 0.f;
    float distance = 0.f;                                  // route units from pickup to drop-off
    int rideStars = 0;                                     // the rating of the finished ride
    int rideFare = 0;                                      // what the finished ride paid, in cash
    std::vector<Ref<ClientController>> clientControllers;  // every client of the scene
    Platform::SequenceHandle fadeOut;

    // Message panel and ride timer display.
    Ref<Platform::RectTransform> messageRect;      // the parent of the interface's message text
    Ref<Platform::RectTransform> clientImageRect;  // the interface's client portrait frame
    Platform::Vec2 messagePanelInitialPos{0.f};
    bool threeStars = false, twoStars = false, oneStar = false;  // each display state is entered once per ride
    std::string minutes, seconds;
    Platform::Sequence oneStartSequence;  // the timer panel's pulse once the ride is down to one star
    Platform::SequenceHandle ratingCoroutine;
    // From the drop-off until its stars have all lit: the next client's greeting waits for it rather than cutting it
    // off, so the player can read the rating.
    bool ratingPending = false;
    Platform::SequenceHandle finishCoroutine;  // the drop-off sequence (panel, next client's call)

    // The car passed the end of this client's checkpoint: drop-off, rating and fare.
    void FinishRide();
    Platform::TimedSequence StartRide();
    // Another client's drop-off rating is still on its way or lighting its stars.
    bool RatingOnScreen() const;
    Platform::TimedSequence FinishCoroutine();
    Platform::TimedSequence FadeOut();
    Platform::TimedSequence FadeIn();
    // The character is knocked over: its volume stops reacting and the ragdoll goes limp.
    void OnPlayerCollision();

    // Shows the portrait and types `message` into the panel; with `rating` the stars light up afterwards.
    void UpdateMessagePanel(bool isOn, Platform::SpritePtr sprite, std::string message, bool rating, int starsNumber);
    void MessagePanelIn();
    void MessagePanelOut();
    Platform::TimedSequence RatingCoroutine(int starsNumber);
    // A fixed text shown at once for `duration` seconds (the tutorial's brake hints).
    void CustomMessage(std::string message, float duration);
    Platform::TimedSequence GetCoins(int coinsNumber);
    void TakeCoin(Platform::SceneObject* coin, int prize);
    void WatchRewardedForCoins() {}

    // One frame of the ride timer and its fare display.
    void RideTimerStep(float dt);

    void OnTriggerEnter(Platform::Collider& other) override;
    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Awake() override;
    void Update() override;

private:
    Platform::TimedSequence TypeMessage(std::string message, bool rating, int starsNumber);
    Platform::TimedSequence CustomMessageSequence(std::string message, float duration);
    void ShowFare(int cashRate, const Platform::Color& color);
    Platform::SceneObject* Character() const;
    UIManager* Interface() const;
};

}  // namespace Tavrix
