// The camera's projections, its frustum as the visibility test uses it, and which camera is the main one.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;

namespace {

// The tests count on a 540 by 960 screen until one sets another size, hence the 270, 480 and
// 0.5625 in their expected values.
class CameraTest : public Tavrix::Testing::TestWorld {
protected:
    // The default tag makes the new camera a candidate for Camera::main(), which IsVisible()
    // judges from; pass another tag to test the fallback.
    Camera& MakeCamera(const Vec3& position, const Quat& rotation, const std::string& tag = "MainCamera") {
        SceneObject& o = Create("Camera");
        o.tag = tag;
        o.transform().SetPositionAndRotation(position, rotation);
        return o.AddComponent<Camera>();
    }
    MeshRenderer& MakeBox(const Vec3& position, float size = 1.f) {
        SceneObject& o = Create("box");
        o.transform().SetLocalPosition(position);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = Meshes::Box(Vec3{size});
        return r;
    }
};

}  // namespace

TEST_F(CameraTest, WorldToScreenAndBackRoundTrips) {
    struct Pose {
        Vec3 position;
        Vec3 euler;
        bool orthographic;
    };
    const Pose poses[] = {
        {{0, 0, 0}, {0, 0, 0}, false},
        {{10, 7, -20}, {30, 45, 0}, false},  // a chase camera looking down at a car
        {{0, 500, 0}, {10, 144, 0}, false},  // the garage orbit
        {{-3, 2, 1}, {0, -90, 5}, true},
    };
    // All three lie in front of the camera, but not all on screen: in the perspective poses (-4,
    // 1, 6) is past the left edge, where the half-width is 6 tan30 × 0.5625 ≈ 1.95, so its x comes
    // out near -284 pixels. The conversions must not clamp.
    const Vec3 points[] = {{0, 0, 10}, {3, -2, 25}, {-4, 1, 6}};
    for (const auto& pose : poses) {
        Camera& cam = MakeCamera(pose.position, Euler(pose.euler));
        cam.orthographic = pose.orthographic;
        for (Vec3 local : points) {
            Vec3 world = cam.transform().TransformPoint(local);
            Vec3 screen = cam.WorldToScreenPoint(world);
            EXPECT_NEAR(screen.z, local.z, 1e-3f) << "z is the distance along the view";
            Vec3 back = cam.ScreenToWorldPoint(screen);
            EXPECT_NEAR(Distance(back, world), 0.f, 2e-3f) << pose.euler.y << " / " << local.x;
            Ray ray = cam.ScreenPointToRay(Vec2{screen.x, screen.y});
            // Measured from the ray's own origin, not the camera's position, because orthographic
            // rays do not share one starting point. The cross product vanishes when the ray runs
            // along the line to the point.
            Vec3 toPoint = world - ray.origin;
            EXPECT_NEAR(glm::length(glm::cross(ray.direction, Normalized(toPoint))), 0.f, 1e-3f) << "ray hits it";
        }
        // Each pose starts without the previous camera. The reference cam is dead after this, so
        // it has to be the last step of the loop.
        DestroyImmediate(&cam.gameObject());
    }
}

