#include "app/Autopilot.h"

#include "car/CarController.h"
#include "challenges/DailyChallengesController.h"
#include "game/GameController.h"
#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/services/AdMediation.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/RectTransform.h"
#include "rewards/DailyRewardsInterface.h"
#include "platform/widgets/SnapPagedScrollView.h"
#include "platform/widgets/Toggle.h"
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
constexpr int kGarageVisitsPerLevel = 3;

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
    if (held == throttle) return;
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

bool Autopilot::HazardAhead(const GameController& controller) {
    if (plan.style == AutopilotStyle::Reckless) return false;
    const CarController* car = controller.currentCar ? controller.currentCar->GetComponent<CarController>() : nullptr;
    if (!car) return false;
    if (--framesUntilHazardLookup <= 0) {
        framesUntilHazardLookup = 10;
        hazards.clear();
        for (SceneObject* hazard : SceneObject::FindGameObjectsWithTag("Enemy")) hazards.emplace_back(hazard);
    }
    const Transform& t = car->transform();
    const Vec3 position = t.position();
    const Vec3 forward = t.forward();
    const float caution = CurrentCautionDistance();
    for (const Ref<SceneObject>& ref : hazards) {
        SceneObject* hazard = ref.Get();
        if (!hazard || !hazard->activeInHierarchy()) continue;
        Vec3 offset = hazard->transform().position() - position;
        float ahead = glm::dot(offset, forward);
        float aside = glm::length(offset - forward * ahead);
        if (ahead > 0.f && ahead < caution && aside < 6.f) return true;
    }
    return false;
}

void Autopilot::BeforeUpdate() {
    auto& input = Engine::Current().System<InputSystem>();
    if (tapping) {
        input.ReleasePointer(kTapPointer);
        tapping = false;
        return;
    }
    GameController* controller = GameController::Instance();
    if (!controller) return;
    UIManager* ui = controller->uIManager.Get();
    CarController* car = controller->currentCar ? controller->currentCar->GetComponent<CarController>() : nullptr;

    if (car && car->active) {
        SetThrottle(!HazardAhead(*controller));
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
        // With videos the player watches the revive video; otherwise they decline and see the game-over screen.
        SceneObject* choice = plan.takesVideos ? FirstChild(offer) : FindDescendant(offer, "SkipReviveButton");
        TapIfShown(choice);
        return;
    }
    if (SceneObject* screen = ui->gameOverCanvas.Get(); screen && screen->activeInHierarchy()) {
        TapIfShown(FindDescendant(screen, "RestartButton"));
        return;
    }
    if (TapIfShown(ui->continueButtonLevelComplete.Get())) return;
    if (ClaimDailyPrizes(*controller, *ui)) return;
    // Shopping happens at the start menu, and in the garage it opens from there.
    const bool atStartMenu = ui->startButton && ui->startButton->activeInHierarchy();
    const bool inTheGarage = ui->carsCanvas && ui->carsCanvas->activeInHierarchy();
    if ((atStartMenu || inTheGarage) && Shop(*controller, *ui)) return;
    TapIfShown(ui->startButton.Get());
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
