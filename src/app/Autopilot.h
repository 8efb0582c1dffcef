#pragma once
// The built-in player of `--autoplay`: presses start, holds the screen and lets go like a careful player, and presses
// the level-complete buttons. It looks ahead as a person does: it lets go for a hazard that will be in its lane when
// it gets there (from where each hazard is and how it moves) and for the first level's tutorial stops, and holds
// again once the way is clear. A reckless player never lets go for hazards; an average one now and then notices
// them late. Between levels it spends like a sensible player: it saves for the cheapest new car it can pay for with
// cash, buys it once it has saved enough, and meanwhile buys the cheapest upgrade whenever that costs little next to
// the car. It acts only through the input facility — pointer taps at a button's screen centre, a held key for the
// throttle — so it plays the same game a person does.
#include <optional>
#include <vector>

#include "app/CommandLine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"

namespace Tavrix {
class AICarController;
class GameController;
class PedestrianController;
class UIManager;
}  // namespace Tavrix
namespace Tavrix::Platform {
class SceneObject;
}

namespace Tavrix::App {

class Autopilot final : public Platform::EngineSystem {
public:
    // Before the scripted input (-200) and the input facility (-100) apply the frame's events.
    int Order() const override { return -250; }
    void BeforeUpdate() override;

    AutopilotPlan plan;
    // Paused, it lets go of the throttle and leaves the screen alone (the gallery looks at screens before the
    // player answers them).
    bool paused = false;
    // Drives into the crossing traffic on purpose: it holds back while a hazard would cross ahead of the car and
    // goes as it is about to be in the lane (the gallery's crash).
    bool seeksHazards = false;
    // How far ahead a careful player watches the hazards, in route units.
    float cautionDistance = 40.f;
    // An average player, now and then distracted, notices a hazard only this close.
    float lateCautionDistance = 6.f;

    // One hazard as the autopilot sees it, in the car's frame: `along` ahead of the car's centre, `aside` to its
    // right, moving `alongSpeed` and `asideSpeed` (route units per second).
    struct HazardSighting {
        float along = 0.f, aside = 0.f;
        float alongSpeed = 0.f, asideSpeed = 0.f;
    };
    // Whether a car at `carSpeed` that keeps going meets the hazard in its lane. The car reaches the hazard no
    // slower than a car setting off would, so a standing car still sees what it would drive into. An `impatient`
    // player (long stopped before a crossing that never clears) keeps a smaller margin.
    static bool WillCross(const HazardSighting& hazard, float carSpeed, float watchDistance, bool impatient = false);
    // Whether a car at `carSpeed` would reach a hazard's place before the hazard is in its lane.
    static bool EarlyForHazard(const HazardSighting& hazard, float carSpeed);

private:
    bool TapIfShown(Platform::SceneObject* button);
    // At the start menu: claims what can be claimed (challenge prizes and bonus, the daily reward) through their
    // screens, as a player who sees the badge or remembers the calendar would. True while it is busy there.
    bool ClaimDailyPrizes(GameController& controller, UIManager& ui);
    // Every hazard of the level that is on show, as the car sees it now.
    std::vector<HazardSighting> Sightings(const GameController& controller);
    bool HazardAhead(const GameController& controller);
    bool TutorialStopAhead(const GameController& controller);
    void SetThrottle(bool held);

    float CurrentCautionDistance();

    // The next car to save for: where the garage sells it and its price (car -1: a random draw on the page).
    struct CarGoal {
        int page = -1;
        int car = -1;
        int price = 0;
    };
    static std::optional<CarGoal> NextCarGoal(const GameController& controller, const UIManager& ui);
    // One step of shopping at the start menu; true while it is busy (the start button waits).
    bool Shop(GameController& controller, UIManager& ui);
    bool ShopInGarage(GameController& controller, UIManager& ui);
    // A gift panel is closed once its cards are out; a deal is bought when the wallet holds its price, taken by
    // video when the plan takes videos, and declined otherwise. True while a panel is up.
    bool TakeGiftsAndDeals(GameController& controller, UIManager& ui);

    // An upgrade is worth it while it costs at most this share of the car being saved for.
    float upgradeShareOfCar = 0.15f;

    bool throttle = false;
    bool distracted = false;
    double nextAttentionDraw = 0.0;
    // The hazards of the level, looked up a few times a second rather than by a walk of the scene every frame.
    std::vector<Platform::Ref<AICarController>> trafficCars;
    std::vector<Platform::Ref<PedestrianController>> pedestrians;
    std::vector<Platform::Ref<Platform::SceneObject>> tutorialZones;  // the first level's, in stop order
    int framesUntilHazardLookup = 0;
    double waitingSince = 0.0;  // when the car last made headway
    float progressMark = 0.f;   // the route distance it had then
    bool tapping = false;
    bool calendarVisited = false;  // the calendar was opened for the day now claimable
    int startMenuFrames = 0;       // frames the start button has been up
    int shoppedForLevel = -1;      // the level whose start menu has had its shopping
    bool garagePurchaseDone = false;
    int visitsLevel = -1, garageVisits = 0;
    bool inGarage = false;
    bool rewardPanelUp = false;      // a gift or deal panel was up last frame
    bool reviveOfferUp = false;      // the revive offer was up last frame
    bool watchesRevive = false;      // what the player chose when it came up
    int levelOfDeclinedRevive = -1;  // the level whose first revive offer was declined
    double nextTapAllowed = 0.0;
};

}  // namespace Tavrix::App
