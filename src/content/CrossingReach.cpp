#include "content/CrossingReach.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "content/HazardBuilder.h"
#include "traffic/StartReach.h"

namespace Tavrix::Content {

namespace {

// A standing car is not coming at all: the start planning first sees it moving after one frame of full throttle.
constexpr float kFirstFrameSeconds = 1.f / 60.f;

// The car a new player rides: the first car at the default upgrades (level 1 of each). A riding car takes its top
// speed and acceleration from the upgrades, which at level 1 are the tuning's base values.
struct PullingAway {
    float maxSpeed = 0.f;
    float rate = 0.f;
    float speed = 0.f;  // after its first frame on full throttle

    explicit PullingAway(const TuningData& tuning)
        : maxSpeed(tuning.speedBaseValue),
          rate(tuning.accelerationBaseValue),
          speed(std::min(maxSpeed, maxSpeed * rate * kFirstFrameSeconds)) {}

    float SecondsTo(float distance) const { return SecondsToCover(distance, speed, maxSpeed, rate); }

    // The least distance after the stop that the car takes `seconds` or more to cover.
    float DistanceTaking(float seconds, float from) const {
        float lo = 0.f, hi = std::max(from, 1.f);
        while (SecondsTo(hi) < seconds && hi < 1e5f) hi *= 2.f;
        for (int i = 0; i < 40; ++i) {
            const float mid = (lo + hi) / 2.f;
            (SecondsTo(mid) < seconds ? lo : hi) = mid;
        }
        return hi;
    }
};

bool WaitsForTutorialStop(const LevelData& level, int group) {
    return std::any_of(level.tutorial.begin(), level.tutorial.end(),
                       [group](const TutorialStopData& t) { return t.obstacleGroup == group; });
}

// The stop the car pulls away from last before `position`: a client's boarding or drop-off, or the level's start.
float StopBefore(const LevelData& level, float position) {
    float stop = 0.f;
    for (const CheckpointData& c : level.checkpoints) {
        for (float at : {c.startPoint, c.endPoint}) {
            if (at < position) stop = std::max(stop, at);
        }
    }
    return stop;
}

std::string Seconds(float s) {
    std::ostringstream out;
    out << std::round(s * 100.f) / 100.f;
    return out.str();
}

}  // namespace

std::vector<MissedCrossing> CrossingsMissedByPullingAway(const LevelData& level, const TuningData& tuning) {
    const PullingAway car(tuning);
    std::vector<MissedCrossing> missed;
    for (std::size_t g = 0; g < level.obstacleGroups.size(); ++g) {
        const ObstacleGroupData& group = level.obstacleGroups[g];
        if (WaitsForTutorialStop(level, static_cast<int>(g))) continue;
        const float stop = StopBefore(level, group.position);
        const float carSeconds = car.SecondsTo(group.position - stop);

        // The group's first timed hazard is the one due in the lane as the car gets there: at the soonest, with no
        // delay left and twice its own pace.
        std::optional<MissedCrossing> first;
        for (std::size_t h = 0; h < group.hazards.size(); ++h) {
            const HazardData& hazard = group.hazards[h];
            if (hazard.triggerStart || MeetingRank(group.hazards, h) != 0) continue;
            const float pace =
                hazard.kind == HazardKind::TrafficCar ? tuning.obstacleCarSpeed : tuning.obstaclePedestrianSpeed;
            const float seconds =
                kHazardSettingOffSeconds + CrossingToLane(hazard, level.roadWidth) / (pace * kMostHazardHurry);
            first = MissedCrossing{static_cast<int>(g), static_cast<int>(h), stop, carSeconds, seconds, 0.f};
        }
        if (!first || first->hazardSeconds <= carSeconds) continue;
        first->leastGap = car.DistanceTaking(first->hazardSeconds, group.position - stop);
        missed.push_back(*first);
    }
    return missed;
}

void ValidateCrossingReach(const LevelData& level, const TuningData& tuning, const std::string& file,
                           ContentErrors& errors) {
    for (const MissedCrossing& m : CrossingsMissedByPullingAway(level, tuning)) {
        const std::string group = "obstacleGroups[" + std::to_string(m.group) + "]";
        const std::string from = m.stop > 0.f ? "the stop at " + Units(m.stop) : "the level's start";
        errors.Add(file, group + ".position",
                   "a car pulling away on full throttle from " + from + " reaches the crossing in " +
                       Seconds(m.carSeconds) + " s, before any of its hazards can: the first, hazards[" +
                       std::to_string(m.hazard) + "], needs " + Seconds(m.hazardSeconds) +
                       " s to its lane; the crossing must lie " + Units(m.leastGap) + " units or more after the stop");
    }
}

}  // namespace Tavrix::Content
