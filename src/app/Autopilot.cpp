#include "app/Autopilot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "car/CarController.h"
#include "challenges/DailyChallengesController.h"
#include "game/GameController.h"
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/route/RouteMover.h"
#include "platform/services/AdMediation.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/RectTransform.h"
#include "rewards/DailyRewardsInterface.h"
#include "platform/widgets/SnapPagedScrollView.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "traffic/AICarController.h"
#include "traffic/PedestrianController.h"
#include "ui/UIManager.h"
#include "ui/UpgradesController.h"

namespace Tavrix::App {
namespace {
constexpr int kTapPointer = 9000;
constexpr int kThrottleKey = 32;  // the space bar
// A person reads a screen before pressing on it.
constexpr double kReadingSeconds = 0.6;
// How long a badge on a sliding button is waited for, in frames.
constexpr int kBadgeWaitFrames = 180;
constexpr float kPoliceApproachSpeed = 6.f;
constexpr float kCrossingApproachSpeed = 4.f;
constexpr int kGarageVisitsPerLevel = 3;
constexpr double kCardLookSeconds = 1.5;
constexpr float kProgressUnits = 6.f;
constexpr double kPatienceSeconds = 2.5;

Platform::SceneObject* FirstChild(Platform::SceneObject* object) {
    return object && object->transform().childCount() > 0 ? &object->transform().GetChild(0)->gameObject() : nullptr;
}
Platform::SceneObject* FindDescendant(Platform::SceneObject* object, const std::string& name) {
    if (!object) return nullptr;
    for (const auto& child : object->children()) {
        if (child->name == name) return child.get();
        if (Platform::SceneObject* found = FindDescendant(child.get(), name)) return found;
    }
    return nullptr;
}
}  // namespace

using namespace Platform;

void Autopilot::SetThrottle(bool held) {
    // A press the input facility cancelled meanwhile (a panel taking the touch) is pressed again.
    if (held == throttle && (!held || Input::IsHeld())) return;
    throttle = held;
    auto& input = Engine::Current().System<InputSystem>();
    if (held) {
        input.KeyDown(kThrottleKey);
    } else {
        input.KeyUp(kThrottleKey);
    }
}

bool Autopilot::TapIfShown(SceneObject* button) {
    if (!button || !button->activeInHierarchy()) return false;
    if (auto* b = button->GetComponent<Button>(); b && !b->interactable) return false;
    for (SceneObject* o = button; o; o = o->parentObject()) {
        if (auto* group = o->GetComponent<CanvasGroup>(); group && (group->alpha < 0.99f || !group->interactable)) {
            return false;  // still fading in
        }
    }
    auto* rect = button->GetComponent<RectTransform>();
    if (!rect) return false;
    if (Time::unscaledTime() < nextTapAllowed) return true;
    Engine::Current().System<InputSystem>().PressPointer(kTapPointer, rect->screenCenter());
    tapping = true;
    nextTapAllowed = Time::unscaledTime() + kReadingSeconds;
    return true;
}

float Autopilot::CurrentCautionDistance() {
    if (plan.style == AutopilotStyle::Careful) return cautionDistance;
    // Attention changes every couple of seconds; a quarter of those spells the average player looks elsewhere.
    if (Time::time() >= nextAttentionDraw) {
        nextAttentionDraw = Time::time() + 2.0;
        distracted = Random::Value() < 0.25f;
    }
    return distracted ? lateCautionDistance : cautionDistance;
}

bool Autopilot::WillCross(const HazardSighting& hazard, float carSpeed, float watchDistance, bool impatient) {
    constexpr float kLaneHalfWidth = 2.4f;    // the car's half width, the hazard's and a little room
    constexpr float kReachHalfLength = 3.5f;  // the car's half length and the hazard's
    // What a careful player keeps between them, and how fast he reckons a standing car gets across; one who has
    // waited long at a crossing that never clears takes the first gap the car can make.
    const float kMarginSeconds = impatient ? 0.15f : 0.6f;
    const float kSettingOffSpeed = impatient ? 12.f : 5.f;
    if (hazard.along < -kReachHalfLength || hazard.along > watchDistance) return false;

    // When the hazard is in the lane, from now on.
    float enter = 0.f, leave = 0.f;
    if (std::fabs(hazard.asideSpeed) < 1e-3f) {
        if (std::fabs(hazard.aside) >= kLaneHalfWidth) return false;
        leave = 1e9f;
    } else {
        const float a = (-kLaneHalfWidth - hazard.aside) / hazard.asideSpeed;
        const float b = (kLaneHalfWidth - hazard.aside) / hazard.asideSpeed;
        enter = std::min(a, b);
        leave = std::max(a, b);
        if (leave < 0.f) return false;  // it has crossed already
    }
    // When the car covers the hazard's place along the road, closing at its speed less the hazard's.
    const float closing = std::max(carSpeed, kSettingOffSpeed) - hazard.alongSpeed;
    if (closing <= 0.f) return false;
    // Long stopped at a crossing that never clears, a player noses out once nothing is about to be in the lane:
    // the traffic looks out for a car in its way.
    if (impatient && enter > kMarginSeconds) return false;
    const float arrive = (hazard.along - kReachHalfLength) / closing;
    const float pass = (hazard.along + kReachHalfLength) / closing;
    return arrive <= leave + kMarginSeconds && pass >= enter - kMarginSeconds;
}

std::vector<Autopilot::HazardSighting> Autopilot::Sightings(const GameController& controller) {
    std::vector<HazardSighting> seen;
    const CarController* car = controller.currentCar ? controller.currentCar->GetComponent<CarController>() : nullptr;
    if (!car) return seen;
    if (--framesUntilHazardLookup <= 0) {
        framesUntilHazardLookup = 10;
        trafficCars.clear();
        pedestrians.clear();
        for (AICarController* c : FindObjectsOfType<AICarController>()) trafficCars.emplace_back(c);
        for (PedestrianController* p : FindObjectsOfType<PedestrianController>()) pedestrians.emplace_back(p);
    }
    const Transform& t = car->transform();
    const Vec3 position = t.position();
    const Vec3 forward = t.forward();
    const Vec3 right = t.right();
    auto sight = [&](const Vec3& at, const Vec3& velocity) {
        const Vec3 offset = at - position;
        seen.push_back({glm::dot(offset, forward), glm::dot(offset, right), glm::dot(velocity, forward),
                        glm::dot(velocity, right)});
    };
    auto routeVelocity = [](const RouteMover* mover) {
        return mover && mover->enabled() ? mover->tangent() * mover->speed : Vec3{0.f};
    };
    for (const auto& ref : trafficCars) {
        const AICarController* traffic = ref.Get();
        if (!traffic || !traffic->isActiveAndEnabled() || !traffic->currentCarGO) continue;
        const bool driving = traffic->OnRoute();
        sight(traffic->currentCarGO->transform().position(), driving ? routeVelocity(traffic->trs.Get()) : Vec3{0.f});
    }
    for (const auto& ref : pedestrians) {
        const PedestrianController* walker = ref.Get();
        if (!walker || !walker->isActiveAndEnabled() || !walker->currentCharacterGO || walker->hasColided) continue;
        const RouteMover* mover = walker->trs.Get();
        const bool walking =
            walker->started && mover && mover->GetMovedObject() == &walker->currentCharacterGO->transform();
        sight(walker->currentCharacterGO->transform().position(), walking ? routeVelocity(mover) : Vec3{0.f});
    }
    return seen;
}

bool Autopilot::HazardAhead(const GameController& controller) {
    if (plan.style == AutopilotStyle::Reckless) return false;
    const CarController* car = controller.currentCar ? controller.currentCar->GetComponent<CarController>() : nullptr;
    if (!car) return false;
    const float carSpeed = car->trs ? car->trs->speed : 0.f;
    const float watch = CurrentCautionDistance();
    // Held up at a crossing, creeping on a little now and then: patience runs out after a while.
    const float travelled = car->trs ? car->trs->distance : 0.f;
    if (travelled > progressMark + kProgressUnits || travelled < progressMark - kProgressUnits) {
        progressMark = travelled;
        waitingSince = Time::time();
    }
    const bool impatient = Time::time() - waitingSince > kPatienceSeconds;
    for (const HazardSighting& sighting : Sightings(controller)) {
        if (WillCross(sighting, carSpeed, watch, impatient)) return true;
    }
    return false;
}

bool Autopilot::EarlyForHazard(const HazardSighting& hazard, float carSpeed) {
    constexpr float kReachHalfLength = 3.5f;
    constexpr float kLaneHalfWidth = 1.2f;  // aims for the middle of the car's lane, not its edge
    // Stopped hazards are approached: the crossing sets off as the car comes near.
    if (hazard.along < kReachHalfLength || std::fabs(hazard.asideSpeed) < 1e-3f) return false;
    const float enter = std::min((-kLaneHalfWidth - hazard.aside) / hazard.asideSpeed,
                                 (kLaneHalfWidth - hazard.aside) / hazard.asideSpeed);
    if (enter <= 0.f) return false;  // in the lane already, or gone: drive on
    const float closing = std::max(carSpeed, 4.f) - hazard.alongSpeed;
    if (closing <= 0.f) return false;
    return (hazard.along - kReachHalfLength) / closing < enter;
}

bool Autopilot::TutorialStopAhead(const GameController& controller) {
    const CarController* car = controller.currentCar ? controller.currentCar->GetComponent<CarController>() : nullptr;
    if (!car || controller.level != 1 || controller.tutorialIndex > 1) return false;
    if (car->tutorialTriggerCoroutine) {
        return true;  // the stop holds the car anyway
    }
    if (tutorialZones.empty() || !tutorialZones.front()) {
        tutorialZones.clear();
        for (SceneObject* zone : SceneObject::FindGameObjectsWithTag("tutorialStopZoneTrigger")) {
            tutorialZones.emplace_back(zone);
        }
    }
    if (static_cast<std::size_t>(controller.tutorialIndex) >= tutorialZones.size()) return false;
    const SceneObject* zone = tutorialZones[static_cast<std::size_t>(controller.tutorialIndex)].Get();
    if (!zone) return false;
    const auto* volume = zone->GetComponent<BoxCollider>();
    const float halfLength = volume ? volume->size.z / 2 : 10.f;
    const float along =
        glm::dot(zone->transform().position() - car->transform().position(), car->transform().forward());
    if (along > halfLength + 25.f || along < -halfLength) return false;
    const float speed = car->trs ? car->trs->speed : 0.f;
    // Slow down on the way in, as the brake hint asks. Inside the police zone stop, and the officer takes over;
    // at the pedestrian crossing roll on to the line, where the stop holds the car.
    const bool inside = along < halfLength;
    if (controller.tutorialIndex == 0 && inside) return true;
    return speed > (controller.tutorialIndex == 0 ? kPoliceApproachSpeed : kCrossingApproachSpeed);
}

void Autopilot::BeforeUpdate() {
    auto& input = Engine::Current().System<InputSystem>();
    if (tapping) {
        input.ReleasePointer(kTapPointer);
        tapping = false;
        return;
    }
    if (paused) {
        SetThrottle(false);
        return;
    }
    GameController* controller = GameController::Instance();
    if (!controller) return;
    UIManager* ui = controller->uIManager.Get();
    CarController* car = controller->currentCar ? controller->currentCar->GetComponent<CarController>() : nullptr;

    if (car && car->active) {
        if (seeksHazards) {
            const float speed = car->trs ? car->trs->speed : 0.f;
            bool early = false;
            for (const HazardSighting& sighting : Sightings(*controller)) early = early || EarlyForHazard(sighting, speed);
            SetThrottle(!early);
            return;
        }
        const bool stopAhead = plan.style != AutopilotStyle::Reckless && TutorialStopAhead(*controller);
        SetThrottle(!stopAhead && !HazardAhead(*controller));
        return;
    }
    SetThrottle(false);
    if (!ui) return;
    // Nothing to press behind the loading cover or while an ad plays (the ad ends by itself).
    if (ui->loadingCanvas && ui->loadingCanvas->activeInHierarchy()) return;
    if (AdMediation::Instance().IsShowing()) return;
    if (ui->consentCanvas && ui->consentCanvas->activeInHierarchy()) {
        // A careful player reads the consent screen and agrees.
        if (Button* accept = ui->acceptConsentButton.Get()) TapIfShown(&accept->gameObject());
        return;
    }
    if (SceneObject* offer = ui->revivePanel.Get(); offer && offer->activeInHierarchy() && ui->ReviveOfferOpen()) {
        if (!reviveOfferUp) {
            // With videos the player watches the revive video; otherwise they decline and see the game-over
            // screen. One who watches only now and then first tries the level again, and watches when that
            // attempt crashes too. Chosen once per offer: the tap may wait for the panel to fade in.
            watchesRevive = plan.takesVideos;
            if (watchesRevive && plan.declinesFirstReviveOfLevel && controller->level != levelOfDeclinedRevive) {
                watchesRevive = false;
                levelOfDeclinedRevive = controller->level;
            }
        }
        reviveOfferUp = true;
        TapIfShown(watchesRevive ? FirstChild(offer) : FindDescendant(offer, "SkipReviveButton"));
        return;
    }
    reviveOfferUp = false;
    if (SceneObject* screen = ui->gameOverCanvas.Get(); screen && screen->activeInHierarchy()) {
        // The player reads the quote as it is typed out before restarting.
        const Text* quote = ui->quoteText.Get();
        if (quote && quote->text.size() < controller->gameOverQuote.size()) return;
        TapIfShown(FindDescendant(screen, "RestartButton"));
        return;
    }
    if (TakeGiftsAndDeals(*controller, *ui)) return;
    if (TapIfShown(ui->continueButtonLevelComplete.Get())) return;
    if (ClaimDailyPrizes(*controller, *ui)) return;
    // Shopping happens at the start menu, and in the garage it opens from there.
    const bool atStartMenu = ui->startButton && ui->startButton->activeInHierarchy();
    const bool inTheGarage = ui->carsCanvas && ui->carsCanvas->activeInHierarchy();
    if ((atStartMenu || inTheGarage) && Shop(*controller, *ui)) return;
    TapIfShown(ui->startButton.Get());
}

bool Autopilot::TakeGiftsAndDeals(GameController& controller, UIManager& ui) {
    auto button = [](const Ref<Button>& b) { return b ? &b->gameObject() : nullptr; };
    const bool giftUp = ui.giftCanvas && ui.giftCanvas->activeInHierarchy();
    const bool dealUp = ui.dealCanvas && ui.dealCanvas->activeInHierarchy();
    if (giftUp || dealUp) {
        // A card is looked at for a moment before anything on its panel is pressed.
        if (!rewardPanelUp) nextTapAllowed = std::max(nextTapAllowed, Time::unscaledTime() + kCardLookSeconds);
        rewardPanelUp = true;
    } else {
        rewardPanelUp = false;
    }
    if (giftUp) {
        TapIfShown(button(ui.giftBackButton));
        return true;
    }
    if (!dealUp) return false;
    if (ui.dealAdPopup && ui.dealAdPopup->activeInHierarchy()) {
        TapIfShown(button(plan.takesVideos ? ui.dealVideoButton : ui.closeDealAdButton));
        return true;
    }
    // The price as the panel shows it.
    int price = -1;
    if (Text* shown = ui.dealPriceText.Get()) {
        const std::string& digits = shown->text;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), price);
        if (error != std::errc{} || end != digits.data() + digits.size()) price = -1;
    }
    const bool affordable = price >= 0 && controller.coins >= price;
    if (!TapIfShown(button(affordable || plan.takesVideos ? ui.dealBuyButton : ui.closeDealButton))) {
        TapIfShown(button(ui.closeDealButton));  // no buy button: the deal has no car left
    }
    return true;
}

