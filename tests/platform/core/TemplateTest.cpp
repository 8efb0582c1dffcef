// Template copies: deep copy, references remapped into the copy, data written into a template seen by later copies.
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::TestWorld;

namespace {

class Wheel : public ComponentOf<Wheel> {
public:
    float radius = 0.3f;
};

class Car : public ComponentOf<Car> {
public:
    float speed = 10.f;
    Ref<Wheel> frontWheel;          // inside the template: remapped
    Ref<SceneObject> body;          // inside the template: remapped
    Ref<SceneObject> outsideWorld;  // outside: kept
    // Stays -1 until Awake runs, then holds 0 or 1, so a test can tell "never woken" from "woken
    // with a bad reference".
    int awakeSawRemappedWheel = -1;

    // Runs for a copy and passes each reference through the map, which redirects those whose
    // target was copied too and leaves the others as they are. A reference left out here would go
    // on pointing into the source tree.
    void RemapRefs(const CloneMap& map) override {
        map.Remap(frontWheel);
        map.Remap(body);
        map.Remap(outsideWorld);
    }

protected:
    // Gives 1 only when the wheel is set and its object already belongs to a scene by the time
    // Awake runs.
    void Awake() override { awakeSawRemappedWheel = frontWheel && frontWheel->gameObject().scene() != nullptr; }
};

class TemplateTest : public TestWorld {
protected:
    ObjectTemplate& MakeCarTemplate() {
        ObjectTemplate& t = engine().resources().CreateTemplate("Car");
        // The car sits on the root and the wheel two levels below it, so remapping has to reach
        // both a child object and a component deeper in the tree.
        auto& car = t.root().AddComponent<Car>();
        auto& body = t.root().AddChild("Body");
        auto& wheel = body.AddChild("Wheel").AddComponent<Wheel>();
        car.frontWheel = &wheel;
        car.body = &body;
        return t;
    }
};

}  // namespace

