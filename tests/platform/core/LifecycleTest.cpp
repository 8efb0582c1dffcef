// Hook order, Start before the first Update, deactivation, deferred destruction and Ref.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "support/TestWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::TestWorld;

namespace {

// One log shared by the recording components below, in the order their hooks really ran. Tests
// compare it whole or clear it just before the frame they want to look at.
std::vector<std::string> journal;

// Logs the one-off hooks on every call but the per-frame hooks only on their first, so the journal
// stays short while the counters still show how many frames ran.
class Recorder : public ComponentOf<Recorder> {
public:
    std::string label = "r";
    int updates = 0, fixedUpdates = 0, lateUpdates = 0;

protected:
    void Awake() override { journal.push_back(label + ".Awake"); }
    void OnEnable() override { journal.push_back(label + ".OnEnable"); }
    void Start() override { journal.push_back(label + ".Start"); }
    void Update() override {
        // The old value is tested and then raised, so the count goes up on every call and the line
        // is written on the first alone.
        if (updates++ == 0) journal.push_back(label + ".Update");
    }
    void FixedUpdate() override {
        if (fixedUpdates++ == 0) journal.push_back(label + ".FixedUpdate");
    }
    void LateUpdate() override {
        if (lateUpdates++ == 0) journal.push_back(label + ".LateUpdate");
    }
    void OnDisable() override { journal.push_back(label + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(label + ".OnDestroy"); }
};

// Makes a component while the Update walk is under way, once, and keeps a pointer to it for the
// test to inspect.
class Spawner : public ComponentOf<Spawner> {
public:
    Recorder* spawned = nullptr;

protected:
    void Update() override {
        if (!spawned) {
            auto& r = CreateObject("spawned").AddComponent<Recorder>();
            // Awake and OnEnable have already run inside AddComponent and logged the default label
            // "r"; Start and what follows log "s".
            r.label = "s";
            spawned = &r;
        }
    }
};

class LifecycleTest : public TestWorld {
protected:
    // The journal outlives a single test, so every test in this fixture starts by emptying it.
    LifecycleTest() { journal.clear(); }
};

}  // namespace

TEST_F(LifecycleTest, HooksRunInOrderAndStartPrecedesTheFirstUpdate) {
    auto& r = Create("a").AddComponent<Recorder>();
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    // 0.02 s is exactly one fixed step, which is what puts a FixedUpdate into this single frame.
    Step(1, 0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update",
                                                 "r.LateUpdate"}));
    // Destroy only marks the object; the Step after it carries the destroy out, so OnDisable and
    // OnDestroy are the last two entries.
    Destroy(&r.gameObject());
    Step();
    EXPECT_EQ(journal.back(), "r.OnDestroy");
    EXPECT_EQ(journal[journal.size() - 2], "r.OnDisable");
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
    auto& spawner = Create("spawner").AddComponent<Spawner>();
    Step();
    ASSERT_NE(spawner.spawned, nullptr);
    EXPECT_EQ(spawner.spawned->updates, 0) << "no Update in the frame it was made";
    // Drops the entries from the spawning frame, so that index 0 is the first thing to happen in
    // the next one.
    journal.clear();
    Step();
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "s.Start");
    EXPECT_EQ(spawner.spawned->updates, 1);
}

TEST_F(LifecycleTest, DisabledComponentAwakesButDoesNotEnableOrUpdate) {
    auto& o = Create("a");
    o.SetActive(false);
    auto& r = o.AddComponent<Recorder>();
    EXPECT_TRUE(journal.empty()) << "nothing is called on an inactive object";
    // Switched off while the object is still inactive, so that activation meets a disabled
    // component: Awake depends on the object being active, OnEnable on the component being enabled
    // as well.
    r.SetEnabled(false);
    o.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake"}));
    Step(3);
    EXPECT_EQ(r.updates, 0);
    r.SetEnabled(true);
    Step();
    EXPECT_EQ(r.updates, 1);
    ASSERT_GE(journal.size(), 3u);
    // Entry 0 is the Awake from activation. Enabling adds OnEnable, and Start has waited until now
    // because the component was not enabled in the three frames before.
    EXPECT_EQ(journal[1], "r.OnEnable");
    EXPECT_EQ(journal[2], "r.Start");
}

