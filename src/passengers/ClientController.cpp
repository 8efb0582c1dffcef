// ClientController: set-up, boarding, walking in and fading out, and the drop-off sequence.
#include "passengers/ClientController.h"

#include "car/CarController.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "passengers/RideInterface.h"
#include "passengers/RideLinks.h"
#include "passengers/RideRating.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RagdollRig.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tween.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "ui/UIManager.h"

namespace Tavrix {

using Platform::Vec3;

namespace {
constexpr float kStopShortOfCar = 2.3f;  // the character stops this far from the volume's centre, by the car
// Starting at 0.2 and losing 2 per second, the fade-out lasts about a tenth of a second; at the
// same rate FadeIn needs half a second to climb from 0 to 1.
constexpr float kFadeStartAlpha = 0.2f;
constexpr float kFadePerSecond = 2.f;
constexpr float kDropOffSideDistance = 2.f;  // the client gets out this far to the car's right
constexpr const char* kMoveParameter = "Move";
constexpr const char* kBaseColor = "_BaseColor";
constexpr float kRatingReadSeconds = 1.f;       // the lit stars stay this long before the next greeting takes them
constexpr double kRatingWaitLimitSeconds = 5.0;  // longer than any rating takes

// Returns a reference into the controller's own list, not a copy, so the result must not outlive
// the controller. A rating below 2, zero included, falls through to the bad messages.
const std::vector<std::string>& MessagesForStars(const GameController& controller, int stars) {
    if (stars >= 3) return controller.goodMessages;
    if (stars == 2) return controller.okMessages;
    return controller.badMessages;
}

// An empty list gives an empty message, which the panel then shows as blank text. The bound handed
// to Range is size(), so the index stays valid as long as Range leaves its upper bound out.
std::string PickMessage(const std::vector<std::string>& messages) {
    if (messages.empty()) return {};
    return messages[static_cast<std::size_t>(Platform::Random::Range(0, static_cast<int>(messages.size())))];
}

// Uses the same star thresholds as MessagesForStars; change the two together, or the words and the
// pay of a ride stop matching.
int CashRateForStars(const GameController& controller, int stars) {
    if (stars >= 3) return controller.cashEarnedGoodRide;
    if (stars == 2) return controller.cashEarnedOkRide;
    return controller.cashEarnedBadRide;
}
}  // namespace

// The character is found by position, not by name: it is the first child, which is why Awake moves
// the instantiated one to the front. Null while the client has no children.
Platform::SceneObject* ClientController::Character() const {
    const auto& children = gameObject().children();
    return children.empty() ? nullptr : children.front().get();
}

// Prefers the interface the controller already knows and searches the scene when there is none.
// The result can be null, and the sequences ask again after a wait instead of keeping the old
// pointer.
UIManager* ClientController::Interface() const {
    if (GameController* controller = gameController.Get()) {
        if (UIManager* ui = controller->uIManager.Get()) return ui;
    }
    return Platform::FindObjectOfType<UIManager>();
}

void ClientController::Awake() {
    gameController = GameController::Instance();
    // The character has to exist before the renderer, animator and ragdoll lookups below, since
    // they search among the client's children. Without a template, whatever child is already first
    // serves as the character.
    if (characterTemplate) {
        Platform::SceneObject& character =
            Platform::Instantiate(*characterTemplate, transform().position(), transform().rotation(), &gameObject());
        // The character is the client's first child whatever else the client object holds.
        character.transform().SetAsFirstSibling();
    }

    UIManager* ui = Interface();
    if (Platform::Text* text = RideInterface::MessageText(ui)) {
        if (Platform::Transform* panel = text->transform().parent()) {
            messageRect = panel->gameObject().GetComponent<Platform::RectTransform>();
        }
    }
    if (Platform::Image* portrait = RideInterface::ClientImage(ui)) {
        clientImageRect = portrait->gameObject().GetComponent<Platform::RectTransform>();
    }
    // This is the panel's resting position. RatingCoroutine raises the panel by its own height,
    // and MessagePanelIn and MessagePanelOut bring it back to the value stored here.
    if (Platform::RectTransform* rect = messageRect.Get()) messagePanelInitialPos = rect->anchoredPosition();

    renderer = GetComponentInChildren<Platform::Renderer>();
    if (Platform::Renderer* r = renderer.Get(); r && defaultMaterial) r->SetMaterial(defaultMaterial, 0);

    Platform::SceneObject* character = Character();
    if (character) {
        Platform::Animator& animatorComponent = character->GetOrAddComponent<Platform::Animator>();
        if (!animator.empty()) animatorComponent.SetController(animator);
        animatorComponent.avatar = avatar;
        // Nothing in this class moves the walking character by code. Root motion does it while
        // "Move" is set, and the distance test in Update depends on that movement.
        animatorComponent.applyRootMotion = true;
        anim = &animatorComponent;
        initialPos = character->transform().position();
        // The ragdoll is looked for on the character's second child. With fewer children the
        // reference stays empty and OnPlayerCollision skips it.
        if (character->transform().childCount() > 1) {
            ragdollRig = character->transform().GetChild(1)->gameObject().GetComponent<Platform::RagdollRig>();
        }
    }

    // The list is built from a scene search that can return this client too, so the loops that use
    // it compare with `this` before acting.
    clientControllers.clear();
    for (ClientController* client : Platform::FindObjectsOfType<ClientController>(true)) {
        clientControllers.emplace_back(client);
    }
    collider = GetComponent<Platform::Collider>();
    if (Platform::Collider* volume = collider.Get()) {
        // With the volume's centre 6.3 units from the client, the character walks 4 units before
        // it fades. Without a collider the very large default stays, and the walk reaches no fade
        // in practice.
        maxDistance = Platform::Distance(transform().position(), volume->bounds().center) - kStopShortOfCar;
    }

    if (Platform::RectTransform* rect = messageRect.Get()) rect->transform().SetLocalScale(Vec3(0.f));
    // The level is looked for among the client's parents first, then through the controller.
    // FinishCoroutine needs it to find the next client and ends early without it.
    levelManager = GetComponentInParent<LevelManager>();
    if (!levelManager) {
        if (GameController* controller = gameController.Get()) {
            if (Platform::SceneObject* level = controller->currentLevel.Get()) {
                levelManager = level->GetComponent<LevelManager>();
            }
        }
    }
}

void ClientController::Update() {
    // The car may not be there yet when Awake runs, so the lookup is repeated each frame until it
    // succeeds. Until then OnTriggerEnter ignores the volume being entered.
    if (!carController) {
        if (GameController* controller = gameController.Get()) {
            if (Platform::SceneObject* car = controller->currentCar.Get()) {
                carController = car->GetComponent<CarController>();
            }
        }
    }
    if (!isMoving || isFinished) return;

    // The ride clock stops at a crash: a revive gives the client back the time that was left when the car hit.
    const GameController* controller = gameController.Get();
    const bool crashed = controller && controller->gameOver;
    // The clock runs from the moment StartRide puts this client in the car's currentClient, so the
    // walk to the car and the fade already count against the allowed time.
    if (CarController* car = carController.Get(); car && car->currentClient == this && !crashed) {
        RideTimerStep(Platform::Time::deltaTime());
    }

    Platform::SceneObject* character = Character();
    if (character && Platform::Distance(character->transform().position(), initialPos) > maxDistance) {
        if (Platform::Animator* a = anim.Get()) a->SetBool(kMoveParameter, false);
        // The distance stays above the limit on later frames as well. An id of 0 means no fade has
        // been started, and without this check each frame would start another one.
        if (fadeOut.Id() == 0) fadeOut = StartSequence(FadeOut());
    }
}

void ClientController::OnTriggerEnter(Platform::Collider& other) {
    GameController* controller = gameController.Get();
    CarController* car = carController.Get();
    // A car that already carries a client passes by without effect. FinishCoroutine empties
    // currentClient before its first wait, so the next pickup is possible while the previous
    // drop-off is still playing.
    if (!controller || !car || controller->carIsRestarting || car->currentClient) return;
    if (!other.CompareTag("Player")) return;

    // A previous client's drop-off still running is cut off by the next pickup, all but a rating still on its way:
    // that one finishes (with its coins) and the new greeting waits for it.
    for (auto& ref : clientControllers) {
        ClientController* client = ref.Get();
        if (!client || client == this) continue;
        if (client->ratingPending) {
            // Stopping this one sequence keeps its later slides and next-client call from
            // overwriting the new greeting. Typing, stars and coins run as sequences of their own
            // and carry on.
            StopSequence(client->finishCoroutine);
        } else {
            client->StopAllSequences();
        }
    }
    StopAllSequences();
    // The RatingCoroutine that would have cleared this flag may just have been stopped, so it is
    // reset by hand.
    ratingPending = false;
    StartSequence(StartRide());
}

// This client's own flag is left out: the question is whether StartRide must wait for somebody
// else's stars.
bool ClientController::RatingOnScreen() const {
    for (const auto& ref : clientControllers) {
        if (const ClientController* client = ref.Get(); client && client != this && client->ratingPending) return true;
    }
    return false;
}

// Runs the boarding in stages: the ride data and the hold on the car are set before the first
// wait, then come the greeting, the panel's exit and the enlarging of the timer. A greeting that
// has to wait therefore delays neither the stop nor the ride clock.
Platform::TimedSequence ClientController::StartRide() {
    isMoving = true;
    // The previous client's stars still lighting keep the bubble until they are read; the car stops for this
    // client at once all the same.
    const bool greetingWaits = RatingOnScreen();
    if (!greetingWaits) MessagePanelIn();

    GameController* controller = gameController.Get();
    if (!controller) co_return;
    const int c = controller->currentCheckpoint;
    // Both lists are checked before use: the checkpoint needs an image, and index 1 needs at least
    // two colours. Otherwise the progress display is left as it is.
    if (c >= 0 && c < static_cast<int>(controller->progressImages.size()) && controller->progressColors.size() > 1) {
        if (Platform::Image* image = controller->progressImages[static_cast<std::size_t>(c)].Get()) {
            image->color = controller->progressColors[1].color;
        }
    }
    if (!greetingWaits) UpdateMessagePanel(true, clientSprite, greetMessage, false, 0);

    const LevelManager* data = controller->CurrentLevelData();
    // False when there is no level data or the checkpoint index is outside its list. The greeting
    // is still shown then, but the car is not held and the sequence ends before its timed part.
    const bool rides = data && c >= 0 && c < static_cast<int>(data->checkpoints.size());
    if (rides) {
        const Checkpoint& checkpoint = data->checkpoints[static_cast<std::size_t>(c)];
        currentTime = 0.f;
        distance = checkpoint.endPoint - checkpoint.startPoint;
        // Must be set before currentClient lets Update run the timer: bestTime starts at -1, and a
        // timer step on that value would drop straight to the one-star state. The distance is used
        // again later for the fare.
        bestTime = RideRating::AllowedTime(distance, controller->level, controller->clientTimerFactor,
                                           controller->clientTimerLevelFactor);
        if (CarController* car = carController.Get()) {
            // Holds the car while the character walks over; the end of FadeOut releases it.
            car->autoStop = true;
            car->currentClient = this;
            car->SetGpsLine(true);
        }
        if (Platform::Animator* a = anim.Get()) a->SetBool(kMoveParameter, true);
    }

    if (greetingWaits) {
        // Bounded, so a rating that never ends (its client gone) cannot keep the greeting away for good.
        const double giveUpAt = Platform::Time::time() + kRatingWaitLimitSeconds;
        co_await Platform::WaitUntil{[this, giveUpAt] { return !RatingOnScreen() || Platform::Time::time() >= giveUpAt; }};
        // RatingOnScreen turns false once the last star has lit, so this extra second is the time
        // left for reading the full row.
        co_await Platform::WaitSeconds{kRatingReadSeconds};
        MessagePanelIn();
        UpdateMessagePanel(true, clientSprite, greetMessage, false, 0);
    }
    if (!rides) co_return;

    // Counted from the greeting, not from the pickup, so a greeting that had to wait stays up as
    // long as one shown at once.
    co_await Platform::WaitSeconds{4.5f};
    MessagePanelOut();
    // Clears the text at once. The retyping starts a second later, when the panel's half-second
    // shrink is over.
    UpdateMessagePanel(true, clientSprite, greetMessage, false, 0);

    co_await Platform::WaitSeconds{1.f};
    controller = gameController.Get();
    if (controller && !controller->gameOver) {
        if (Platform::Transform* timer = RideInterface::TimerPanel(Interface())) {
            // The enlarged scale is also a signal: RideTimerStep punches the panel only while its
            // x scale is above 1.
            Platform::Tween::Scale(*timer, Vec3(1.2f), 0.8f).SetEase(Platform::Ease::OutSine);
        }
    }
}

Platform::TimedSequence ClientController::FadeOut() {
    for (Platform::Collider* part : GetComponentsInChildren<Platform::Collider>(true)) part->SetEnabled(false);
    Platform::Color color = Platform::Color::White();
    if (Platform::Renderer* r = renderer.Get()) {
        // The material is swapped before its colour is read, so the fade keeps the transparent
        // material's own tint and changes nothing but alpha.
        if (transparentMaterial) r->SetMaterial(transparentMaterial, 0);
        if (const Platform::Material* material = r->GetSharedMaterial(0)) color = material->GetColor(kBaseColor);
    }
    if (CarController* car = carController.Get()) {
        if (Platform::AudioSource* audio = car->enterCarAudio.Get()) audio->Play();
    }

    float alpha = kFadeStartAlpha;
    while (alpha > 0.f) {
        if (Platform::Renderer* r = renderer.Get()) {
            // The alpha goes into a property block on this renderer, which leaves the shared
            // material untouched for whatever else uses it. FinishCoroutine later sets an empty
            // block to undo it.
            Platform::MaterialPropertyBlock block;
            block.SetColor(kBaseColor, Platform::Color(color.r, color.g, color.b, alpha));
            r->SetPropertyBlock(block);
        }
        alpha -= kFadePerSecond * Platform::Time::deltaTime();
        co_await Platform::EndOfFrame{};
    }

    // The last alpha drawn is still above 0, because the loop ends before drawing the value that
    // crosses it. Switching the renderer off removes that remainder.
    if (Platform::Renderer* r = renderer.Get()) r->SetEnabled(false);
    // The client is in: the car may drive on.
    if (CarController* car = carController.Get()) car->autoStop = false;
}

Platform::TimedSequence ClientController::FadeIn() {
    Platform::Renderer* r = renderer.Get();
    if (!r) co_return;
    r->SetEnabled(true);
    const Platform::Material* material = r->GetSharedMaterial(0);
    const Platform::Color color = material ? material->color() : Platform::Color::White();
    float alpha = 0.f;
    while (alpha < 1.f) {
        // The renderer is fetched again on each pass, since it may have gone during the wait for
        // the frame's end.
        if (Platform::Renderer* current = renderer.Get()) {
            Platform::MaterialPropertyBlock block;
            block.SetColor(kBaseColor, Platform::Color(color.r, color.g, color.b, alpha));
            current->SetPropertyBlock(block);
        }
        alpha += kFadePerSecond * Platform::Time::deltaTime();
        co_await Platform::EndOfFrame{};
    }
    if (Platform::Renderer* current = renderer.Get(); current && defaultMaterial) {
        current->SetMaterial(defaultMaterial, 0);
    }
}

void ClientController::OnPlayerCollision() {
    if (Platform::Collider* volume = collider.Get()) volume->SetEnabled(false);
    if (Platform::RagdollRig* rig = ragdollRig.Get()) rig->SetDead(true);
}

// Does the immediate part of the drop-off: it freezes the ride, places the client beside the car
// and starts FinishCoroutine for everything that takes time.
void ClientController::FinishRide() {
    carController = Platform::FindObjectOfType<CarController>();
    CarController* car = carController.Get();
    // Makes Update return early, so currentTime keeps the value at the drop-off and
    // FinishCoroutine rates exactly that.
    isFinished = true;
    if (car) car->autoStop = true;

    collider = GetComponent<Platform::Collider>();
    if (GameController* controller = gameController.Get()) controller->dropoffsPerLevel += 1;
    // The client is about to stand right beside the car; with its volume on, it could be picked up
    // again.
    if (Platform::Collider* volume = collider.Get()) volume->SetEnabled(false);

    // The one-star pulse loops without end, so it has to be killed before FinishCoroutine shrinks
    // the timer panel.
    oneStartSequence.Kill(true);
    if (Platform::Renderer* r = renderer.Get()) r->SetEnabled(true);

    if (car) {
        // Out on the ground, two units to the car's right, facing away from it.
        const Platform::Transform& carTransform = car->transform();
        // With the car at (10, 0.5, 0), a verticalOffset of 0.5 and its right along x, the client
        // lands at (12, 0, 0).
        transform().SetPosition(carTransform.position() - Vec3(0.f, car->verticalOffset, 0.f) +
                                carTransform.right() * kDropOffSideDistance);
        if (Platform::SceneObject* character = Character()) {
            // Root motion carried the character away from the client object while boarding;
            // zeroing the local position brings it back to the new spot.
            character->transform().SetLocalPosition(Vec3(0.f));
            character->transform().SetRotation(Platform::LookRotation(carTransform.right()));
        }
    }
    finishCoroutine = StartSequence(FinishCoroutine());
}

// Pays and reports before the first wait, so a pickup that cuts this sequence off cannot lose the
// fare. The rest takes about ten seconds: walk away, hide the stars, close the panel, then show
// the next client's call.
Platform::TimedSequence ClientController::FinishCoroutine() {
    GameController* controller = gameController.Get();
    CarController* car = carController.Get();
    UIManager* ui = Interface();

    if (Platform::Transform* timer = RideInterface::TimerPanel(ui)) {
        Platform::Tween::Scale(*timer, Vec3(0.f), 0.8f).SetEase(Platform::Ease::OutSine);
    }
    if (car) car->currentClient = nullptr;
    if (Platform::Renderer* r = renderer.Get()) {
        r->SetEnabled(true);
        if (defaultMaterial) r->SetMaterial(defaultMaterial, 0);
        // An empty block drops the alpha left over from FadeOut; with it in place the character
        // would keep the faded colour.
        r->SetPropertyBlock({});
    }
    if (car) {
        if (Platform::AudioSource* audio = car->enterCarAudio.Get()) audio->Play();
    }

    // The rating and the fare. The tutorial level always reads as a good ride, but pays and reports what it was.
    const int stars = RideRating::Stars(currentTime, bestTime);
    std::string finishMessage;
    int coinCount = 0;
    if (controller) {
        if (stars == 3) controller->perfectRidesPerLevel += 1;
        // Level 1 changes the message alone. The coin count below uses the real star count, so a
        // one-star tutorial ride reads as good and pays the bad-ride rate.
        finishMessage =
            PickMessage(controller->level == 1 ? controller->goodMessages : MessagesForStars(*controller, stars));
        coinCount = RideRating::CoinCount(distance, controller->level, controller->rewardLevelProgressionMultiplier,
                                          CashRateForStars(*controller, stars));
    }
    rideStars = stars;
    // Worked out from the whole coins handed to GetCoins, so the recorded fare agrees with the
    // coins that fly to the car.
    rideFare = coinCount * RideRating::kCashPerCoin;

    MessagePanelIn();
    if (controller) RideLinks::ReportRideCompletion(*controller, stars);
    UpdateMessagePanel(true, clientSprite, finishMessage, true, stars);
    if (car) car->SetGpsLine(false);
    if (Platform::SceneObject* panel = RideInterface::MessagePanel(ui)) panel->SetActive(true);
    StartSequence(GetCoins(coinCount));
    if (Platform::Animator* a = anim.Get()) a->SetBool(kMoveParameter, true);

    if (car) {
        // Moves on before the waits, because the call further down uses it as the next client's
        // index. With four clients the fourth drop-off makes it 4, equal to the list's size, and
        // the level is complete.
        car->nextClientIndex += 1;
        if (controller && car->nextClientIndex == static_cast<int>(car->clientControllers.size())) {
            RideLinks::LevelComplete(*controller);
        }
    }

    co_await Platform::WaitSeconds{1.f};
    co_await Platform::WaitSeconds{1.f};
    // Two seconds after the drop-off the car may go; the pointer is fetched anew because it was
    // last read before the waits.
    if (CarController* current = carController.Get()) current->autoStop = false;
    if (Platform::Animator* a = anim.Get()) a->SetBool(kMoveParameter, false);

    co_await Platform::WaitSeconds{3.f};
    if (Platform::Transform* row = RideInterface::StarRow(Interface())) {
        Platform::Tween::Scale(*row, Vec3(0.f), 0.5f).SetEase(Platform::Ease::InCubic);
    }

    co_await Platform::WaitSeconds{0.5f};
    MessagePanelOut();
    // With rating false the star count has no effect: this clears the panel without lighting the
    // stars a second time.
    UpdateMessagePanel(true, clientSprite, finishMessage, false, stars);

    co_await Platform::WaitSeconds{1.5f};
    car = carController.Get();
    LevelManager* level = levelManager.Get();
    // After the last client the index is past the end of the level's list, so there is no call to
    // show and the sequence stops here.
    if (!car || !level || car->nextClientIndex < 0 ||
        car->nextClientIndex >= static_cast<int>(level->clientControllers.size())) {
        co_return;
    }
    // Held as a Ref, not a pointer, because the next client may be gone after the three-second
    // wait.
    Ref<ClientController> next = level->clientControllers[static_cast<std::size_t>(car->nextClientIndex)];
    MessagePanelIn();
    if (ClientController* client = next.Get()) {
        UpdateMessagePanel(true, client->clientSprite, client->callMessage, false, 0);
    }

    co_await Platform::WaitSeconds{3.f};
    if (ClientController* client = next.Get()) {
        UpdateMessagePanel(true, client->clientSprite, client->callMessage, false, 0);
    }
    MessagePanelOut();
    if (Platform::Renderer* r = renderer.Get()) r->SetEnabled(false);
    if (Platform::Collider* volume = collider.Get()) volume->SetEnabled(false);
}

// Each Ref field of the class is passed through the map. A new one needs its line here too, or it
// is left out when the object is cloned.
void ClientController::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(gameController);
    map.Remap(carController);
    map.Remap(levelManager);
    map.Remap(anim);
    map.Remap(renderer);
    map.Remap(collider);
    map.Remap(ragdollRig);
    map.Remap(clientControllers);
    map.Remap(messageRect);
    map.Remap(clientImageRect);
}

}  // namespace Tavrix
