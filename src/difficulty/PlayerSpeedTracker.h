#pragma once
// How long the player lets the car stand still (or crawl) in a level. Active from the car's first ride of a level
// to the level's completion, when the total goes to the skill model as an idle report; idle time of failed attempts
// at the level counts too.
//
// Only time the player could have been driving counts: frames in which no car is riding (the start menu, the
// garage, a crash, a revived car being put back) or in which the game holds the car (a client getting in or out,
// a tutorial stop) are skipped, and an idle spell in progress carries over them.
namespace Tavrix::Difficulty {

enum class PlayerSpeedTrackerState { Idle = 0, Moving = 1, OutOfGame = 2 };

class PlayerSpeedTracker {
public:
    static constexpr float stationaryDeadzone = 0.05f;  // seconds cut from every idle spell
    static constexpr float minimumMotionSpeed = 0.75f;  // route speed above which the car moves

    float CurrentIdleTime = 0.f;  // the idle spell in progress, seconds
    bool IsActive = false;
    float LevelTotalIdleTime = 0.f;  // closed idle spells of this level, seconds
    // The total sent with the last idle report, kept for run reports (the tracker itself starts over).
    float LastReportedIdleTime = 0.f;
    PlayerSpeedTrackerState state = PlayerSpeedTrackerState::Idle;

    // Each frame (the DifficultyManager calls it).
    void Update();
    void SetMovingState();
    void SetIdleState();
    void HandleIdleState();
    void HandleMovingState();
    void StartTracking() { IsActive = true; }
    // Sends the level's idle total to the skill model and starts over; a spell still in progress is not counted.
    void HandleReport();
    void Reset();
};

}  // namespace Tavrix::Difficulty