TEST_F(LifecycleTest, DeactivatingAParentStopsUpdatesBelowItAndReactivatingResumesWithoutASecondStart) {
    auto& parent = Create("parent");
    auto& child = parent.AddChild("child");
    auto& r = child.AddComponent<Recorder>();
    Step(2);
    EXPECT_EQ(r.updates, 2);
    parent.SetActive(false);
    // The child's own flag stays set while its parent is off, which is how reactivating the parent
    // can bring it back without touching the child.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(journal.back(), "r.OnDisable");
    Step(5);
    EXPECT_EQ(r.updates, 2);
    parent.SetActive(true);
    Step();
    EXPECT_EQ(r.updates, 3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.Start"), 1);
    // Once when the component was added and once when the parent came back; Start is not repeated.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.OnEnable"), 2);
}

namespace {
// Writes its label each Update; one of them destroys itself and another object from inside its Update.
class Ticker : public ComponentOf<Ticker> {
public:
    std::string label;
    // When set, it is destroyed from inside Update, followed by this component's own object. It is
    // read before the object goes, and no member is touched afterwards.
    SceneObject* victim = nullptr;

protected:
    void Update() override {
        journal.push_back(label);
        if (victim) {
            DestroyImmediate(victim);
            DestroyImmediate(&gameObject());
        }
    }
};
// Has no frame hooks. Placed on both sides of each Ticker, it checks that dropping such components
// from the walk does not disturb the neighbours' order.
class Inert : public ComponentOf<Inert> {};
}  // namespace

TEST_F(LifecycleTest, FrameHooksKeepTheirOrderWhileComponentsWithoutThemDropOutOrOthersGoMidWalk) {
    for (const char* label : {"a", "b", "c", "d", "e"}) {
        auto& o = Create(label);
        o.AddComponent<Inert>();
        o.AddComponent<Ticker>().label = label;
        o.AddComponent<Inert>();
    }
    Ticker* c = SceneObject::Find("c")->GetComponent<Ticker>();
    // c logs itself, then destroys d and itself. The walk is standing on c at that moment and must
    // go on to e without visiting d.
    c->victim = SceneObject::Find("d");
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c", "e"})) << "d goes before its turn";
    journal.clear();
    Step(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "e", "a", "b", "e", "a", "b", "e"}));
    // Created after the destroys, f must still come last and not take the place that c or d left.
    auto& late = Create("f");
    late.AddComponent<Inert>();
    late.AddComponent<Ticker>().label = "f";
    journal.clear();
    Step(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "e", "f", "a", "b", "e", "f"}));
}

// A few destroys leave holes in the engine's lists for a while, and many close them up: components made and
// destroyed in between keep the walk in creation order, each once a frame.
TEST_F(LifecycleTest, FrameHooksKeepTheirOrderWhileTheirListsHaveHoles) {
    // The expected walk: labels in creation order. Adding goes to the back and erasing keeps the
    // rest in order, so it can be compared directly with one frame's journal.
    std::vector<std::string> alive;
    auto make = [&](const std::string& label) {
        auto& o = Create(label);
        o.AddComponent<Ticker>().label = label;
        alive.push_back(label);
    };
    auto destroy = [&](const std::string& label) {
        // The object is found by name, so labels must be unique and still alive. The destroy is
        // deferred, so a Step has to pass before the engine agrees with alive.
        Destroy(SceneObject::Find(label));
        std::erase(alive, label);
    };
    auto expectOneFrame = [&](const char* when) {
        journal.clear();
        Step();
        EXPECT_EQ(journal, alive) << when;
    };
    for (int i = 0; i < 40; ++i) make("t" + std::to_string(i));
    Step();
    // One near the front, one in the middle and the very last, so that holes appear at different
    // places in the walk.
    for (const char* label : {"t3", "t20", "t39"}) destroy(label);
    Step();
    expectOneFrame("after a few destroys");
    make("n0");
    make("n1");
    // n0 goes before any frame has run since it was made, so it must leave no trace in the order.
    destroy("n0");
    destroy("t0");
    Step();
    expectOneFrame("made and destroyed among the holes");
    // Takes the 13 odd labels from t5 to t29. It starts at 5 because t3 is already gone and could
    // not be found by name.
    for (int i = 5; i < 30; i += 2) destroy("t" + std::to_string(i));
    destroy("n1");
    Step();
    expectOneFrame("after many destroys");
    make("n2");
    destroy("t4");
    Step();
    expectOneFrame("and after more");
}

