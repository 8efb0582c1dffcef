// Sphere, box and ray queries with layer masks and trigger handling, and collider bounds.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "PhysicsFixture.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::PhysicsTest;

namespace {

using Names = std::vector<std::string>;

// Sorting lets a result be compared without regard to the order in which the query found things.
// Duplicates are kept, so a collider reported twice makes the comparison fail.
Names NamesOf(const std::vector<Collider*>& found) {
    Names out;
    for (Collider* c : found) out.push_back(c->gameObject().name);
    std::sort(out.begin(), out.end());
    return out;
}

// Every test starts with this scene already in the world. Tests that need colliders of their own
// place them well away from it, or limit the query to certain layers, and a new test has to do the
// same or these objects turn up in its results.
class QueryTest : public PhysicsTest {
protected:
    // Along the x axis: a box on layer 0, a ball on layer 3, a trigger box on layer 5, a trigger ball on layer 3;
    // off to the side a ball on the diagonal, and a body whose two colliders sit on layers 0 and 7.
    void SetUp() override {
        BoxAt("Solid0", {0.f, 0.f, 0.f}, Vec3{1.f}, false, 0);
        SphereAt("Solid3", {3.f, 0.f, 0.f}, 0.5f, false, 3);
        BoxAt("Trigger5", {6.f, 0.f, 0.f}, Vec3{1.f}, true, 5);
        SphereAt("Trigger3", {9.f, 0.f, 0.f}, 0.5f, true, 3);
        SphereAt("Diagonal", {-5.f, 0.f, -5.f}, 0.5f, false, 0);
        // The body itself has no collider. Its parts are children, so they stand at world (0, 0,
        // 20) and (2, 0, 20), and each carries its own layer.
        auto& body = Create("Body");
        body.transform().SetLocalPosition({0.f, 0.f, 20.f});
        BodyOn(body, 1.f, true);
        BoxAt("BodyPart0", {0.f, 0.f, 0.f}, Vec3{1.f}, false, 0, &body);
        BoxAt("BodyPart7", {2.f, 0.f, 0.f}, Vec3{1.f}, false, 7, &body);
        StepPhysics();
    }
};

}  // namespace

