// The speed model: the three braking variants, forced stops, corners, tire-mark bursts, the chase camera, the
// engine note, the progress bar and the wheel physics of a wrecked car.
#include <gtest/gtest.h>

#include <cmath>

#include "car/RideTestWorld.h"
#include "platform/audio/EngineSoundSynth.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/services/Haptics.h"
#include "platform/widgets/Image.h"

namespace Tavrix::Testing {
namespace {

// The speed model on its own: the clients along the route are told to ignore the car, so none of them boards and
// stops it.
class Driving : public RideTestWorld {
protected:
    void Build(const RideSceneOptions& options = {}) {
        RideTestWorld::Build(options);
        controller().carIsRestarting = true;
    }
};
// Passed to Step explicitly wherever a test compares exact numbers, since those are worked out for
// one step of this length.
constexpr float kFrame = 1.f / 60.f;

// Each case brakes from 30 to a standstill while the lowest speed seen is recorded, so even a
// single frame below zero would show.
TEST_F(Driving, SpeedNeverGoesBelowZeroAndStopsAtExactlyZero) {
    struct Case {
        const char* name;
        int brakingMode;
        bool forcedStop;
    };
    Build();
    for (const Case& c : {Case{"energy", 0, false}, Case{"plain", 1, false}, Case{"forced stop", 0, true}}) {
        SCOPED_TRACE(c.name);
        controller().brakingMode = c.brakingMode;
        controller().brakingMultiplier = 1.f;
        // Set in every case, so that a forced stop cannot leak into one that should brake by mode.
        car().autoStop = c.forcedStop;
        Ride(30.f, c.forcedStop);  // a forced stop brakes even while the screen is held
        float lowest = 30.f;
        // The frame cap ends the loop if the car never stops; the check for exactly zero then
        // fails instead of the test hanging.
        for (int frame = 0; frame < 600 && mover().speed > 0.f; ++frame) {
            Step(1);
            lowest = std::min(lowest, mover().speed);
        }
        EXPECT_GE(lowest, 0.f);
        EXPECT_EQ(mover().speed, 0.f);
        // Ends the hold that the forced-stop case needs.
        RideScene::Hold(false);
        Step(1);
    }
}

TEST_F(Driving, ReleasedBrakingFollowsTheBrakingMode) {
    // maxSpeed 30, braking 4, brakingMultiplier 3, exagerateSpeedBraking 0.5, one frame of 1/60 s.
    struct Case {
        int mode;
        float before;
        float after;
        // The test presets carEnergy to −1, so −1 here means the mode never wrote it, while 0
        // means the energy was reset.
        float energy;
    };
    // Energy is half the speed squared, and the new speed is the root of twice what is left. From
    // 1.5 that is 1.125; the rate of 42 takes 42 ÷ 60 = 0.7 of it, leaving 0.3375 and a speed of
    // √0.675 ≈ 0.8216. The plain rule closes a share of the gap to its target: from 1.4 toward −1
    // at 4 ÷ 60, the speed falls by 0.16 to 1.24.
    const Case cases[] = {
        {0, 1.4f, 1.24f, 0.f},          // below √2: the plain rule toward −1, without the multiplier
        {0, 1.5f, 0.821584f, 0.3375f},  // at or above √2: the energy rule, rate (30 ÷ 1.5 × 0.5 + 4) × 3
        {0, 10.f, 8.514693f, 36.25f},   // energy 50 decays by (3 × 0.5 + 4) × 3 ÷ 60
        {1, 1.5f, 0.8f, -1.f},          // plain: toward −2 at 4 × 3
        {1, 0.3f, 0.f, -1.f},           // and clamped at zero
        {2, 10.f, 10.f, -1.f},          // an unknown mode coasts
    };
    Build();
    controller().brakingMultiplier = 3.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " from " << c.before);
        controller().brakingMode = c.mode;
        car().carEnergy = -1.f;
        // Makes the step count as the start of braking, so the energy is taken from this case's
        // speed and not from the −1 above or from the case before.
        car().firstFrameActiveBraking = true;
        Ride(c.before, false);
        Step(1, kFrame);
        EXPECT_NEAR(mover().speed, c.after, 1e-4f);
        EXPECT_NEAR(car().carEnergy, c.energy, 1e-4f);
    }
}

