// The engine core's own costs: a frame of many updating components, and copying a large template.
#include <benchmark/benchmark.h>

#include "platform/core/Core.h"

using namespace Tavrix::Platform;

namespace {

class Spinner : public ComponentOf<Spinner> {
public:
    float angle = 0.f;

protected:
    void Update() override { angle += 90.f * Time::deltaTime(); }
};

class Linked : public ComponentOf<Linked> {
public:
    Ref<SceneObject> target;
    // Runs on a copied component: a target inside the copied template is swapped for its
    // counterpart in the copy, so a clone points into its own tree and not back at the template.
    void RemapRefs(const CloneMap& map) override { map.Remap(target); }
};

}  // namespace

static void BM_FrameWith10000UpdatingComponents(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 100; ++i) {
        SceneObject& group = CreateObject("group");
        // 100 groups of 100 children give the 10,000 components of the benchmark's name.
        for (int j = 0; j < 100; ++j) group.AddChild("spinner").AddComponent<Spinner>();
    }
    engine.RunFrame(1.f / 60.f);  // Start them all
    for (auto _ : state) engine.RunFrame(1.f / 60.f);
    state.counters["components"] = static_cast<double>(engine.LiveComponentCount());
}
BENCHMARK(BM_FrameWith10000UpdatingComponents)->Unit(benchmark::kMicrosecond);

static void BM_InstantiateAndDestroy200ObjectTemplate(benchmark::State& state) {
    Engine engine;
    ObjectTemplate& tmpl = engine.resources().CreateTemplate("Big");
    SceneObject* parent = &tmpl.root();
    for (int i = 0; i < 199; ++i) {
        // Each tenth part hangs on the root and becomes the parent of the next nine: parts 0, 10,
        // ... 190 are 20 branches, and part 13 goes under part 10. With the root that makes 200
        // objects.
        SceneObject& child = (i % 10 == 0 ? tmpl.root() : *parent).AddChild("part");
        child.AddComponent<Linked>().target = &tmpl.root();
        if (i % 10 == 0) parent = &child;
    }
    for (auto _ : state) {
        SceneObject& copy = Instantiate(tmpl);
        // Destroyed at once, since no frame runs in this loop.
        DestroyImmediate(&copy);
    }
}
BENCHMARK(BM_InstantiateAndDestroy200ObjectTemplate)->Unit(benchmark::kMicrosecond);
