// Trigger and collision messages: who gets them, when, in which order, and what leaving a trigger looks like.
#include <functional>

#include "PhysicsFixture.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::ContactJournal;
using Tavrix::Testing::PhysicsTest;

namespace {

using Lines = std::vector<std::string>;

class ContactTest : public PhysicsTest {
protected:
    // A static trigger zone at the origin and a kinematic ball waiting to the side.
    void SetUpZone() {
        zone = &BoxAt("Zone", {0.f, 0.f, 0.f}, Vec3{2.f}, true);
        zoneLog = &zone->AddComponent<ContactJournal>();
        visitor = &SphereAt("Visitor", {-5.f, 0.f, 0.f}, 0.5f);
        BodyOn(*visitor, 1.f, true);
        visitorLog = &visitor->AddComponent<ContactJournal>();
        StepPhysics();
    }
    SceneObject* zone = nullptr;
    SceneObject* visitor = nullptr;
    ContactJournal* zoneLog = nullptr;
    ContactJournal* visitorLog = nullptr;
};

}  // namespace

TEST_F(ContactTest, TriggerEntersStaysAndExitsAndBothSidesHearOfIt) {
    SetUpZone();
    visitor->transform().SetLocalPosition({0.f, 0.f, 0.f});
    StepPhysics();
    EXPECT_EQ(zoneLog->lines, (Lines{"enter:Visitor"}));
    EXPECT_EQ(visitorLog->lines, (Lines{"enter:Zone"}));
    StepPhysics(2);
    EXPECT_EQ(zoneLog->lines, (Lines{"enter:Visitor", "stay:Visitor", "stay:Visitor"}));
    visitor->transform().SetLocalPosition({5.f, 0.f, 0.f});
    StepPhysics(2);
    EXPECT_EQ(zoneLog->lines, (Lines{"enter:Visitor", "stay:Visitor", "stay:Visitor", "exit:Visitor"}));
    EXPECT_EQ(visitorLog->lines, (Lines{"enter:Zone", "stay:Zone", "stay:Zone", "exit:Zone"}));
}

TEST_F(ContactTest, LeavingByBeingSwitchedOffEndsTheContactWithAnExit) {
    struct Case {
        const char* how;
        std::function<void(SceneObject&)> leave;
        std::function<void(SceneObject&)> comeBack;  // empty: it cannot
        int framesUntilExit;                         // destruction waits for the end of the frame
    };
    const Case cases[] = {
        {"collider disabled", [](SceneObject& o) { o.GetComponent<SphereCollider>()->SetEnabled(false); },
         [](SceneObject& o) { o.GetComponent<SphereCollider>()->SetEnabled(true); }, 0},
        {"object deactivated", [](SceneObject& o) { o.SetActive(false); }, [](SceneObject& o) { o.SetActive(true); },
         0},
        {"object destroyed", [](SceneObject& o) { Destroy(&o); }, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SetUpZone();
        visitor->transform().SetLocalPosition({0.f, 0.f, 0.f});
        StepPhysics(2);
        ASSERT_EQ(zoneLog->lines, (Lines{"enter:Visitor", "stay:Visitor"}));
        c.leave(*visitor);
        Step(c.framesUntilExit, 0.f);
        EXPECT_EQ(zoneLog->lines, (Lines{"enter:Visitor", "stay:Visitor", "exit:Visitor"}));
        StepPhysics(2);
        EXPECT_EQ(zoneLog->Count("exit:Visitor"), 1) << "no second exit";
        EXPECT_EQ(zoneLog->Count("stay:Visitor"), 1) << "gone means gone";
        if (c.comeBack) {
            c.comeBack(*visitor);
            StepPhysics();
            EXPECT_EQ(zoneLog->lines.back(), "enter:Visitor");
        }
        Destroy(zone);
        if (c.comeBack) Destroy(visitor);
        StepPhysics();
    }
}

// A pair that stands still has its overlap taken from the step before: any change to either side that is not a move
// of its own transform must still be seen at the next step.
TEST_F(ContactTest, AStillPairNoticesEveryChangeThatIsNotItsOwnMove) {
    struct Case {
        const char* change;
        bool inside;  // where the visitor starts: inside the zone, or just clear of its corner
        std::function<void(SceneObject& zone, SceneObject& visitor)> apply;
        const char* heard;  // the zone's last message after the change
    };
    const Case cases[] = {
        {"the visitor grows into the zone", false,
         [](SceneObject&, SceneObject& v) { v.GetComponent<SphereCollider>()->radius = 0.7f; }, "enter:Visitor"},
        {"the zone shrinks away from the visitor", true,
         [](SceneObject& z, SceneObject&) { z.GetComponent<BoxCollider>()->size = Vec3{0.2f}; }, "exit:Visitor"},
        {"the zone's centre moves onto the visitor", false,
         [](SceneObject& z, SceneObject&) { z.GetComponent<BoxCollider>()->center = {0.5f, 0.5f, 0.f}; },
         "enter:Visitor"},
        {"the zone's parent carries it off", true,
         [](SceneObject& z, SceneObject&) { z.parentObject()->transform().Translate({0.f, 5.f, 0.f}); },
         "exit:Visitor"},
        {"the visitor grows while switched off and comes back", false,
         [](SceneObject&, SceneObject& v) {
             auto* sphere = v.GetComponent<SphereCollider>();
             sphere->SetEnabled(false);
             sphere->radius = 0.7f;
             sphere->SetEnabled(true);
         },
         "enter:Visitor"},
    };
    float z = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        z += 20.f;
        auto& holder = Create("Holder");
        holder.transform().SetLocalPosition({0.f, 0.f, z});
        auto& zone = BoxAt("Zone", {0.f, 0.f, 0.f}, Vec3{2.f}, true, 0, &holder);
        auto& log = zone.AddComponent<ContactJournal>();
        // Clear of the corner by a little, yet inside the zone's bounding box.
        auto& visitor = SphereAt("Visitor", c.inside ? Vec3{0.7f, 0.f, z} : Vec3{1.4f, 1.4f, z}, 0.5f);
        BodyOn(visitor, 1.f, true);
        StepPhysics(3);
        ASSERT_EQ(log.lines.empty(), !c.inside);
        c.apply(zone, visitor);
        StepPhysics();
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back(), c.heard);
    }
}