TEST_F(TemplateTest, CopyRemapsInternalReferencesAndKeepsExternalOnes) {
    ObjectTemplate& t = MakeCarTemplate();
    auto& world = Create("World");
    // World is a scene object outside the template tree, so it has no counterpart in the copy.
    t.GetComponent<Car>()->outsideWorld = &world;

    SceneObject& a = Instantiate(t, Vec3{1, 2, 3}, Quat{1, 0, 0, 0});
    SceneObject& b = Instantiate(t);
    Car* carA = a.GetComponent<Car>();
    Car* carB = b.GetComponent<Car>();
    ASSERT_TRUE(carA && carB);
    EXPECT_NE(carA, t.GetComponent<Car>());
    // The expected wheel is looked up by path inside the same copy, so a reference to the
    // template's wheel or to the other copy's wheel fails here.
    EXPECT_EQ(carA->frontWheel.Get(), a.transform().Find("Body/Wheel")->GetComponent<Wheel>());
    EXPECT_EQ(carB->frontWheel.Get(), b.transform().Find("Body/Wheel")->GetComponent<Wheel>());
    EXPECT_EQ(carA->body.Get(), &a.transform().Find("Body")->gameObject());
    EXPECT_EQ(carA->outsideWorld.Get(), &world);
    EXPECT_EQ(carA->awakeSawRemappedWheel, 1) << "Awake runs after remapping";
    EXPECT_EQ(a.transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(t.root().transform().position(), (Vec3{0, 0, 0})) << "the template is untouched";
}

TEST_F(TemplateTest, DataWrittenIntoTheTemplateIsSeenByLaterCopies) {
    ObjectTemplate& t = MakeCarTemplate();
    SceneObject& before = Instantiate(t);
    // The lookup by name returns the stored template itself and not a copy, so the write changes
    // what the next Instantiate reads, while the earlier copy keeps its 10.
    Resources::LoadTemplate("Car")->GetComponent<Car>()->speed = 42.f;
    SceneObject& after = Instantiate(*Resources::LoadTemplate("Car"));
    EXPECT_EQ(before.GetComponent<Car>()->speed, 10.f);
    EXPECT_EQ(after.GetComponent<Car>()->speed, 42.f);
}

TEST_F(TemplateTest, TemplateComponentsAreNeverCalledAndCopiesOfInactiveChildrenStayAsleep) {
    ObjectTemplate& t = MakeCarTemplate();
    t.root().transform().Find("Body")->gameObject().SetActive(false);
    Step(2);
    // Two frames have passed and Awake has still not run on the template's own car.
    EXPECT_EQ(t.GetComponent<Car>()->awakeSawRemappedWheel, -1);
    SceneObject& copy = Instantiate(t);
    EXPECT_FALSE(copy.transform().Find("Body")->gameObject().activeSelf());
    // The wheel's own object is active but its parent Body is not, which is enough for the default
    // search to skip it; passing true includes inactive objects.
    EXPECT_EQ(copy.GetComponentInChildren<Wheel>(), nullptr);
    EXPECT_NE(copy.GetComponentInChildren<Wheel>(true), nullptr);
}

TEST_F(TemplateTest, CopyingALiveObjectGivesAnIndependentTree) {
    auto& original = Create("Original");
    original.AddChild("Child").AddComponent<Wheel>().radius = 2.f;
    SceneObject& copy = Instantiate(original);
    copy.GetComponentInChildren<Wheel>()->radius = 5.f;
    EXPECT_EQ(original.GetComponentInChildren<Wheel>()->radius, 2.f);
    // Exactly the original and its copy: copying a live object leaves no third, hidden instance
    // that a search would find.
    EXPECT_EQ(FindObjectsOfType<Wheel>().size(), 2u);
}

TEST_F(TemplateTest, ATemplateFilledOnFirstUseIsBuiltOnceAndOnlyWhenAsked) {
    ObjectTemplate& t = engine().resources().CreateTemplate("Lazy");
    int fills = 0;
    // The function is only stored here and runs when the contents are first needed, so the
    // captured counter must outlive the template's use.
    t.FillOnFirstUse([&fills](SceneObject& root) {
        ++fills;
        root.AddChild("Part").AddComponent<Wheel>().radius = 4.f;
    });
    EXPECT_EQ(t.name(), "Lazy");
    EXPECT_EQ(Resources::LoadTemplate("Lazy"), &t);
    EXPECT_EQ(fills, 0) << "naming or finding it builds nothing";

    SceneObject& first = Instantiate(t);
    SceneObject& second = Instantiate(t);
    // The first Instantiate runs the fill and the second copies the tree that is already built.
    EXPECT_EQ(fills, 1);
    EXPECT_TRUE(t.filled());
    EXPECT_EQ(first.GetComponentInChildren<Wheel>()->radius, 4.f);
    EXPECT_EQ(second.GetComponentInChildren<Wheel>()->radius, 4.f);
}

TEST_F(TemplateTest, AReleasedTemplateIsBuiltAgainWithEveryEditAndLeavesItsCopiesAlone) {
    ObjectTemplate& t = engine().resources().CreateTemplate("Town");
    int fills = 0;
    t.FillOnFirstUse([&fills](SceneObject& root) {
        ++fills;
        root.AddComponent<Car>().speed = 10.f;
    });
    // Nothing is built yet, so the edit is kept for later; the car it reads does not exist until
    // the fill has run.
    t.Modify([](SceneObject& root) { root.GetComponent<Car>()->speed += 1.f; });
    EXPECT_FALSE(t.Release()) << "nothing built yet";
    SceneObject& copy = Instantiate(t);
    // The template is built by now, so this changes its car from 11 to 22 at once, and it is also
    // remembered for a later rebuild. The copy made above keeps 11.
    t.Modify([](SceneObject& root) { root.GetComponent<Car>()->speed *= 2.f; });  // after it was built

    EXPECT_TRUE(t.Release());
    EXPECT_FALSE(t.filled());
    EXPECT_EQ(copy.GetComponent<Car>()->speed, 11.f) << "a copy made before the release is untouched";
    // The rebuild replays the fill and then the edits in the order they were given: (10 + 1) * 2 =
    // 22. The other order would give 21.
    EXPECT_EQ(Instantiate(t).GetComponent<Car>()->speed, 22.f) << "the rebuild gets the fill and both edits";
    EXPECT_EQ(fills, 2);

    ObjectTemplate& plain = engine().resources().CreateTemplate("Plain");
    plain.root().AddComponent<Car>();
    EXPECT_FALSE(plain.Release()) << "a template built by hand has nothing to build it again with";
    // The refused release must also leave the contents in place, as they could not be made again.
    EXPECT_NE(plain.GetComponent<Car>(), nullptr);
}

TEST_F(TemplateTest, EditsOfATemplateNotYetBuiltWaitForItsFillInTheirOrder) {
    ObjectTemplate& t = engine().resources().CreateTemplate("Tuned");
    int fills = 0;
    t.FillOnFirstUse([&fills](SceneObject& root) {
        ++fills;
        root.AddComponent<Car>().speed = 10.f;
    });
    t.Modify([](SceneObject& root) { root.GetComponent<Car>()->speed = 20.f; });
    t.Modify([](SceneObject& root) { root.GetComponent<Car>()->speed += 1.f; });
    EXPECT_EQ(fills, 0) << "an edit does not build the template";

    // Asking a template for a component builds it: the fill sets 10, the first edit 20 and the
    // second 21. With the edits swapped the result would be 20.
    EXPECT_EQ(t.GetComponent<Car>()->speed, 21.f);
    t.Modify([](SceneObject& root) { root.GetComponent<Car>()->speed = 30.f; });
    EXPECT_EQ(t.GetComponent<Car>()->speed, 30.f) << "a built template is edited at once";
    EXPECT_EQ(Instantiate(t).GetComponent<Car>()->speed, 30.f);
    // The edit made after the build changes the existing tree and does not run the fill a second
    // time.
    EXPECT_EQ(fills, 1);
}
