// The window backend for real: an SDL window with a GL 3.3 core context (SDL's offscreen driver over EGL where no
// display is set), drawing the demo town, and the window's events reaching the game.
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "content/demo/DemoTown.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend/sdl/DesktopRunner.h"
#include "platform/backend/sdl/GlRenderBackend.h"
#include "platform/backend/sdl/PngImage.h"
#include "platform/backend/sdl/SdlAudioBackend.h"
#include "platform/core/Core.h"
#include "platform/core/Memory.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/route/RouteMover.h"
#include "platform/route/RouteSpline.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "support/TestWorld.h"

// The GL driver (Mesa) keeps a few allocations of its own until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\n"
           "leak:libEGL.so\nleak:libGLdispatch\n";
}

namespace Tavrix::Testing {
namespace {

using namespace Platform;

Color Median(const RgbaImage& img, int cx, int cy, int radius = 2) {
    std::vector<float> r, g, b;
    for (int y = cy - radius; y <= cy + radius; ++y) {
        for (int x = cx - radius; x <= cx + radius; ++x) {
            Color c = img.Pixel(x, y);
            r.push_back(c.r);
            g.push_back(c.g);
            b.push_back(c.b);
        }
    }
    auto mid = [](std::vector<float>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {mid(r), mid(g), mid(b), 1.f};
}

std::string Describe(const Color& c) {
    std::ostringstream out;
    out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    return out.str();
}

class DesktopRunnerTest : public TestWorld {
protected:
    DesktopRunnerTest() {
        // No display needed: SDL draws offscreen through EGL unless the caller chose a driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }

    // A hidden runner on this test's engine; skips the test when no GL context can be made at all.
    std::unique_ptr<DesktopRunner> OpenRunner(DesktopOptions options, bool audio = false) {
        options.hidden = true;
        options.audio = audio;
        auto runner = std::make_unique<DesktopRunner>(options);
        std::string error;
        if (!runner->Open(engine(), &error)) {
            if (error.find("font") != std::string::npos) ADD_FAILURE() << error;
            return nullptr;
        }
        return runner;
    }

    std::string ShotPath(const std::string& name) const {
        return (std::filesystem::path(::testing::TempDir()) / name).string();
    }
};

#define OPEN_OR_SKIP(runner, options)  \
    auto runner = OpenRunner(options); \
    if (!runner) GTEST_SKIP() << "no OpenGL 3.3 context can be made here (SDL offscreen/EGL or a display)"

TEST_F(DesktopRunnerTest, ScreenshotOfTheDemoShowsSkyRoadTaxiAndText) {
    Content::Demo::DemoTown& town = Content::Demo::BuildDemo();
    DesktopOptions options;
    options.fixedFps = 60;
    options.screenshotPath = ShotPath("tavrix-demo.png");
    options.screenshotFrame = 60;
    std::filesystem::remove(options.screenshotPath);
    OPEN_OR_SKIP(runner, options);

    std::ostringstream report;
    ASSERT_EQ(runner->Run(report), 0);
    EXPECT_EQ(runner->framesRun(), 60);
    ASSERT_TRUE(runner->screenshotSaved());
    std::string error;
    auto shot = ReadPng(options.screenshotPath, &error);
    ASSERT_TRUE(shot) << error;
    std::cout << "demo screenshot: " << options.screenshotPath << "\n";
    ASSERT_EQ(shot->width, 540);
    ASSERT_EQ(shot->height, 960);

    // Not blank: plenty of different colours.
    std::vector<std::uint32_t> seen;
    for (int y = 0; y < shot->height; y += 7) {
        for (int x = 0; x < shot->width; x += 7) {
            const std::uint8_t* p = &shot->rgba[(static_cast<std::size_t>(y) * shot->width + x) * 4];
            seen.push_back((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        }
    }
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_GT(seen.size(), 150u);

    // Where the camera puts things, in picture rows from the top.
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    auto pictureAt = [&](const Vec3& world) {
        Vec3 s = camera->WorldToScreenPoint(world);
        return std::pair<int, int>{static_cast<int>(s.x), shot->height - 1 - static_cast<int>(s.y)};
    };

    // The sky across the top.
    for (int x : {20, 270, 520}) {
        Color sky = Median(*shot, x, 4);
        EXPECT_GT(sky.b, 0.75f) << Describe(sky);
        EXPECT_GT(sky.b, sky.r + 0.1f) << Describe(sky);
    }

    // The road ahead of the taxi, in its lane away from the markings: asphalt grey.
    RouteSpline* route = town.route.Get();
    RouteMover* mover = town.mover.Get();
    ASSERT_TRUE(route && mover);
    Vec3 p, t;
    route->GetPositionAndTangent(mover->distance + 9.f, p, t);
    Vec3 right = Normalized(glm::cross(kUp, t));
    auto [rx, ry] = pictureAt(p + right * 1.1f + Vec3{0.f, 0.12f, 0.f});
    Color road = Median(*shot, rx, ry);
    EXPECT_LT(std::max({road.r, road.g, road.b}) - std::min({road.r, road.g, road.b}), 0.12f) << Describe(road);
    EXPECT_GT(road.g, 0.2f) << Describe(road);
    EXPECT_LT(road.g, 0.6f) << Describe(road);

    // The taxi's boot: yellow.
    Transform* taxi = town.car.Get();
    ASSERT_NE(taxi, nullptr);
    auto [cx, cy] = pictureAt(taxi->TransformPoint({0.f, 1.08f, -1.75f}));
    Color paint = Median(*shot, cx, cy, 1);
    EXPECT_GT(paint.r, 0.7f) << Describe(paint);
    EXPECT_GT(paint.g, 0.5f) << Describe(paint);
    EXPECT_LT(paint.b, 0.4f) << Describe(paint);

    // The title was written: white glyph pixels inside its box on the coral banner.
    Text* title = town.title.Get();
    ASSERT_NE(title, nullptr);
    Rect box = title->GetComponent<RectTransform>()->screenRect();
    int white = 0, total = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y) {
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
            Color c = shot->Pixel(x, shot->height - 1 - y);
            ++total;
            if (c.r > 0.92f && c.g > 0.92f && c.b > 0.92f) ++white;
        }
    }
    ASSERT_GT(total, 0);
    EXPECT_GT(white, total / 50) << white << " of " << total;
    EXPECT_LT(white, total / 2) << white << " of " << total;
}

TEST_F(DesktopRunnerTest, TheSceneIsDrawnFromTheMainCameraUnmirroredInItsOwnColours) {
    // A camera at the origin looking along +Z: +X must come out on the right of the picture.
    SceneObject& cameraObject = Create("Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform().SetPosition({0.f, 1.f, -10.f});
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.backgroundColor = Color::Hex(0x223344);
    Shader::SetGlobalVector("_lightDirection", Vec4(Normalized(Vec3{0.2f, 1.f, -1.f}), 0.f));

    auto box = std::shared_ptr<Mesh>(Meshes::Box({1.2f, 1.2f, 1.2f}));
    auto place = [&](const char* name, Vec3 at, Vec3 scale, std::shared_ptr<Material> material) -> MeshRenderer& {
        SceneObject& o = Create(name);
        o.transform().SetPosition(at);
        o.transform().SetLocalScale(scale);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = box;
        r.SetMaterial(std::move(material));
        return r;
    };
    auto toon = std::make_shared<Material>("Toon", ShaderKind::Toon, Color::White());
    // Red through the renderer's own block, blue from its material; the block must not leak to the shared
    // material's other users.
    MeshRenderer& right = place("Right", {1.5f, 1.f, 0.f}, Vec3{1.f}, toon);
    MaterialPropertyBlock red;
    red.SetColor(Material::kBaseColor, Color::Hex(0xE02020));
    right.SetPropertyBlock(red);
    place("Left", {-1.5f, 1.f, 0.f}, Vec3{1.f}, std::make_shared<Material>("Blue", ShaderKind::Toon, Color::Hex(0x2040E0)));
    // Mirrored by its scale, and still there (its faces turned round, not culled away).
    place("Mirrored", {0.f, 3.f, 0.f}, {-1.f, 1.f, 1.f}, std::make_shared<Material>("Green", ShaderKind::Unlit, Color::Hex(0x20C040)));
    // White and shared with the red one: stays white.
    place("Plain", {0.f, -1.2f, 0.f}, Vec3{1.f}, toon);

    OPEN_OR_SKIP(runner, DesktopOptions{});
    ASSERT_TRUE(runner->Step());
    ASSERT_TRUE(runner->Step());
    RgbaImage frame = runner->ReadFrame();
    ASSERT_FALSE(frame.empty());
    auto at = [&](Vec3 world) {
        Vec3 s = camera.WorldToScreenPoint(world);
        return Median(frame, static_cast<int>(s.x), frame.height - 1 - static_cast<int>(s.y));
    };
    // The faces toward the camera; the sun is behind it, so they are in full light.
    Color r = at({1.5f, 1.f, -0.6f});
    EXPECT_GT(r.r, 0.6f) << Describe(r);
    EXPECT_LT(r.b, 0.3f) << Describe(r);
    EXPECT_GT(camera.WorldToScreenPoint({1.5f, 1.f, 0.f}).x, frame.width * 0.5f);
    Color b = at({-1.5f, 1.f, -0.6f});
    EXPECT_GT(b.b, 0.6f) << Describe(b);
    EXPECT_LT(b.r, 0.3f) << Describe(b);
    Color g = at({0.f, 3.f, -0.6f});
    EXPECT_NEAR(g.g, Color::Hex(0x20C040).g, 0.05f) << Describe(g);
    Color w = at({0.f, -1.2f, -0.6f});
    EXPECT_GT(std::min({w.r, w.g, w.b}), 0.75f) << Describe(w);
    // Nothing there: the camera's background.
    Color sky = Median(frame, 10, 10);
    EXPECT_NEAR(sky.b, Color::Hex(0x223344).b, 0.03f) << Describe(sky);

    // "_Highlited" makes the red box glow brighter; a half-transparent box in front lets the blue through.
    MaterialPropertyBlock glowing = red;
    glowing.SetFloat("_Highlited", 1.f);
    right.SetPropertyBlock(glowing);
    place("Glass", {-1.5f, 1.f, -1.6f}, {1.f, 1.f, 0.1f},
          std::make_shared<Material>("Glass", ShaderKind::Transparent, Color{1.f, 1.f, 1.f, 0.5f}));
    ASSERT_TRUE(runner->Step());
    frame = runner->ReadFrame();
    Color lit = at({1.5f, 1.f, -0.6f});
    EXPECT_GT(lit.r + lit.g + lit.b, r.r + r.g + r.b + 0.1f) << Describe(lit);
    Color behindGlass = at({-1.5f, 1.f, -0.6f});
    EXPECT_GT(behindGlass.r, b.r + 0.2f) << Describe(behindGlass);
    EXPECT_GT(behindGlass.b, behindGlass.r) << Describe(behindGlass);
}

TEST_F(DesktopRunnerTest, WindowEventsReachInputAndTheGame) {
    struct Watcher : ComponentOf<Watcher> {
        std::vector<bool> pauses;
        int quits = 0;
        void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
        void OnApplicationQuit() override { ++quits; }
    };
    Watcher& watcher = Create("Watcher").AddComponent<Watcher>();
    OPEN_OR_SKIP(runner, DesktopOptions{});
    using Kind = WindowEvent::Kind;
    auto send = [&](Kind kind, Vec2 at = {0.f, 0.f}, int key = 0, int button = 1) {
        WindowEvent e;
        e.kind = kind;
        e.position = at;
        e.key = key;
        e.button = button;
        runner->HandleEvent(e);
    };

    // A key held is a finger on the screen; F11 is not.
    send(Kind::ToggleFullscreen);
    ASSERT_TRUE(runner->Step());
    EXPECT_FALSE(Input::IsHeld());
    send(Kind::KeyDown, {}, 'a');
    ASSERT_TRUE(runner->Step());
    EXPECT_TRUE(Input::IsHeld());
    send(Kind::KeyUp, {}, 'a');
    ASSERT_TRUE(runner->Step());
    EXPECT_FALSE(Input::IsHeld());

    // The mouse: one finger while any button is down, at screen pixels from the bottom-left.
    send(Kind::MouseDown, {100.f, 200.f}, 0, 1);
    send(Kind::MouseDown, {100.f, 200.f}, 0, 3);
    ASSERT_TRUE(runner->Step());
    EXPECT_TRUE(Input::IsHeld());
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{100.f, 760.f}));
    send(Kind::MouseUp, {100.f, 200.f}, 0, 1);
    ASSERT_TRUE(runner->Step());
    EXPECT_TRUE(Input::IsHeld());
    send(Kind::MouseUp, {100.f, 200.f}, 0, 3);
    ASSERT_TRUE(runner->Step());
    EXPECT_FALSE(Input::IsHeld());

    // Losing focus pauses the game and lets go of everything held; regaining it resumes.
    send(Kind::FingerDown, {0.5f, 0.25f});
    ASSERT_TRUE(runner->Step());
    EXPECT_TRUE(Input::IsHeld());
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{270.f, 720.f}));
    send(Kind::FocusLost);
    send(Kind::FocusLost);
    ASSERT_TRUE(runner->Step());
    EXPECT_FALSE(Input::IsHeld());
    send(Kind::FocusGained);
    ASSERT_TRUE(runner->Step());
    EXPECT_EQ(watcher.pauses, (std::vector<bool>{true, false}));