TEST_F(ContactTest, TriggersNeedARigidbodyOnOneSide) {
    auto& zone = BoxAt("Zone", {0.f, 0.f, 0.f}, Vec3{2.f}, true);
    auto& zoneLog = zone.AddComponent<ContactJournal>();
    auto& post = SphereAt("Post", {0.f, 0.f, 0.f}, 0.5f);
    auto& otherZone = SphereAt("OtherZone", {0.5f, 0.f, 0.f}, 0.5f, true);
    StepPhysics(3);
    EXPECT_TRUE(zoneLog.lines.empty()) << "static collider and static trigger in a static trigger: no messages";

    BodyOn(post, 1.f, true);  // a kinematic body counts
    StepPhysics();
    EXPECT_EQ(zoneLog.lines, (Lines{"enter:Post"}));
    (void)otherZone;
}

TEST_F(ContactTest, AColliderOnAChildReportsToItsObjectAndToTheBodysObject) {
    auto& zone = BoxAt("Zone", {0.f, 0.f, 0.f}, Vec3{2.f}, true);
    auto& zoneLog = zone.AddComponent<ContactJournal>();
    auto& car = Create("Car");
    car.transform().SetLocalPosition({-6.f, 0.f, 0.f});
    BodyOn(car, 1.f, true);
    auto& carLog = car.AddComponent<ContactJournal>();
    auto& bumper = BoxAt("Bumper", {1.f, 0.f, 0.f}, Vec3{0.5f}, false, 0, &car);
    auto& bumperLog = bumper.AddComponent<ContactJournal>();
    StepPhysics();
    car.transform().SetLocalPosition({-1.f, 0.f, 0.f});
    StepPhysics();
    EXPECT_EQ(zoneLog.lines, (Lines{"enter:Bumper"}));
    EXPECT_EQ(bumperLog.lines, (Lines{"enter:Zone"}));
    EXPECT_EQ(carLog.lines, (Lines{"enter:Zone"}));
}

TEST_F(ContactTest, ChangesMadeInsideMessagesWaitForTheEndOfTheMessages) {
    SetUpZone();
    auto& second = SphereAt("Second", {-5.f, 3.f, 0.f}, 0.5f);
    BodyOn(second, 1.f, true);
    int framesSeen = 0;
    // On the first visitor's entry, the zone switches the second one's collider off.
    zoneLog->onTrigger = [&](const std::string& kind, Collider& other) {
        if (kind == "enter" && other.gameObject().name == "Visitor") {
            second.GetComponent<SphereCollider>()->SetEnabled(false);
            framesSeen = static_cast<int>(Time::frameCount());
        }
    };
    StepPhysics();
    visitor->transform().SetLocalPosition({0.f, 0.f, 0.f});
    second.transform().SetLocalPosition({0.f, 0.9f, 0.f});
    StepPhysics();
    // Both entries were gathered in the step and both are delivered; the exit the change causes follows them,
    // in the same step.
    ASSERT_EQ(zoneLog->lines.size(), 3u);
    EXPECT_EQ(zoneLog->Count("enter:Visitor"), 1);
    EXPECT_EQ(zoneLog->Count("enter:Second"), 1);
    EXPECT_EQ(zoneLog->lines.back(), "exit:Second");
    EXPECT_EQ(framesSeen, static_cast<int>(Time::frameCount()));
    EXPECT_FALSE(Physics::CheckSphere({0.f, 1.2f, 0.f}, 0.1f, LayerMask::Everything(), QueryTriggerInteraction::Ignore))
        << "the switched-off collider is out of the world";
}

