#pragma once
// The daily challenges on the game controller's object: three missions drawn in turn from a fixed list of types,
// each pass through the list one tier harder; progress from the events of play, a cash prize per mission, a bonus
// of half their sum once all three are claimed, a 24-hour countdown that draws the next set, and a reset by video.
// Its panels belong to the interface manager (challengePanels and the bonus area).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TimedSequence.h"

namespace Tavrix {

class GameController;
class UIManager;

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

// The two moments at which a level's totals are credited.
enum class ChallengeScenario { GameOver = 0, LevelComplete = 1 };

// One mission of the day, saved whole. A slot whose target is 0 is empty (nothing drawn yet).
struct Challenge {
    ChallengeTypes challengeType = ChallengeTypes::NoCrash;
    int tier = 0;
    int currentProgress = 0;  // progress already shown on the panel
    int newProgress = 0;      // progress counted, 0 … targetProgress
    int targetProgress = 0;
    bool prizeAvailable = false;
    bool completed = false;  // prize claimed

    bool IsEmpty() const { return targetProgress <= 0; }
    bool operator==(const Challenge&) const = default;
};

class DailyChallengesController : public Platform::ComponentOf<DailyChallengesController> {
public:
    static constexpr double kDaySeconds = 24.0 * 3600.0;
    static constexpr const char* kTimerPrefix = "new missions in in ";

    Platform::Ref<GameController> gameController;
    std::array<Challenge, 3> currentChallenges{};
    // The order in which types are drawn (editor data; an empty list draws travel distance).
    std::vector<ChallengeTypes> challenges{ChallengeTypes::TravelDistance, ChallengeTypes::ScarePedestrians,
                                           ChallengeTypes::MakeMoney, ChallengeTypes::HitCars};
    int currentChallenge = 0;  // index of the next type to draw
    int currentTier = 0;       // tier of the next draw
    int currentBonusPrize = 0;
    bool allChalangesCompleted = false;
    bool bonusPrizeReceived = false;
    std::optional<Platform::DateTime> resetTime;  // when the current set expires
    Platform::SequenceHandle checkTimeCoroutine;
    float updateProgressDuration = 1.f;

    // Adds `value` to every challenge of the day that counts `challengeType`, within 0 … its target.
    void IncrementProgress(int value, ChallengeTypes challengeType);
    // Refreshes the challenge panels and animates each challenge's progress.
    void CheckProgress();
    void CheckChallenge(int index);
    // The claim button of panel `index` (0–2).
    void GetPrize(int index);
    void GetBonusPrize();
    // The reset button: the "ResetChallenges" video, whose reward draws the next set.
    void ResetChallengesRewarded();
    // Draws the next set of challenges and starts its 24 hours.
    void ResetDay();
    // Whether a prize waits to be claimed (the badge on the challenges button).
    bool CheckPrizeAvailable() const;
    void CheckCompleteAll();
    void CheckCompleteAllGraphics();

    int CalculateTargetProgress(const Challenge& challenge) const;
    int CalculatePrize(const Challenge& challenge) const;
    static std::string GetChallengeName(const Challenge& challenge);
    static int BaseTarget(ChallengeTypes type);
    // A panel's progress is still being drawn (its claim button settles when it ends).
    bool Animating() const;
    // The countdown label for the time left until the set expires.
    std::string TimerText() const;

    void SaveData() const;
    void LoadData();

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Start() override;

private:
    void UpdateChallanges();
    void StartCountdown();
    Platform::TimedSequence CheckTime();
    Platform::TimedSequence UpdateProgress(int index);
    Platform::TimedSequence TakeCoin(Platform::Ref<Platform::Transform> from, Platform::Ref<Platform::Transform> to);
    void WireButtons();
    UIManager* Interface() const;
    GameController* Controller() const;

    std::array<Platform::SequenceHandle, 3> progressAnimations;
    bool buttonsWired = false;
};

}  // namespace Tavrix