// Each row of the table holds a ready-made query that yields names, so rays, overlaps and
// yes-or-no checks can all be compared in the same way. An empty list means that nothing was met.
TEST_F(QueryTest, MasksAndTriggerHandlingInEveryQuery) {
    using Q = QueryTriggerInteraction;
    // With radius 5 the sphere reaches from x = -0.5 to 9.5, which takes in all four colliders on
    // the axis. The diagonal ball, about 10.7 away, and the body at z = 20 stay out of reach.
    const Vec3 middle{4.5f, 0.f, 0.f};
    // The long box reaches 8 units each way along its own z axis. Turned, it covers the diagonal
    // ball, whose centre is about 7.1 from the origin; not turned, it runs along the world's z
    // axis and meets only Solid0.
    const Quat towardDiagonal = Euler(0.f, 225.f, 0.f);  // faces (−1, 0, −1)
    // The helpers only build the queries, which run later in the loop. They capture by value
    // because their parameters are gone by then.
    auto ray = [](Vec3 origin, Vec3 dir, float max, LayerMask mask, Q q) {
        return [=]() -> Names {
            RaycastHit hit;
            if (!Physics::Raycast(origin, dir, hit, max, mask, q)) return {};
            return {hit.collider->gameObject().name};
        };
    };
    auto sphere = [](Vec3 c, float r, LayerMask mask, Q q) {
        return [=] { return NamesOf(Physics::OverlapSphere(c, r, mask, q)); };
    };
    auto box = [](Vec3 c, Vec3 half, Quat turn, LayerMask mask, Q q) {
        return [=] { return NamesOf(Physics::OverlapBox(c, half, turn, mask, q)); };
    };
    auto check = [](Vec3 c, float r, LayerMask mask, Q q) {
        return [=]() -> Names { return Physics::CheckSphere(c, r, mask, q) ? Names{"yes"} : Names{}; };
    };
    // The ignored collider is looked up by name when the query runs. Leaving one out must not end
    // the search: around the middle without triggers both Solid0 and Solid3 are met, so passing
    // over Solid3 still answers yes.
    auto checkBut = [](Vec3 c, float r, LayerMask mask, Q q, const char* ignored) {
        return [=]() -> Names {
            const Collider* own = SceneObject::Find(ignored)->GetComponent<Collider>();
            return Physics::CheckSphere(c, r, mask, q, own) ? Names{"yes"} : Names{};
        };
    };
    const LayerMask all = LayerMask::Everything();
    const LayerMask layer3 = LayerMask::FromLayers({3});
    struct Case {
        const char* name;
        std::function<Names()> run;
        Names expected;
    };
    // The layer that counts is the collider's own: the sphere at (1, 0, 20) reaches both parts of
    // the body, yet layer 7 yields only BodyPart7. Rays that start at x = -5 meet the face of
    // Solid0 after 4.5 units, so a length of 4 falls short. A ray that starts inside Solid0 passes
    // over it and reports Solid3.
    const Case cases[] = {
        {"sphere, all layers", sphere(middle, 5.f, all, Q::UseGlobal), {"Solid0", "Solid3", "Trigger3", "Trigger5"}},
        {"sphere, layer 3", sphere(middle, 5.f, layer3, Q::UseGlobal), {"Solid3", "Trigger3"}},
        {"sphere, layer 3, no triggers", sphere(middle, 5.f, layer3, Q::Ignore), {"Solid3"}},
        {"sphere, all layers, no triggers", sphere(middle, 5.f, all, Q::Ignore), {"Solid0", "Solid3"}},
        {"sphere, layers 0 and 5",
         sphere(middle, 5.f, LayerMask::FromLayers({0, 5}), Q::Collide),
         {"Solid0", "Trigger5"}},
        {"sphere, nothing", sphere(middle, 5.f, LayerMask::Nothing(), Q::Collide), {}},
        {"sphere, one part of a body",
         sphere({1.f, 0.f, 20.f}, 1.f, LayerMask::FromLayers({7}), Q::Ignore),
         {"BodyPart7"}},
        {"box turned to the diagonal",
         box({0.f, 0.f, 0.f}, {0.25f, 0.25f, 8.f}, towardDiagonal, all, Q::UseGlobal),
         {"Diagonal", "Solid0"}},
        {"box not turned",
         box({0.f, 0.f, 0.f}, {0.25f, 0.25f, 8.f}, Quat{1.f, 0.f, 0.f, 0.f}, all, Q::UseGlobal),
         {"Solid0"}},
        {"box on the trigger, no triggers",
         box({6.f, 0.f, 0.f}, Vec3{0.2f}, Quat{1.f, 0.f, 0.f, 0.f}, all, Q::Ignore),
         {}},
        {"box on the trigger",
         box({6.f, 0.f, 0.f}, Vec3{0.2f}, Quat{1.f, 0.f, 0.f, 0.f}, all, Q::Collide),
         {"Trigger5"}},
        {"check on the trigger, no triggers", check({6.f, 0.f, 0.f}, 0.2f, all, Q::Ignore), {}},
        {"check on the trigger", check({6.f, 0.f, 0.f}, 0.2f, all, Q::Collide), {"yes"}},
        {"check on layer 3, wrong layer", check({3.f, 0.f, 0.f}, 0.2f, LayerMask::FromLayers({0, 5}), Q::Collide), {}},
        {"check past the only one it meets", checkBut({3.f, 0.f, 0.f}, 0.2f, all, Q::Collide, "Solid3"), {}},
        {"check past one of two it meets", checkBut(middle, 5.f, all, Q::Ignore, "Solid3"), {"yes"}},
        {"check past another", checkBut({3.f, 0.f, 0.f}, 0.2f, all, Q::Collide, "Solid0"), {"yes"}},
        {"ray, all layers", ray({-5.f, 0.f, 0.f}, kRight, Physics::kInfinity, all, Q::UseGlobal), {"Solid0"}},
        {"ray, layer 3", ray({-5.f, 0.f, 0.f}, kRight, Physics::kInfinity, layer3, Q::UseGlobal), {"Solid3"}},
        {"ray, layer 5, no triggers", ray({-5.f, 0.f, 0.f}, kRight, 100.f, LayerMask::FromLayers({5}), Q::Ignore), {}},
        {"ray, layer 5", ray({-5.f, 0.f, 0.f}, kRight, 100.f, LayerMask::FromLayers({5}), Q::Collide), {"Trigger5"}},
        {"ray, too short", ray({-5.f, 0.f, 0.f}, kRight, 4.f, all, Q::UseGlobal), {}},
        {"ray from inside a collider", ray({0.f, 0.f, 0.f}, kRight, 100.f, all, Q::Ignore), {"Solid3"}},
        {"ray, one part of a body",
         ray({-5.f, 0.f, 20.f}, kRight, 100.f, LayerMask::FromLayers({7}), Q::Ignore),
         {"BodyPart7"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;

    // UseGlobal follows the world's setting; an explicit choice does not.
    PhysicsWorld& world = engine().System<PhysicsWorld>();
    // This has to come after the table, whose UseGlobal rows expect triggers to be found.
    world.queriesHitTriggers = false;
    // Leaving out the last argument also follows the world's setting, so Trigger3 drops out here.
    EXPECT_EQ(NamesOf(Physics::OverlapSphere(middle, 5.f, layer3)), Names{"Solid3"});
    EXPECT_EQ(NamesOf(Physics::OverlapSphere(middle, 5.f, layer3, Q::Collide)), (Names{"Solid3", "Trigger3"}));
}

TEST_F(QueryTest, RayHitsReportPointNormalAndDistance) {
    RaycastHit hit;
    // The direction has length 2, yet the distance comes back in world units: from x = -5 to the
    // face at x = -0.5 is 4.5, not 2.25.
    ASSERT_TRUE(Physics::Raycast({-5.f, 0.2f, 0.f}, {2.f, 0.f, 0.f}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.x, -0.5f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0.2f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.f, 1e-3f);
    EXPECT_EQ(hit.transform()->gameObject().name, "Solid0");
    EXPECT_EQ(hit.rigidbody(), nullptr);

    // At x = 2 the ray runs through BodyPart7, which spans 1.5 to 2.5, and clear of BodyPart0. The
    // rigidbody reported is the one on the parent, since the part has none of its own.
    ASSERT_TRUE(Physics::Raycast({2.f, 0.f, 25.f}, {0.f, 0.f, -1.f}, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "BodyPart7");
    EXPECT_EQ(hit.rigidbody(), SceneObject::Find("Body")->GetComponent<Rigidbody>());
    EXPECT_FALSE(Physics::Raycast({0.f, 5.f, 0.f}, Vec3{0.f}, hit)) << "no direction, no hit";
}

// Making a collider puts it in the world at once, but a later move of its transform does not reach
// queries until a sync or a step. Code that moves something and queries it in the same frame has
// to sync in between.
TEST_F(QueryTest, NewCollidersAreFoundAtOnceMovedOnesAfterTheStepOrASync) {
    auto& late = SphereAt("Late", {0.f, 10.f, 0.f}, 0.5f);
    EXPECT_TRUE(Physics::CheckSphere({0.f, 10.f, 0.f}, 0.1f)) << "where it was made";
    late.transform().SetLocalPosition({0.f, 20.f, 0.f});
    EXPECT_TRUE(Physics::CheckSphere({0.f, 10.f, 0.f}, 0.1f)) << "until the world hears of the move";
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::CheckSphere({0.f, 10.f, 0.f}, 0.1f));
    EXPECT_TRUE(Physics::CheckSphere({0.f, 20.f, 0.f}, 0.1f));
    late.transform().SetLocalPosition({0.f, 30.f, 0.f});
    StepPhysics();
    EXPECT_TRUE(Physics::CheckSphere({0.f, 30.f, 0.f}, 0.1f));
    // The ball at y = 30 now reaches up to 32, so the probe at 31.8 lies inside it; with the old
    // radius it ended at 30.5.
    late.GetComponent<SphereCollider>()->radius = 2.f;
    StepPhysics();
    EXPECT_TRUE(Physics::CheckSphere({0.f, 31.8f, 0.f}, 0.1f)) << "a changed size is picked up by the step";

    // A trigger riding on a moving body is where the step left it, before any sync.
    auto& rider = SphereAt("Rider", {50.f, 0.f, 0.f}, 0.5f);
    // Not kinematic and free of gravity, so the step itself moves it: 10 units a second for 0.02
    // seconds is 0.2 a step, hence the limit of 0.15 below.
    BodyOn(rider, 1.f, false, false).SetVelocity({10.f, 0.f, 0.f});
    auto& tag = Create("Tag", &rider);
    tag.transform().SetLocalPosition({0.f, 2.f, 0.f});
    auto& mark = tag.AddComponent<SphereCollider>();
    // Mark and probe together reach 0.1, less than the 0.2 covered in a step, so the old place and
    // the new one cannot both match.
    mark.radius = 0.05f;
    mark.isTrigger = true;
    StepPhysics();
    const Vec3 before = tag.transform().position();
    StepPhysics();
    const Vec3 after = tag.transform().position();
    ASSERT_GT(after.x - before.x, 0.15f);
    EXPECT_TRUE(Physics::CheckSphere(after, 0.05f, LayerMask::Everything(), QueryTriggerInteraction::Collide));
    EXPECT_FALSE(Physics::CheckSphere(before, 0.05f, LayerMask::Everything(), QueryTriggerInteraction::Collide));
}

// The collider's own local transform is never touched; only its ancestors change. Each change must
// carry it to a new place in the world and leave nothing behind at the old one.
TEST_F(QueryTest, CollidersDeepInAChainFollowEveryChangeAboveThem) {
    // The world reads again only the transforms that moved: a change anywhere above a collider must count.
    auto& top = Create("Top");
    top.transform().SetLocalPosition({0.f, 40.f, 0.f});
    auto& middle = Create("Middle", &top);
    middle.transform().SetLocalPosition({2.f, 0.f, 0.f});
    auto& ball = BoxAt("Deep", {1.f, 0.f, 0.f}, Vec3{0.6f}, false, 0, &middle);
    auto& elsewhere = Create("Elsewhere");
    elsewhere.transform().SetLocalPosition({0.f, 60.f, 0.f});
    // The rows build on one another, so their order matters. Moving Elsewhere in the last row
    // carries the box along only because the row before has put Middle under it.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"the top moves",
         [&] {
             top.transform().SetLocalPosition({5.f, 40.f, 5.f});
         }},
        {"the middle turns", [&] { middle.transform().SetLocalRotation(Euler(0.f, 90.f, 0.f)); }},
        {"the top is scaled", [&] { top.transform().SetLocalScale(Vec3{2.f}); }},
        {"the middle moves under another object", [&] { middle.transform().SetParent(&elsewhere.transform(), false); }},
        {"the new top moves",
         [&] {
             elsewhere.transform().SetLocalPosition({-8.f, 60.f, 0.f});
         }},
    };
    StepPhysics();
    for (const auto& [what, change] : changes) {
        const Vec3 before = ball.transform().position();
        ASSERT_TRUE(Physics::CheckSphere(before, 0.05f)) << what;
        change();
        StepPhysics();
        const Vec3 after = ball.transform().position();
        // Makes sure the change really carried the box off; otherwise the two checks below would
        // be looking at nearly the same spot.
        ASSERT_GT(Distance(before, after), 1.f) << what;
        EXPECT_TRUE(Physics::CheckSphere(after, 0.05f)) << what;
        EXPECT_FALSE(Physics::CheckSphere(before, 0.05f)) << what;
    }
}

// The bounds are read straight after the collider is added, with no step in between, so they must
// come from the current transform and fields.
TEST_F(QueryTest, BoundsFollowShapeRotationAndScale) {
    struct Case {
        const char* name;
        std::function<Collider&(SceneObject&)> make;
        Vec3 rotation, scale, expectedExtents;
    };
    // The box becomes 4 by 2 by 2 when scaled, and the quarter turn about y swaps x and z, giving
    // half sizes 1, 1, 2. The capsule's height of 3 includes its round ends, so it reaches 1.5
    // along x. A sphere stays round under uneven scale and takes the largest factor: 0.5 × 3 = 1.5
    // on every axis.
    const Case cases[] = {
        {"box turned and scaled",
         [](SceneObject& o) -> Collider& {
             auto& b = o.AddComponent<BoxCollider>();
             b.size = {2.f, 1.f, 1.f};
             return b;
         },
         {0.f, 90.f, 0.f},
         Vec3{2.f},
         {1.f, 1.f, 2.f}},
        {"capsule along x",
         [](SceneObject& o) -> Collider& {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.direction = 0;
             c.height = 3.f;
             return c;
         },
         Vec3{0.f},
         Vec3{1.f},
         {1.5f, 0.5f, 0.5f}},
        {"sphere stretched",
         [](SceneObject& o) -> Collider& { return o.AddComponent<SphereCollider>(); },
         Vec3{0.f},
         {1.f, 3.f, 1.f},
         Vec3{1.5f}},
    };
    for (const Case& c : cases) {
        auto& o = Create(c.name);
        o.transform().SetLocalPosition({1.f, 2.f, 3.f});
        o.transform().SetLocalEulerAngles(c.rotation);
        o.transform().SetLocalScale(c.scale);
        Bounds b = c.make(o).bounds();
        EXPECT_NEAR(b.center.x, 1.f, 1e-4f) << c.name;
        EXPECT_NEAR(b.extents.x, c.expectedExtents.x, 1e-4f) << c.name;
        EXPECT_NEAR(b.extents.y, c.expectedExtents.y, 1e-4f) << c.name;
        EXPECT_NEAR(b.extents.z, c.expectedExtents.z, 1e-4f) << c.name;
    }
}

TEST_F(QueryTest, OverlapsCountTouchingAndNothingAHairApart) {
    // The box Solid0 spans −0.5 … 0.5; the ball Solid3 sits at x 3 with radius 0.5.
    struct Case {
        const char* name;
        Vec3 center;
        float radius;
        bool found;
    };
    // The corner rows tell the exact shape from its bounding box. The corner lies at (0.5, 0.5):
    // from 0.85 it is 0.35 × √2 ≈ 0.495 away, beyond the radius of 0.45, while from 0.8 it is
    // about 0.424 and within it. The bounding boxes overlap in both rows.
    const Case cases[] = {
        {"touching the box's face", {1.f, 0.f, 0.f}, 0.5f, true},
        {"a hair off the box's face", {1.01f, 0.f, 0.f}, 0.5f, false},
        {"inside the box", {0.1f, 0.f, 0.f}, 0.1f, true},
        {"near the box's corner, outside it", {0.85f, 0.85f, 0.f}, 0.45f, false},
        {"over the box's corner", {0.8f, 0.8f, 0.f}, 0.45f, true},
        {"touching the ball", {2.f, 0.f, 0.f}, 0.5f, true},
        {"a hair off the ball", {1.99f, 0.f, 0.f}, 0.5f, false},
    };
    for (const Case& c : cases) {
        const Names found = NamesOf(
            Physics::OverlapSphere(c.center, c.radius, LayerMask::FromLayers({0, 3}), QueryTriggerInteraction::Ignore));
        EXPECT_EQ(!found.empty(), c.found) << c.name;
    }
}

TEST_F(QueryTest, ACarPlacedFurtherEachStepIsFoundWhereItIsAndNotAheadOfIt) {
    // Moved by its transform as the crossing traffic is, a little each step; the broad phase keeps its box a step or
    // more ahead, so only the exact test may decide.
    auto& car = BoxAt("Car", {-30.f, 0.f, 40.f}, {2.f, 1.f, 4.f}, false, 3);
    BodyOn(car, 1.f, true);
    StepPhysics();
    for (int i = 1; i <= 40; ++i) {
        // The car covers 0.3 a step, from x = -29.7 to -18. Its side is at x + 1, so the first
        // probe overlaps it by 0.05 and the second stays 0.1 clear. A shape one step behind would
        // end at x + 0.7 and fail the first check.
        const float x = -30.f + 0.3f * static_cast<float>(i);
        car.transform().SetLocalPosition({x, 0.f, 40.f});
        StepPhysics();
        const LayerMask cars = LayerMask::FromLayers({3});
        ASSERT_TRUE(Physics::CheckSphere({x + 1.05f, 0.f, 40.f}, 0.1f, cars)) << "at its side, step " << i;
        ASSERT_FALSE(Physics::CheckSphere({x + 1.2f, 0.f, 40.f}, 0.1f, cars)) << "just ahead of it, step " << i;
        // The car reaches 2 along z and the probe begins at 2.1, again 0.1 clear.
        ASSERT_FALSE(Physics::CheckSphere({x + 0.3f, 0.f, 40.f + 2.2f}, 0.1f, cars)) << "just beside it, step " << i;
        ASSERT_FALSE(Physics::CheckSphere({x - 0.3f, 0.f, 40.f}, 0.1f, LayerMask::FromLayers({0})))
            << "another layer, step " << i;
    }
}

// Colliders are changed through plain fields or through the object's scale, while their position
// stays put. The step has to notice this without a move to prompt it.
TEST_F(QueryTest, FieldsChangedOnAColliderThatStandsStillAreReadAtTheNextStep) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> change;
        Vec3 probe;  // from the object
        bool before, after;
    };
    // Each probe lies where only one of the two states covers it. The box starts with a half size
    // of 0.5; grown to 4 wide it reaches 2 and covers 1.9, shrunk to 0.2 it reaches 0.1 and leaves
    // 0.4 free. Making it a trigger hides it because the checks ignore triggers.
    const Case cases[] = {
        {"a box grown", [](SceneObject& o) { o.GetComponent<BoxCollider>()->size = {4.f, 1.f, 1.f}; },
         {1.9f, 0.f, 0.f}, false, true},
        {"a box shrunk", [](SceneObject& o) { o.GetComponent<BoxCollider>()->size = {0.2f, 1.f, 1.f}; },
         {0.4f, 0.f, 0.f}, true, false},
        {"made a trigger", [](SceneObject& o) { o.GetComponent<BoxCollider>()->isTrigger = true; },
         {0.f, 0.f, 0.f}, true, false},
        {"its object scaled", [](SceneObject& o) { o.transform().SetLocalScale({3.f, 1.f, 1.f}); },
         {1.4f, 0.f, 0.f}, false, true},
        {"its centre moved", [](SceneObject& o) { o.GetComponent<BoxCollider>()->center = {2.f, 0.f, 0.f}; },
         {2.f, 0.f, 0.f}, false, true},
    };
    float z = 60.f;
    for (const Case& c : cases) {
        // Every case runs once as a static collider and once on a kinematic body.
        for (bool onBody : {false, true}) {
            // Each run gets a place of its own, 10 units on, because the objects of earlier runs
            // stay in the world.
            z += 10.f;
            auto& o = BoxAt(c.name, {0.f, 0.f, z}, Vec3{1.f});
            if (onBody) BodyOn(o, 1.f, true);
            // Two steps without any change let the object come to stand still before its field is
            // altered.
            StepPhysics(2);
            const Vec3 probe = Vec3{0.f, 0.f, z} + c.probe;
            EXPECT_EQ(Physics::CheckSphere(probe, 0.05f, LayerMask::Everything(), QueryTriggerInteraction::Ignore),
                      c.before)
                << c.name << (onBody ? " on a body" : "");
            c.change(o);
            StepPhysics();
            EXPECT_EQ(Physics::CheckSphere(probe, 0.05f, LayerMask::Everything(), QueryTriggerInteraction::Ignore),
                      c.after)
                << c.name << (onBody ? " on a body" : "");
        }
    }
}

