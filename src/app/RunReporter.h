#pragma once
// One line on the terminal for each thing a player would notice in a headless run: a level ready at its start
// menu, the ride starting, each pickup, each drop-off with its stars and fare, a crash, the revive offer, a revive
// and where it put the car back, a declined revive and the game-over screen, a restart, a level completed with the
// wallet, each purchase: an upgrade level, a car, a paint job, a paid random draw; and each gift earned and deal
// offered. It watches the game's own state once a frame, so the game needs no hooks for it. The "ready" line is
// flushed as it is written: a level announced ready has had its progress saved (scripts/killtest relies on it).
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Object.h"

namespace Tavrix::App {

class RunReporter final : public Platform::EngineSystem {
public:
    int Order() const override { return 1000; }
    void EndOfFrame() override;

    void SetOutput(std::ostream* stream) { out = stream; }
    // Levels completed and moved on from (their progress saved) in this run.
    int levelsFinished() const { return finished; }
    int revives() const { return revived; }
    int skips() const { return skipped; }
    int restarts() const { return restarted; }

private:
    std::ostream* out = nullptr;
    Platform::Handle levelObject;
    bool announced = false, riding = false, crashed = false, completed = false;
    bool offered = false, placing = false, gameOverShown = false;
    int completedLevel = 0;
    int attemptLevel = 0;  // the level of the attempt on screen
    std::vector<int> clientState;  // 0 waiting, 1 aboard, 2 dropped off
    int finished = 0;
    // The daily systems: the set of challenges on offer and what of it was claimed; the calendar's claims.
    void ReportDailySystems(std::ostream& o);
    std::string challengeSet;
    std::vector<bool> challengeClaimed;
    bool bonusClaimed = false;
    bool calendarHeard = false;
    std::vector<int> calendarClaims;
    int revived = 0, skipped = 0, restarted = 0;

    // What the player owns, as of the last frame, to tell purchases from it.
    struct Belongings {
        bool known = false;
        int coins = 0;
        int speed = 0, brake = 0, acceleration = 0;
        std::vector<int> carsLocked, colours;
        bool drawing = false;
        int currentCar = -1;
        int giftIndex = 0;
        bool dealShown = false;
    };
    void ReportPurchases(std::ostream& o, int level);
    Belongings belongings;
};

}  // namespace Tavrix::App