// In one frame the speed loses 16 ÷ 60 of itself, from 20 to about 14.67, although the screen is
// held. Clearing autoStop hands control back to the hold on the next frame, which also switches
// the stop light off.
TEST_F(Driving, AForcedStopBeatsAHeldScreen) {
    Build();
    car().autoStop = true;
    Ride(20.f, true);
    Step(1, kFrame);
    EXPECT_NEAR(mover().speed, 20.f - 20.f * 16.f / 60.f, 1e-4f);  // toward 0 at braking × 4
    EXPECT_TRUE(car().stopLights[0]->enabled());

    car().autoStop = false;
    Step(1, kFrame);
    EXPECT_GT(mover().speed, 20.f - 20.f * 16.f / 60.f);  // held again: accelerating
    EXPECT_FALSE(car().stopLights[0]->enabled());
}

TEST_F(Driving, ACornerBrakeNeedsABendBetweenOneAndThirtyDegreesAboveSpeedTwenty) {
    struct Case {
        const char* name;
        float yaw;     // of the look-ahead object this frame
        float change;  // previous yaw = yaw − change
        float speed;
        bool brakes;
    };
    // Both limits on the bend are exclusive, and so is the speed limit. In the last case the yaw
    // goes from 359 to 2: the real turn is 3 degrees, but the plain difference is −357, which
    // falls outside the range and starts no brake.
    const Case cases[] = {
        {"a bend", 100.f, 15.f, 25.f, true},
        {"exactly 1 degree", 100.f, 1.f, 25.f, false},
        {"just over 1 degree", 100.f, 1.01f, 25.f, true},
        {"exactly 30 degrees", 100.f, 30.f, 25.f, false},
        {"a jump of 31 degrees", 100.f, 31.f, 25.f, false},
        {"exactly speed 20", 100.f, 15.f, 20.f, false},
        {"just over speed 20", 100.f, 15.f, 20.01f, true},
        {"across the 0/360 seam", 2.f, -357.f, 25.f, false},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A corner brake left over from the case before would make the next one look as if it
        // braked, so the sequence, its handle and the flag are all cleared.
        car().StopSequence(car().cornerBrake);
        car().cornerBrake = {};
        car().isCornering = false;
        P::Transform& look = car().brakeCheckGO->transform();
        look.SetRotation(P::Euler(0.f, c.yaw, 0.f));
        // Read back instead of using c.yaw, because the trip through a quaternion can shift the
        // angle slightly, and the cases at exactly 1 and 30 degrees depend on the difference.
        const float yaw = look.eulerAngles().y;
        car().previousYRotation = yaw - c.change;
        mover().speed = c.speed;
        car().CheckForCorner();
        EXPECT_EQ(static_cast<bool>(car().cornerBrake), c.brakes);
        EXPECT_EQ(car().isCornering, c.brakes);
        // The yaw is remembered whether or not the brake starts, so each check compares with the
        // one just before it.
        EXPECT_FLOAT_EQ(car().previousYRotation, yaw);
    }
}