TEST_F(QueryTest, ATownStandingStillIsFoundAfterManyStepsAndWhatLeftIsNot) {
    std::vector<SceneObject*> houses;
    for (int i = 0; i < 150; ++i) {
        // Fifteen houses to a row, both ways 4 apart and 2 wide, which leaves gaps of 2. House 77
        // has column 77 % 15 = 2 and row 77 / 15 = 5, so it stands at x = 8, z = 120. The division
        // must stay between integers to give whole rows.
        const float x = static_cast<float>(i % 15) * 4.f, z = 100.f + static_cast<float>(i / 15) * 4.f;
        houses.push_back(&BoxAt("House" + std::to_string(i), {x, 0.f, z}, Vec3{2.f}));
    }
    StepPhysics(200);  // the broad phase rebuilds its tree of what stands still now and then
    // Switched off, not destroyed, so the pointer stays valid and its position can still be read
    // in the loop below.
    houses[77]->SetActive(false);
    StepPhysics(70);
    for (int i = 0; i < 150; ++i) {
        const Vec3 at = houses[static_cast<std::size_t>(i)]->transform().position();
        // The probe sits on the house's own face, and the next house along begins 2 units further
        // on, so a hit can only come from the house asked about.
        EXPECT_EQ(Physics::CheckSphere(at + Vec3{1.f, 0.f, 0.f}, 0.1f), i != 77) << i;
    }
}