namespace {
// Writes its label each Update and, once, turns on the components it was given.
class Switcher : public ComponentOf<Switcher> {
public:
    std::string label;
    // Emptied after use, so the switching happens in one frame and later frames leave the
    // components as the test sets them.
    std::vector<Component*> turnOn;

protected:
    void Update() override {
        journal.push_back(label);
        for (Component* c : turnOn) c->SetEnabled(true);
        turnOn.clear();
    }
};
}  // namespace

// Components that are off leave the walks and come back in their place: turned on between frames, from inside a
// walk (one the walk has passed waits for the next frame, one ahead of it runs in this one), or after the lists
// closed up while they were off.
TEST_F(LifecycleTest, FrameHooksTurnedOffAndOnKeepTheirPlace) {
    std::map<std::string, Switcher*> s;
    SceneObject* dHolder = nullptr;
    for (const char* label : {"a", "b", "c", "d", "e"}) {
        auto& holder = Create(std::string(label) + "-holder");
        // Builds a string so that the text is compared, not the addresses of two literals.
        if (label == std::string("d")) dHolder = &holder;
        auto& o = holder.AddChild(label);
        o.AddComponent<Inert>();
        s[label] = &o.AddComponent<Switcher>();
        s[label]->label = label;
    }
    // Runs one frame and returns a copy of what it logged, in the order the components were
    // visited.
    auto frame = [&] {
        journal.clear();
        Step();
        return journal;
    };
    using List = std::vector<std::string>;
    // Lets all five start before anything is switched off; the result is not needed.
    frame();
    s["b"]->SetEnabled(false);
    // b is switched off by its own flag and d through its parent, two different ways of leaving
    // the walk that must both keep the place.
    dHolder->SetActive(false);
    EXPECT_EQ(frame(), (List{"a", "c", "e"}));
    EXPECT_EQ(frame(), (List{"a", "c", "e"}));
    s["b"]->SetEnabled(true);
    dHolder->SetActive(true);
    EXPECT_EQ(frame(), (List{"a", "b", "c", "d", "e"})) << "turned on between frames";

    s["a"]->SetEnabled(false);
    s["e"]->SetEnabled(false);
    EXPECT_EQ(frame(), (List{"b", "c", "d"}));
    // When c runs, the walk has already passed a's place but not e's. So e logs in this frame,
    // giving b, c, d, e, and a appears from the next one.
    s["c"]->turnOn = {s["a"], s["e"]};
    EXPECT_EQ(frame(), (List{"b", "c", "d", "e"})) << "turned on from inside the walk";
    EXPECT_EQ(frame(), (List{"a", "b", "c", "d", "e"}));

    // Many made and destroyed while two are off: the lists close up without them.
    s["b"]->SetEnabled(false);
    // This time d's own object is switched off and not its holder.
    s["d"]->gameObject().SetActive(false);
    frame();
    // Inert components write nothing to the journal, so these 40 objects stir up the engine's
    // lists without changing the expected labels.
    for (int i = 0; i < 40; ++i) Create("t" + std::to_string(i)).AddComponent<Inert>();
    frame();
    for (int i = 0; i < 40; ++i) Destroy(SceneObject::Find("t" + std::to_string(i)));
    frame();
    // a turns b on just ahead of the walk, while d comes back between frames. Both must fall into
    // their old places although the lists changed while they were off.
    s["a"]->turnOn = {s["b"]};
    s["d"]->gameObject().SetActive(true);
    EXPECT_EQ(frame(), (List{"a", "b", "c", "d", "e"})) << "after the lists closed up";
    EXPECT_EQ(frame(), (List{"a", "b", "c", "d", "e"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsThenReadNull) {
    auto& o = Create("victim");
    auto& r = o.AddComponent<Recorder>();
    // The refs are taken before the destroy, one to the object and one to its component, to show
    // that destroying the object clears both.
    Ref<SceneObject> objectRef(&o);
    Ref<Recorder> componentRef(&r);
    Step();
    Destroy(&o);
    EXPECT_TRUE(objectRef) << "still there until the end of the frame";
    EXPECT_EQ(SceneObject::Find("victim"), nullptr) << "but no longer found";
    Step();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(componentRef.Get(), nullptr);
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsForGameTime) {
    auto& o = Create("later");
    Ref<SceneObject> ref(&o);
    Destroy(&o, 0.5f);
    // 0.4 s is short of the 0.5 s delay and 0.6 s in total is past it, each by a margin of 0.1 s,
    // so frame rounding cannot decide the result.
    RunSeconds(0.4f);
    EXPECT_TRUE(ref);
    RunSeconds(0.2f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    auto& o = Create("a");
    auto& r = o.AddComponent<Recorder>();
    Ref<Recorder> ref(&r);
    Destroy(&r);
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    // The same object is still found by name: destroying a component takes nothing else with it.
    EXPECT_EQ(SceneObject::Find("a"), &o);
}

TEST_F(LifecycleTest, RefSlotReuseDoesNotResurrectAnOldRef) {
    auto& first = Create("first");
    Ref<SceneObject> old(&first);
    // Destroyed at once, so that its slot is free before the second object is made and may be
    // handed to it. The old ref must read null even then.
    DestroyImmediate(&first);
    auto& second = Create("second");
    EXPECT_FALSE(old);
    EXPECT_NE(old.Get(), &second);
}

// --- structural changes from inside the hooks of a destroy --------------------------------------------------

namespace {

// Which of the changer's two hooks makes the change.
enum class Hook { OnDisable, OnDestroy };
// Whether the test destroys the whole object or just the changer on it. In the second case the
// object lives on, and components added to it may wake.
enum class Doomed { TheObject, TheComponent };
enum class Change {
    AddComponentToItsObject,
    AddChildWithAComponent,
    CreateARootWithAComponent,
    DestroyItsObjectAtOnce,
    DestroyItsChildAtOnce,
    DestroyAnotherObjectAtOnce,
    DeactivateItsObject,
};

// Shared tallies of the Probe and Changer hooks. making is true only while a change is being
// applied, which tells components woken by the change from those the test set up.
struct ProbeCounts {
    int awoken = 0, destroyed = 0, madeAndWoken = 0;
    bool making = false;
} probes;

class Probe : public ComponentOf<Probe> {
protected:
    void Awake() override {
        ++probes.awoken;
        if (probes.making) ++probes.madeAndWoken;
    }
    void OnDestroy() override { ++probes.destroyed; }
};

// Makes one structural change from inside its own OnDisable or OnDestroy, while the engine is in
// the middle of destroying it. The test picks the hook and the change, and fills in child and
// other as targets.
class Changer : public ComponentOf<Changer> {
public:
    Hook hook = Hook::OnDestroy;
    Change change = Change::AddComponentToItsObject;
    SceneObject* child = nullptr;
    SceneObject* other = nullptr;

protected:
    void Awake() override { ++probes.awoken; }
    void OnDisable() override {
        if (hook == Hook::OnDisable) Apply();
    }
    void OnDestroy() override {
        // Counted before the change is applied, so that the tally is already right if the change
        // leads back into a destroy of the same object. A second OnDestroy would be counted too
        // and upset the balance.
        ++probes.destroyed;
        if (hook == Hook::OnDestroy) Apply();
    }

private:
    void Apply() {
        // Awake runs inside AddComponent, so raising the flag around the switch catches exactly
        // the probes that this change brings to life.
        probes.making = true;
        switch (change) {
            case Change::AddComponentToItsObject:
                gameObject().AddComponent<Probe>();
                break;
            case Change::AddChildWithAComponent:
                gameObject().AddChild("late").AddComponent<Probe>();
                break;
            case Change::CreateARootWithAComponent:
                CreateObject("elsewhere").AddComponent<Probe>();
                break;
            case Change::DestroyItsObjectAtOnce:
                // Asks for the destroy of an object that may already be in the middle of one; the
                // components must still get OnDestroy once.
                DestroyImmediate(&gameObject());
                break;
            case Change::DestroyItsChildAtOnce:
                DestroyImmediate(child);
                break;
            case Change::DestroyAnotherObjectAtOnce:
                DestroyImmediate(other);
                break;
            case Change::DeactivateItsObject:
                gameObject().SetActive(false);
                break;
        }
        probes.making = false;
    }
};

struct ChangeCase {
    Change change;
    // 0 for a probe added on the dying object or below it, since it must not wake; 1 for a probe
    // on a separate root, which does not depend on that object.
    int wokenWhenTheObjectDies;  // what the change made and brought to life
    // 1 for the three changes that add a probe, because the object survives its changer, and 0 for
    // the changes that only destroy or deactivate.
    int wokenWhenTheComponentDies;
};
constexpr ChangeCase kChanges[] = {
    {Change::AddComponentToItsObject, 0, 1},   {Change::AddChildWithAComponent, 0, 1},
    {Change::CreateARootWithAComponent, 1, 1}, {Change::DestroyItsObjectAtOnce, 0, 0},
    {Change::DestroyItsChildAtOnce, 0, 0},     {Change::DestroyAnotherObjectAtOnce, 0, 0},
    {Change::DeactivateItsObject, 0, 0},
};

class HookChangeTest : public TestWorld, public ::testing::WithParamInterface<std::tuple<Hook, Doomed, ChangeCase>> {
protected:
    // The tallies are global, so they are reset for every combination of parameters.
    HookChangeTest() { probes = {}; }
};

}  // namespace

// Whatever a hook changes, the walk of the destroy survives it (the sanitizers see any stale read), everything
// that woke gets its OnDestroy once, and what was made on a dying object is never called.
TEST_P(HookChangeTest, TheDestroyWalkSurvivesAndEveryWokenComponentIsDestroyedOnce) {
    const auto [hook, doomed, row] = GetParam();
    // Taken before anything is made, so that the check at the end compares only what this test
    // added.
    const std::size_t baseline = engine().LiveComponentCount();
    auto& object = Create("object");
    auto& changer = object.AddComponent<Changer>();
    changer.hook = hook;
    changer.change = row.change;
    // Components after the changer, enough that one more moves the object's list: the walk then reads on.
    object.AddComponent<Probe>();
    object.AddComponent<Probe>();
    // Made under the object, so it goes down with it; other is a root of its own and goes only if
    // the change destroys it.
    changer.child = &Create("child", &object);
    changer.child->AddComponent<Probe>();
    changer.other = &Create("other");
    changer.other->AddComponent<Probe>();
    Ref<SceneObject> objectRef(&object);
    // A full frame first, so that the destroy meets components that have started and are taking
    // part in the frame walks.
    Step();

    if (doomed == Doomed::TheObject) {
        Destroy(&object);
    } else {
        Destroy(&changer);
    }
    // The first frame carries out the deferred destroy, and the second runs over whatever the
    // change left behind.
    Step(2);

    EXPECT_EQ(probes.madeAndWoken,
              doomed == Doomed::TheObject ? row.wokenWhenTheObjectDies : row.wokenWhenTheComponentDies);
    // If only the changer was doomed, the object's fate depends on the row, as one change destroys
    // it from the hook, so nothing is asserted then.
    if (doomed == Doomed::TheObject) {
        EXPECT_FALSE(objectRef);
    }
    // Example: the object dies and the hook adds a probe to it. Five components woke, four were
    // destroyed with the object and its child, and the one on other remains, so both sides are 1.
    EXPECT_EQ(static_cast<std::size_t>(probes.awoken - probes.destroyed), engine().LiveComponentCount() - baseline)
        << "a woken component went without its OnDestroy, or got two";
    Step();  // and the frame loop goes on over what is left
}

// Two hooks, two ways to die and seven changes make 28 runs.
INSTANTIATE_TEST_SUITE_P(HookTimesChange, HookChangeTest,
                         ::testing::Combine(::testing::Values(Hook::OnDisable, Hook::OnDestroy),
                                            ::testing::Values(Doomed::TheObject, Doomed::TheComponent),
                                            ::testing::ValuesIn(kChanges)));

TEST_F(LifecycleTest, TransformWorldPoseAndReparenting) {
    auto& parent = Create("parent");
    parent.transform().SetLocalPosition({10, 0, 0});
    parent.transform().SetLocalRotation(Euler(0, 90, 0));
    auto& child = parent.AddChild("child");
    child.transform().SetLocalPosition({0, 0, 1});
    // Yaw 90 turns local +Z toward world +X.
    Vec3 p = child.transform().position();
    // The child's (0, 0, 1) turns to (1, 0, 0), and the parent's (10, 0, 0) is added.
    EXPECT_NEAR(p.x, 11.f, 1e-4f);
    EXPECT_NEAR(p.z, 0.f, 1e-4f);
    EXPECT_NEAR(child.transform().forward().x, 1.f, 1e-4f);

    auto& other = Create("other");
    // Without a second argument the world pose is kept, so the local values are recalculated for
    // the new parent. The next test passes false to keep the local values instead.
    child.transform().SetParent(&other.transform());
    EXPECT_EQ(child.parentObject(), &other);
    EXPECT_NEAR(child.transform().position().x, 11.f, 1e-4f) << "world pose kept";
    EXPECT_EQ(parent.transform().childCount(), 0);
    EXPECT_EQ(other.transform().Find("child"), &child.transform());
}

TEST_F(LifecycleTest, WorldPosesFollowEveryChangeAboveThem) {
    auto& a = Create("a");
    a.transform().SetLocalPosition({3, -2, 5});
    a.transform().SetLocalRotation(Euler(10, 40, -25));
    a.transform().SetLocalScale({2, 0.5f, 3});  // not uniform: the order of scale and rotation shows
    auto& b = a.AddChild("b");
    b.transform().SetLocalPosition({-1, 4, 2});
    b.transform().SetLocalRotation(Euler(-30, 100, 5));
    b.transform().SetLocalScale({1, 2, 1});
    auto& c = b.AddChild("c");
    c.transform().SetLocalPosition({0.5f, 0, -3});
    c.transform().SetLocalRotation(Euler(70, -20, 15));
    auto& other = Create("other");
    other.transform().SetLocalPosition({-7, 1, 0});

    const Vec3 local{1, 2, 3};
    // The world pose as the chain of local values gives it, worked out afresh.
    auto byHand = [&](const Vec3& point) {
        // Reads local matrices alone, so a stale world pose in the engine cannot leak into the
        // expected value. Each parent is multiplied on the left, from the nearest up to the root.
        Mat4 m = c.transform().localMatrix();
        for (const Transform* p = c.transform().parent(); p; p = p->parent()) m = p->localMatrix() * m;
        return Vec3(m * Vec4(point, 1.f));
    };
    // Fixes the order in which a local matrix is composed: scale first, then rotation, then
    // translation. byHand relies on localMatrix, so that is checked first on its own.
    const Mat4 trs = glm::translate(Mat4(1.f), b.transform().localPosition()) *
                     glm::mat4_cast(b.transform().localRotation()) * glm::scale(Mat4(1.f), b.transform().localScale());
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) EXPECT_NEAR(b.transform().localMatrix()[col][row], trs[col][row], 1e-5f);
    }
    // Each change is asked about after the world pose was known, so a kept pose that missed it shows.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"unchanged", [] {}},
        {"the grandparent moves",
         [&] {
             a.transform().SetLocalPosition({-4, 1, 2});
         }},
        {"the grandparent turns", [&] { a.transform().SetRotation(Euler(0, -60, 10)); }},
        {"the grandparent is scaled",
         [&] {
             a.transform().SetLocalScale({1, 3, 0.5f});
         }},
        {"the parent moves in world space",
         [&] {
             // The world position must be turned into a local one through the rotated and unevenly
             // scaled grandparent, so this also tests the inverse direction.
             b.transform().SetPosition({2, 2, 2});
         }},
        {"the object itself turns",
         [&] {
             c.transform().Rotate({0, 30, 0});
         }},
        {"the parent moves to another object", [&] { b.transform().SetParent(&other.transform(), false); }},
        {"the new grandparent moves",
         [&] {
             other.transform().Translate({0, 5, 0}, true);
         }},
        {"the parent becomes a root", [&] { b.transform().SetParent(nullptr, false); }},
    };
    for (const auto& [what, change] : changes) {
        // Read before the matrix is asked for, so that a version which rises from merely working
        // out the pose fails the "unchanged" row.
        const std::uint64_t before = c.transform().worldVersion();
        (void)c.transform().localToWorldMatrix();
        change();
        EXPECT_LT(Distance(c.transform().TransformPoint(local), byHand(local)), 1e-3f) << what;
        EXPECT_LT(Distance(c.transform().position(), byHand(Vec3{0.f})), 1e-3f) << what;
        EXPECT_LT(Distance(c.transform().InverseTransformPoint(byHand(local)), local), 1e-3f) << what;
        // Rotation is followed through the quaternions, because a product of unevenly scaled
        // matrices can be sheared and no longer holds a pure rotation.
        Quat rotation = c.transform().localRotation();
        for (const Transform* p = c.transform().parent(); p; p = p->parent()) rotation = p->localRotation() * rotation;
        EXPECT_LT(Angle(c.transform().rotation(), rotation), 0.01f) << what;
        // Checks both ways: the version must move for every real change above the object or on it,
        // and must stay put when nothing changed.
        EXPECT_EQ(c.transform().worldVersion() != before, std::string(what) != "unchanged") << what;
    }
}

// Position and rotation are worked out apart from the world matrix: they must agree with it to the last bit (signs
// of zeros included), whichever of them is asked for first.
TEST_F(LifecycleTest, WorldPositionIsTheWorldMatrixColumnToTheBit) {
    auto& a = Create("a");
    a.transform().SetLocalPosition({-3, 0, -5});
    a.transform().SetLocalRotation(Euler(0, 90, 0));  // exact zeros in the matrix, of either sign
    a.transform().SetLocalScale({2, 0.5f, 3});
    auto& b = a.AddChild("b");
    b.transform().SetLocalPosition({-1, -0.f, 2});
    b.transform().SetLocalRotation(Euler(0, -90, 180));
    auto& c = b.AddChild("c");
    c.transform().SetLocalPosition({0.25f, -7, 0});
    c.transform().SetLocalRotation(Euler(33, -20, 15));
    // Comparing floats would treat 0 and -0 as equal, so the raw bits are compared as integers.
    auto bits = [](const Vec3& v) {
        std::array<std::uint32_t, 3> out{};
        std::memcpy(out.data(), &v, sizeof(out));
        return out;
    };
    for (bool matrixFirst : {false, true}) {
        // Moves the root by -1 on the first pass and +1 on the second, so neither pass can reuse
        // poses worked out before it.
        a.transform().Translate({matrixFirst ? 1.f : -1.f, 0, 0});  // everything below is stale again
        for (const SceneObject* o : {&a, &b, &c}) {
            const Transform& t = o->transform();
            std::vector<const Transform*> chain;  // the root first, as the products are taken
            for (const Transform* p = &t; p; p = p->parent()) chain.insert(chain.begin(), p);
            Mat4 full(1.f);
            // The root's matrix is taken as it is, because multiplying by the identity could turn
            // a -0 into +0. Products go from the root down, since float products grouped another
            // way can differ in the last bit.
            for (const Transform* p : chain) full = p == chain.front() ? p->localMatrix() : full * p->localMatrix();
            if (matrixFirst) {
                EXPECT_EQ(t.localToWorldMatrix(), full) << o->name;
            }
            EXPECT_EQ(bits(t.position()), bits(Vec3(full[3]))) << o->name << (matrixFirst ? ", matrix first" : "");
            // Asked for again after the position in both passes, so that working out the position
            // alone cannot leave a wrong matrix behind.
            EXPECT_EQ(t.localToWorldMatrix(), full) << o->name;
        }
    }
}

TEST_F(LifecycleTest, EulerRoundTrip) {
    for (Vec3 e : {Vec3{0, 0, 0}, Vec3{10, 20, 30}, Vec3{0, 270, 0}, Vec3{45, 135, 5}}) {
        Vec3 back = ToEuler(Euler(e));
        // The rotations are compared and not the angles, because different angles can describe the
        // same turn: 270 degrees of yaw is the same as -90.
        Quat a = Euler(e), b = Euler(back);
        EXPECT_LT(Angle(a, b), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
}