// Follows the sequence through its stages. It first pulls toward (30 + 48) × 0.166 ≈ 12.95, with
// an acceleration of 2 + 2.25 = 4.25. By 0.3 s the cornering speed has been raised by 2.2 to about
// 28.5, above the entry speed, so the car can pick up again. By 0.7 s the sequence has ended and
// cleared its own handle.
TEST_F(Driving, CornerBrakePullsAFastCarDownThenLetsItRecover) {
    Build();
    Ride(25.f, true);
    // The sequence runs its first part at once: the values below are checked before any frame has
    // passed.
    car().cornerBrake = car().StartSequence(car().CornerBrake());
    const float pulled = (30.f + 4.f * 12.f) * 0.166f;
    EXPECT_TRUE(car().isCornering);
    EXPECT_NEAR(car().corneringSpeed, pulled, 1e-4f);
    EXPECT_NEAR(car().corneringAcceleration, 4.f * 0.5f + 25.f * 0.09f, 1e-4f);

    RunSeconds(0.2f);
    EXPECT_LT(mover().speed, 25.f);  // held, yet slowing toward the cornering speed
    RunSeconds(0.1f);
    EXPECT_NEAR(car().corneringSpeed, pulled * 2.2f, 1e-3f);
    EXPECT_FLOAT_EQ(car().corneringAcceleration, car().acceleration);
    RunSeconds(0.4f);
    EXPECT_FALSE(car().isCornering);
    EXPECT_FALSE(car().cornerBrake);
    EXPECT_FLOAT_EQ(car().previousYRotation, car().transform().eulerAngles().y);
}

// At 30 % of the top speed the car is already slow enough, so its own 9 becomes the cornering
// speed. With the later factor of 2.2 it would read 19.8 after 0.3 s.
TEST_F(Driving, ASlowCornerEntryKeepsItsSpeedAndGetsNoBoost) {
    Build();
    mover().speed = 9.f;  // exactly 30 % of the top speed
    car().cornerBrake = car().StartSequence(car().CornerBrake());
    EXPECT_FLOAT_EQ(car().corneringSpeed, 9.f);
    RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(car().corneringSpeed, 9.f);
    EXPECT_TRUE(car().isCornering);
}

TEST_F(Driving, EachHoldAndEachReleaseStartsOneBurst) {
    Build();
    P::ParticleEffect& marks = *car().tireMarks[0];
    P::TrailRenderer& trail = *car().brakeTrails[0];
    // Counts changes from off to on, not frames spent on. The state is read before the first step,
    // so a burst already running on entry is not counted. The small margin on the end time keeps
    // rounding from adding a frame.
    auto countBursts = [&](float seconds, int& markStarts, int& trailStarts) {
        bool marksBefore = marks.isPlaying(), trailBefore = trail.emitting;
        const double end = P::Time::unscaledTime() + seconds;
        while (P::Time::unscaledTime() < end - 1e-6) {
            Step(1, kFrame);
            if (marks.isPlaying() && !marksBefore) ++markStarts;
            if (trail.emitting && !trailBefore) ++trailStarts;
            marksBefore = marks.isPlaying();
            trailBefore = trail.emitting;
        }
    };
    controller().brakingMode = 2;  // coasting keeps the speed out of the picture

    int marksStarted = 0, trailsStarted = 0;
    Ride(10.f, true);
    countBursts(2.f, marksStarted, trailsStarted);
    EXPECT_EQ(marksStarted, 1) << "holding on starts no further bursts";
    EXPECT_FALSE(marks.isPlaying());
    EXPECT_FALSE(trail.emitting);

    marksStarted = trailsStarted = 0;
    RideScene::Hold(false);
    countBursts(2.f, marksStarted, trailsStarted);
    EXPECT_EQ(trailsStarted, 1);
    EXPECT_EQ(marksStarted, 0) << "a release leaves no tire marks";
    EXPECT_FALSE(trail.emitting);

    marksStarted = trailsStarted = 0;
    // A new hold after a release has to start the marks again, which shows that the trigger is
    // rearmed and not used up by the first hold.
    RideScene::Hold(true);
    countBursts(1.f, marksStarted, trailsStarted);
    EXPECT_EQ(marksStarted, 1);
}