TEST_F(QueryTest, AFewCollidersOnTheirOwnLayersAreFoundThroughEveryChange) {
    // Among many colliders of other layers, the few on the layers a query asks for are searched on their own: they
    // must be found as soon as made, where they moved after a step or a sync, never once gone, and a body with
    // parts on two of the layers asked for once per part.
    for (int i = 0; i < 40; ++i) BoxAt("Filler" + std::to_string(i), {100.f + 3.f * i, 0.f, 0.f}, Vec3{1.f});
    const LayerMask few = LayerMask::FromLayers({11, 12});
    // The names come back sorted but not thinned out, so a body's part that was reported twice
    // would show.
    auto found = [&](Vec3 at) {
        return NamesOf(Physics::OverlapSphere(at, 0.5f, few, QueryTriggerInteraction::Collide));
    };

    EXPECT_EQ(found({0.f, 40.f, 0.f}), Names{}) << "nothing there yet";
    auto& walker = SphereAt("Walker", {0.f, 40.f, 0.f}, 0.5f, false, 11);
    EXPECT_EQ(found({0.f, 40.f, 0.f}), Names{"Walker"}) << "where it was made";
    walker.transform().SetLocalPosition({5.f, 40.f, 0.f});
    EXPECT_EQ(found({0.f, 40.f, 0.f}), Names{"Walker"}) << "until the world hears of the move";
    StepPhysics();
    EXPECT_EQ(found({0.f, 40.f, 0.f}), Names{});
    EXPECT_EQ(found({5.f, 40.f, 0.f}), Names{"Walker"});
    walker.transform().SetLocalPosition({8.f, 40.f, 0.f});
    Physics::SyncTransforms();
    EXPECT_EQ(found({8.f, 40.f, 0.f}), Names{"Walker"}) << "after a sync";

    auto& car = Create("Car");
    car.transform().SetLocalPosition({0.f, 60.f, 0.f});
    BodyOn(car, 1.f, true);
    BoxAt("CarBody", {0.f, 0.f, 0.f}, Vec3{1.f}, false, 11, &car);
    BoxAt("CarRoof", {0.f, 0.5f, 0.f}, Vec3{1.f}, false, 12, &car);
    // The mirror belongs to the same body, but its layer is not among those asked for, so it must
    // stay out of the results.
    BoxAt("CarMirror", {0.f, 0.f, 0.6f}, Vec3{0.2f}, false, 0, &car);
    // The point at y = 60.2 lies inside both boxes: the body spans 59.5 to 60.5 and the roof 60 to
    // 61. No step has run since they were made.
    EXPECT_EQ(found({0.f, 60.2f, 0.f}), (Names{"CarBody", "CarRoof"})) << "one body on two of the layers";
    car.transform().SetLocalPosition({0.f, 70.f, 0.f});
    StepPhysics();
    EXPECT_EQ(found({0.f, 70.2f, 0.f}), (Names{"CarBody", "CarRoof"})) << "a kinematic body placed by the step";

    // Switching a collider off or on takes effect for queries at once, without a step or a sync.
    walker.GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_EQ(found({8.f, 40.f, 0.f}), Names{}) << "switched off";
    walker.GetComponent<SphereCollider>()->SetEnabled(true);
    EXPECT_EQ(found({8.f, 40.f, 0.f}), Names{"Walker"}) << "switched on again";
    Destroy(&car);
    // Destruction waits for the end of the frame, so a frame has to pass before the check.
    StepPhysics();
    EXPECT_EQ(found({0.f, 70.2f, 0.f}), Names{}) << "destroyed";
}