TEST_F(ContactTest, CollisionEnterCarriesContactPointsToBothSides) {
    struct Case {
        const char* ground;
        bool kinematicBody;  // the ground is a kinematic body rather than a static collider
    };
    for (const Case& c : {Case{"static ground", false}, Case{"kinematic ground", true}}) {
        SCOPED_TRACE(c.ground);
        auto& ground = BoxAt("Ground", {0.f, -0.5f, 0.f}, {10.f, 1.f, 10.f});
        if (c.kinematicBody) BodyOn(ground, 1.f, true);
        auto& groundLog = ground.AddComponent<ContactJournal>();
        auto& box = BoxAt("Box", {0.f, 1.5f, 0.f}, Vec3{1.f});
        BodyOn(box, 2.f);
        auto& boxLog = box.AddComponent<ContactJournal>();
        for (int i = 0; i < 100 && boxLog.collisions.empty(); ++i) StepPhysics();
        ASSERT_EQ(boxLog.collisions.size(), 1u);
        ASSERT_EQ(groundLog.collisions.size(), 1u);

        const Collision& hit = boxLog.collisions[0];
        EXPECT_EQ(hit.collider, ground.GetComponent<BoxCollider>());
        EXPECT_EQ(hit.gameObject, &ground);
        EXPECT_EQ(hit.rigidbody, ground.GetComponent<Rigidbody>());
        // Fallen 1 unit: about √(2 g) = 4.4 downward, so the ground moves up at that speed as seen from the box.
        EXPECT_NEAR(hit.relativeVelocity.y, 4.4f, 0.3f);
        ASSERT_GE(hit.contactCount(), 1);
        for (const ContactPoint& p : hit.contacts) {
            EXPECT_NEAR(p.point.y, 0.f, 0.05f);
            EXPECT_LE(std::abs(p.point.x), 0.51f);
            EXPECT_NEAR(p.normal.y, 1.f, 1e-3f) << "from the ground toward the box";
            EXPECT_EQ(p.thisCollider, box.GetComponent<BoxCollider>());
            EXPECT_EQ(p.otherCollider, ground.GetComponent<BoxCollider>());
        }
        const Collision& seenByGround = groundLog.collisions[0];
        EXPECT_EQ(seenByGround.collider, box.GetComponent<BoxCollider>());
        EXPECT_NEAR(seenByGround.relativeVelocity.y, -4.4f, 0.3f);
        EXPECT_NEAR(seenByGround.GetContact(0).normal.y, -1.f, 1e-3f);

        // Resting on it is no new collision.
        StepPhysics(60);
        EXPECT_EQ(boxLog.collisions.size(), 1u);
        EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
        Destroy(&ground);
        Destroy(&box);
        StepPhysics();
    }
}

namespace {

// What a player car does with its contacts: a trigger ahead wakes parked hazards, a hit sets the car free.
class Bumper : public ComponentOf<Bumper> {
public:
    std::vector<std::string> seen;
    void OnTriggerEnter(Collider& other) override {
        if (other.isTrigger || !other.CompareTag("Enemy")) return;
        seen.push_back("woke:" + other.gameObject().name);
        if (Rigidbody* rb = other.attachedRigidbody()) rb->isKinematic = false;
    }
    void OnCollisionEnter(const Collision& c) override {
        if (!c.collider->CompareTag("Enemy")) return;
        seen.push_back("hit:" + c.gameObject->name);
        Rigidbody* rb = GetComponent<Rigidbody>();
        rb->isKinematic = false;
        rb->AddForce(transform().forward() * 8.f, ForceMode::VelocityChange);
    }
};

}  // namespace

TEST_F(ContactTest, ADrivenKinematicCarWakesAHazardThroughItsTriggerAndThenHitsIt) {
    Ground();
    auto& hazard = BoxAt("Hazard", {0.f, 0.6f, 12.f}, {4.f, 1.2f, 1.8f});
    hazard.tag = "Enemy";
    Rigidbody& hazardBody = BodyOn(hazard, 800.f, true);

    auto& car = Create("Car");
    car.transform().SetLocalPosition({0.f, 0.f, 0.f});
    Rigidbody& carBody = BodyOn(car, 1000.f, true);
    auto& shell = car.AddComponent<BoxCollider>();
    shell.size = {1.6f, 1.f, 3.6f};
    shell.center = {0.f, 0.6f, 0.f};
    BoxAt("Proximity", {0.f, 0.6f, 4.f}, {2.f, 1.f, 5.f}, true, 0, &car);
    auto& bumper = car.AddComponent<Bumper>();
    StepPhysics();

    // Carried along the road as a route mover would: 10 units a second, until it has hit something.
    for (int i = 0; i < 150 && carBody.isKinematic; ++i) {
        car.transform().SetLocalPosition(car.transform().localPosition() + Vec3{0.f, 0.f, 10.f * kStep});
        StepPhysics();
    }
    ASSERT_EQ(bumper.seen, (std::vector<std::string>{"woke:Hazard", "hit:Hazard"}));
    EXPECT_FALSE(hazardBody.isKinematic);
    float carAt = car.transform().position().z;
    EXPECT_LT(carAt, 12.f - 0.9f - 1.8f + 0.3f) << "it stopped at the hazard, not inside it";
    StepPhysics(25);
    EXPECT_GT(hazard.transform().position().z, 12.2f) << "the free car shoved the hazard on";
    EXPECT_GT(car.transform().position().z, carAt) << "and rolled on itself";
}