    // Closing the window ends the loop and tells the game it is quitting, once.
    send(Kind::Quit);
    EXPECT_FALSE(runner->Step());
    EXPECT_TRUE(runner->quitRequested());
    runner->Close();
    EXPECT_EQ(watcher.quits, 1);
}

TEST_F(DesktopRunnerTest, FrameLimitEndsTheRunAndReportsFrameTimes) {
    DesktopOptions options;
    options.frameLimit = 12;
    options.fixedFps = 60;
    options.fpsReport = true;
    OPEN_OR_SKIP(runner, options);
    std::ostringstream report;
    EXPECT_EQ(runner->Run(report), 0);
    EXPECT_EQ(runner->framesRun(), 12);
    EXPECT_EQ(runner->stats().count(), 11u);  // the first frame has no interval before it
    EXPECT_NE(report.str().find("frame time ms: p50"), std::string::npos) << report.str();
    EXPECT_NE(report.str().find("render-thread CPU ms per frame: p50"), std::string::npos) << report.str();
    // With no camera there is still a frame: the sky colour (and any interface) fills it.
    RgbaImage frame = runner->ReadFrame();
    ASSERT_FALSE(frame.empty());
    Color c = frame.Pixel(270, 480);
    EXPECT_NEAR(c.b, Color::Hex(0x8CC8F0).b, 0.02f);
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// A headless run sends blocks of tens of kilobytes to the system, so a long run's memory stays flat. A software GL
// driver allocates such blocks every frame, and mapping each from the system made half of llvmpipe's drawing time.
TEST_F(DesktopRunnerTest, OnceDrawingStartsBlocksOfAFewHundredKilobytesComeFromTheHeap) {
    auto fromTheSystem = [](std::size_t bytes) {
        const std::size_t before = mallinfo2().hblks;
        void* block = std::malloc(bytes);
        *static_cast<volatile char*>(block) = 1;  // used, so an optimising compiler cannot leave the block out
        const bool mapped = mallinfo2().hblks > before;
        std::free(block);
        return mapped;
    };
    // (Before drawing, whether such a block is mapped depends on what the heap holds free from earlier tests.)
    Memory::KeepLargeBlocksOutOfHeap();
    OPEN_OR_SKIP(runner, DesktopOptions{});
    EXPECT_FALSE(fromTheSystem(200 * 1024));
    EXPECT_TRUE(fromTheSystem(16 * Memory::kLargeBlockBytesWhileDrawing));  // the size of a town's meshes
}
#endif

TEST_F(DesktopRunnerTest, AResizedWindowIsDrawnAtItsNewSizeAndAspect) {
    Content::Demo::BuildDemo();
    OPEN_OR_SKIP(runner, DesktopOptions{});
    ASSERT_TRUE(runner->Step());
    runner->SetWindowSize(800, 600);
    ASSERT_TRUE(runner->Step());
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_NEAR(Camera::main()->aspect(), 800.f / 600.f, 1e-4f);
    RgbaImage frame = runner->ReadFrame();
    EXPECT_EQ(frame.width, 800);
    EXPECT_EQ(frame.height, 600);
    // The interface is laid out for the new screen: the title banner still sits at the top middle.
    bool coral = false;
    for (int x = 300; x <= 500 && !coral; x += 10) {
        Color c = frame.Pixel(x, 40);
        coral = c.r > 0.9f && c.g > 0.35f && c.g < 0.6f && c.b < 0.45f;
    }
    EXPECT_TRUE(coral);
}

TEST_F(DesktopRunnerTest, TheDemoSoundsThroughTheAudioDeviceUntilFocusIsLost) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // plays into nothing, at the real rate
    Content::Demo::BuildDemo();
    DesktopOptions options;
    options.fixedFps = 60;
    auto runner = OpenRunner(options, true);
    if (!runner) GTEST_SKIP() << "no OpenGL 3.3 context can be made here";
    auto* device = dynamic_cast<SdlAudioBackend*>(engine().System<AudioSystem>().backend());
    if (!device) GTEST_SKIP() << "no audio driver here";
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(runner->Step());
    // Half a second of the engine note and the rest, mixed by the audio system and queued for the device.
    EXPECT_GE(device->samplesQueued(), device->sampleRate() / 2 - device->sampleRate() / 60);
    WindowEvent lost;
    lost.kind = WindowEvent::Kind::FocusLost;
    runner->HandleEvent(lost);
    EXPECT_FALSE(device->WantsSamples());
    const long long queued = device->samplesQueued();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(runner->Step());
    EXPECT_EQ(device->samplesQueued(), queued);
    WindowEvent back;
    back.kind = WindowEvent::Kind::FocusGained;
    runner->HandleEvent(back);
    ASSERT_TRUE(runner->Step());
    EXPECT_GT(device->samplesQueued(), queued);
}

TEST_F(DesktopRunnerTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
    DesktopOptions options;
    options.fixedFps = 60;
    options.screenshotFrame = 3;
    options.screenshotPath = ShotPath("no-such-folder/deeper/shot.png");
    OPEN_OR_SKIP(runner, options);
    ScopedLogCapture log;
    std::ostringstream report;
    EXPECT_EQ(runner->Run(report), 1);
    EXPECT_EQ(runner->framesRun(), 3);
    EXPECT_TRUE(log.Contains("cannot save a screenshot"));
}

}  // namespace
}  // namespace Tavrix::Testing
