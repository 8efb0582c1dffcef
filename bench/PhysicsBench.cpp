// One physics step of a busy scene: 60 dynamic bodies tumbling through 40 trigger volumes over a ground slab, every
// contact reported to a component. Measured while the bodies are on the move and once they have come to rest.
#include <benchmark/benchmark.h>

#include "platform/core/Core.h"
#include "platform/physics/PhysicsAll.h"

using namespace Tavrix::Platform;

namespace {

class ContactCounter : public ComponentOf<ContactCounter> {
public:
    long long messages = 0;
    void OnTriggerEnter(Collider&) override { ++messages; }
    void OnTriggerStay(Collider&) override { ++messages; }
    void OnTriggerExit(Collider&) override { ++messages; }
    void OnCollisionEnter(const Collision&) override { ++messages; }
};

constexpr float kStep = 0.02f;
constexpr int kBodies = 60;
constexpr int kTriggers = 40;

struct BusyScene {
    std::vector<Rigidbody*> bodies;

    explicit BusyScene(bool push) {
        auto& ground = CreateObject("Ground");
        ground.transform().localPosition = {0.f, -0.5f, 0.f};
        ground.AddComponent<BoxCollider>().size = {60.f, 1.f, 60.f};
        for (int i = 0; i < kTriggers; ++i) {
            auto& zone = CreateObject("Zone");
            zone.transform().localPosition = {-12.f + 6.f * static_cast<float>(i % 5), 1.f,
                                              -21.f + 6.f * static_cast<float>(i / 5)};
            auto& box = zone.AddComponent<BoxCollider>();
            box.isTrigger = true;
            box.size = {4.f, 2.f, 4.f};
            zone.AddComponent<ContactCounter>();
        }
        for (int i = 0; i < kBodies; ++i) {
            auto& o = CreateObject("Body");
            if (i % 2 == 0) {
                o.AddComponent<BoxCollider>().size = {0.8f, 0.8f, 0.8f};
            } else {
                o.AddComponent<SphereCollider>().radius = 0.45f;
            }
            auto& rb = o.AddComponent<Rigidbody>();
            rb.mass = 10.f;
            o.AddComponent<ContactCounter>();
            bodies.push_back(&rb);
        }
        Scatter(1, push);
    }

    // Drops every body from a different height, with a push of its own when asked, so they fall, land and tumble.
    void Scatter(int round, bool push = true) {
        for (int i = 0; i < kBodies; ++i) {
            Transform& t = bodies[static_cast<std::size_t>(i)]->transform();
            float fi = static_cast<float>(i);
            t.localPosition = {-13.f + 2.3f * static_cast<float>(i % 12), 1.f + 0.5f * static_cast<float>(i % 4),
                               -20.f + 8.f * static_cast<float>(i / 12)};
            t.localRotation = Euler(fi * 17.f, fi * 31.f + static_cast<float>(round), 0.f);
            if (push) {
                bodies[static_cast<std::size_t>(i)]->SetVelocity(
                    {std::sin(fi + static_cast<float>(round)) * 3.f, 2.f, std::cos(fi * 1.7f) * 3.f});
            }
        }
    }
};

}  // namespace

static void BM_PhysicsStep60BodiesMoving40Triggers(benchmark::State& state) {
    Engine engine;
    BusyScene scene(true);
    PhysicsWorld& world = engine.System<PhysicsWorld>();
    world.FixedStep(kStep);
    int steps = 0, round = 1;
    for (auto _ : state) {
        world.FixedStep(kStep);
        if (++steps % 50 == 0) {
            state.PauseTiming();
            scene.Scatter(++round);
            state.ResumeTiming();
        }
    }
    state.counters["bodies"] = static_cast<double>(world.bodyCount());
    state.counters["colliders"] = static_cast<double>(world.colliderCount());
}
BENCHMARK(BM_PhysicsStep60BodiesMoving40Triggers)->Unit(benchmark::kMicrosecond);

static void BM_PhysicsStep60BodiesAtRest40Triggers(benchmark::State& state) {
    Engine engine;
    BusyScene scene(false);
    PhysicsWorld& world = engine.System<PhysicsWorld>();
    for (int i = 0; i < 300; ++i) world.FixedStep(kStep);  // six seconds: everything has landed and settled
    int awake = 0;
    for (Rigidbody* rb : scene.bodies) awake += rb->IsSleeping() ? 0 : 1;
    for (auto _ : state) world.FixedStep(kStep);
    state.counters["bodies"] = static_cast<double>(world.bodyCount());
    state.counters["awake"] = awake;
}
BENCHMARK(BM_PhysicsStep60BodiesAtRest40Triggers)->Unit(benchmark::kMicrosecond);
