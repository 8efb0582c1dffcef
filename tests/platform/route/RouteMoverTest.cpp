// The route mover as the car uses it: moved by physics steps only, easing close objects and placing far ones,
// turning toward the route, clamping or cycling at the end.
#include <gtest/gtest.h>

#include "platform/route/RouteMover.h"
#include "platform/route/RouteSpline.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;

namespace {

class RouteMoverTest : public Tavrix::Testing::TestWorld {
protected:
    RouteMoverTest() {
        route = &Create("route");
        spline = &route->AddComponent<RouteSpline>();
        spline->controlPoints = {{0, 0, 0}, {0, 0, 100}};
        mover = &route->AddComponent<RouteMover>();
        car = &Create("car");
        mover->SetMovedObject(&car->transform());
    }

    SceneObject* route = nullptr;
    RouteSpline* spline = nullptr;
    RouteMover* mover = nullptr;
    SceneObject* car = nullptr;
};

// Counts fixed steps so a test can tell frames with one from frames without.
class StepProbe : public ComponentOf<StepProbe> {
public:
    int steps = 0;

protected:
    void FixedUpdate() override { ++steps; }
};

}  // namespace

TEST_F(RouteMoverTest, MovesOnlyInPhysicsSteps) {
    auto& probe = Create("probe").AddComponent<StepProbe>();
    Step(1);  // wake everything; Start runs
    mover->speed = 10.f;
    float lastDistance = mover->distance;
    Vec3 lastPosition = car->transform().position();
    int lastSteps = probe.steps;
    const int firstSteps = probe.steps;
    int framesWithoutStep = 0, framesWithStep = 0;
    for (int i = 0; i < 40; ++i) {
        Step(1, 0.007f);  // shorter than a physics step: some frames have none
        if (probe.steps == lastSteps) {
            ++framesWithoutStep;
            EXPECT_EQ(mover->distance, lastDistance) << "frame " << i;
            EXPECT_EQ(car->transform().position(), lastPosition) << "frame " << i;
        } else {
            ++framesWithStep;
            EXPECT_NEAR(mover->distance - lastDistance, 10.f * 0.02f * static_cast<float>(probe.steps - lastSteps),
                        1e-4f);
        }
        lastDistance = mover->distance;
        lastPosition = car->transform().position();
        lastSteps = probe.steps;
    }
    EXPECT_GT(framesWithoutStep, 10);
    EXPECT_GT(framesWithStep, 10);
    EXPECT_NEAR(mover->distance, 10.f * 0.02f * static_cast<float>(probe.steps - firstSteps), 1e-3f);
}

TEST_F(RouteMoverTest, EasesCloseObjectsAndPlacesFarOnes) {
    struct Case {
        float gap;
        bool eased;
    };
    const Case cases[] = {{0.5f, true}, {3.f, true}, {4.99f, true}, {5.0f, false}, {20.f, false}};
    Step(1);
    for (const auto& c : cases) {
        mover->distance = 50.f;
        mover->heightOffset = 0.6f;
        const Vec3 target{0, 0.6f, 50};
        car->transform().SetPosition(target + Vec3{c.gap, 0, 0});
        mover->Step(0.02f);
        Vec3 p = car->transform().position();
        if (c.eased) {
            // 12 × 0.02 = 24 % of the way there.
            EXPECT_NEAR(p.x, c.gap * (1.f - 0.24f), 1e-4f) << "gap " << c.gap;
            EXPECT_NEAR(p.y, 0.6f, 1e-5f);
        } else {
            EXPECT_NEAR(Distance(p, target), 0.f, 1e-5f) << "gap " << c.gap;
        }
    }
}

