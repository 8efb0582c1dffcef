#pragma once
// The built-in player of `--autoplay`: presses start, holds the screen and lets go like a careful player (off the
// throttle when a hazard is close ahead), and presses the level-complete buttons. It acts only through the input
// facility — pointer taps at a button's screen centre, a held key for the throttle — so it plays the same game a
// person does.
#include <vector>

#include "app/CommandLine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"

namespace Tavrix {
class GameController;
class UIManager;
}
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
    // How close a hazard ahead makes a careful player let go, in route units.
    float cautionDistance = 14.f;
    // An average player, now and then distracted, notices a hazard only this close.
    float lateCautionDistance = 4.f;

private:
    bool TapIfShown(Platform::SceneObject* button);
    // At the start menu: claims what can be claimed (challenge prizes and bonus, the daily reward) through their
    // screens, as a player who sees the badge or remembers the calendar would. True while it is busy there.
    bool ClaimDailyPrizes(GameController& controller, UIManager& ui);
    bool HazardAhead(const GameController& controller);
    void SetThrottle(bool held);

    float CurrentCautionDistance();

    bool throttle = false;
    bool distracted = false;
    double nextAttentionDraw = 0.0;
    // The hazards of the level, looked up a few times a second rather than by a walk of the scene every frame.
    std::vector<Platform::Ref<Platform::SceneObject>> hazards;
    int framesUntilHazardLookup = 0;
    bool tapping = false;
    bool calendarVisited = false;
    int startMenuFrames = 0;  // frames the start button has been up  // the calendar was opened for the day now claimable
    double nextTapAllowed = 0.0;
};

}  // namespace Tavrix::App
