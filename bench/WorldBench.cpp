// Costs of the route, render-model and audio facilities at the sizes a busy level reaches.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/EngineSoundSynth.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/route/PolylineSplitter.h"
#include "platform/route/RouteMover.h"
#include "platform/route/RouteSpline.h"

using namespace Tavrix::Platform;

namespace {

// A 1500-unit town route: 30 runs of 50 units zig-zagging along the axes.
std::vector<Vec3> TownRoute() {
    std::vector<Vec3> pts{{0, 0, 0}};
    Vec3 at{0.f};
    for (int i = 0; i < 30; ++i) {
        // Even runs go forward along z, odd ones sideways, right and left in turn, so x swings
        // between 0 and 50 while z climbs. The 31 points end at (50, 0, 750).
        at += (i % 2 == 0) ? Vec3{0, 0, 50} : Vec3{(i % 4 == 1) ? 50.f : -50.f, 0, 0};
        pts.push_back(at);
    }
    return pts;
}

void BM_SplinePositionAndTangent(benchmark::State& state) {
    Engine engine;
    auto& spline = CreateObject("route").AddComponent<RouteSpline>();
    spline.controlPoints = TownRoute();
    // Argument 0 measures circular corners, 1 smooth ones.
    spline.cornerShape = state.range(0) ? CornerShape::Smooth : CornerShape::Circular;
    float d = 0.f;
    const float length = spline.length();
    for (auto _ : state) {
        Vec3 p, t;
        spline.GetPositionAndTangent(d, p, t);
        benchmark::DoNotOptimize(p);
        // A step that does not divide the 50-unit runs evenly, so the samples fall on straights
        // and near corners alike. It is far shorter than the route, so one subtraction is enough
        // to wrap.
        d += 7.3f;
        if (d > length) d -= length;
    }
}
BENCHMARK(BM_SplinePositionAndTangent)->Arg(0)->Arg(1);

void BM_SplineClosestDistance(benchmark::State& state) {
    Engine engine;
    auto& spline = CreateObject("route").AddComponent<RouteSpline>();
    spline.controlPoints = TownRoute();
    // Lies on the sideways run at z = 400, 13 units from its end, about halfway along the route.
    Vec3 q{13, 0, 400};
    for (auto _ : state) benchmark::DoNotOptimize(spline.GetClosestDistance(q));
}
BENCHMARK(BM_SplineClosestDistance);

void BM_PolylineOfALevel(benchmark::State& state) {
    Engine engine;
    auto& route = CreateObject("route");
    auto& spline = route.AddComponent<RouteSpline>();
    auto& splitter = route.AddComponent<PolylineSplitter>();
    bool flip = false;
    for (auto _ : state) {
        spline.controlPoints = TownRoute();
        flip = !flip;
        // The last x alternates between 50.001 and 50, so the points differ from those of the
        // previous iteration and an unchanged route cannot be reused.
        spline.controlPoints.back().x += flip ? 0.001f : 0.f;  // a fresh level each time
        benchmark::DoNotOptimize(splitter.points().size());
    }
}
BENCHMARK(BM_PolylineOfALevel);

// One physics step of every mover a busy level holds (the car's two, traffic, pedestrians and their probes).
void BM_RouteMoversStep(benchmark::State& state) {
    Engine engine;
    auto& route = CreateObject("route");
    route.AddComponent<RouteSpline>().controlPoints = TownRoute();
    for (int i = 0; i < state.range(0); ++i) {
        auto& m = route.AddComponent<RouteMover>();
        // Spread 10 units apart: with 64 movers the last starts at 630, well within the route.
        m.distance = static_cast<float>(i) * 10.f;
        m.speed = 20.f;
        // At 0.4 units per step a mover covers the route in about 3,750 steps; cycling keeps it
        // moving however many steps are timed.
        m.overflow = RouteOverflow::Cycle;
        m.SetMovedObject(&CreateObject("moved").transform());
    }
    engine.RunFrame(1.f / 60.f);
    RouteSystem& system = engine.System<RouteSystem>();
    for (auto _ : state) system.FixedStep(0.02f);
    // Counts movers, not steps, so the rates for 16 and 64 can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RouteMoversStep)->Arg(16)->Arg(64);

// Collecting the scene for the GL backend: a town of boxes, most of them off screen.
void BM_RenderWorldCollect(benchmark::State& state) {
    Engine engine;
    auto& cam = CreateObject("Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPositionAndRotation({0, 12, -10}, Euler(35, 0, 0));
    cam.AddComponent<Camera>();
    // One mesh shared by all the buildings.
    auto box = Meshes::Box({4, 6, 4});
    for (int i = 0; i < state.range(0); ++i) {
        auto& o = CreateObject("building");
        // Rows of 20, 12 units apart: building 25 is column 5, row 1, at x = -60, z = 12. More
        // buildings add rows farther along z, up to 588 for 1000.
        o.transform().SetLocalPosition({static_cast<float>((i % 20) * 12 - 120), 0, static_cast<float>((i / 20) * 12)});
        o.AddComponent<MeshRenderer>().mesh = box;
    }
    engine.RunFrame(1.f / 60.f);
    for (auto _ : state) benchmark::DoNotOptimize(RenderWorld::Collect().meshes.size());
}
BENCHMARK(BM_RenderWorldCollect)->Arg(200)->Arg(1000);

// A frame of mixing with a device attached: the engine note plus a handful of effects.
void BM_AudioMixFrame(benchmark::State& state) {
    Engine engine;
    HeadlessBackends backends = InstallHeadlessBackends(engine);
    backends.audio->StartCapture(0);
    auto& camera = CreateObject("camera");
    auto clip = AudioClip::Tone("tone", 440.f, 10.f);
    for (int i = 0; i < 6; ++i) {
        auto& s = camera.AddComponent<AudioSource>();
        s.clip = clip;
        // The tone lasts 10 s, or 600 updates of 1/60 s; without looping, longer measurements
        // would go on with silent sources.
        s.loop = true;
        s.Play();
    }
    CreateObject("car").AddComponent<EngineSoundSynth>().SetCurrentRPM(4000.f);
    AudioSystem& audio = engine.System<AudioSystem>();
    // Updates the audio system directly, so the rest of an engine frame is not in the figure.
    for (auto _ : state) audio.Update(1.f / 60.f, 1.f / 60.f);
}
BENCHMARK(BM_AudioMixFrame);

}  // namespace