TEST_F(RouteMoverTest, TurnsTowardTheTangentBySmoothingTimesStep) {
    spline->controlPoints = {{0, 0, 0}, {100, 0, 0}};  // runs along +X
    Step(1);
    for (float smoothing : {15.f, 30.f}) {
        mover->rotationSmoothing = smoothing;
        car->transform().SetRotation(Quat{1, 0, 0, 0});  // facing +Z, 90° off
        mover->Step(0.02f);
        float k = smoothing * 0.02f;
        EXPECT_NEAR(Angle(car->transform().forward(), Vec3(1, 0, 0)), 90.f * (1.f - k), 0.05f) << smoothing;
        EXPECT_NEAR(car->transform().up().y, 1.f, 1e-4f) << "turns about world up";
    }
    for (int i = 0; i < 100; ++i) mover->Step(0.02f);
    EXPECT_NEAR(Angle(car->transform().forward(), Vec3(1, 0, 0)), 0.f, 0.05f);
}

TEST_F(RouteMoverTest, ClampsAtTheEndsOrCyclesAround) {
    Step(1);
    mover->overflow = RouteOverflow::Clamp;
    mover->distance = 99.9f;
    mover->speed = 10.f;
    mover->Step(0.02f);
    EXPECT_FLOAT_EQ(mover->distance, 100.f);
    mover->speed = -10.f;
    mover->distance = 0.1f;
    mover->Step(0.02f);
    EXPECT_FLOAT_EQ(mover->distance, 0.f);

    mover->overflow = RouteOverflow::Cycle;
    car->transform().SetPosition({0, 0, 99.9f});
    mover->distance = 99.9f;
    mover->speed = 10.f;
    mover->Step(0.02f);
    EXPECT_NEAR(mover->distance, 0.1f, 1e-4f);
    EXPECT_NEAR(Distance(car->transform().position(), Vec3(0, 0, 0.1f)), 0.f, 1e-4f)
        << "the jump back to the start is placed, not eased";
    mover->speed = -10.f;
    mover->Step(0.02f);
    EXPECT_NEAR(mover->distance, 99.9f, 1e-3f);

    // Written distances beyond the route read back within it.
    mover->overflow = RouteOverflow::Clamp;
    mover->distance = 130.f;
    EXPECT_NEAR(Distance(mover->position(), Vec3(0, 0, 100)), 0.f, 1e-4f);
}

TEST_F(RouteMoverTest, DisabledOrDetachedMoversLeaveThingsAlone) {
    Step(1);
    mover->speed = 10.f;
    mover->SetEnabled(false);
    RunSeconds(0.5f);
    EXPECT_EQ(mover->distance, 0.f);

    mover->SetEnabled(true);
    route->SetActive(false);
    RunSeconds(0.5f);
    EXPECT_EQ(mover->distance, 0.f) << "an inactive route object moves nothing";

    route->SetActive(true);
    RunSeconds(0.5f);
    EXPECT_NEAR(mover->distance, 5.f, 0.21f);

    // The car crashed: the mover goes on, the car stays where it was left.
    Vec3 left = car->transform().position();
    mover->ClearMovedObject();
    RunSeconds(0.5f);
    EXPECT_NEAR(mover->distance, 10.f, 0.41f);
    EXPECT_EQ(car->transform().position(), left);
}

TEST_F(RouteMoverTest, PlaceObjectPutsItOnTheRouteAtOnce) {
    spline->controlPoints = {{0, 0, 0}, {0, 0, 10}, {20, 0, 10}};
    mover->distance = 15.f;
    mover->heightOffset = 0.5f;
    mover->PlaceObject();
    EXPECT_NEAR(Distance(car->transform().position(), mover->position() + Vec3(0, 0.5f, 0)), 0.f, 1e-5f);
    EXPECT_NEAR(Angle(car->transform().forward(), mover->tangent()), 0.f, 0.05f);
}

