#pragma once
// Whether the hazards of a crossing can meet a car pulling away from the stop before it.
//
// A crossing's timed hazards set off by the riding car's approach (traffic/StartReach): they foresee the car along
// its acceleration curve, cut their delay short and hurry up to twice their pace to be in its lane as it gets there.
// A crossing too soon after a stop (a client boarding or getting out, or the level's start) is still passed by a car
// pulling away on full throttle before even a hurried hazard can come out into its lane: nothing there ever meets the
// player, however carelessly he drives. The check takes the car a new player rides (the first car, at the default
// upgrades) and the hazards' paces of the tuning.
#include <optional>
#include <string>
#include <vector>

#include "content/JsonReader.h"
#include "content/LevelData.h"
#include "content/TuningData.h"

namespace Tavrix::Content {

// A crossing whose hazards come out into the lane only after a car pulling away from the stop before it has passed.
struct MissedCrossing {
    int group = 0;              // index into the level's obstacleGroups
    int hazard = 0;             // the group's first timed hazard, the one due in the lane with the car
    float stop = 0.f;           // route distance of the stop before the crossing (0: the level's start)
    float carSeconds = 0.f;     // the car from the stop to the crossing
    float hazardSeconds = 0.f;  // that hazard, hurrying, to the middle of the car's lane
    float leastGap = 0.f;       // route units after the stop from which the hazard would make it
};

// `level`'s crossings with timed hazards that a car pulling away from the stop before them passes first, in road
// order. Groups a tutorial stop waits for, and groups whose hazards all wait for the car to come close, are not timed
// by the car's approach and are left out.
std::vector<MissedCrossing> CrossingsMissedByPullingAway(const LevelData& level, const TuningData& tuning);

// Reports each crossing of `level` that CrossingsMissedByPullingAway finds, under `file`.
void ValidateCrossingReach(const LevelData& level, const TuningData& tuning, const std::string& file,
                           ContentErrors& errors);

}  // namespace Tavrix::Content