// In variant 0 the height is 12 plus speed ÷ factor, so 20 at factor 10 gives 14, and a zero
// factor leaves 12 instead of dividing by zero. Variant 1 keeps the height at 12 whatever the
// factor.
TEST_F(Driving, ChaseCameraOffsetsFollowTheSpeedByVariant) {
    struct Case {
        const char* name;
        int variant;
        float factor;
        float speed;
        P::Vec3 follow;
        P::Vec3 aim;
    };
    // Matches none of the computed offsets and is written to the camera before each case, so a
    // variant that sets nothing can be told from one that does.
    const P::Vec3 untouched{1.f, 2.f, 3.f};
    const Case cases[] = {
        {"variant 0 at standstill: the base height", 0, 10.f, 0.f, {0.f, 12.f, -9.5f}, {0.f, 0.f, -2.f}},
        {"variant 0 at 20", 0, 10.f, 20.f, {0.f, 14.f, -10.5f}, {0.f, 0.f, 20.f / 11.f - 2.f}},
        {"variant 0 with a zero factor", 0, 0.f, 20.f, {0.f, 12.f, -10.5f}, {0.f, 0.f, 20.f / 11.f - 2.f}},
        {"variant 1 at 25", 1, 10.f, 25.f, {0.f, 12.f, -9.75f}, {0.f, 0.f, 25.f / 12.f - 3.f}},
        {"another variant leaves them", 5, 10.f, 25.f, untouched, untouched},
    };
    Build();
    // With the screen released, mode 2 keeps the speed at the case's value while the frame runs.
    controller().brakingMode = 2;
    P::VirtualCamera& chase = *car().virtualCamera;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller().cameraVariant = c.variant;
        controller().cameraDistanceFactor = c.factor;
        chase.body.followOffset = untouched;
        chase.aim.aimOffset = untouched;
        car().StopSequence(car().cornerBrake);
        car().isCornering = false;
        Ride(c.speed, false);
        Step(1, kFrame);
        EXPECT_NEAR(glm::length(chase.body.followOffset - c.follow), 0.f, 1e-4f);
        EXPECT_NEAR(glm::length(chase.aim.aimOffset - c.aim), 0.f, 1e-4f);
    }
}

// The band runs from a seventh of the limit at standstill to the limit at the top speed of 30. The
// 3 seconds give the note time to climb, and the 1 % tolerance allows for what is left.
TEST_F(Driving, EngineNoteFollowsTheSpeedWithinItsBand) {
    Build();
    P::EngineSoundSynth& synth = *car().engineSynth;
    controller().brakingMode = 2;
    Ride(0.f, false);
    Step(1, kFrame);
    EXPECT_FLOAT_EQ(synth.currentRPM(), synth.rpmLimit() / 7.f);
    Ride(30.f, false);
    RunSeconds(3.f);
    EXPECT_NEAR(synth.currentRPM(), synth.rpmLimit(), synth.rpmLimit() * 0.01f);
}