std::optional<Autopilot::CarGoal> Autopilot::NextCarGoal(const GameController& controller, const UIManager& ui) {
    std::optional<CarGoal> best;
    for (int page = 0; page < static_cast<int>(ui.carPanels.size()); ++page) {
        if (ui.DrawCandidatesOnPage(page) == 0) continue;
        const int price = ui.RandomCarPrice(page);
        if (!best || price < best->price) best = CarGoal{page, -1, price};
    }
    // Locked cars can be picked one by one only where the garage sells them so.
    if (controller.buySpecificCar) {
        const int car = ui.CheapestBuyableCar();
        const int page = ui.PageOfCar(car);
        if (car >= 0 && page >= 0 && page < static_cast<int>(controller.carPrices.size())) {
            const int price = controller.carPrices[static_cast<std::size_t>(page)];
            if (!best || price < best->price) best = CarGoal{page, car, price};
        }
    }
    return best;
}

bool Autopilot::Shop(GameController& controller, UIManager& ui) {
    if (visitsLevel != controller.level) {
        visitsLevel = controller.level;
        garageVisits = 0;
    }
    if (ui.carsCanvas && ui.carsCanvas->activeInHierarchy()) {
        if (!inGarage) ++garageVisits;
        inGarage = true;
        return ShopInGarage(controller, ui);
    }
    inGarage = false;
    if (shoppedForLevel == controller.level) return false;
    garagePurchaseDone = false;
    SceneObject* garageButton = ui.carsButtonPanel ? &ui.carsButtonPanel->gameObject() : nullptr;
    if (garageButton && garageButton->transform().childCount() > 0) {
        garageButton = &garageButton->transform().GetChild(0)->gameObject();
    }
    // A purchase that did not go through is not tried over and over.
    const bool mayVisit = garageVisits < kGarageVisitsPerLevel;
    const std::optional<CarGoal> goal = NextCarGoal(controller, ui);
    // Before its first opening the garage knows nothing of reserved cars: it is built then.
    if (mayVisit && (ui.carButtons.empty() || (goal && controller.coins >= goal->price)) && TapIfShown(garageButton)) {
        return true;
    }
    // The cheapest upgrade that leaves the car within reach.
    const UpgradesController* upgrades = controller.upgradeController.Get();
    if (upgrades) {
        struct Track {
            int level, price;
            Platform::Transform* button;
        };
        const Track tracks[] = {
            {controller.speedUpgradeLevel, upgrades->CalculateSpeedUpgradePrice(), ui.speedButtonTransform.Get()},
            {controller.brakeUpgradeLevel, upgrades->CalculateBrakeUpgradePrice(), ui.brakeButtonTransform.Get()},
            {controller.accelerationUpgradeLevel, upgrades->CalculateAccelerationUpgradePrice(),
             ui.accelerationButtonTransform.Get()},
        };
        const Track* cheapest = nullptr;
        for (const Track& track : tracks) {
            if (track.level >= UpgradesController::kMaxUpgradeLevel || !track.button) continue;
            if (!cheapest || track.price < cheapest->price) cheapest = &track;
        }
        const bool worthIt =
            cheapest && controller.coins >= cheapest->price &&
            (!goal || static_cast<float>(cheapest->price) <= upgradeShareOfCar * static_cast<float>(goal->price));
        if (worthIt && TapIfShown(&cheapest->button->gameObject())) return true;
    }
    shoppedForLevel = controller.level;
    return false;
}

