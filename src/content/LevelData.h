#pragma once
// The compact description of one level, as written in assets/levels/NN.json, and its checks. The level builder
// expands it into the level object template.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/JsonReader.h"
#include "content/RouteGeometry.h"
#include "platform/core/Math.h"

namespace Tavrix::Content {

enum class RoadSide { Left = 0, Right = 1 };
enum class HazardKind { TrafficCar = 0, Pedestrian = 1 };

struct CheckpointData {
    float startPoint = 0;
    float endPoint = 0;
};

struct ClientData {
    std::string look;  // a character look of the content (see CharacterLooks)
    std::string callMessage;
    std::string greetMessage;
    RoadSide side = RoadSide::Right;
};

struct HazardData {
    HazardKind kind = HazardKind::TrafficCar;
    RoadSide from = RoadSide::Left;  // the side of the road the hazard starts on
    float offset = 0;                // along the road from the group's position
    float delay = 0;                 // start delay, seconds
    bool triggerStart = false;       // waits for the player's car to come close
    bool texting = false;            // pedestrians only: walks looking at a phone
};

struct ObstacleGroupData {
    float position = 0;       // distance along the main road where the hazards cross
    int checkpoint = 0;       // revive checkpoint at which its hazards appear
    int startCheckpoint = 0;  // revive checkpoint from which they start moving
    float zoneLength = 12;    // notification zone along the road
    bool inactiveZone = false;
    std::vector<HazardData> hazards;
    HazardKind watches() const { return hazards.empty() ? HazardKind::TrafficCar : hazards.front().kind; }
};

// One of the two scripted stops of the first level.
struct TutorialStopData {
    enum class Kind { Police = 0, Pedestrians = 1 } kind = Kind::Police;
    float position = 0;      // distance of the hard stop volume
    float zoneLength = 18;   // the stop zone reaches this far before the hard stop
    int obstacleGroup = -1;  // the obstacle group whose hazards the stop waits for (-1: none)
};

struct AlternativeCarData {
    int index = 0;
    std::vector<Platform::Vec2> waypoints;  // the road of the alternative car
    float cornerRadius = 8;
};

struct LevelData {
    std::string file;  // where it was read from, for messages
    int number = 0;    // 1-based, from the file name
    std::string name;
    int weather = 0;  // 0 sunny, 1 rainy
    std::uint32_t sceneryseed = 1;
    std::vector<Platform::Vec2> waypoints;
    float cornerRadius = 8;
    float roadWidth = 9;
    std::vector<CheckpointData> checkpoints;
    std::vector<CheckpointData> reviveCheckpoints;
    std::vector<ClientData> clients;
    std::vector<ObstacleGroupData> obstacleGroups;
    std::vector<TutorialStopData> tutorial;
    std::optional<AlternativeCarData> alternativeCar;

    RouteGeometry route() const { return RouteGeometry(waypoints, cornerRadius); }
    RouteGeometry alternativeRoute() const;
};

// What a level file may refer to, so references are checked where they are written.
struct LevelContext {
    std::set<std::string> characterLooks;
    int carCount = 36;
};

// Length limits of a shipped level, in route units.
inline constexpr float kMinLevelLength = 600.f;
inline constexpr float kMaxLevelLength = 1500.f;
inline constexpr int kMinClients = 3;
inline constexpr int kMaxClients = 8;

// Reads a level document; every problem goes to `errors` under the document's file name.
LevelData ReadLevel(const JsonValue& root, const LevelContext& context);
// A route distance as the level checks' messages give it: to a tenth of a unit.
std::string Units(float v);
// Checks that need the whole level (lengths, order, references between fields); problems go to `errors`.
void ValidateLevel(const LevelData& level, const std::string& file, ContentErrors& errors);

}  // namespace Tavrix::Content
