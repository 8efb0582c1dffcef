#pragma once
// The daily challenges on the game controller's object: what the game flow and the interface call of them. The
// missions, tiers, prizes and their panels come with the challenges work.
#include "platform/core/Component.h"

namespace Tavrix {

// What a challenge counts.
enum class ChallengeTypes {
    NoCrash = 0,
    ThreeStars = 1,
    TravelDistance = 2,
    MakeMoney = 3,
    ScarePedestrians = 4,
    DropClients = 5,
    HitCars = 6,
    HitPedestrians = 7,
};

class DailyChallengesController : public Platform::ComponentOf<DailyChallengesController> {
public:
    // Adds `value` to every challenge of the day that counts `challengeType`.
    void IncrementProgress(int value, ChallengeTypes challengeType);
    // Refreshes the challenge panels and animates each challenge's progress.
    void CheckProgress();
    // Draws the next set of challenges.
    void ResetDay();
    // Whether a prize waits to be claimed (the badge on the challenges button).
    bool CheckPrizeAvailable();
};

}  // namespace Tavrix