bool Autopilot::ShopInGarage(GameController& controller, UIManager& ui) {
    // Still building, a draw choosing its car, or the last tap still being read: each step below is one tap.
    if (ui.carButtons.empty() || ui.buyRandomCarCoroutine || Time::unscaledTime() < nextTapAllowed) return true;
    auto close = [&] {
        if (Platform::Button* button = ui.closePanelButton.Get()) TapIfShown(&button->gameObject());
        return true;
    };
    if (garagePurchaseDone) return close();
    const std::optional<CarGoal> goal = NextCarGoal(controller, ui);
    if (!goal || controller.coins < goal->price) {
        garagePurchaseDone = true;
        return close();
    }
    SnapPagedScrollView* scroller = ui.CategoryScroller();
    if (!scroller) {
        garagePurchaseDone = true;
        return close();
    }
    if (scroller->targetPage() != goal->page) {
        // To the goal's page by its dot under the pages.
        if (goal->page < static_cast<int>(scroller->paginationToggles.size())) {
            if (Toggle* dot = scroller->paginationToggles[static_cast<std::size_t>(goal->page)].Get()) {
                if (TapIfShown(&dot->gameObject())) return true;
            }
        }
        garagePurchaseDone = true;
        return close();
    }
    if (scroller->isSnapping() || scroller->dragging()) return true;
    const int layout = ui.carPanelLayout;
    auto perLayout = [layout](const std::vector<Ref<SceneObject>>& list) -> SceneObject* {
        return layout >= 0 && layout < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(layout)].Get()
                                                                     : nullptr;
    };
    if (goal->car < 0) {
        if (TapIfShown(perLayout(ui.buyRandomButtons))) garagePurchaseDone = true;
        return true;
    }
    if (ui.currentSelectedCar != goal->car) {
        Button* carButton = goal->car < static_cast<int>(ui.carButtons.size())
                                ? ui.carButtons[static_cast<std::size_t>(goal->car)].Get()
                                : nullptr;
        if (carButton && TapIfShown(&carButton->gameObject())) return true;
        garagePurchaseDone = true;
        return close();
    }
    if (TapIfShown(perLayout(ui.buyCarButtons))) garagePurchaseDone = true;
    return true;
}