TEST_F(RouteMoverTest, CopiesOfARouteTemplateMoveTheirOwnObject) {
    ObjectTemplate& tmpl = engine().resources().CreateTemplate("Traffic");
    SceneObject& root = tmpl.root();
    SceneObject& path = root.AddChild("route");
    auto& s = path.AddComponent<RouteSpline>();
    s.controlPoints = {{0, 0, 0}, {0, 0, 30}};
    auto& m = path.AddComponent<RouteMover>();
    SceneObject& model = root.AddChild("model");
    m.SetMovedObject(&model.transform());
    m.speed = 5.f;

    SceneObject& a = Instantiate(tmpl);
    SceneObject& b = Instantiate(tmpl);
    b.transform().SetLocalPosition({50, 0, 0});
    RunSeconds(1.f);
    auto* ma = a.transform().GetChild(0)->gameObject().GetComponent<RouteMover>();
    ASSERT_NE(ma, nullptr);
    EXPECT_EQ(ma->GetMovedObject(), a.transform().GetChild(1));
    EXPECT_GT(a.transform().GetChild(1)->position().z, 3.f);
    EXPECT_GT(b.transform().GetChild(1)->position().x, 49.f) << "each copy rides its own route";
    EXPECT_EQ(model.transform().position(), Vec3(0.f)) << "the template is never moved";
}

// A step remembers where it was (the route piece, the last tangent, a pose it has come to rest in). Whatever the
// writers do between steps, the object must stand where a mover with no memory would put it.
TEST_F(RouteMoverTest, WhateverHappensBetweenStepsTheObjectStandsWhereTheRouteSays) {
    spline->controlPoints = {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 40}, {0, 0, 40}};
    spline->cornerRadius = 3.f;
    mover->CalculateTangentsFromPositions();
    mover->overflow = RouteOverflow::Cycle;
    mover->easingRange = 0.f;                      // placed on the target at once
    mover->rotationSmoothing = 1e6f;               // turned onto the tangent at once
    SceneObject& reference = Create("reference");  // the same route, evaluated afresh each time
    auto& fresh = reference.AddComponent<RouteSpline>();
    fresh.tangentsFromPositions = true;
    Step(1);
    const float length = spline->length();
    auto expectOnRoute = [&](const char* what) {
        fresh.controlPoints = spline->controlPoints;
        fresh.cornerRadius = spline->cornerRadius;
        reference.transform().SetLocalPositionAndRotation(route->transform().localPosition(),
                                                          route->transform().localRotation());
        Vec3 point, dir;
        fresh.GetPositionAndTangent(mover->distance, point, dir);
        EXPECT_NEAR(Distance(car->transform().position(), point), 0.f, 1e-4f) << what;
        EXPECT_NEAR(Angle(car->transform().forward(), dir), 0.f, 0.05f) << what;
    };
    struct Case {
        const char* what;
        float distance;
    };
    // Forward along a run, across corners, backwards, far jumps, other laps either way.
    const Case cases[] = {{"a run", 5.f},
                          {"further on", 6.f},
                          {"on a corner", 20.5f},
                          {"back a run", 3.f},
                          {"the far end", length - 1.f},
                          {"a lap on", length + 21.f},
                          {"laps back", -2.f * length + 7.f},
                          {"the start", 0.f}};
    for (const Case& c : cases) {
        mover->distance = c.distance;
        mover->Step(0.02f);
        expectOnRoute(c.what);
    }

    // At rest, then disturbed: by someone moving the object, by the route being edited, by the route object moving.
    mover->distance = 10.f;
    for (int i = 0; i < 5; ++i) mover->Step(0.02f);
    expectOnRoute("at rest");
    car->transform().SetPosition({50, 0, 50});
    mover->Step(0.02f);
    expectOnRoute("put back after someone moved it");
    spline->controlPoints[1] = {0, 0, 30};
    mover->Step(0.02f);
    expectOnRoute("after the route was edited");
    route->transform().SetLocalPosition({5, 0, 0});
    mover->Step(0.02f);
    expectOnRoute("after the route object moved");
    route->transform().SetLocalRotation(Euler(0.f, 90.f, 0.f));
    mover->Step(0.02f);
    expectOnRoute("after the route object turned");
}