TEST_F(QueryTest, CollidersOfAFewLayersPassingOneAnotherAreFoundWhereverTheyAreInTheOrderTheyWereMade) {
    // The colliders of the layers asked for are searched by where their boxes begin along x; as they pass one
    // another that order changes from step to step, and a long wall that begins far to the left still reaches a
    // query at its right end. What is found, and in which order, must not depend on any of it.
    for (int i = 0; i < 40; ++i) BoxAt("Filler" + std::to_string(i), {100.f + 3.f * i, 0.f, 0.f}, Vec3{1.f});
    const LayerMask layer = LayerMask::FromLayers({11});
    BoxAt("Wall", {-50.f, 80.f, 0.f}, {120.f, 1.f, 1.f}, false, 11);  // from x = -110 to 10
    constexpr int kWalkers = 12;
    std::vector<SceneObject*> walkers;
    // Even walkers go right and odd ones left by 1.5 a step. Walkers 0 and 1 start at 0 and 2 and
    // after one step stand at 1.5 and 0.5, so neighbours have already changed places.
    auto walkerX = [](int i, int step) { return 2.f * i + (i % 2 == 0 ? 1.5f : -1.5f) * step; };
    // The wall was made first and the walkers follow by number; the expected lists below are built
    // in that same order.
    for (int i = 0; i < kWalkers; ++i)
        walkers.push_back(&SphereAt("Walker" + std::to_string(i), {walkerX(i, 0), 80.f, 0.f}, 0.5f, false, 11));

    for (int step = 0; step < 6; ++step) {
        for (int i = 0; i < kWalkers; ++i)
            walkers[static_cast<std::size_t>(i)]->transform().SetLocalPosition({walkerX(i, step), 80.f, 0.f});
        StepPhysics();
        // Probes between the half units the walkers stand on: never just touching.
        for (float x = -12.75f; x < 35.f; x += 0.5f) {
            Names expected;
            // The wall ends at x = 10 and the probe has a radius of 0.5: at 10.25 it still reaches
            // the wall, at 10.75 no longer. The wall's left end lies far beyond the first probe
            // and needs no test.
            if (x - 0.5f <= 10.f) expected.push_back("Wall");
            for (int i = 0; i < kWalkers; ++i) {
                // Two radii of 0.5 meet at a distance of 1. Probes sit a quarter unit off the
                // walkers' positions, so the nearest distances that occur are 0.75 and 1.25, and
                // rounding cannot tip the result.
                if (std::fabs(x - walkerX(i, step)) <= 1.f) expected.push_back("Walker" + std::to_string(i));
            }
            Names found;
            // The names are taken as the query returns them, without the sorting of NamesOf,
            // because the order is part of what is tested.
            for (Collider* c : Physics::OverlapSphere({x, 80.f, 0.f}, 0.5f, layer)) found.push_back(c->gameObject().name);
            EXPECT_EQ(found, expected) << "step " << step << ", x " << x;
            // The yes-or-no check must agree with the full list at every probe, including those
            // past the last walker where nothing is met.
            EXPECT_EQ(Physics::CheckSphere({x, 80.f, 0.f}, 0.5f, layer), !expected.empty()) << "step " << step;
        }
    }
}