bool Autopilot::ClaimDailyPrizes(GameController& controller, UIManager& ui) {
    auto shown = [](SceneObject* o) { return o && o->activeInHierarchy(); };
    auto child = [](SceneObject* o, const char* path) -> SceneObject* {
        Transform* t = o ? o->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    };
    // The reward panel of a claimed day: back to the start menu once its cards are out.
    if (shown(ui.rewardCanvas.Get())) {
        if (Button* back = ui.rewardBackButton.Get()) TapIfShown(&back->gameObject());
        return true;
    }
    RewardSystem::DailyRewardsInterface* calendar = controller.dailyRewardsInterface.Get();
    if (shown(ui.dailyRewardsCanvas.Get())) {
        if (calendar) {
            if (Button* claim = calendar->buttonClaim.Get(); claim && TapIfShown(&claim->gameObject())) return true;
            if (Button* close = calendar->buttonCloseWindow.Get()) TapIfShown(&close->gameObject());
        }
        return true;
    }
    DailyChallengesController* challenges = controller.DailyChallenges();
    if (shown(ui.dailyChallengesCanvas.Get())) {
        if (challenges && challenges->Animating()) return true;  // its claim buttons settle when the bars stop
        for (ChallengePanel& panel : ui.challengePanels) {
            if (Image* claim = panel.buttonImage.Get(); claim && TapIfShown(&claim->gameObject())) return true;
        }
        if (Image* bonus = ui.challengeCompleteButtonImage.Get(); bonus && TapIfShown(&bonus->gameObject())) {
            return true;
        }
        TapIfShown(child(ui.dailyChallengesCanvas.Get(), "ChallengesPanel/CloseChallengesButton"));
        return true;
    }
    if (!shown(ui.startButton.Get())) {
        startMenuFrames = 0;
        return false;
    }
    // A player glances at the challenges button for a moment: its badge comes once the bars of the last level
    // have filled, and the button may still be sliding in.
    const bool glancing = ++startMenuFrames < kBadgeWaitFrames;
    if (Image* badge = ui.challengesButtonNotification.Get(); badge && shown(&badge->gameObject())) {
        Transform* button = badge->transform().parent();
        if ((button && TapIfShown(&button->gameObject())) || glancing) return true;
    } else if (glancing && challenges && challenges->Animating()) {
        return true;
    }
    RewardSystem::DailyRewards* clock = calendar ? calendar->calendar() : RewardSystem::DailyRewards::instance();
    if (clock && clock->isInitialized) clock->CheckRewards();
    const bool dayWaiting = clock && (!clock->isInitialized || clock->availableReward > 0);
    if (!dayWaiting) {
        calendarVisited = false;
        return false;
    }
    if (calendarVisited) return false;  // opened once for this day; nothing more to do there
    RectTransform* daily = ui.dailyRewardButtonPanel.Get();
    SceneObject* button = daily && daily->transform().childCount() > 0 ? &daily->transform().GetChild(0)->gameObject()
                                                                        : nullptr;
    if (TapIfShown(button)) {
        calendarVisited = true;
        return true;
    }
    return false;
}

}  // namespace Tavrix::App
