// One physics step of a busy scene: 60 dynamic bodies tumbling through 40 trigger volumes over a ground slab, every
// contact reported to a component. Measured while the bodies are on the move and once they have come to rest.
// And one step of a riding level's kind: a kinematic car on its wheels driving down a road past pickup zones and
// people standing in their trigger capsules, their ragdoll muscles following deep bone chains.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "platform/physics/PhysicsAll.h"

using namespace Tavrix::Platform;

namespace {

// Takes the trigger and collision messages with the least possible work, so a step's time includes
// delivering them but hardly anything spent in the handlers.
class ContactCounter : public ComponentOf<ContactCounter> {
public:
    long long messages = 0;
    void OnTriggerEnter(Collider&) override { ++messages; }
    void OnTriggerStay(Collider&) override { ++messages; }
    void OnTriggerExit(Collider&) override { ++messages; }
    void OnCollisionEnter(const Collision&) override { ++messages; }
};

// Seconds per step: 50 steps make one simulated second.
constexpr float kStep = 0.02f;
constexpr int kBodies = 60;
constexpr int kTriggers = 40;

struct BusyScene {
    // In creation order, since Scatter uses the index as the place in its grid. The pointers are
    // not owned and hold only while the scene's objects live.
    std::vector<Rigidbody*> bodies;

