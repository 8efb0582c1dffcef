// What the scene walk hands a backend, and the frame calls a backend receives.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;

namespace {

// Builds small scenes and checks the snapshot that RenderWorld::Collect() takes of them: what is
// kept or culled, and which values each draw carries. The fixture puts a camera in place first,
// since culling and fog depend on its position; each test then adds its renderers, steps frames
// where trails or particles need time, and collects. Collecting again after a change shows its
// effect without another frame. The last test goes through the engine's frame loop instead and
// reads the counters of the headless backend.
class RenderWorldTest : public Tavrix::Testing::TestWorld {
protected:
    RenderWorldTest() {
        SceneObject& cam = Create("Camera");
        cam.tag = "MainCamera";
        // Left unrotated, the camera looks along +z, so an object's depth is its z plus 10 and
        // anything below z = -10 is behind it.
        cam.transform().SetLocalPosition({0, 5, -10});
        camera = &cam.AddComponent<Camera>();
    }
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(RenderWorldTest, CollectsWhatTheCameraSees) {
    RenderSettings::Current().fog = true;
    RenderSettings::Current().skyColor = Color::Hex(0x223344);
    Shader::SetGlobalVector("_lightDirection", {0, -1, 0, 0});

    SceneObject& sun = Create("Sun");
    sun.transform().SetLocalRotation(Euler(50, -30, 0));
    sun.AddComponent<Light>().intensity = 1.2f;

    auto paint = std::make_shared<Material>("Paint", ShaderKind::Toon, Color::Hex(0xFF0000));
    SceneObject& car = Create("car");
    car.transform().SetLocalPosition({0, 0, 10});
    auto& body = car.AddComponent<MeshRenderer>();
    body.mesh = Meshes::Box({2, 1, 4});
    body.SetMaterial(paint);
    MaterialPropertyBlock block;
    block.SetFloat("_Highlited", 1.f);
    body.SetPropertyBlock(block);

    SceneObject& behind = Create("behind");
    behind.transform().SetLocalPosition({0, 0, -50});
    behind.AddComponent<MeshRenderer>().mesh = Meshes::Box();

    auto& decal = Create("decal").AddComponent<SpriteRenderer>();
    decal.sprite = "CrossingDecal";
    decal.transform().SetLocalPosition({0, 0.01f, 15});
    decal.transform().SetLocalRotation(Euler(90, 0, 0));
    decal.size = {4, 4};

    SceneObject& route = Create("route");
    auto& line = route.AddComponent<LineRenderer>();
    line.colorProperty = "_drivingLineColor";
    line.SetPositions({{0, 0.3f, 5}, {0, 0.3f, 6}, {0, 0.3f, 7}});
    MaterialPropertyBlock lineBlock;
    lineBlock.SetColor("_drivingLineColor", Color{0, 1, 0, 0.5f});
    line.SetPropertyBlock(lineBlock);

    auto& trail = car.AddChild("brakeLight").AddComponent<TrailRenderer>();
    auto& sparks = car.AddChild("sparks").AddComponent<ParticleEffect>();
    // With the rate at zero the burst is the only source of particles, hence exactly 7 quads after
    // the ten frames below.
    sparks.burstCount = 7;
    sparks.emissionRate = 0.f;
    // Ten steps of 0.5 take the car from z = 10 to 15, and its children with it. The trail needs
    // this movement to have any points.
    for (int i = 0; i < 10; ++i) {
        car.transform().SetLocalPosition(car.transform().localPosition() + Vec3{0.f, 0.f, 0.5f});
        Step(1);
    }

    RenderWorld world = RenderWorld::Collect();
    ASSERT_TRUE(world.hasCamera);
    // The camera was given no colour of its own; it clears to the sky colour set above.
    EXPECT_EQ(world.camera.clearColor, Color::Hex(0x223344));
    EXPECT_EQ(world.camera.width, 540);
    EXPECT_TRUE(world.settings.fog);
    EXPECT_EQ(world.globals.FindVector("_lightDirection").value(), Vec4(0, -1, 0, 0));

    ASSERT_EQ(world.meshes.size(), 1u) << "the box behind the camera is culled";
    EXPECT_EQ(world.meshes[0].renderer, &body);
    EXPECT_EQ(world.meshes[0].materials.at(0), paint.get());
    ASSERT_NE(world.meshes[0].block, nullptr);
    EXPECT_EQ(world.meshes[0].block->GetFloat("_Highlited"), 1.f);
    // Column 3 of the matrix holds the translation, so this is the car's z after the drive.
    EXPECT_NEAR(world.meshes[0].world[3].z, 15.f, 1e-4f);

    ASSERT_EQ(world.sprites.size(), 1u);
    EXPECT_EQ(world.sprites[0].sprite, "CrossingDecal");
    ASSERT_EQ(world.lines.size(), 1u);
    EXPECT_EQ(world.lines[0].points.size(), 3u);
    // The draw carries the resolved colour, here from the property block, so a backend need not
    // look it up again.
    EXPECT_EQ(world.lines[0].startColor, Color(0, 1, 0, 0.5f));
    ASSERT_EQ(world.trails.size(), 1u);
    EXPECT_GE(world.trails[0].points.size(), 9u);
    // Ages run parallel to points, one for each, so a backend can fade by index.
    EXPECT_EQ(world.trails[0].ages.size(), world.trails[0].points.size());
    EXPECT_NEAR(world.trails[0].points.back().z, 15.f, 1e-4f) << "the trail reaches the object";
    ASSERT_EQ(world.particles.size(), 1u);
    EXPECT_EQ(world.particles[0].quads.size(), 7u);
    ASSERT_EQ(world.lights.size(), 1u);
    EXPECT_NEAR(Distance(world.lights[0].direction, sun.transform().forward()), 0.f, 1e-5f);
    EXPECT_FLOAT_EQ(world.lights[0].intensity, 1.2f);

    trail.SetEnabled(false);
    EXPECT_TRUE(RenderWorld::Collect().trails.empty()) << "disabled renderers are not drawn";
}

// A mesh wholly past the fog's end is left out (it would be drawn in the fog's colour); one reaching back into the
// fog is kept, and without fog everything in view is drawn.
TEST_F(RenderWorldTest, MeshesWhollyPastTheFogAreLeftOut) {
    RenderSettings::Current().fog = true;
    RenderSettings::Current().fogStartDistance = 20.f;
    RenderSettings::Current().fogEndDistance = 100.f;
    // Places a box straight ahead at the given z and returns its renderer, whose address then
    // identifies the box among the draws.
    auto box = [&](const char* name, float z, const Vec3& size) -> const Renderer* {
        SceneObject& o = Create(name);
        o.transform().SetLocalPosition({0, 0, z});
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = Meshes::Box(size);
        return &r;
    };
    // The near face decides. This one is at z = 149, depth 159, well past the end at 100. The long
    // box starts at z = 150 - 70 = 80, depth 90, and stays although its centre is past the end.
    const Renderer* far = box("far", 150.f, {2, 2, 2});
    const Renderer* reaching = box("reaching", 150.f, {2, 2, 140});  // its near end at depth 90
    const Renderer* edge = box("edge", 95.f, {2, 2, 2});
    auto drawn = [](const RenderWorld& world, const Renderer* r) {
        return std::any_of(world.meshes.begin(), world.meshes.end(), [r](const MeshDraw& d) { return d.renderer == r; });
    };
    RenderWorld fogged = RenderWorld::Collect();
    EXPECT_FALSE(drawn(fogged, far));
    EXPECT_TRUE(drawn(fogged, reaching)) << "its near end lies inside the fog";
    EXPECT_FALSE(drawn(fogged, edge)) << "its near face at depth 104, past the end";
    // Moving the end past the near face at depth 104 brings the same box back.
    RenderSettings::Current().fogEndDistance = 110.f;
    EXPECT_TRUE(drawn(RenderWorld::Collect(), edge));
    RenderSettings::Current().fog = false;
    RenderWorld clear = RenderWorld::Collect();
    EXPECT_TRUE(drawn(clear, far) && drawn(clear, reaching) && drawn(clear, edge));
}

TEST_F(RenderWorldTest, SkinnedMeshFollowsItsBones) {
    MeshBuilder b("walker");
    b.SetBone(0).AddBox({0, 1.5f, 0}, {0.5f, 1, 0.3f}, Color::White());  // body
    b.SetBone(1).AddBox({0, 0.5f, 0}, {0.2f, 1, 0.2f}, Color::White());  // leg
    SceneObject& character = Create("character");
    character.transform().SetLocalPosition({0, 0, 10});
    SceneObject& hips = character.AddChild("hips");
    SceneObject& leg = hips.AddChild("leg");
    leg.transform().SetLocalPosition({0, 1, 0});
    auto& skin = character.AddComponent<SkinnedMeshRenderer>();
    skin.mesh = b.Build();
    // The order matters: SetBone(0) vertices follow the first entry, the hips, and SetBone(1)
    // vertices the second, the leg.
    skin.bones = {&hips.transform(), &leg.transform()};
    // Takes the present pose as the rest pose, so it must come after the bones are placed and
    // assigned; movement is measured from here. Bound any later, the leg's swing would count as
    // rest and not show.
    skin.BindToCurrentPose();

    std::vector<Vec3> rest = skin.SkinnedPositions();
    EXPECT_NEAR(Distance(rest[0], skin.mesh->vertices[0].position + Vec3(0, 0, 10)), 0.f, 1e-4f);
    leg.transform().SetLocalPosition({0, 1, 2});  // the leg swings forward; the body stays
    std::vector<Vec3> posed = skin.SkinnedPositions();
    EXPECT_NEAR(Distance(posed[0], rest[0]), 0.f, 1e-4f);
    // The leg box was added last, so the last vertex is on bone 1 and moves by the leg's full 2 in
    // z, while vertex 0 belongs to the body.
    EXPECT_NEAR(Distance(posed.back(), rest.back() + Vec3(0, 0, 2)), 0.f, 1e-4f);
    // At rest the leg reaches only about z = 10.15, so bounds that ignored the pose would miss
    // this point near z = 12 and the mesh could be culled while in view.
    EXPECT_TRUE(skin.bounds().Contains(posed.back()));

    RenderWorld world = RenderWorld::Collect();
    ASSERT_EQ(world.meshes.size(), 1u);
    ASSERT_EQ(world.meshes[0].skin.size(), 2u);
    // A skin matrix takes a mesh vertex straight to world space, with the character's own position
    // already in it. The w of 1 is needed for the translation to apply.
    Vec3 viaDraw = Vec3(world.meshes[0].skin[1] * Vec4(skin.mesh->vertices.back().position, 1.f));
    EXPECT_NEAR(Distance(viaDraw, posed.back()), 0.f, 1e-4f);
}

TEST_F(RenderWorldTest, HeadlessBackendGetsEveryFrameAndRefusesScreenshots) {
    // Installed before any frame runs, so the counters below start with the first step.
    HeadlessBackends backends = InstallHeadlessBackends(engine());
    Create("ground").AddComponent<MeshRenderer>().mesh = Meshes::Plane(50, 50);
    Step(3);
    EXPECT_EQ(backends.render->framesBegun(), 3);
    EXPECT_EQ(backends.render->framesEnded(), 3);
    EXPECT_FALSE(backends.render->inFrame());
    EXPECT_EQ(backends.render->lastFrame().meshes, 1u);
    EXPECT_EQ(backends.render->lastFrame().triangles, 2u);

    ScopedLogCapture log;
    // This only files the request; the next frame answers it, so the log capture has to be open
    // before that step.
    engine().System<RenderSystem>().RequestScreenshot("/tmp/never.png");
    Step(1);
    EXPECT_FALSE(engine().System<RenderSystem>().lastScreenshotSaved());
    // A refused request is dropped as well, or it would be tried again on each later frame.
    EXPECT_FALSE(engine().System<RenderSystem>().screenshotPending());
    EXPECT_TRUE(log.Contains("headless"));
}