// The fill is the share of the checkpoint's stretch already driven: (80 − 40) ÷ (120 − 40) = 0.5.
// UpdateCurrentProgress is called directly, without a step that could move the car.
TEST_F(Driving, ProgressBarFillsTheCurrentCheckpoint) {
    Build();
    P::SceneObject& bar = P::CreateUIObject("Segments");
    auto& first = P::CreateUIObject("First", &bar).AddComponent<P::Image>();
    auto& second = P::CreateUIObject("Second", &bar).AddComponent<P::Image>();
    first.SetFillAmount(0.f);
    second.SetFillAmount(0.f);
    controller().progressImages = {&first, &second};
    controller().brakingMode = 2;

    car().active = true;
    mover().distance = 80.f;  // halfway through checkpoint 0 (40 … 120)
    car().UpdateCurrentProgress();
    EXPECT_FLOAT_EQ(first.fillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(second.fillAmount(), 0.f);

    // There are two images, so index 2 lies beyond the list and must not be used to reach into it.
    controller().currentCheckpoint = 2;  // past the last one: nothing changes
    mover().distance = 200.f;
    car().UpdateCurrentProgress();
    EXPECT_FLOAT_EQ(first.fillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(second.fillAmount(), 0.f);
}

// Follows t, the time since the wreck. Holding at t = 1 gives a motor torque of 30 × 100 = 3000;
// released at t = 2, the brake is 4 × 100 = 400; at t = 3 it has dropped to 4 × 70 = 280, and a
// new hold no longer drives the wheels.
TEST_F(Driving, AWreckedCarCanBePushedForTwoAndAHalfSecondsThenOnlyBrakes) {
    RideSceneOptions options;
    options.wheels = true;
    Build(options);
    car().crashed = true;
    car().active = false;
    car().t = 0.f;
    auto& wheels = car().wheelColliders;

    RideScene::Hold(true);
    RunSeconds(1.f);
    for (auto& wheel : wheels) EXPECT_NEAR(wheel->motorTorque, 30.f * 100.f, 30.f);
    EXPECT_TRUE(car().tireMarks[0]->isPlaying());
    // Wrecked: the tire meshes sit where the wheel physics has the wheels.
    P::Vec3 pose;
    P::Quat spin;
    wheels[2]->GetWorldPose(pose, spin);
    EXPECT_NEAR(glm::length(car().tireMeshes[2]->transform().position() - pose), 0.f, 1e-4f);

    RideScene::Hold(false);
    RunSeconds(1.f);  // t = 2: still the strong brake
    for (auto& wheel : wheels) {
        EXPECT_EQ(wheel->motorTorque, 0.f);
        EXPECT_NEAR(wheel->brakeTorque, 4.f * 100.f, 4.f);
    }

    RunSeconds(1.f);  // past 2.5 s: the weaker brake
    for (auto& wheel : wheels) EXPECT_NEAR(wheel->brakeTorque, 4.f * 70.f, 4.f);

    RideScene::Hold(true);
    RunSeconds(0.5f);  // holding now does nothing
    for (auto& wheel : wheels) EXPECT_EQ(wheel->motorTorque, 0.f);
}

TEST_F(Driving, StartingTheRideAndCompletingTheLevel) {
    Build();
    P::VirtualCamera& chase = *car().virtualCamera;
    P::VirtualCamera& carCamera = *car().virtualCameraCar;
    // This and the next line are set to the opposite of what StartRiding should leave, so the
    // checks prove that it changed them.
    controller().alternativeCar = true;
    car().triggerCheckEnemy = false;

    car().StartRiding();
    EXPECT_TRUE(car().active);
    EXPECT_EQ(carCamera.priority, chase.priority - 1);
    EXPECT_TRUE(car().roadRenderer->enabled());
    EXPECT_TRUE(car().triggerCheckEnemy);
    EXPECT_FALSE(controller().alternativeCar);
    // Long enough for the level label's group to fade in fully.
    RunSeconds(1.1f);
    EXPECT_FLOAT_EQ(scene.ui->currentLevelText->GetComponentInParent<P::CanvasGroup>()->alpha, 1.f);

    int finished = 0;
    // The event is static and outlives the test, while the handler refers to a local counter. It
    // is therefore unsubscribed right after LevelComplete, before an ASSERT could leave the test
    // early.
    auto token = CarController::OnLevelFinished.Subscribe([&] { ++finished; });
    mover().speed = 20.f;
    // The haptics instance is shared, so pulses from earlier would spoil the count of one.
    P::Haptics::Instance().Clear();
    controller().vibrationActive = 1;
    controller().SetVibration();
    car().LevelComplete();
    CarController::OnLevelFinished.Unsubscribe(token);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(carCamera.priority, chase.priority + 1);
    EXPECT_EQ(P::Haptics::Instance().Count(P::HapticKind::Success), 1);
    EXPECT_FALSE(car().roadRenderer->enabled());
    EXPECT_EQ(mover().speed, 0.f);
    EXPECT_FALSE(car().active);
    ASSERT_EQ(scene.camera->children().size(), 1u);
    P::Transform& confetti = scene.camera->children()[0]->transform();
    EXPECT_NEAR(glm::length(confetti.localPosition() - P::Vec3(0.f, 2.3f, 3.45f)), 0.f, 1e-5f);

    car().LoseCameraFocus();
    EXPECT_EQ(carCamera.follow.Get(), nullptr);
    EXPECT_EQ(carCamera.lookAt.Get(), nullptr);
}

}  // namespace
}  // namespace Tavrix::Testing