TEST_F(CameraTest, ScreenPointsAreInPixelsFromTheBottomLeft) {
    // The quaternion takes w first, so this is no rotation and the camera looks along +Z.
    Camera& cam = MakeCamera({0, 0, 0}, Quat{1, 0, 0, 0});
    Vec3 centre = cam.WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 270.f, 1e-3f);
    EXPECT_NEAR(centre.y, 480.f, 1e-3f);
    // The top edge of a 60° view at distance 10 is 10 × tan 30° up.
    Vec3 top = cam.WorldToScreenPoint({0, 10.f * std::tan(30.f * kDeg2Rad), 10});
    EXPECT_NEAR(top.y, 960.f, 1e-2f);
    Vec3 right = cam.WorldToScreenPoint({1, 0, 10});
    EXPECT_GT(right.x, 270.f) << "+X is to the right of a camera facing +Z";

    // The existing camera must pick up the new size by itself: the centre moves from 270 to 1920 /
    // 2 = 960.
    engine().System<RenderSystem>().SetScreenSize(1920, 1080);
    EXPECT_NEAR(cam.aspect(), 1920.f / 1080.f, 1e-5f);
    EXPECT_NEAR(cam.WorldToScreenPoint({0, 0, 10}).x, 960.f, 1e-3f);
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithWorldToScreen) {
    Camera& cam = MakeCamera({2, 3, -4}, Euler(15, 20, 0));
    Vec3 p{4, 1, 12};
    // Dividing by w gives coordinates from -1 to 1 across the view, which the checks below map to
    // pixels: x = 0 becomes (0 + 1) × 0.5 × 540 = 270.
    Vec4 clip = cam.viewProjectionMatrix() * Vec4(p, 1.f);
    Vec3 ndc = Vec3(clip) / clip.w;
    Vec3 screen = cam.WorldToScreenPoint(p);
    EXPECT_NEAR((ndc.x + 1.f) * 0.5f * 540.f, screen.x, 1e-2f);
    EXPECT_NEAR((ndc.y + 1.f) * 0.5f * 960.f, screen.y, 1e-2f);
    EXPECT_GT(ndc.z, -1.f);
    EXPECT_LT(ndc.z, 1.f);
}

TEST_F(CameraTest, VisibilityFollowsTheMainCamerasFrustum) {
    MakeCamera({0, 0, 0}, Quat{1, 0, 0, 0});
    struct Case {
        const char* name;
        Vec3 position;
        bool visible;
    };
    // The left edge case has its centre just outside, 3.3 against 3.25, so it passes only if the
    // box's extent counts and not its centre alone.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, true},
        {"behind", {0, 0, -10}, false},
        {"off to the side", {40, 0, 10}, false},
        {"straddling the left edge", {-3.3f, 0, 10}, true},  // the half-width there is 10 tan30 × 0.5625 ≈ 3.25
        {"beyond the far plane", {0, 0, 1200}, false},
        {"closer than the near plane", {0, 0, 0.1f}, true},  // the box reaches past it
    };
    for (const auto& c : cases) {
        MeshRenderer& r = MakeBox(c.position);
        EXPECT_EQ(r.IsVisible(), c.visible) << c.name;
    }
    // The same place as the "ahead" case, already shown to be visible, so a false below comes from
    // the switch alone.
    MeshRenderer& r = MakeBox({0, 0, 10});
    r.SetEnabled(false);
    EXPECT_FALSE(r.IsVisible()) << "a disabled renderer is not seen";
    // Enabled again first, so that the inactive object is the only reason left for the next
    // result.
    r.SetEnabled(true);
    r.gameObject().SetActive(false);
    EXPECT_FALSE(r.IsVisible()) << "nor one on an inactive object";
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirstEnabled) {
    EXPECT_EQ(Camera::main(), nullptr);
    MeshRenderer& box = MakeBox({0, 0, 10});
    EXPECT_FALSE(box.IsVisible()) << "no camera, nothing is visible";

    Camera& other = MakeCamera({0, 0, 0}, Quat{1, 0, 0, 0}, "Untagged");
    EXPECT_EQ(Camera::main(), &other);
    // Made after the other camera, so it can only win by its tag, not by order.
    Camera& tagged = MakeCamera({0, 0, 20}, Quat{1, 0, 0, 0});
    EXPECT_EQ(Camera::main(), &tagged);
    EXPECT_FALSE(box.IsVisible()) << "judged from the main camera, which is past the box";
    // A disabled camera loses its claim despite the tag, and the box is again 10 ahead of the
    // camera in charge.
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &other);
    EXPECT_TRUE(box.IsVisible());
}

TEST_F(CameraTest, CullingMaskHidesLayers) {
    Camera& cam = MakeCamera({0, 0, 0}, Quat{1, 0, 0, 0});
    MeshRenderer& box = MakeBox({0, 0, 10});
    box.gameObject().layer = 9;
    EXPECT_TRUE(box.IsVisible());
    // Layers are bit positions: this clears bit 9 and leaves the other layers drawn. The check
    // before it shows that the default mask includes layer 9.
    cam.cullingMask = ~(1u << 9);
    EXPECT_FALSE(box.IsVisible());
}
