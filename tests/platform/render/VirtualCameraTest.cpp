// The virtual-camera rig: which camera is live, the blend to it, and the body, aim and orbital stages.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/VirtualCamera.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;

namespace {

class VirtualCameraTest : public Tavrix::Testing::TestWorld {
protected:
    VirtualCameraTest() {
        SceneObject& o = Create("Camera");
        o.tag = "MainCamera";
        camera = &o.AddComponent<Camera>();
        brain = &o.AddComponent<CameraBrain>();
    }
    VirtualCamera& MakeShot(const std::string& name, const Vec3& position, int priority) {
        SceneObject& o = Create(name);
        o.transform().SetLocalPosition(position);
        auto& vc = o.AddComponent<VirtualCamera>();
        vc.priority = priority;
        return vc;
    }
    Vec3 CameraPosition() const { return camera->transform().position(); }

    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

}  // namespace

TEST_F(VirtualCameraTest, LiveCameraIsTheHighestPriorityThenTheMostRecentlyEnabled) {
    struct Case {
        const char* name;
        int priorities[3];
        bool enabled[3];
        int reEnable;  // index enabled again last, or −1
        int expected;  // index of the live camera, or −1
    };
    const Case cases[] = {
        {"highest wins", {10, 12, 11}, {true, true, true}, -1, 1},
        {"a tie goes to the later one", {10, 10, 9}, {true, true, true}, -1, 1},
        {"re-enabling makes it the latest", {10, 10, 9}, {true, true, true}, 0, 0},
        {"disabled ones do not count", {10, 12, 11}, {true, false, true}, -1, 2},
        {"none enabled", {10, 12, 11}, {false, false, false}, -1, -1},
    };
    for (const auto& c : cases) {
        VirtualCamera* cams[3];
        for (int i = 0; i < 3; ++i)
            cams[i] = &MakeShot(c.name, Vec3{static_cast<float>(i) * 10.f, 0, 0}, c.priorities[i]);
        for (int i = 0; i < 3; ++i) cams[i]->SetEnabled(c.enabled[i]);
        if (c.reEnable >= 0) {
            cams[c.reEnable]->SetEnabled(false);
            cams[c.reEnable]->SetEnabled(true);
        }
        VirtualCamera* live = engine().System<CameraSystem>().ChooseLive();
        EXPECT_EQ(live, c.expected < 0 ? nullptr : cams[c.expected]) << c.name;
        for (auto* cam : cams) DestroyImmediate(&cam->gameObject());
    }
}

TEST_F(VirtualCameraTest, SwitchingBlendsHalfWayAtMidBlendWithEasing) {
    VirtualCamera& chase = MakeShot("chase", {0, 0, 0}, 10);
    VirtualCamera& carCam = MakeShot("carCam", {10, 0, 0}, 9);
    Step(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &chase);
    EXPECT_EQ(CameraPosition(), Vec3(0, 0, 0)) << "the first live camera is cut to";
    EXPECT_FALSE(brain->IsBlending());

    carCam.priority = chase.priority + 1;  // the car camera becomes live, as at the end of a level
    Step(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &carCam);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(CameraPosition().x, 0.f, 1e-4f) << "the blend starts where the camera was";

    const float frame = 1.f / 60.f;
    Step(7);  // 7 frames ≈ 0.117 s: a quarter of the way in time, but less in distance (ease in)
    float t = 7.f * frame / 0.5f;
    EXPECT_NEAR(CameraPosition().x, 10.f * t * t * (3.f - 2.f * t), 1e-3f);
    EXPECT_LT(CameraPosition().x, 10.f * t);

    Step(8);  // 15 frames = 0.25 s: half-way
    EXPECT_NEAR(CameraPosition().x, 5.f, 1e-3f);
    Step(15);  // 0.5 s
    EXPECT_NEAR(CameraPosition().x, 10.f, 1e-3f);
    Step(1);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(CameraPosition(), Vec3(10, 0, 0));
}

TEST_F(VirtualCameraTest, ABlendFollowsAMovingOutgoingCameraAndRestartsWhenInterrupted) {
    VirtualCamera& a = MakeShot("a", {0, 0, 0}, 10);
    VirtualCamera& b = MakeShot("b", {10, 0, 0}, 5);
    VirtualCamera& c = MakeShot("c", {0, 0, 20}, 1);
    Step(1);
    b.priority = 20;
    Step(1);
    a.transform().SetLocalPosition({0, 4, 0});  // the outgoing shot moves during the blend
    Step(15);
    EXPECT_NEAR(CameraPosition().y, 2.f, 1e-3f);
    EXPECT_NEAR(CameraPosition().x, 5.f, 1e-3f);

    c.priority = 30;  // a new switch mid-blend: from where the camera is now
    Step(1);
    Vec3 start = CameraPosition();
    EXPECT_NEAR(Distance(start, Vec3(5, 2, 0)), 0.f, 0.05f);
    Step(30);
    EXPECT_NEAR(Distance(CameraPosition(), Vec3(0, 0, 20)), 0.f, 1e-3f);
}

TEST_F(VirtualCameraTest, BodyFollowsWithTheTargetsHeadingAndAimLooksAheadOfIt) {
    SceneObject& lookAhead = Create("brakeTransform");
    lookAhead.transform().SetPositionAndRotation({100, 0, 50}, Euler(0, 90, 0));  // facing +X
    VirtualCamera& vc = MakeShot("chase", {0, 0, 0}, 10);
    vc.SetFollow(&lookAhead.transform());
    vc.SetLookAt(&lookAhead.transform());
    vc.body.followOffset = {0, 11, -8.5f};
    vc.aim.aimOffset = {0, 0, 4};
    Step(1);
    // Behind a car facing +X is −X.
    EXPECT_NEAR(Distance(CameraPosition(), Vec3(91.5f, 11, 50)), 0.f, 1e-3f);
    Vec3 aimPoint{104, 0, 50};
    EXPECT_NEAR(Angle(camera->transform().forward(), aimPoint - CameraPosition()), 0.f, 0.05f);

    // Pitching the target does not tilt the offset with the default binding; it does with LockToTarget.
    lookAhead.transform().SetRotation(Euler(-30, 90, 0));
    Step(1);
    EXPECT_NEAR(CameraPosition().y, 11.f, 1e-3f);
    vc.body.bindingMode = CameraBinding::LockToTarget;
    Step(1);
    EXPECT_GT(std::fabs(CameraPosition().y - 11.f), 1.f);

    // Losing focus: the shot stays where it last was.
    vc.body.bindingMode = CameraBinding::LockToTargetWithWorldUp;
    lookAhead.transform().SetRotation(Euler(0, 90, 0));
    Step(1);
    Vec3 before = CameraPosition();
    vc.SetFollow(nullptr);
    vc.SetLookAt(nullptr);
    lookAhead.transform().SetLocalPosition({300, 0, 0});
    Step(3);
    EXPECT_EQ(CameraPosition(), before);
}

TEST_F(VirtualCameraTest, OrbitalStageTurnsTheOffsetByItsHorizontalValue) {
    SceneObject& target = Create("garageTarget");
    target.transform().SetLocalPosition({0, 500, 0});
    VirtualCamera& garage = MakeShot("CameraGarage", {0, 500, 0}, 100);
    garage.SetFollow(&target.transform());
    garage.SetLookAt(&target.transform());
    garage.body.followOffset = {0, 2, -8};
    garage.body.bindingMode = CameraBinding::World;
    EXPECT_EQ(garage.GetOrbital(), nullptr);
    garage.orbital.enabled = true;
    ASSERT_NE(garage.GetOrbital(), nullptr);
    for (float value : {0.f, 90.f, 144.f, -90.f}) {
        garage.GetOrbital()->horizontalValue = value;
        Step(1);
        Vec3 expected = Vec3{0, 500, 0} + AngleAxis(value, kUp) * Vec3{0, 2, -8};
        EXPECT_NEAR(Distance(CameraPosition(), expected), 0.f, 1e-3f) << value;
    }
    garage.orbital.horizontalValue = 144.f + 360.f * 3.f;  // turned on for a long time
    Step(1);
    EXPECT_NEAR(garage.orbital.horizontalValue, 144.f, 1e-2f);
}

TEST_F(VirtualCameraTest, DestroyingTheLiveCameraHandsOverToTheNext) {
    VirtualCamera& level = MakeShot("level", {0, 0, 0}, 10);
    VirtualCamera& carCam = MakeShot("CarCamera", {10, 0, 0}, 11);
    Step(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &carCam);
    Destroy(&carCam.gameObject());
    Step(1);
    Step(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &level);
    RunSeconds(0.6f);
    EXPECT_EQ(CameraPosition(), Vec3(0, 0, 0));
}

TEST_F(VirtualCameraTest, AfterACutTheNextLiveCameraIsShownAtOnce) {
    // A rebuilt level: the old camera goes with its world, and the new one must not be reached by a sweep.
    VirtualCamera& old = MakeShot("old", {0, 0, 0}, 10);
    Step(1);
    ASSERT_EQ(CameraPosition(), Vec3(0, 0, 0));
    Destroy(&old.gameObject());
    brain->CutToNextLive();
    MakeShot("new", {40, 0, 0}, 10);
    Step(2);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(CameraPosition(), Vec3(40, 0, 0));

    // Later switches blend as before.
    MakeShot("closer", {50, 0, 0}, 20);
    Step(2);
    EXPECT_TRUE(brain->IsBlending());
}
