/*
 * Turns a level's JSON document into a LevelData and then judges that level as a whole. ReadLevel
 * takes the fields in turn and hands the reader a range or a list of choices where a value can be
 * judged by itself. ValidateLevel needs the finished LevelData, since it compares fields with one
 * another and with the length of the road built from the waypoints. Its messages carry a field
 * path such as checkpoints[2].endPoint, with indices counted from 0. The level's number is not set
 * here and stays 0 until a caller fills it in.
 */
#include "content/LevelData.h"

#include <cmath>
#include <sstream>

namespace Tavrix::Content {

using Platform::Vec2;

// Scales by ten, rounds and scales back, so 123.456 gives "123.5" and a whole number prints
// without a decimal point. The text is for reading: 599.96 prints as "600", while the checks
// compare the unrounded floats.
std::string Units(float v) {
    std::ostringstream out;
    out << std::round(v * 10.f) / 10.f;
    return out.str();
}

namespace {

// The result can be shorter than the list, even below two points, because malformed points are
// left out. ValidateLevel therefore tests the count again before it builds a road.
std::vector<Vec2> ReadWaypoints(const JsonValue& list) {
    std::vector<Vec2> out;
    for (const auto& p : list.Elements(2, 64)) {
        auto xz = p.Elements(2, 2);
        // The size is tested before indexing, so a point with one or three numbers is skipped and
        // later points move up one index.
        if (xz.size() == 2) out.emplace_back(xz[0].Float(-5000.f, 5000.f), xz[1].Float(-5000.f, 5000.f));
    }
    return out;
}

// Client checkpoints need both ends. Revive checkpoints are used by their endPoint, so for them a
// missing startPoint becomes 0.
CheckpointData ReadCheckpoint(const JsonValue& v, bool needsStart) {
    CheckpointData c;
    if (needsStart) {
        c.startPoint = v["startPoint"].Float();
    } else {
        c.startPoint = v.Float("startPoint", 0.f);
    }
    c.endPoint = v["endPoint"].Float();
    return c;
}

// Choice gives the index of the matching word; index 0 is left and any other result counts as
// right.
RoadSide ReadSide(const JsonValue& v) { return v.Choice({"left", "right"}) == 0 ? RoadSide::Left : RoadSide::Right; }

}  // namespace

// Falls back to the main road when there is no alternative car or when that car has no waypoints
// of its own. The geometry is built anew on each call, so keep the result when sampling many
// points.
RouteGeometry LevelData::alternativeRoute() const {
    if (alternativeCar && !alternativeCar->waypoints.empty()) {
        return RouteGeometry(alternativeCar->waypoints, alternativeCar->cornerRadius);
    }
    return route();
}

// Optional fields are asked for with Has or read with a default. Where LevelData's own initialiser
// is the default, as with the roadWidth of 9, the old value is assigned back, so the default lives
// in the struct alone.
LevelData ReadLevel(const JsonValue& root, const LevelContext& context) {
    LevelData level;
    level.file = root.file();
    level.name = root["name"].Text();
    level.weather = root["weather"].Int(0, 1);
    // The upper bound of 2^30 fits a signed 32-bit int, so the value can be read as an int and the
    // cast to unsigned leaves it unchanged.
    level.sceneryseed = static_cast<std::uint32_t>(root["sceneryseed"].Int(0, 1 << 30));

    JsonValue route = root["route"];
    level.waypoints = ReadWaypoints(route["waypoints"]);
    level.cornerRadius = route["cornerRadius"].Float(2.f, 40.f);
    level.roadWidth = route.Has("roadWidth") ? route["roadWidth"].Float(5.f, 20.f) : level.roadWidth;

    for (const auto& c : root["checkpoints"].Elements()) level.checkpoints.push_back(ReadCheckpoint(c, true));
    for (const auto& c : root["reviveCheckpoints"].Elements()) {
        level.reviveCheckpoints.push_back(ReadCheckpoint(c, false));
    }

    for (const auto& c : root["clients"].Elements()) {
        ClientData client;
        JsonValue look = c["look"];
        client.look = look.Text();
        // The name is looked up only when the field is a non-empty string, so a look that is
        // missing or of another type does not get this message too. An empty characterLooks
        // switches the check off, which lets a level be read without the list of looks.
        if (look.IsString() && !client.look.empty() && !context.characterLooks.empty() &&
            !context.characterLooks.count(client.look)) {
            std::string known;
            // The separator is chosen while the text is still empty or not, so looks "cook" and
            // "nurse" give "cook, nurse" with no leading comma. The set keeps the names in
            // alphabetical order.
            for (const auto& l : context.characterLooks) known += (known.empty() ? "" : ", ") + l;
            look.Error("no character look named \"" + client.look + "\" (known: " + known + ")");
        }
        client.callMessage = c["callMessage"].Text();
        client.greetMessage = c["greetMessage"].Text();
        client.side = ReadSide(c["side"]);
        // The client is added even after an unknown look was reported. Dropping it would shift the
        // later clients against their checkpoints and cause a second, misleading message about the
        // counts.
        level.clients.push_back(std::move(client));
    }

    if (root.Has("obstacleGroups")) {
        for (const auto& g : root["obstacleGroups"].Elements()) {
            ObstacleGroupData group;
            group.position = g["position"].Float();
            // The limit of 64 is a coarse one for both fields; ValidateLevel compares them with
            // the number of revive checkpoints the level really has.
            group.checkpoint = g["checkpoint"].Int(0, 64);
            group.startCheckpoint = g["startCheckpoint"].Int(0, 64);
            group.zoneLength = g.Has("zoneLength") ? g["zoneLength"].Float(4.f, 40.f) : group.zoneLength;
            group.inactiveZone = g.Bool("inactiveZone", false);
            for (const auto& h : g["hazards"].Elements(1, 6)) {
                HazardData hazard;
                hazard.kind =
                    h["kind"].Choice({"car", "pedestrian"}) == 0 ? HazardKind::TrafficCar : HazardKind::Pedestrian;
                hazard.from = ReadSide(h["from"]);
                hazard.offset = h.Has("offset") ? h["offset"].Float(-8.f, 8.f) : 0.f;
                hazard.delay = h.Has("delay") ? h["delay"].Float(0.f, 30.f) : 0.f;
                hazard.triggerStart = h.Bool("triggerStart", false);
                hazard.texting = h.Bool("texting", false);
                group.hazards.push_back(hazard);
            }
            level.obstacleGroups.push_back(std::move(group));
        }
    }

    if (root.Has("tutorial")) {
        for (const auto& t : root["tutorial"].Elements(1, 2)) {
            TutorialStopData stop;
            stop.kind = t["kind"].Choice({"police", "pedestrians"}) == 0 ? TutorialStopData::Kind::Police
                                                                         : TutorialStopData::Kind::Pedestrians;
            stop.position = t["position"].Float();
            stop.zoneLength = t.Has("zoneLength") ? t["zoneLength"].Float(6.f, 60.f) : stop.zoneLength;
            // This is an index into obstacleGroups, and -1 stands for no group. ValidateLevel
            // checks that the index exists.
            stop.obstacleGroup = t.Int("obstacleGroup", -1);
            level.tutorial.push_back(stop);
        }
    }

    if (root.Has("alternativeCar")) {
        JsonValue alt = root["alternativeCar"];
        AlternativeCarData car;
        // With 36 cars the index runs from 0 to 35. The max keeps the range at 0 to 0 when the
        // count is 0, where the upper bound would otherwise be -1 and lie below the lower one.
        car.index = alt["index"].Int(0, std::max(0, context.carCount - 1));
        // Without a route the waypoints stay empty, which is the sign alternativeRoute() and
        // ValidateLevel use for a car that drives the main road.
        if (alt.Has("route")) {
            car.waypoints = ReadWaypoints(alt["route"]["waypoints"]);
            car.cornerRadius = alt["route"]["cornerRadius"].Float(2.f, 40.f);
        }
        level.alternativeCar = std::move(car);
    }
    return level;
}

// Reports a problem and goes on, so one run can list many of them. The one early return is for a
// level with fewer than two waypoints, since the later checks measure against a road.
void ValidateLevel(const LevelData& level, const std::string& file, ContentErrors& errors) {
    auto report = [&](const std::string& path, const std::string& message) { errors.Add(file, path, message); };

    for (const auto& p : RouteGeometry::Check(level.waypoints, level.cornerRadius)) report("route.waypoints", p);
    if (level.waypoints.size() < 2) return;
    RouteGeometry road = level.route();
    const float length = road.length();
    if (length < kMinLevelLength || length > kMaxLevelLength) {
        report("route", "the road is " + Units(length) + " units long; a level must be " + Units(kMinLevelLength) +
                            " to " + Units(kMaxLevelLength));
    }

    const int clients = static_cast<int>(level.clients.size());
    if (clients < kMinClients || clients > kMaxClients) {
        report("clients", "a level has " + std::to_string(kMinClients) + " to " + std::to_string(kMaxClients) +
                              " clients, this one " + std::to_string(clients));
    }
    if (level.checkpoints.size() != level.clients.size()) {
        report("checkpoints", "one checkpoint per client: " + std::to_string(level.checkpoints.size()) +
                                  " checkpoints for " + std::to_string(clients) + " clients");
    }

    // The loop runs over the checkpoints' own count and does not index the clients, so it holds up
    // when the two counts differ as reported above.
    for (std::size_t i = 0; i < level.checkpoints.size(); ++i) {
        const auto& c = level.checkpoints[i];
        const std::string at = "checkpoints[" + std::to_string(i) + "]";
        if (c.startPoint < 0.f) report(at + ".startPoint", "lies before the start of the road");
        if (c.endPoint <= c.startPoint) {
            report(at + ".endPoint", "must lie after startPoint (" + Units(c.startPoint) + ")");
        }
        // The finish line stands 2 units past the last drop-off, so that point must still be on the road.
        if (c.endPoint + 2.f > length) {
            report(at + ".endPoint", "lies past the end of the road (" + Units(length) + " units)");
        }
        // Touching is allowed: after a checkpoint that ends at 200, a start at 200 passes and one
        // at 199 is reported.
        if (i > 0 && c.startPoint < level.checkpoints[i - 1].endPoint) {
            report(at + ".startPoint",
                   "overlaps the previous checkpoint, which ends at " + Units(level.checkpoints[i - 1].endPoint));
        }
    }

    // The end points must rise strictly. The obstacle checks below rely on that order when they
    // take a higher index to lie farther along the road.
    for (std::size_t i = 0; i < level.reviveCheckpoints.size(); ++i) {
        const auto& c = level.reviveCheckpoints[i];
        const std::string at = "reviveCheckpoints[" + std::to_string(i) + "].endPoint";
        if (c.endPoint <= 0.f || c.endPoint >= length) report(at, "must lie on the road (0 to " + Units(length) + ")");
        if (i > 0 && c.endPoint <= level.reviveCheckpoints[i - 1].endPoint) {
            report(at, "must lie after the previous revive checkpoint (" +
                           Units(level.reviveCheckpoints[i - 1].endPoint) + ")");
        }
    }

    const int revives = static_cast<int>(level.reviveCheckpoints.size());
    for (std::size_t i = 0; i < level.obstacleGroups.size(); ++i) {
        const auto& g = level.obstacleGroups[i];
        const std::string at = "obstacleGroups[" + std::to_string(i) + "]";
        // The bend test is asked only for a position that lies on the road, so a position gets one
        // of these two messages at most.
        if (g.position <= 0.f || g.position >= length) {
            report(at + ".position", "must lie on the road (0 to " + Units(length) + ")");
        } else if (road.NearCorner(g.position, 6.f)) {
            // Hazards cross at right angles to a straight stretch; on a bend their path would cut the curve.
            report(at + ".position", "lies on a bend of the road; hazards cross straight stretches");
        }
        // The value counts revive checkpoints already passed, so it may equal their number: with
        // three of them, 0 to 3 are valid and 0 means none has to be passed.
        if (g.checkpoint > revives) {
            report(at + ".checkpoint", "there are only " + std::to_string(revives) + " revive checkpoints");
        }
        if (g.startCheckpoint > revives) {
            report(at + ".startCheckpoint", "there are only " + std::to_string(revives) + " revive checkpoints");
        }
        // Hazards show up once the car has passed `checkpoint` revive checkpoints and a crossing car's group is
        // cleared away two later: both must happen on the right side of the crossing.
        if (g.checkpoint > 0 && g.checkpoint <= revives &&
            level.reviveCheckpoints[static_cast<std::size_t>(g.checkpoint - 1)].endPoint >= g.position) {
            // A count of 2 is reached at the end of reviveCheckpoints[1], hence the index one
            // lower. If that one ends at 320 and the crossing lies at 300, the hazards come too
            // late.
            report(at + ".checkpoint",
                   "its hazards would appear only after the car has passed the crossing (revive "
                   "checkpoint " +
                       std::to_string(g.checkpoint - 1) + " ends at " +
                       Units(level.reviveCheckpoints[static_cast<std::size_t>(g.checkpoint - 1)].endPoint) + ")");
        }
        // A count of 1 is reached at index 0, and two later is index 2, hence checkpoint + 1. When
        // the level has no such checkpoint there is nothing to compare, and the guard also keeps
        // the index inside the list.
        if (g.checkpoint + 1 < revives &&
            level.reviveCheckpoints[static_cast<std::size_t>(g.checkpoint + 1)].endPoint <= g.position) {
            report(at + ".checkpoint",
                   "its hazards would be cleared away before the car reaches the crossing "
                   "(revive checkpoint " +
                       std::to_string(g.checkpoint + 1) + " ends at " +
                       Units(level.reviveCheckpoints[static_cast<std::size_t>(g.checkpoint + 1)].endPoint) + ")");
        }
        for (std::size_t k = 0; k < level.checkpoints.size(); ++k) {
            for (float stop : {level.checkpoints[k].startPoint, level.checkpoints[k].endPoint}) {
                // The distance counts both ways along the road and exactly 10 passes. For a
                // crossing at 300, a stop at 295 or 309 is reported and one at 310 is not.
                if (std::fabs(stop - g.position) < 10.f) {
                    report(at + ".position", "crosses the road within 10 units of the stop of client " +
                                                 std::to_string(k) + " (at " + Units(stop) + ")");
                }
            }
        }
        // ObstacleGroupData::watches() answers for the whole group from its first hazard, which is
        // right only if the others share its kind.
        for (std::size_t h = 1; h < g.hazards.size(); ++h) {
            if (g.hazards[h].kind != g.hazards[0].kind) {
                report(at + ".hazards[" + std::to_string(h) + "].kind",
                       "a group holds only cars or only pedestrians, like hazards[0]");
            }
        }
    }

    for (std::size_t i = 0; i < level.tutorial.size(); ++i) {
        const auto& t = level.tutorial[i];
        const std::string at = "tutorial[" + std::to_string(i) + "]";
        // The zone reaches backwards from the stop, so with a zoneLength of 18 a stop at 18 is
        // reported because its zone would begin at 0.
        if (t.position - t.zoneLength <= 0.f || t.position >= length) {
            report(at + ".position", "the stop and its zone must lie on the road");
        }
        // The size is cast to int because in an unsigned comparison -1 would turn into a huge
        // number and a stop without a group would be reported.
        if (t.obstacleGroup >= static_cast<int>(level.obstacleGroups.size())) {
            report(at + ".obstacleGroup", "there is no obstacle group " + std::to_string(t.obstacleGroup));
        }
        if (i > 0 && t.position <= level.tutorial[i - 1].position) {
            report(at + ".position", "tutorial stops come in road order");
        }
    }
    if (!level.tutorial.empty() && level.tutorial[0].kind != TutorialStopData::Kind::Police) {
        report("tutorial[0].kind", "the first tutorial stop is the police stop");
    }

    if (level.alternativeCar && !level.alternativeCar->waypoints.empty()) {
        const auto& alt = *level.alternativeCar;
        for (const auto& p : RouteGeometry::Check(alt.waypoints, alt.cornerRadius)) {
            report("alternativeCar.route.waypoints", p);
        }
        // Checkpoints are measured on the main road, so the alternative road must meet every stop at the same
        // distance.
        RouteGeometry altRoad(alt.waypoints, alt.cornerRadius);
        for (std::size_t k = 0; k < level.checkpoints.size(); ++k) {
            for (float stop : {level.checkpoints[k].startPoint, level.checkpoints[k].endPoint}) {
                // Both roads are sampled at the same distance from their starts, so shape alone is
                // not enough. A detour that adds 5 units before a straight stretch puts the stop 5
                // units off, even if the roads run on one line there.
                if (Platform::Distance(altRoad.PositionAt(stop), road.PositionAt(stop)) > 3.f) {
                    report("alternativeCar.route",
                           "strays more than 3 units from the main road at the stop at " + Units(stop));
                }
            }
        }
    }
}

}  // namespace Tavrix::Content