    // CreateObject is given no engine, so an Engine must already exist when a scene is built.
    explicit BusyScene(bool push) {
        auto& ground = CreateObject("Ground");
        // Half the slab's height below zero, which puts its top face at y = 0.
        ground.transform().SetLocalPosition({0.f, -0.5f, 0.f});
        ground.AddComponent<BoxCollider>().size = {60.f, 1.f, 60.f};
        for (int i = 0; i < kTriggers; ++i) {
            auto& zone = CreateObject("Zone");
            // Five columns and eight rows, 6 units apart: zone 7 is column 2, row 1, at x = 0, z =
            // -15. Each box is 4 wide, leaving gaps of 2, and reaches from the ground up to y = 2.
            zone.transform().SetLocalPosition(
                {-12.f + 6.f * static_cast<float>(i % 5), 1.f, -21.f + 6.f * static_cast<float>(i / 5)});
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
        // Must come last: Scatter indexes all kBodies entries of the list filled above.
        Scatter(1, push);
    }

    // Drops every body from a different height, with a push of its own when asked, so they fall, land and tumble.
    void Scatter(int round, bool push = true) {
        for (int i = 0; i < kBodies; ++i) {
            Transform& t = bodies[static_cast<std::size_t>(i)]->transform();
            float fi = static_cast<float>(i);
            // Twelve columns and five rows, with four drop heights taken in turn. Body 30 is
            // column 6, row 2, height 2: x = 0.8, y = 2, z = -4.
            t.SetLocalPosition({-13.f + 2.3f * static_cast<float>(i % 12), 1.f + 0.5f * static_cast<float>(i % 4),
                                -20.f + 8.f * static_cast<float>(i / 12)});
            // The round shifts the second angle a little, so the bodies do not land in the same
            // way after each scatter.
            t.SetLocalRotation(Euler(fi * 17.f, fi * 31.f + static_cast<float>(round), 0.f));
            if (push) {
                // Replaces whatever velocity the last round left. Without the push the velocity is
                // not touched, which suits bodies that have just been created.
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
    // The first step after the scene is built stays out of the measurement.
    world.FixedStep(kStep);
    int steps = 0, round = 1;
    for (auto _ : state) {
        world.FixedStep(kStep);
        // After each simulated second the bodies are thrown again, before they can settle, with
        // the clock stopped. The constructor used round 1, so the first throw here is round 2.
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
    // Counted once, before the timed steps. A result above 0 means the figure still includes
    // bodies in motion.
    for (Rigidbody* rb : scene.bodies) awake += rb->IsSleeping() ? 0 : 1;
    for (auto _ : state) world.FixedStep(kStep);
    state.counters["bodies"] = static_cast<double>(world.bodyCount());
    state.counters["awake"] = awake;
}
BENCHMARK(BM_PhysicsStep60BodiesAtRest40Triggers)->Unit(benchmark::kMicrosecond);

namespace {

constexpr int kPeople = 6;
constexpr int kZones = 8;

// A person as the level builds one: a trigger capsule on the root, bones a few levels down, the usual muscles.
// Returns the torso, for the scene to sway.
Transform& AddPerson(const Vec3& at) {
    // The body's offsets and sizes below are fractions of this height, so changing it scales the
    // whole person.
    constexpr float h = 1.8f;
    auto& person = CreateObject("Person");
    person.transform().SetLocalPosition(at);
    auto& capsule = person.AddComponent<CapsuleCollider>();
    capsule.isTrigger = true;
    capsule.radius = 0.18f * h;
    capsule.height = h;
    // Raised by half its height, so the capsule stands on the person's origin and reaches from y =
    // 0 to 1.8.
    capsule.center = {0.f, h / 2, 0.f};
    person.AddComponent<ContactCounter>();
    // Model and Armature carry no components here; they only deepen the chain, so the head is five
    // levels below the person.
    auto& model = CreateObject("Model", &person);
    auto& armature = CreateObject("Armature", &model);
    auto bone = [](const char* name, SceneObject& parent, const Vec3& local) -> Transform& {
        auto& o = CreateObject(name, &parent);
        o.transform().SetLocalPosition(local);
        return o.transform();
    };
    // Positions are local to the parent bone and add up: hips at 0.9, torso at 0.99, head at 1.53
    // above the feet.
    Transform& hips = bone("Hips", armature, {0.f, 0.5f * h, 0.f});
    Transform& torso = bone("Torso", hips.gameObject(), {0.f, 0.05f * h, 0.f});
    Transform& head = bone("Head", torso.gameObject(), {0.f, 0.3f * h, 0.f});
    Transform& armL = bone("ArmL", torso.gameObject(), {-0.2f * h, 0.26f * h, 0.f});
    Transform& armR = bone("ArmR", torso.gameObject(), {0.2f * h, 0.26f * h, 0.f});
    Transform& legL = bone("LegL", hips.gameObject(), {-0.08f * h, 0.f, 0.f});
    Transform& legR = bone("LegR", hips.gameObject(), {0.08f * h, 0.f, 0.f});
    auto& rig = person.AddComponent<RagdollRig>();
    // Each call returns the index that later muscles name as their parent, so the pelvis comes
    // before the chest, and the chest before the head and arms. The pelvis itself names none.
    int pelvis = rig.AddBoxMuscle("pelvis", hips, Vec3{0.f}, {0.27f * h, 0.1f * h, 0.15f * h}, 10.f);
    int chest = rig.AddBoxMuscle("chest", torso, {0.f, 0.14f * h, 0.f}, {0.3f * h, 0.28f * h, 0.16f * h}, 20.f, pelvis);
    rig.AddSphereMuscle("head", head, {0.f, 0.08f * h, 0.f}, 0.08f * h, 5.f, chest);
    rig.AddCapsuleMuscle("upperArmLeft", armL, {0.f, -0.3f * h, 0.f}, 0.04f * h, 3.f, chest);
    rig.AddCapsuleMuscle("upperArmRight", armR, {0.f, -0.3f * h, 0.f}, 0.04f * h, 3.f, chest);
    rig.AddCapsuleMuscle("upperLegLeft", legL, {0.f, -0.47f * h, 0.f}, 0.055f * h, 8.f, pelvis);
    rig.AddCapsuleMuscle("upperLegRight", legR, {0.f, -0.47f * h, 0.f}, 0.055f * h, 8.f, pelvis);
    // The head and arms are children of the torso and turn with it; the legs hang from the hips
    // and stay still.
    return torso;
}

struct RidingScene {
    Rigidbody* car = nullptr;
    std::vector<Transform*> swaying;  // a bone of each person, moved every step as an animation would
    float z = -40.f;

    RidingScene() {
        auto& road = CreateObject("Road");
        road.transform().SetLocalPosition({0.f, -0.5f, 0.f});
        road.AddComponent<BoxCollider>().size = {12.f, 1.f, 200.f};
        for (int i = 0; i < kZones; ++i) {
            auto& zone = CreateObject("Pickup");
            // The zones line the road from z = -35 to 35 and reach in to x = 2.5. The car's shell
            // reaches out to x = 2.8, so it passes through each of them.
            zone.transform().SetLocalPosition({4.f, 1.f, -35.f + 10.f * static_cast<float>(i)});
            auto& box = zone.AddComponent<BoxCollider>();
            box.isTrigger = true;
            box.size = {3.f, 2.f, 3.f};
            zone.AddComponent<ContactCounter>();
        }
        // People stand from z = -30 to 30. Their capsules begin at about x = 4.18, just beyond the
        // car's proximity box, which ends at 3.9. The third and fourth, at z = -6 and 6, stand
        // within the pickups at -5 and 5.
        for (int i = 0; i < kPeople; ++i)
            swaying.push_back(&AddPerson({4.5f, 0.f, -30.f + 12.f * static_cast<float>(i)}));
        auto& body = CreateObject("Car");
        body.transform().SetLocalPosition({2.f, 0.5f, z});
        auto& shell = body.AddComponent<BoxCollider>();
        shell.size = {1.6f, 0.5f, 3.6f};
        shell.center = {0.f, 0.55f, 0.f};
        car = &body.AddComponent<Rigidbody>();
        // Driven by MovePosition in Advance, not by forces.
        car->isKinematic = true;
        car->mass = 1000.f;
        // A child without a Rigidbody of its own: it travels with the car and is wider, taller and
        // longer than the shell.
        auto& proximity = CreateObject("Proximity", &body);
        auto& near = proximity.AddComponent<BoxCollider>();
        near.isTrigger = true;
        near.size = {3.8f, 2.4f, 5.f};
        near.center = {0.f, 0.7f, 0.f};
        const Vec3 wheels[] = {{-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
        for (const Vec3& at : wheels) {
            auto& w = CreateObject("Wheel", &body);
            w.transform().SetLocalPosition(at);
            w.AddComponent<WheelCollider>().radius = 0.35f;
        }
    }

    void Advance(int step) {
        // 0.2 units per step of 0.02 s is 10 units a second, so a run from -40 to 60 takes about
        // 500 steps. The step after that sends the car back to the start in a single move.
        z = z > 60.f ? -40.f : z + 0.2f;
        car->MovePosition({2.f, 0.5f, z});
        // Swings 10 either way, one full sway in about 63 steps, so the bones under the muscles
        // have a new pose at each step.
        for (Transform* t : swaying)
            t->SetLocalRotation(Euler(0.f, 10.f * std::sin(0.1f * static_cast<float>(step)), 0.f));
    }
};

}  // namespace

static void BM_PhysicsStepRidingScene(benchmark::State& state) {
    Engine engine;
    RidingScene scene;
    PhysicsWorld& world = engine.System<PhysicsWorld>();
    world.FixedStep(kStep);
    int step = 0;
    for (auto _ : state) {
        // Comes before the physics step, so that step works with the car's new target and the new
        // poses. Its small cost is part of the measured time.
        scene.Advance(++step);
        world.FixedStep(kStep);
    }
    state.counters["bodies"] = static_cast<double>(world.bodyCount());
    state.counters["colliders"] = static_cast<double>(world.colliderCount());
}
BENCHMARK(BM_PhysicsStepRidingScene)->Unit(benchmark::kMicrosecond);
