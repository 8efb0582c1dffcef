// Background scene loading: build steps over frames, held activation, single mode, surviving roots.
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::TestWorld;

namespace {

// The counters are static because the scene build steps create the markers and no test holds a
// reference to them, so the totals cover all instances at once.
class Marker : public ComponentOf<Marker> {
public:
    static inline int awakes = 0, destroys = 0;

protected:
    void Awake() override { ++awakes; }
    void OnDestroy() override { ++destroys; }
};

class SceneLoadingTest : public TestWorld {
protected:
    SceneLoadingTest() {
        // Static counters outlive the fixture object, which gtest builds anew for each test, so
        // without this reset one test's counts would leak into the next.
        Marker::awakes = Marker::destroys = 0;
        auto stepFor = [](std::string name) {
            // The name is captured by value: the step runs later, when the scene is built, long
            // after stepFor has returned.
            return [name](Scene& s) { s.CreateObject(name).AddComponent<Marker>(); };
        };
        engine().scenes().RegisterScene(0, "Loading", {stepFor("LoadingRoot")});
        engine().scenes().RegisterScene(1, "Game1", {stepFor("Town"), stepFor("Level"), stepFor("Interface")});
        engine().scenes().RegisterScene(2, "Game2", {stepFor("Town2")});
    }
};

}  // namespace

TEST_F(SceneLoadingTest, HeldActivationKeepsTheSceneDormantUntilAllowed) {
    engine().scenes().LoadScene(0);
    Step();
    ASSERT_EQ(engine().scenes().GetActiveScene().buildIndex(), 0);
    EXPECT_EQ(Marker::awakes, 1);

    int loadedEvents = 0;
    // Subscribed after scene 0 has finished loading, so the count covers the load of scene 1
    // alone.
    engine().scenes().sceneLoaded.Subscribe([&](Scene& s, LoadSceneMode) {
        ++loadedEvents;
        EXPECT_EQ(s.buildIndex(), 1);
    });
    auto op = engine().scenes().LoadSceneAsync(1);
    // Set before the first Step, so the load cannot activate in the frame that completes its last
    // build step.
    op->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        Step();
        progress.push_back(op->progress());
    }
    // One build step runs per frame and the three of them share the first 0.9 of the progress: 0.9
    // * 1/3 = 0.3 after one frame, 0.9 after three. Frames four to six add nothing while
    // activation is held.
    EXPECT_NEAR(progress[0], 0.3f, 1e-5);
    EXPECT_NEAR(progress[2], 0.9f, 1e-5);
    EXPECT_NEAR(progress[5], 0.9f, 1e-5);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(Marker::awakes, 1) << "nothing in the held scene wakes";
    EXPECT_EQ(SceneObject::Find("Town"), nullptr);
    EXPECT_NE(SceneObject::Find("LoadingRoot"), nullptr);

    op->allowSceneActivation = true;
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_EQ(engine().scenes().GetActiveScene().buildIndex(), 1);
    // One awake from LoadingRoot plus one for each of the three roots of Game1.
    EXPECT_EQ(Marker::awakes, 4);
    EXPECT_EQ(Marker::destroys, 1) << "single mode replaced the loading scene";
    EXPECT_EQ(SceneObject::Find("LoadingRoot"), nullptr);
    EXPECT_NE(SceneObject::Find("Interface"), nullptr);
}

TEST_F(SceneLoadingTest, ARootKeptByDontDestroyOnLoadSurvivesAndKeepsItsSequences) {
    class Survivor : public ComponentOf<Survivor> {
    public:
        int ticks = 0;
        TimedSequence Tick() {
            for (;;) {
                co_await NextFrame();
                ++ticks;
            }
        }
    };
    engine().scenes().LoadScene(1);
    Step();
    auto& root = Create("Controller");
    auto& survivor = root.AddComponent<Survivor>();
    // The sequence runs up to its first NextFrame here, so ticks is still 0 when the scene change
    // is requested.
    survivor.StartSequence(survivor.Tick());
    DontDestroyOnLoad(&root);
    Ref<SceneObject> ref(&root);

    engine().scenes().LoadScene(2);
    Step(3);
    EXPECT_EQ(engine().scenes().GetActiveScene().buildIndex(), 2);
    ASSERT_TRUE(ref);
    EXPECT_EQ(SceneObject::Find("Controller"), &root);
    EXPECT_EQ(SceneObject::Find("Town"), nullptr);
    // Three frames give three ticks, so the frame that swaps the scenes does not cost the sequence
    // a resume.
    EXPECT_EQ(survivor.ticks, 3);
    EXPECT_EQ(FindObjectOfType<Survivor>(), &survivor);
}

TEST_F(SceneLoadingTest, UnknownBuildIndexIsAnErrorNotACrash) {
    ScopedLogCapture capture;
    auto op = engine().scenes().LoadSceneAsync(7);
    // The caller still gets an operation object, and it is already done without a Step, so code
    // that waits on it does not wait forever.
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(capture.Contains("build index 7"));
}
