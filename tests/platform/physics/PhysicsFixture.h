#pragma once
// Shared by the physics tests: a world stepped one physics step per frame, shape makers and a contact journal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/PhysicsAll.h"
#include "support/TestWorld.h"

namespace Tavrix::Testing {

// Writes down every contact message it receives, as "enter:Other", "stay:Other", "exit:Other", "hit:Other".
class ContactJournal : public Platform::ComponentOf<ContactJournal> {
public:
    std::vector<std::string> lines;
    std::vector<Platform::Collision> collisions;
    // Runs on every trigger message, after it is written down (to make changes from inside a message).
    std::function<void(const std::string& kind, Platform::Collider& other)> onTrigger;

    void OnTriggerEnter(Platform::Collider& other) override { Note("enter", other); }
    void OnTriggerStay(Platform::Collider& other) override { Note("stay", other); }
    void OnTriggerExit(Platform::Collider& other) override { Note("exit", other); }
    void OnCollisionEnter(const Platform::Collision& c) override {
        lines.push_back("hit:" + c.collider->gameObject().name);
        collisions.push_back(c);
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line ? 1 : 0;
        return n;
    }

private:
    void Note(const std::string& kind, Platform::Collider& other) {
        lines.push_back(kind + ":" + other.gameObject().name);
        if (onTrigger) onTrigger(kind, other);
    }
};

class PhysicsTest : public TestWorld {
protected:
    static constexpr float kStep = 0.02f;

    // Frames of exactly one physics step each.
    void StepPhysics(int steps = 1) { Step(steps, kStep); }

    Platform::SceneObject& BoxAt(const std::string& name, const Platform::Vec3& position, const Platform::Vec3& size,
                                 bool trigger = false, int layer = 0, Platform::SceneObject* parent = nullptr) {
        auto& o = Create(name, parent);
        o.layer = layer;
        o.transform().SetLocalPosition(position);
        auto& box = o.AddComponent<Platform::BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return o;
    }
    Platform::SceneObject& SphereAt(const std::string& name, const Platform::Vec3& position, float radius,
                                    bool trigger = false, int layer = 0) {
        auto& o = Create(name);
        o.layer = layer;
        o.transform().SetLocalPosition(position);
        auto& sphere = o.AddComponent<Platform::SphereCollider>();
        sphere.radius = radius;
        sphere.isTrigger = trigger;
        return o;
    }
    Platform::Rigidbody& BodyOn(Platform::SceneObject& o, float mass = 1.f, bool kinematic = false,
                                bool gravity = true) {
        auto& rb = o.AddComponent<Platform::Rigidbody>();
        rb.mass = mass;
        rb.isKinematic = kinematic;
        rb.useGravity = gravity;
        return rb;
    }
    // A wide static slab whose top is at y = 0.
    Platform::SceneObject& Ground() { return BoxAt("Ground", {0.f, -0.5f, 0.f}, {200.f, 1.f, 200.f}); }
};

}  // namespace Tavrix::Testing
