/*
 * Builds a small town in code and runs a taxi round it as an endless coin-collecting loop.
 * BuildDemo lays out a closed route first, because the roads, houses, coins, van, pedestrian and
 * taxi are placed by distance along it, and the builders store the objects they make in DemoTown's
 * references. While running, DemoDriver turns held input and the bends ahead into the mover's
 * speed, and the mover's distance feeds DemoTown's lap count, guide line and progress display.
 * Coins are switched off when collected and switched on again at the next lap.
 */
#include "content/demo/DemoTown.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "content/demo/DemoHud.h"
#include "content/demo/DemoMeshes.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/EngineSoundSynth.h"
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/route/RouteMover.h"
#include "platform/route/RouteSpline.h"
#include "platform/tween/Tween.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/WidgetTweens.h"

namespace Tavrix::Content::Demo {

using namespace Platform;

namespace {

constexpr float kRoadWidth = 7.f;
// A quarter of kRoadWidth, which puts the route in the middle of its lane. If the road width
// changes, this has to change with it.
constexpr float kLaneOffset = 1.75f;  // the route runs in the right-hand lane; the centre line is this far left
constexpr float kPavementWidth = 2.6f;
// The flat layers above this height are stacked in small steps so that no two share a plane and
// flicker: edge lines at +0.01, dashes at +0.012, zebra bars at +0.014, arrows at +0.02 and the
// guide line at +0.03.
constexpr float kRoadY = 0.12f;  // road surface
constexpr float kPavementY = 0.2f;

// Gear ratios as the speed (route units a second) where each gear runs out of revs.
constexpr float kGearTops[] = {4.5f, 8.5f, 13.f, 18.f, 40.f};
constexpr float kIdleRpm = 950.f;
constexpr float kShiftRpm = 5600.f;

// Drops the height of the tangent, so the result is level even on a slope; a tangent pointing
// straight up or down would leave nothing to normalize. Heading +Z gives +X. As the route turns
// left all the way round, this side is the outside of the loop and the negative side faces the
// park.
Vec3 RightOf(const Vec3& tangent) { return Normalized(glm::cross(kUp, Vec3{tangent.x, 0.f, tangent.z})); }

// Makes a new material at each call, so a builder calls it once and passes the result to all its
// meshes. The tint is left white by the callers here, which put their colours into the meshes or a
// property block.
std::shared_ptr<Material> Toon(const std::string& name, const Color& color = Color::White()) {
    return std::make_shared<Material>(name, ShaderKind::Toon, color);
}

// Returns the renderer so the caller can go on to paint it, store it or move its object, as the
// taxi, the van and the pond water do.
MeshRenderer& AddMesh(SceneObject& object, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
    auto& r = object.AddComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.SetMaterial(std::move(material));
    return r;
}

// Tints one renderer without touching its material, which other objects may share. The current
// block is read first so that values already set in it survive the write.
void Paint(Renderer& r, const Color& color) {
    MaterialPropertyBlock block;
    r.GetPropertyBlock(block);
    block.SetColor(Material::kBaseColor, color);
    r.SetPropertyBlock(block);
}

// A flat quad basis that lays a sprite on the ground, its local +X along `along`.
Quat LyingFlat(const Vec3& along) {
    // The direction must be level, or the axes are no longer at right angles and the matrix is not
    // a pure rotation. The third axis is the cross product z by x, in that order, because the
    // other order would give a mirrored basis that a quaternion can't hold.
    Vec3 x = Normalized(along);
    Vec3 z = -kUp;
    Vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

// Points along the route offset sideways (positive: to the right of travel) at a height, closing the loop:
// the ends of each straight run and enough points round each corner to keep it round.
std::vector<Vec3> OffsetLoop(const RouteSpline& route, float offset, float y, float spacing = 1.2f) {
    // Collects the distances first and turns them into points afterwards, so straights and corners
    // go through the same offset code.
    std::vector<float> distances;
    for (const RouteSpline::Piece& piece : route.pieces()) {
        // A straight adds only its start, since the next piece's start serves as its end. A corner
        // grows longer as the strip moves outward, so its length is scaled by the offset over 9,
        // the corner radius set in BuildRoute. A corner 14 units long at offset 3.05 gives 14 *
        // 1.339 / 1.2 = 15.6, so 16 steps.
        int steps =
            piece.kind == RouteSpline::Piece::Kind::Line
                ? 1
                : std::max(2, static_cast<int>(std::ceil(piece.length * (1.f + std::fabs(offset) / 9.f) / spacing)));
        for (int i = 0; i < steps; ++i)
            distances.push_back(piece.start + piece.length * static_cast<float>(i) / static_cast<float>(steps));
    }
    // The loops above leave out the end of the last piece. This adds it, and on a closed route it
    // falls on the first point, so the strip has no gap.
    distances.push_back(route.length());
    std::vector<Vec3> points;
    for (float d : distances) {
        Vec3 p, t;
        route.GetPositionAndTangent(d, p, t);
        Vec3 q = p + RightOf(t) * offset;
        q.y = y;
        points.push_back(q);
    }
    return points;
}

}  // namespace

// --- the driver ------------------------------------------------------------------------------------------------

void DemoDriver::RemapRefs(const CloneMap& map) {
    // A copied driver has to point at the copied mover, sound, wheels and trails. A new reference
    // member needs its own line here, or the copy would not be redirected to its own parts.
    map.Remap(mover);
    map.Remap(engineSound);
    for (auto& w : wheels) map.Remap(w);
    for (auto& t : trails) map.Remap(t);
}

// Runs in a fixed order: the target speed, the real speed, then the revs, wheels and trails that
// are worked out from the real speed. Without a mover nothing is updated, and speed and revs keep
// their last values.
void DemoDriver::Update() {
    RouteMover* m = mover.Get();
    if (!m) return;
    const float dt = Time::deltaTime();
    boost = Input::IsHeld();

    // Slow for a corner coming up: how far the road turns over the next stretch.
    float target = boost ? boostSpeed : cruiseSpeed;
    // Compares the heading here with the headings half-way and all the way along the look-ahead.
    // The middle sample catches a bend that has straightened out again by the far one. Sampling
    // may run past the end of the route, so the spline has to accept distances beyond its length.
    if (RouteSpline* route = m->GetSpline()) {
        Vec3 now = route->GetTangentAtDistance(m->distance);
        Vec3 ahead = route->GetTangentAtDistance(m->distance + lookAhead * 0.5f);
        Vec3 further = route->GetTangentAtDistance(m->distance + lookAhead);
        float turn = std::max(Angle(now, ahead), Angle(now, further));
        // The corner limit can only lower the target, never raise it. Boosting loosens the limit
        // by 35% but doesn't remove it.
        if (turn > 20.f) target = std::min(target, boost ? cornerSpeed * 1.35f : cornerSpeed);
    }
    // Speeding up and slowing down have separate rates, and the step is scaled by the frame time,
    // so the change per second doesn't depend on the frame rate.
    float rate = target > currentSpeed ? acceleration : braking;
    currentSpeed = MoveTowards(currentSpeed, target, rate * dt);
    m->speed = currentSpeed;

    // Revs climb through each gear and drop at the shift.
    int g = 0;
    while (g < 4 && currentSpeed > kGearTops[g]) ++g;
    // The search stops at index 4, the last gear, so the table is never read past its end. Each
    // gear's range starts where the one before it ran out.
    float low = g == 0 ? 0.f : kGearTops[g - 1];
    float k = InverseLerp(low, kGearTops[g], currentSpeed);
    // A gear starts at a quarter of the rev range and ends at its top. At speed 10 the third gear
    // covers 8.5 to 13, so k is 0.333 and the target is 950 + 4650 * 0.5 = 3275. At 8.5 the second
    // gear reaches 5600, and just above it the third starts near 2112. Below 0.5 in first gear the
    // factor is zero, which leaves plain idle.
    float targetRpm =
        kIdleRpm + (kShiftRpm - kIdleRpm) * (0.25f + 0.75f * k) * (g == 0 && currentSpeed < 0.5f ? 0.f : 1.f);
    if (boost) targetRpm += 350.f;
    // Closes part of the gap each frame, a sixth of it at 60 frames a second, so the drop at a
    // gear change is heard as a quick slide and not a jump.
    currentRpm = Lerp(currentRpm, targetRpm, 10.f * dt);
    currentGear = g + 1;
    if (EngineSoundSynth* synth = engineSound.Get()) synth->SetCurrentRPM(currentRpm);

    // Speed over radius is the turn in radians a second, changed here to degrees. Wrapping at 360
    // keeps the number small, as a float that grew for ever would lose the precision for small
    // steps.
    wheelTurn = std::fmod(wheelTurn + currentSpeed / kWheelRadius * dt * kRad2Deg, 360.f);
    for (const auto& ref : wheels) {
        if (Transform* w = ref.Get()) w->SetLocalRotation(AngleAxis(wheelTurn, kRight));
    }
    // Holding boost is not enough: the taxi must also be more than one unit a second over cruising
    // speed, so the streaks wait until it has really picked up and stop as soon as boost is
    // released.
    for (const auto& ref : trails) {
        if (TrailRenderer* t = ref.Get()) t->emitting = boost && currentSpeed > cruiseSpeed + 1.f;
    }
}

// --- the town --------------------------------------------------------------------------------------------------

void DemoTown::RemapRefs(const CloneMap& map) {
    // Lists the references to scene objects and components, so a copied town works on its own
    // parts. The coin sound is left out because it is shared sound data and not an object in the
    // scene.
    map.Remap(car);
    map.Remap(driver);
    map.Remap(route);
    map.Remap(mover);
    for (auto& c : coins) map.Remap(c);
    map.Remap(coinBurst);
    map.Remap(chimes);
    map.Remap(guideLine);
    map.Remap(van);
    map.Remap(title);
    map.Remap(coinText);
    map.Remap(coinIcon);
    map.Remap(speedText);
    map.Remap(speedGauge);
    map.Remap(lapProgress);
    map.Remap(lapText);
    map.Remap(hint);
    map.Remap(waverArm);
    map.Remap(soundToggle);
}

// Changes the listener's volume and not a single source, so the engine and the coin chime go quiet
// together.
void DemoTown::SetSound(bool on) { AudioListener::SetVolume(on ? 1.f : 0.f); }

// Fills the guide line and the interface once, so both are right before the first Update.
void DemoTown::Start() {
    // Gives the lap test in Update a real earlier distance to compare with on its first run.
    if (RouteMover* m = mover.Get()) lastDistance = m->distance;
    // The hint breathes in and out.
    if (CanvasGroup* g = hint.Get()) {
        // A loop count of -1 repeats without end, and the yoyo mode runs each second pass
        // backwards, so the hint doesn't jump between passes.
        Tween::Fade(*g, 0.35f, 1.1f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    }
    UpdateGuideLine();
    UpdateInterface();
}

// The lap check comes before CollectCoins, so coins that have just been switched on again can be
// picked up in the same frame. The interface is refreshed last and shows this frame's counts.
void DemoTown::Update() {
    const float spin = 150.f * Time::deltaTime();
    for (const auto& ref : coins) {
        if (Transform* c = ref.Get()) c->Rotate({0.f, spin, 0.f}, true);
    }
    if (RouteMover* m = mover.Get()) {
        // A lap is done when the distance wraps round to the start.
        if (m->distance + 0.5f * m->length() < lastDistance) {
            // The test asks for a fall of more than half the route, so a small step backwards is
            // not taken for a lap. On a route of 200 units, going from 199 to 1 gives 1 + 100 <
            // 199 and counts, while going from 50 to 49 does not.
            ++laps;
            for (const auto& ref : coins) {
                if (Transform* c = ref.Get()) c->gameObject().SetActive(true);
            }
        }
        lastDistance = m->distance;
    }
    if (Transform* arm = waverArm.Get()) {
        // Arm up over the head, swinging side to side.
        float swing = std::sin(static_cast<float>(Time::time()) * 7.f) * 28.f;
        // The swing adds up to 28 degrees either way, so the arm moves between -178 and -122
        // degrees about the forward axis.
        arm->SetLocalRotation(AngleAxis(-150.f + swing, kForward));
    }
    CollectCoins();
    UpdateGuideLine();
    if (MeshRenderer* v = van.Get(); v && car.Get()) {
        // The parked van warns of itself as the taxi comes near, the way hazards do in the game.
        float near = Distance(v->transform().position(), car.Get()->position()) < vanWarningDistance ? 1.f : 0.f;
        MaterialPropertyBlock block;
        v->GetPropertyBlock(block);
        // The block is written only when the taxi crosses the warning distance. Comparing floats
        // exactly works here because the value is set to 0 or 1 and nothing in between. Reading
        // the block first keeps the paint colour that BuildVan stored in it.
        if (block.GetFloat("_Highlited") != near) {
            block.SetFloat("_Highlited", near);
            v->SetPropertyBlock(block);
        }
    }
    UpdateInterface();
}

void DemoTown::CollectCoins() {
    Transform* taxi = car.Get();
    if (!taxi) return;
    // Raised by one unit to bring the test point near the height of the coins, which hang at 1.1.
    // The 2.2 radius below is then spent almost wholly on distance along the ground.
    const Vec3 at = taxi->position() + Vec3{0.f, 1.f, 0.f};
    for (const auto& ref : coins) {
        Transform* c = ref.Get();
        // A collected coin stays in the list as an inactive object, so it has to be skipped here,
        // or it would be counted again in each frame the taxi is near.
        if (!c || !c->gameObject().activeSelf()) continue;
        if (Distance(c->position(), at) > 2.2f) continue;
        // Switched off and not destroyed, because the next lap switches the same object on again.
        c->gameObject().SetActive(false);
        ++collected;
        // One effect serves all the coins: it is moved to the coin and told to emit. Its own
        // emission rate is zero, so particles come only from this call.
        if (ParticleEffect* burst = coinBurst.Get()) {
            burst->transform().SetPosition(c->position());
            burst->Emit(24);
        }
        if (AudioSource* s = chimes.Get(); s && coinClip) s->PlayOneShot(coinClip, 0.7f);
        if (Transform* icon = coinIcon.Get()) {
            // Ends a punch still running on the icon before starting another, so coins taken in
            // quick succession don't pile their scale changes on top of each other.
            Tween::Kill(icon, true);
            Tween::PunchScale(*icon, {0.35f, 0.35f, 0.f}, 0.35f, 6, 0.6f);
        }
    }
}

// Rebuilds the line from 28 points, one for each unit from 3 to 30 ahead of the mover. Near the
// end of a lap these distances pass the route's length and rely on the spline to carry on round
// the loop.
void DemoTown::UpdateGuideLine() {
    LineRenderer* line = guideLine.Get();
    RouteMover* m = mover.Get();
    RouteSpline* r = route.Get();
    if (!line || !m || !r) return;
    std::vector<Vec3> points;
    for (float d = 3.f; d <= 30.f; d += 1.f) {
        Vec3 p = r->GetPositionAtDistance(m->distance + d);
        // The height is replaced rather than added to, which keeps the line just above the painted
        // road whatever height the route has.
        p.y = kRoadY + 0.03f;
        points.push_back(p);
    }
    line->SetPositions(std::move(points));
}

// Text is rebuilt only when the number it shows has changed, which saves making new strings in
// each frame. The shown values belong to this method and must not be changed without also changing
// the text.
void DemoTown::UpdateInterface() {
    if (Text* t = coinText.Get(); t && shownCoins != collected) {
        shownCoins = collected;
        t->text = std::to_string(collected);
    }
    const float speed = driver.Get() ? driver.Get()->speed() : 0.f;
    // Route units read as metres; the gauge's full circle is 80 km/h.
    const int kmh = static_cast<int>(std::lround(speed * 3.6f));
    if (Text* t = speedText.Get(); t && shownSpeed != kmh) {
        shownSpeed = kmh;
        t->text = std::to_string(kmh);
    }
    if (Image* g = speedGauge.Get()) g->SetFillAmount(static_cast<float>(kmh) / 80.f);
    // A length of zero would make the division below meaningless, so the lap display is left as it
    // is until the route has one.
    if (RouteMover* m = mover.Get(); m && m->length() > 0.f) {
        float progress = Clamp01(m->distance / m->length());
        // Sets the slider without raising its change event, since this is a display and not the
        // player moving it.
        if (Slider* s = lapProgress.Get()) s->SetValueWithoutNotify(progress);
        int percent = static_cast<int>(progress * 100.f);
        // Comparing the percentage is enough to keep the lap number right too: a lap is counted
        // only when the distance falls by more than half the route, and that always changes the
        // percentage as well.
        if (Text* t = lapText.Get(); t && percent != shownPercent) {
            shownPercent = percent;
            t->text = "Lap " + std::to_string(laps) + "  \xC2\xB7  " + std::to_string(percent) + "%";
        }
    }
}

// --- building it -----------------------------------------------------------------------------------------------

namespace {

struct Palette {
    std::vector<Color> walls{Color::Hex(0xFF9AA2), Color::Hex(0xFFD27F), Color::Hex(0x9ADCC4), Color::Hex(0x9CC9F5),
                             Color::Hex(0xC9B1F0), Color::Hex(0xFFB38A), Color::Hex(0xF6F1E7), Color::Hex(0xB8E07F)};
    std::vector<Color> roofs{Color::Hex(0xD9534F), Color::Hex(0x5B6C8F), Color::Hex(0x2F8F83),
                             Color::Hex(0xA0522D), Color::Hex(0xE07A3F), Color::Hex(0x6C5B7B)};
    std::vector<Color> frames{Color::White(), Color::Hex(0xFFF4DC), Color::Hex(0x4A5568)};
    std::vector<Color> leaves{Color::Hex(0x5DBB4A), Color::Hex(0x7ACB52), Color::Hex(0x4AA65A), Color::Hex(0x8FD14F)};
};

// Shapes used many times: shared, so the renderer draws all copies of one in a single call.
struct Kit {
    std::vector<std::shared_ptr<Mesh>> roundTrees;
    std::shared_ptr<Mesh> pine;
    std::shared_ptr<Mesh> lamp;
    std::shared_ptr<Mesh> bench;
    std::shared_ptr<Mesh> bush;

    // The tree size 4.5 and the pine size 6 are also the divisors for tree scales in BuildHouses
    // and BuildPark. Changing one here means changing it there.
    Kit() {
        Palette palette;
        for (std::size_t i = 0; i < 3; ++i) roundTrees.push_back(RoundTreeMesh(4.5f, palette.leaves[i]));
        pine = PineTreeMesh(6.f, Color::Hex(0x3E9A5A));
        lamp = LampMesh();
        bench = BenchMesh();
        bush = BushMesh(Color::Hex(0x4FA64A));
    }
};

void BuildEnvironment() {
    RenderSettings& settings = RenderSettings::Current();
    settings.skyColor = Color::Hex(0x6FC3F5);
    settings.fog = true;
    settings.fogColor = Color::Hex(0xD4EEFA);
    // Full fog at 190 units comes well before the camera's far plane at 400 and, seen from the
    // taxi's loop, before the edge of the 600-unit ground, so neither cut shows.
    settings.fogStartDistance = 55.f;
    settings.fogEndDistance = 190.f;
    settings.ambientLight = Color{0.6f, 0.63f, 0.74f, 1.f};

    SceneObject& sun = CreateObject("Sun");
    // One vector serves both uses: the light object faces along its negative, the way the light
    // travels, and the shader global holds the way back to the sun. Changing only one would make
    // shadows and shading disagree.
    const Vec3 toSun = Normalized(Vec3{-0.5f, 1.f, -0.55f});
    sun.transform().SetRotation(LookRotation(-toSun));
    auto& light = sun.AddComponent<Light>();
    light.color = Color::Hex(0xFFF6E5);
    light.intensity = 1.f;
    light.shadows = true;
    // What the game's toon light does: the shader reads the way toward the sun.
    Shader::SetGlobalVector("_lightDirection", Vec4(toSun, 0.f));
}

RouteSpline& BuildRoute(SceneObject& root) {
    SceneObject& object = CreateObject("Route", &root);
    auto& route = object.AddComponent<RouteSpline>();
    // A rectangle round the park, driven anticlockwise (left turns); it starts half-way up the first straight so
    // the loop closes where the road is straight.
    route.controlPoints = {{0.f, 0.f, 35.f}, {0.f, 0.f, 70.f}, {-46.f, 0.f, 70.f}, {-46.f, 0.f, 0.f}, {0.f, 0.f, 0.f}};
    route.closed = true;
    route.cornerRadius = 9.f;
    route.space = RouteSpace::World;
    return route;
}

void BuildRoads(SceneObject& root, const RouteSpline& route) {
    SceneObject& roads = CreateObject("Roads", &root);
    auto flat = Toon("Ground");
    SceneObject& ground = CreateObject("Grass", &roads);
    AddMesh(ground, Meshes::Plane(600.f, 600.f, Color::Hex(0x86C763)), flat);

    // The whole street in one mesh: pavements, asphalt, edge lines, the dashes of the centre line and a zebra
    // crossing (nothing of it ever moves).
    MeshBuilder street("Street");
    // From the road's centre line to the middle of a pavement: 3.5 + 1.3 = 4.8. Measured from the
    // route, the road covers -5.25 to 1.75 and the pavements are centred on 3.05 and -6.55.
    const float outer = kRoadWidth * 0.5f + kPavementWidth * 0.5f;
    const Color pavement = Color::Hex(0xDCD5C8), paint = Color::Hex(0xECECE6);
    street.AddRoadStrip(OffsetLoop(route, -kLaneOffset + outer, kPavementY), kPavementWidth, pavement, false);
    street.AddRoadStrip(OffsetLoop(route, -kLaneOffset - outer, kPavementY), kPavementWidth, pavement, false);
    street.AddRoadStrip(OffsetLoop(route, -kLaneOffset, kRoadY), kRoadWidth, Color::Hex(0x50535B), false);
    street.AddRoadStrip(OffsetLoop(route, -kLaneOffset + kRoadWidth * 0.5f - 0.35f, kRoadY + 0.01f), 0.16f, paint,
                        false);
    street.AddRoadStrip(OffsetLoop(route, -kLaneOffset - kRoadWidth * 0.5f + 0.35f, kRoadY + 0.01f), 0.16f, paint,
                        false);
    const float length = route.length();
    // The test keeps a dash from starting in the last 1.6 units, where it would run into the first
    // dash of the loop.
    for (float d = 0.f; d + 1.6f < length; d += 4.f) {
        Vec3 p, t;
        route.GetPositionAndTangent(d + 0.8f, p, t);
        Vec3 c = p - RightOf(t) * kLaneOffset;
        c.y = kRoadY + 0.012f;
        // The plane is given at the origin, and this sets its place and heading, so the dash
        // follows the road round the corners.
        street.SetTransform(c, LookRotation(Vec3{t.x, 0.f, t.z}));
        street.AddPlane({0.f, 0.f, 0.f}, 0.22f, 1.8f, Color::Hex(0xFFF3B0));
    }
    const float crossing = 22.f;
    Vec3 p, t;
    route.GetPositionAndTangent(crossing, p, t);
    for (int i = 0; i < 6; ++i) {
        // Places six bars from -4.35 to 0.9 across the route, which keeps them inside the asphalt
        // that covers -5.25 to 1.75.
        float across = -kLaneOffset - kRoadWidth * 0.5f + 0.9f + static_cast<float>(i) * 1.05f;
        Vec3 c = p + RightOf(t) * across;
        c.y = kRoadY + 0.014f;
        street.SetTransform(c, LookRotation(Vec3{t.x, 0.f, t.z}));
        street.AddPlane({0.f, 0.f, 0.f}, 0.55f, 3.f, Color::Hex(0xF7F7F2));
    }
    // The points in the mesh are already world positions, so this object has to stay at the
    // origin.
    SceneObject& streetObject = CreateObject("Street", &roads);
    AddMesh(streetObject, street.Build(), flat);

    // Arrows painted in the lane before each corner: decals.
    auto arrowPaint = std::make_shared<Material>("RoadPaint", ShaderKind::Unlit, Color{1.f, 1.f, 1.f, 0.85f});
    for (float d : {28.f, 80.f, 150.f, 202.f}) {
        // Skips marks that a shorter route would not reach.
        if (d >= length) continue;
        Vec3 ap, at;
        route.GetPositionAndTangent(d, ap, at);
        SceneObject& arrow = CreateObject("ArrowDecal", &roads);
        arrow.transform().SetPosition({ap.x, kRoadY + 0.02f, ap.z});
        arrow.transform().SetRotation(LyingFlat(at));
        auto& sprite = arrow.AddComponent<SpriteRenderer>();
        sprite.sprite = "arrow";
        sprite.size = {2.4f, 1.3f};
        sprite.color = Color::White();
        sprite.SetMaterial(arrowPaint);
    }
}

void BuildHouses(SceneObject& root, const RouteSpline& route, const Kit& kit, std::mt19937& rng) {
    SceneObject& street = CreateObject("Houses", &root);
    Palette palette;
    auto plain = Toon("House");
    // Picks an entry with equal chances. The list must not be empty, because size() - 1 would then
    // wrap round to a huge index.
    auto pick = [&](const std::vector<Color>& list) {
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng)];
    };
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    // Comes to 1.75 + 2.6 + 1.4 = 5.75, which leaves 1.4 units between the pavement and the front
    // walls.
    const float setback = kRoadWidth * 0.5f - kLaneOffset + kPavementWidth + 1.4f;  // from the route to a front wall
    const float length = route.length();
    int index = 0;
    for (float d = 4.f; d < length; d += 10.5f + unit(rng) * 2.f) {
        Vec3 p, t;
        route.GetPositionAndTangent(d, p, t);
        // Not on the corners: there the houses would sit in the road.
        Vec3 t2 = route.GetTangentAtDistance(d + 6.f), t0 = route.GetTangentAtDistance(d - 6.f);
        // Compares the headings 6 units before and after the spot, so a house is also left out
        // when it stands on a straight but close to a bend. Near the start the first of these
        // distances is negative and relies on the spline to wrap it.
        if (Angle(t0, t2) > 10.f) continue;
        Vec3 size{5.f + unit(rng) * 2.5f, 3.4f + unit(rng) * 2.6f, 5.f + unit(rng) * 1.5f};
        float roof = 1.6f + unit(rng) * 1.2f;
        SceneObject& house = CreateObject("House" + std::to_string(index++), &street);
        Vec3 right = RightOf(t);
        // Half the depth is added so that the front walls line up whatever the depth: a house 6
        // deep has its centre at 5.75 + 3 = 8.75.
        Vec3 at = p + right * (setback + size.z * 0.5f);
        at.y = 0.f;
        house.transform().SetPosition(at);
        house.transform().SetRotation(LookRotation(-right));
        HouseLook look;
        look.size = size;
        look.roofHeight = roof;
        look.walls = pick(palette.walls);
        look.roof = pick(palette.roofs);
        look.frames = pick(palette.frames);
        AddMesh(house, HouseMesh(look), plain);

        // A tree or a lamp on the pavement now and then.
        if (index % 2 == 0) {
            // The index has already moved on, so the first house counts as 1. Even houses get a
            // tree and odd multiples of three a lamp: houses 2, 4 and 6 have trees, 3 and 9 have
            // lamps, 1 and 5 have neither.
            SceneObject& tree = CreateObject("StreetTree", &street);
            Vec3 tp =
                route.GetPositionAtDistance(d + 5.f) + RightOf(route.GetTangentAtDistance(d + 5.f)) *
                                                           (kRoadWidth * 0.5f - kLaneOffset + kPavementWidth * 0.5f);
            tp.y = kPavementY;
            tree.transform().SetPosition(tp);
            tree.transform().SetRotation(Euler(0.f, unit(rng) * 360.f, 0.f));
            tree.transform().SetLocalScale(Vec3{(3.6f + unit(rng)) / 4.5f});
            AddMesh(tree, kit.roundTrees[static_cast<std::size_t>(index) % kit.roundTrees.size()], plain);
        } else if (index % 3 == 0) {
            SceneObject& lamp = CreateObject("Lamp", &street);
            Vec3 lp = p + right * (kRoadWidth * 0.5f - kLaneOffset + 0.6f);
            lp.y = kPavementY;
            lamp.transform().SetPosition(lp);
            AddMesh(lamp, kit.lamp, plain);
        }
    }
    // Bushes and pines scattered over the fields behind the houses.
    for (int i = 0; i < 40; ++i) {
        float angle = 6.2831853f * unit(rng);
        // The points fall in a ring stretched along z, at 0.62 to 1.12 times its base size.
        float reach = 0.62f + 0.5f * unit(rng);
        Vec3 at{-23.f + std::cos(angle) * 46.f * reach, 0.f, 35.f + std::sin(angle) * 60.f * reach};
        // Keep clear of the loop and its houses: the block inside is the park, the first 14 units outside are
        // pavement and houses.
        bool insideX = at.x > -46.f - 16.f && at.x<16.f, insideZ = at.z> - 16.f && at.z < 86.f;
        // Rejected points are not tried again, so 40 is the upper limit and not the number of
        // plants. At angle 0 a reach of 1 gives x = 23, which is kept, while 0.8 gives x = 13.8,
        // which is dropped.
        if (insideX && insideZ) continue;
        SceneObject& plant = CreateObject("Shrub", &street);
        plant.transform().SetPosition(at);
        plant.transform().SetRotation(Euler(0.f, unit(rng) * 360.f, 0.f));
        if (i % 3 == 0) {
            plant.transform().SetLocalScale(Vec3{0.8f + unit(rng) * 0.5f});
            AddMesh(plant, kit.pine, plain);
        } else {
            plant.transform().SetLocalScale(Vec3{0.8f + unit(rng) * 0.8f});
            AddMesh(plant, kit.bush, plain);
        }
    }
    // A second row of roofs further out, so the town does not end at the first houses.
    for (int i = 0; i < 16; ++i) {
        float angle = 6.2831853f * static_cast<float>(i) / 16.f;
        Vec3 at{-23.f + std::cos(angle) * 58.f, 0.f, 35.f + std::sin(angle) * 72.f};
        Vec3 size{6.f + unit(rng) * 3.f, 4.f + unit(rng) * 4.f, 6.f};
        SceneObject& house = CreateObject("FarHouse" + std::to_string(i), &street);
        house.transform().SetPosition(at);
        // Turns each front toward the middle of the park, so the town shows its faces and not its
        // backs.
        house.transform().SetRotation(LookRotation(Normalized(Vec3{-23.f, 0.f, 35.f} - at)));
        HouseLook look;
        look.size = size;
        look.walls = pick(palette.walls);
        look.roof = pick(palette.roofs);
        look.details = false;
        AddMesh(house, HouseMesh(look), plain);
    }
}

void BuildPark(SceneObject& root, const Kit& kit, std::mt19937& rng) {
    SceneObject& park = CreateObject("Park", &root);
    auto plain = Toon("Park");
    const Vec3 centre{-23.f, 0.f, 35.f};
    SceneObject& lawn = CreateObject("Lawn", &park);
    // Raised a little above the ground, with the paths a little higher still, so the three
    // surfaces don't flicker through each other.
    lawn.transform().SetPosition({centre.x, 0.05f, centre.z});
    AddMesh(lawn, Meshes::Plane(29.f, 53.f, Color::Hex(0x9BD66F)), plain);

    // Paths from the corners to the fountain.
    MeshBuilder paths("ParkPaths");
    // The same four corners and the pond's place are repeated in the clear test further down.
    // Moving one without the other would let trees grow on a path or in the water.
    for (Vec3 corner :
         {Vec3{-9.5f, 0.f, 9.5f}, Vec3{-36.5f, 0.f, 9.5f}, Vec3{-36.5f, 0.f, 60.5f}, Vec3{-9.5f, 0.f, 60.5f}}) {
        paths.AddRoadStrip({{corner.x, 0.09f, corner.z}, {centre.x, 0.09f, centre.z}}, 2.2f, Color::Hex(0xE8D9B0),
                           true);
    }
    paths.AddCylinder({centre.x, 0.09f, centre.z}, 5.2f, 0.02f, 24, Color::Hex(0xE8D9B0));
    SceneObject& pathObject = CreateObject("Paths", &park);
    AddMesh(pathObject, paths.Build(), plain);

    SceneObject& fountain = CreateObject("Fountain", &park);
    fountain.transform().SetPosition(centre);
    AddMesh(fountain, FountainMesh(), plain);
    SceneObject& spray = CreateObject("FountainSpray", &fountain);
    spray.transform().SetLocalPosition({0.f, 1.7f, 0.f});
    spray.transform().SetLocalRotation(Euler(-90.f, 0.f, 0.f));  // forward = up
    auto& water = spray.AddComponent<ParticleEffect>();
    // At 70 particles a second living 1.2 seconds, about 84 are alive at once, well under the
    // limit of 200.
    water.emissionRate = 70.f;
    water.startLifetime = 1.2f;
    water.startSpeed = 5.5f;
    water.startSize = 0.32f;
    water.endSizeScale = 0.6f;
    water.spreadAngle = 14.f;
    water.gravityModifier = 0.9f;
    water.startColor = Color{0.85f, 0.95f, 1.f, 0.9f};
    water.endColor = Color{0.6f, 0.85f, 1.f, 0.f};
    water.maxParticles = 200;

    // A pond with see-through water.
    SceneObject& pond = CreateObject("Pond", &park);
    pond.transform().SetPosition({-30.f, 0.f, 52.f});
    MeshBuilder pondRim("PondRim");
    pondRim.AddCylinder({0.f, 0.1f, 0.f}, 4.8f, 0.2f, 20, Color::Hex(0xB9B09E));
    AddMesh(pond, pondRim.Build(), plain);
    SceneObject& pondWater = CreateObject("PondWater", &pond);
    auto waterMaterial = std::make_shared<Material>("Water", ShaderKind::Transparent, Color{0.35f, 0.7f, 0.95f, 0.72f});
    AddMesh(pondWater, Meshes::Cylinder(4.3f, 0.06f, 20, Color::White()), waterMaterial)
        .transform()
        .SetLocalPosition({0.f, 0.23f, 0.f});

    // Benches round the fountain.
    for (int i = 0; i < 4; ++i) {
        // Starts at 45 degrees and goes on in quarter turns. The paths leave the centre at about
        // 62 degrees from the x axis, so each bench stands beside a path, about 1.85 units from
        // its middle, and not on it.
        float a = 0.785398f + 1.570796f * static_cast<float>(i);
        SceneObject& bench = CreateObject("Bench", &park);
        Vec3 at = centre + Vec3{std::cos(a) * 6.3f, 0.f, std::sin(a) * 6.3f};
        bench.transform().SetPosition(at);
        bench.transform().SetRotation(LookRotation(Normalized(centre - at)));
        AddMesh(bench, kit.bench, plain);
    }

    // Trees and flower beds, kept off the paths, the fountain and the pond.
    std::uniform_real_distribution<float> jitter(-1.4f, 1.4f);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    auto clear = [&](const Vec3& p) {
        if (Distance(p, centre) < 8.f || Distance(p, {-30.f, 0.f, 52.f}) < 6.5f) return false;
        for (Vec3 corner :
             {Vec3{-9.5f, 0.f, 9.5f}, Vec3{-36.5f, 0.f, 9.5f}, Vec3{-36.5f, 0.f, 60.5f}, Vec3{-9.5f, 0.f, 60.5f}}) {
            Vec3 a = corner, b = centre, ab = b - a;
            // Finds the nearest point on the path, clamped so that it can't lie beyond either end.
            // For a plant at (-16, 24) and the corner at (-9.5, 9.5), k is 0.55, the nearest point
            // is about (-16.9, 23.5) and the distance 1.04, so the spot is refused.
            float k = Clamp01(glm::dot(p - a, ab) / glm::dot(ab, ab));
            if (Distance(p, a + ab * k) < 2.4f) return false;
        }
        return true;
    };
    int trees = 0;
    MeshBuilder flowers("FlowerBeds");
    const Color blooms[] = {Color::Hex(0xFF6FA8), Color::Hex(0xFFE45C), Color::Hex(0xB78CFF), Color::Hex(0xFFFFFF)};
    for (float x = -34.f; x <= -12.f; x += 5.5f) {
        for (float z = 12.f; z <= 58.f; z += 5.5f) {
            // The shift is at most 1.4 each way on a grid of 5.5, so neighbours stay at least 2.7
            // apart and everything stays on the lawn.
            Vec3 p{x + jitter(rng), 0.05f, z + jitter(rng)};
            if (!clear(p)) continue;
            if (unit(rng) < 0.28f) {
                for (int f = 0; f < 7; ++f) {
                    Vec3 fp = p + Vec3{jitter(rng) * 0.6f, 0.18f, jitter(rng) * 0.6f};
                    // All the beds go into one mesh, which becomes a single object after the
                    // loops.
                    flowers.AddSphere(fp, 0.24f, 3, 5, blooms[f % 4]);
                }
                continue;
            }
            SceneObject& tree = CreateObject("ParkTree" + std::to_string(trees++), &park);
            tree.transform().SetPosition(p);
            tree.transform().SetRotation(Euler(0.f, unit(rng) * 360.f, 0.f));
            float h = 3.8f + unit(rng) * 2.2f;
            if (unit(rng) < 0.3f) {
                tree.transform().SetLocalScale(Vec3{(h + 1.f) / 6.f});
                AddMesh(tree, kit.pine, plain);
            } else {
                tree.transform().SetLocalScale(Vec3{h / 4.5f});
                AddMesh(tree, kit.roundTrees[static_cast<std::size_t>(trees) % kit.roundTrees.size()], plain);
            }
        }
    }
    SceneObject& flowerObject = CreateObject("Flowers", &park);
    AddMesh(flowerObject, flowers.Build(), plain);
}

Transform& BuildTaxi(SceneObject& root, RouteSpline& route, DemoTown& town) {
    SceneObject& taxi = CreateObject("Taxi", &root);
    taxi.tag = "Player";
    auto plain = Toon("Taxi");
    auto& body = AddMesh(taxi, TaxiBodyMesh(), plain);
    // The colour goes on the body's renderer alone, so the detail and the wheels can share the
    // material without turning yellow.
    Paint(body, Color::Hex(0xFFC81E));
    SceneObject& detail = CreateObject("TaxiDetail", &taxi);
    AddMesh(detail, TaxiDetailMesh(), plain);

    auto& driver = taxi.AddComponent<DemoDriver>();
    std::shared_ptr<Mesh> wheel = WheelMesh();
    std::vector<Vec3> wheelAt = TaxiWheelPositions();
    for (std::size_t i = 0; i < wheelAt.size(); ++i) {
        SceneObject& w = CreateObject("Wheel" + std::to_string(i), &taxi);
        w.transform().SetLocalPosition(wheelAt[i]);
        AddMesh(w, wheel, plain);
        // The driver turns these transforms about their local x axis, so a wheel has to be its own
        // object under the taxi and can't be part of the body mesh.
        driver.wheels.emplace_back(&w.transform());
    }

    // Exhaust puffs, and two streaks behind while speeding.
    SceneObject& exhaust = CreateObject("Exhaust", &taxi);
    exhaust.transform().SetLocalPosition({0.55f, 0.35f, -2.15f});
    exhaust.transform().SetLocalRotation(Euler(0.f, 180.f, 0.f));
    auto& smoke = exhaust.AddComponent<ParticleEffect>();
    smoke.emissionRate = 14.f;
    smoke.startLifetime = 0.9f;
    smoke.startSpeed = 1.2f;
    smoke.startSize = 0.28f;
    smoke.endSizeScale = 2.6f;
    smoke.spreadAngle = 25.f;
    smoke.gravityModifier = -0.08f;
    smoke.startColor = Color{0.92f, 0.92f, 0.95f, 0.5f};
    smoke.endColor = Color{1.f, 1.f, 1.f, 0.f};
    for (float x : {-0.8f, 0.8f}) {
        SceneObject& streak = CreateObject("Streak", &taxi);
        streak.transform().SetLocalPosition({x, 0.55f, -2.1f});
        auto& trail = streak.AddComponent<TrailRenderer>();
        trail.time = 0.45f;
        trail.startWidth = 0.22f;
        trail.endWidth = 0.f;
        trail.startColor = Color{1.f, 1.f, 1.f, 0.6f};
        trail.endColor = Color{1.f, 1.f, 1.f, 0.f};
        // Off until DemoDriver::Update decides that the taxi is speeding.
        trail.emitting = false;
        driver.trails.emplace_back(&trail);
    }

    auto& engineSound = taxi.AddComponent<EngineSoundSynth>();
    engineSound.masterVolume = 0.28f;
    engineSound.SetRPMLimit(6500.f);
    driver.engineSound = &engineSound;

    // The route carries the taxi.
    auto& mover = route.gameObject().AddComponent<RouteMover>();
    mover.spline = &route;
    mover.SetMovedObject(&taxi.transform());
    // The distance starts again after the end of the route, and DemoTown::Update reads that fall
    // as a finished lap.
    mover.overflow = RouteOverflow::Cycle;
    mover.heightOffset = kRoadY;
    mover.distance = 8.f;
    // Has to come after the spline, the moved object, the height and the distance are set, as it
    // puts the taxi at its start before the first frame.
    mover.PlaceObject();
    driver.mover = &mover;

    town.car = &taxi.transform();
    town.driver = &driver;
    town.mover = &mover;
    return taxi.transform();
}

void BuildCoins(SceneObject& root, const RouteSpline& route, DemoTown& town) {
    SceneObject& coins = CreateObject("Coins", &root);
    auto gold = std::make_shared<Material>("Gold", ShaderKind::Toon, Color::White());
    std::shared_ptr<Mesh> mesh = CoinMesh();
    const float length = route.length();
    // Coins lie on the route itself, where the taxi drives. The first is 18 units ahead of its
    // start at 8, and the row stops short of the loop's closing point.
    for (float d = 26.f; d < length - 4.f; d += 9.f) {
        SceneObject& coin = CreateObject("Coin", &coins);
        Vec3 p = route.GetPositionAtDistance(d);
        coin.transform().SetPosition({p.x, 1.1f, p.z});
        AddMesh(coin, mesh, gold);
        town.coins.emplace_back(&coin.transform());
    }
    SceneObject& burst = CreateObject("CoinBurst", &root);
    auto& effect = burst.AddComponent<ParticleEffect>();
    effect.playOnAwake = false;
    effect.looping = false;
    effect.emissionRate = 0.f;
    effect.startLifetime = 0.6f;
    effect.startSpeed = 4.5f;
    effect.startSize = 0.3f;
    effect.endSizeScale = 0.2f;
    effect.spreadAngle = 180.f;
    effect.gravityModifier = 0.7f;
    effect.startColor = Color::Hex(0xFFD54A);
    effect.endColor = Color{1.f, 0.95f, 0.6f, 0.f};
    town.coinBurst = &effect;

    auto& chimes = root.AddComponent<AudioSource>();
    chimes.playOnAwake = false;
    town.chimes = &chimes;
    // A coin: two quick bright notes.
    auto clip = AudioClip::Tone("Coin", 988.f, 0.07f, 0.35f, Waveform::Square);
    // The second note is joined to the end of the first, so one play gives both, 0.23 seconds in
    // all.
    clip->Append(*AudioClip::Tone("Coin2", 1319.f, 0.16f, 0.3f, Waveform::Square));
    town.coinClip = std::move(clip);
}

void BuildVan(SceneObject& root, const RouteSpline& route, DemoTown& town) {
    // Parked on the far side of the top straight, bright red, with the highlight shader.
    SceneObject& van = CreateObject("ParkedVan", &root);
    Vec3 p, t;
    route.GetPositionAndTangent(62.f, p, t);
    // Comes to 3.05 from the route, the middle of the outer pavement.
    Vec3 at = p + RightOf(t) * (kRoadWidth * 0.5f - kLaneOffset + 1.3f);
    van.transform().SetPosition({at.x, kPavementY, at.z});
    van.transform().SetRotation(LookRotation(t));
    auto& r = AddMesh(van, VanBodyMesh(), std::make_shared<Material>("Van", ShaderKind::Highlight, Color::White()));
    Paint(r, Color::Hex(0xE8453C));
    // Keeps the renderer and not the transform, because Update has to write the highlight value
    // into its property block.
    town.van = &r;
}

void BuildPedestrian(SceneObject& root, const RouteSpline& route, DemoTown& town) {
    // Waiting at the zebra crossing on the outer pavement, facing the road.
    Vec3 p, t;
    // The crossing in BuildRoads is centred at 22 and its bars are 3 long, so 20.5 is its near
    // edge. The two numbers have to move together.
    route.GetPositionAndTangent(20.5f, p, t);
    Vec3 right = RightOf(t);
    SceneObject& person = CreateObject("Pedestrian", &root);
    Vec3 at = p + right * (kRoadWidth * 0.5f - kLaneOffset + 1.2f);
    person.transform().SetPosition({at.x, kPavementY, at.z});
    person.transform().SetRotation(LookRotation(-right));
    SceneObject& arm = CreateObject("RightArm", &person);
    arm.transform().SetLocalPosition(PersonShoulder());
    auto& skin = person.AddComponent<SkinnedMeshRenderer>();
    skin.mesh = PersonMesh(Color::Hex(0x3FA7D6), Color::Hex(0x39435C));
    skin.SetMaterial(Toon("Person"));
    // The mesh refers to its bones by their position in this list, so the body has to come first
    // and the arm second.
    skin.bones = {&person.transform(), &arm.transform()};
    // Takes the present pose as the rest pose, so the person, the arm and the bone list must be
    // set up before it. Update later turns the arm away from this pose.
    skin.BindToCurrentPose();
    town.waverArm = &arm.transform();
}

void BuildCamera(SceneObject& root, Transform& taxi) {
    SceneObject& cameraObject = CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.fieldOfView = 50.f;
    camera.nearClipPlane = 0.3f;
    camera.farClipPlane = 400.f;
    cameraObject.AddComponent<CameraBrain>();

    SceneObject& chase = CreateObject("ChaseCamera", &root);
    auto& vcam = chase.AddComponent<VirtualCamera>();
    vcam.priority = 10;
    vcam.fieldOfView = 50.f;
    vcam.SetFollow(&taxi);
    vcam.SetLookAt(&taxi);
    // Sits 17 up and 21 back and looks 13 ahead of the taxi, so the view drops 17 over 34 units,
    // about 27 degrees, and shows more road in front than behind.
    vcam.body.followOffset = {0.f, 17.f, -21.f};
    vcam.aim.aimOffset = {0.f, 0.f, 13.f};
}

}  // namespace

DemoTown& BuildDemo() {
    // A fixed seed gives the same town on each run. Houses and park draw from this one generator
    // in turn, so an extra draw in BuildHouses also changes the park.
    std::mt19937 rng(20261223u);
    BuildEnvironment();
    SceneObject& root = CreateObject("DemoTown");
    // Added before the other builders run, because they write their references straight into it.
    auto& town = root.AddComponent<DemoTown>();
    RouteSpline& route = BuildRoute(root);
    town.route = &route;
    BuildRoads(root, route);
    // Only needed while building: the renderers hold shared pointers to its meshes, so these
    // outlive it.
    Kit kit;
    BuildHouses(root, route, kit, rng);
    BuildPark(root, kit, rng);
    BuildVan(root, route, town);
    BuildCoins(root, route, town);
    BuildPedestrian(root, route, town);
    Transform& taxi = BuildTaxi(root, route, town);
    BuildCamera(root, taxi);

    SceneObject& guide = CreateObject("GuideLine", &root);
    auto& line = guide.AddComponent<LineRenderer>();
    // Has to be the same name as the key set in the block below, or the line would not get its
    // colour from there.
    line.colorProperty = "_drivingLineColor";
    line.startWidth = 0.55f;
    line.endWidth = 0.35f;
    line.SetMaterial(std::make_shared<Material>("GuideLine", ShaderKind::Line, Color::White()));
    MaterialPropertyBlock block;
    block.SetColor("_drivingLineColor", Color{0.3f, 0.95f, 1.f, 0.55f});
    line.SetPropertyBlock(block);
    town.guideLine = &line;

    // Comes last, when the town's references to its objects are already filled in.
    BuildHud(town);
    return town;
}

}  // namespace Tavrix::Content::Demo
