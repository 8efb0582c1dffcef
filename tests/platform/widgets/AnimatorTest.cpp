// Animators: transitions from data (triggers, bools, exit times), states by name, time, events, root motion,
// real-time update and culling.
#include <gtest/gtest.h>

#include "platform/core/Core.h"
#include "platform/widgets/Animator.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::TestWorld;

namespace {

class AnimatorTest : public TestWorld {
protected:
    AnimatorTest() {
        auto& present = AnimatorController::Register("Present");
        present.AddState("Idle", 1.f).AddState("Open", 0.5f, false).AddState("Opened", 1.f);
        present.OnTrigger("open", "Idle", "Open").AfterState("Open", "Opened").OnTrigger("reset", "", "Idle");
        present.AddEvent("Open", 1.f, "PresentOpened");

        auto& walker = AnimatorController::Register("Client");
        walker.AddState("Idle", 1.f).AddState("Walk", 1.f, true, 1.5f).AddState("Jump", 0.6f, false, 4.f);
        walker.WhenBool("Move", true, "Idle", "Walk").WhenBool("Move", false, "Walk", "Idle");
        walker.WhenBool("jump", true, "", "Jump").AfterState("Jump", "Idle");
    }
    Animator& Make(const char* controller, const char* objectName = "Character") {
        auto& a = Create(objectName).AddComponent<Animator>();
        EXPECT_TRUE(a.SetController(controller));
        return a;
    }
};

TEST_F(AnimatorTest, TriggersMoveBetweenStatesAndAreUsedUp) {
    Animator& a = Make("Present");
    std::vector<std::string> entered, events;
    a.onStateEntered.AddListener([&](std::string s) { entered.push_back(s); });
    a.onAnimationEvent.AddListener([&](std::string e) { events.push_back(e); });
    EXPECT_EQ(a.currentStateName(), "Idle");
    Step(10);
    EXPECT_EQ(a.currentStateName(), "Idle");  // no transition without its trigger

    a.SetTrigger("open");
    Step();
    EXPECT_TRUE(a.IsInState("Open"));
    EXPECT_FALSE(a.IsTriggerSet("open"));
    RunSeconds(0.45f);
    EXPECT_TRUE(a.IsInState("Open"));
    EXPECT_TRUE(events.empty());
    RunSeconds(0.1f);  // played to its end: on to Opened by exit time
    EXPECT_EQ(events, (std::vector<std::string>{"PresentOpened"}));
    Step();
    EXPECT_TRUE(a.IsInState("Opened"));

    a.SetTrigger("open");  // not wired from Opened: waits
    Step(5);
    EXPECT_TRUE(a.IsInState("Opened"));
    EXPECT_TRUE(a.IsTriggerSet("open"));
    a.ResetTrigger("open");
    a.SetTrigger("reset");  // from any state
    Step();
    EXPECT_TRUE(a.IsInState("Idle"));
    EXPECT_EQ(entered, (std::vector<std::string>{"Open", "Opened", "Idle"}));
}

TEST_F(AnimatorTest, PlayJumpsToAStateAndTimeIsCountedInPlays) {
    Animator& a = Make("Client");
    a.Play("Walk", 0.25f);
    EXPECT_NEAR(a.normalizedTime(), 0.25f, 1e-5f);
    a.SetBool("Move", true);  // keeps it walking
    RunSeconds(2.25f);
    EXPECT_NEAR(a.normalizedTime(), 2.5f, 0.02f);
    a.Play("Jump");
    RunSeconds(0.55f);
    EXPECT_NEAR(a.normalizedTime(), 0.55f / 0.6f, 0.03f);
    ScopedLogCapture log;
    a.Play("Fly");
    EXPECT_TRUE(log.Contains("no state named 'Fly'"));
    EXPECT_FALSE(a.SetController("Nothing"));
    EXPECT_TRUE(log.Contains("no animator controller named 'Nothing'"));
    EXPECT_TRUE(a.IsInState("Jump"));
}

TEST_F(AnimatorTest, RootMotionWalksTheCharacterForwardWhileTheBoolIsOn) {
    Animator& a = Make("Client");
    a.applyRootMotion = true;
    Transform& t = a.transform();
    t.SetEulerAngles({0.f, 90.f, 0.f});  // facing +X
    t.SetPosition({10.f, 0.f, 5.f});
    RunSeconds(1.f);
    EXPECT_EQ(t.position(), (Vec3{10.f, 0.f, 5.f}));  // idle: no root motion
    a.SetBool("Move", true);
    RunSeconds(2.f);
    EXPECT_NEAR(t.position().x, 13.f, 0.05f);
    EXPECT_NEAR(t.position().z, 5.f, 1e-4f);
    a.SetBool("Move", false);
    Step();
    float stopped = t.position().x;
    RunSeconds(1.f);
    EXPECT_FLOAT_EQ(t.position().x, stopped);

    a.applyRootMotion = false;  // the animation plays, the character stays put
    a.SetBool("Move", true);
    RunSeconds(1.f);
    EXPECT_TRUE(a.IsInState("Walk"));
    EXPECT_FLOAT_EQ(t.position().x, stopped);
}

TEST_F(AnimatorTest, AnyStateTransitionAndExitTimeTakeTheJumpAndComeBack) {
    Animator& a = Make("Client");
    a.SetBool("Move", true);
    Step();
    a.SetBool("jump", true);
    Step();
    EXPECT_TRUE(a.IsInState("Jump"));
    a.SetBool("jump", false);
    RunSeconds(0.7f);
    // Back to Idle by exit time, then on to Walk because Move is still on.
    EXPECT_TRUE(a.IsInState("Walk"));
}

// An animator that has found nothing to do for a while still sees each kind of parameter change, a change undone
// before the next update, and an exit time that a transition from any state waits for.
TEST_F(AnimatorTest, ParametersChangedAfterLongQuietSpellsAreSeen) {
    auto& gauge = AnimatorController::Register("Gauge");
    gauge.AddState("Low", 1.f).AddState("High", 1.f).AddState("Gear", 1.f).AddState("Off", 1.f).AddState("Late", 1.f);
    const auto when = [](AnimatorCondition::Kind kind, const char* parameter, float threshold = 0.f) {
        return AnimatorCondition{kind, parameter, threshold};
    };
    gauge.AddTransition({"Low", "High", {when(AnimatorCondition::Kind::FloatGreater, "speed", 5.f)}});
    gauge.AddTransition({"High", "Gear", {when(AnimatorCondition::Kind::IntEquals, "gear", 3.f)}});
    gauge.AddTransition({"Gear", "Off", {when(AnimatorCondition::Kind::BoolFalse, "engine")}});
    gauge.AddTransition({"", "Late", {when(AnimatorCondition::Kind::BoolTrue, "late")}, 2.5f});
    Animator& a = Make("Gauge");
    a.SetBool("engine", true);
    a.SetFloat("speed", 1.f);
    Step(30);
    a.SetFloat("speed", 9.f);
    a.SetFloat("speed", 1.f);  // undone: nothing to see
    Step(3);
    EXPECT_TRUE(a.IsInState("Low"));
    a.SetFloat("speed", 6.f);
    Step();
    EXPECT_TRUE(a.IsInState("High"));
    a.SetInteger("gear", 2);
    Step(30);
    EXPECT_TRUE(a.IsInState("High"));
    a.SetInteger("gear", 3);
    Step();
    EXPECT_TRUE(a.IsInState("Gear"));
    a.SetBool("engine", false);
    Step();
    EXPECT_TRUE(a.IsInState("Off"));
    // Its bool is on from the start, so only the state's playing time can let this one through.
    a.SetBool("late", true);
    RunSeconds(2.4f);
    EXPECT_TRUE(a.IsInState("Off"));
    RunSeconds(0.2f);
    EXPECT_TRUE(a.IsInState("Late"));
}

TEST_F(AnimatorTest, RealTimeAnimatorsPlayThroughAPause) {
    Animator& scaled = Make("Client", "A");
    Animator& real = Make("Client", "B");
    real.updateMode = AnimatorUpdateMode::UnscaledTime;
    Time::SetTimeScale(0.f);
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(scaled.stateTime(), 0.f);
    EXPECT_NEAR(real.stateTime(), 0.5f, 0.02f);
}

TEST_F(AnimatorTest, ACulledAnimatorOffScreenDoesNothing) {
    struct Restore {
        ~Restore() { Animator::visibilityTest = {}; }
    } restore;
    Animator& a = Make("Client");
    a.applyRootMotion = true;
    a.cullingMode = AnimatorCullingMode::CullCompletely;
    bool seen = false;
    Animator::visibilityTest = [&](const SceneObject&) { return seen; };
    a.SetBool("Move", true);
    RunSeconds(1.f);
    EXPECT_TRUE(a.IsInState("Idle"));
    EXPECT_EQ(a.transform().position(), Vec3{0.f});
    seen = true;
    RunSeconds(1.f);
    EXPECT_TRUE(a.IsInState("Walk"));
    EXPECT_GT(a.transform().position().z, 1.f);
}

TEST_F(AnimatorTest, ACopyFromATemplateKeepsItsControllerAndParameters) {
    ObjectTemplate& tmpl = engine().resources().CreateTemplate("Pedestrian");
    auto& a = tmpl.root().AddComponent<Animator>();
    a.SetController("Client");
    a.SetBool("Move", true);
    SceneObject& copy = Instantiate(tmpl);
    Step();
    EXPECT_TRUE(copy.GetComponent<Animator>()->IsInState("Walk"));
    EXPECT_TRUE(a.IsInState("Idle"));  // templates are never updated
}

}  // namespace
