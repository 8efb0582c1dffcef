#pragma once
// Tweens: a value moved from where it is to a target over a duration, once per frame, with easing, loops,
// sequences and callbacks.
//
//   Platform::Tween::Scale(transform(), {1.1f, 1.1f, 1.f}, 0.1f).SetLoops(2, Platform::LoopType::Yoyo);
//   Platform::Sequence wobble = Platform::Sequence::Create()
//       .Append(Platform::Tween::LocalRotate(button, {0, 0, 6}, 0.f))
//       .Append(Platform::Tween::LocalRotate(button, {0, 0, -6}, 0.4f).SetEase(Platform::Ease::InOutSine))
//       .SetLoops(-1);
//   ...
//   wobble.Kill();
//
// Rules:
// - A tween plays as soon as it is made: it reads its start value in the tween phase of the frame loop (after
//   Update, sequences and delayed calls) of the frame it was made in, or of the next frame when made outside the
//   loop or from a tween callback, and is advanced by that frame's time. The default easing is Ease::OutQuad.
// - Time is scaled game time; SetUpdate(true) makes it real time, unaffected by Time::SetTimeScale (a sequence's
//   setting governs everything in it).
// - A tween with a target (every shortcut below targets the component it moves; SetTarget for the others) ends
//   quietly, with no callback, once its target is destroyed. Give value tweens whose setter touches a component
//   SetTarget(thatComponent).
// - Handles (Tweener, Sequence, TweenHandle) are cheap to copy and never dangle: after the tween ended they read
//   inactive and every call on them does nothing.
// - Kill(complete = true) first jumps to the end (an endless tween: to the end of its current loop) and raises
//   OnComplete; Kill() leaves every value where it is. A tween inside a sequence is controlled by its sequence only.
// - Finished tweens are killed (auto-kill) unless SetAutoKill(false), which keeps them for Restart().
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenCore.h"

namespace Tavrix::Platform {

// Any tween or sequence: queries and control.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<Detail::TweenCore> core) : core_(std::move(core)) {}

    // Playing or paused, not yet killed or auto-killed.
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    explicit operator bool() const { return IsActive(); }

    void Kill(bool complete = false);
    void Pause();
    void Play();
    void Restart();
    // Jumps to the end and raises OnComplete (an endless tween: the end of its current loop); auto-kill applies.
    void Complete();

    // Seconds since the delay ended, across loops; and the length of one loop. Like IsComplete, these read 0 (false)
    // once an ended tween has been let go.
    float Elapsed() const;
    float Duration() const;
    int CompletedLoops() const;

    std::shared_ptr<Detail::TweenCore> core() const { return core_.lock(); }
    bool operator==(const TweenHandle& other) const { return core() == other.core(); }

protected:
    // Only while the tween lives and is not killed.
    Detail::TweenCore* Live() const;

private:
    std::weak_ptr<Detail::TweenCore> core_;
};

// The fluent settings every tween and sequence has; each returns the handle itself for chaining.
template <class Self>
class TweenSettings : public TweenHandle {
public:
    TweenSettings() = default;
    explicit TweenSettings(std::shared_ptr<Detail::TweenCore> c) : TweenHandle(std::move(c)) {}

    Self& SetEase(Ease ease) {
        return Set([&](Detail::TweenCore& c) { c.ease = ease; });
    }
    // count: the number of plays (1 = once), -1 = endless.
    Self& SetLoops(int count, LoopType type = LoopType::Restart) {
        return Set([&](Detail::TweenCore& c) {
            c.loops = count == 0 ? 1 : (count < 0 ? -1 : count);
            c.loopType = type;
        });
    }
    Self& SetDelay(float seconds) {
        return Set([&](Detail::TweenCore& c) { c.delay = seconds < 0 ? 0 : seconds; });
    }
    // The end value given is a change from the start value.
    Self& SetRelative(bool relative = true) {
        return Set([&](Detail::TweenCore& c) { c.relative = relative; });
    }
    // true: real time, not slowed by the time scale.
    Self& SetUpdate(bool independentUpdate) {
        return Set([&](Detail::TweenCore& c) { c.independentUpdate = independentUpdate; });
    }
    Self& SetAutoKill(bool autoKill) {
        return Set([&](Detail::TweenCore& c) { c.autoKill = autoKill; });
    }
    // The tween ends quietly when `target` is destroyed; Tween::Kill(target) finds it.
    Self& SetTarget(Object* target) {
        return Set([&](Detail::TweenCore& c) {
            c.target = Ref<Object>(target);
            c.hasTarget = target != nullptr;
        });
    }
    Self& OnStart(std::function<void()> f) {
        return Set([&](Detail::TweenCore& c) { c.onStart = std::move(f); });
    }
    Self& OnUpdate(std::function<void()> f) {
        return Set([&](Detail::TweenCore& c) { c.onUpdate = std::move(f); });
    }
    Self& OnStepComplete(std::function<void()> f) {
        return Set([&](Detail::TweenCore& c) { c.onStepComplete = std::move(f); });
    }
    Self& OnComplete(std::function<void()> f) {
        return Set([&](Detail::TweenCore& c) { c.onComplete = std::move(f); });
    }
    Self& OnKill(std::function<void()> f) {
        return Set([&](Detail::TweenCore& c) { c.onKill = std::move(f); });
    }

private:
    template <class F>
    Self& Set(F edit) {
        if (auto c = core()) {
            if (!c->killed) edit(*c);
        }
        return static_cast<Self&>(*this);
    }
};

class Tweener : public TweenSettings<Tweener> {
public:
    Tweener() = default;
    explicit Tweener(std::shared_ptr<Detail::TweenCore> c) : TweenSettings(std::move(c)) {}
};

// Tweens placed on a timeline. Build it before it starts (in the frame it is made): changes after the first
// update are refused with an error in the log. Tweens put into a sequence stop being top-level tweens.
class Sequence : public TweenSettings<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<Detail::TweenCore> c) : TweenSettings(std::move(c)) {}
    static Sequence Create();

    // At the end of the timeline.
    Sequence& Append(const TweenHandle& tween);
    // At the same time as the last tween, interval or callback appended or inserted.
    Sequence& Join(const TweenHandle& tween);
    Sequence& Insert(float atSeconds, const TweenHandle& tween);
    // At the start; everything else moves later by its length.
    Sequence& Prepend(const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

private:
    Detail::SequenceCore* Building(const char* operation) const;
};

namespace Tween {

// Any value, by getter and setter.
Tweener To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration);
Tweener To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 endValue, float duration);
Tweener To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 endValue, float duration);
Tweener To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue, float duration);

// Transform shortcuts; each targets the transform.
Tweener Move(Transform& t, Vec3 worldPosition, float duration);
Tweener MoveX(Transform& t, float worldX, float duration);
Tweener MoveY(Transform& t, float worldY, float duration);
Tweener MoveZ(Transform& t, float worldZ, float duration);
Tweener LocalMove(Transform& t, Vec3 localPosition, float duration);
Tweener LocalMoveX(Transform& t, float x, float duration);
Tweener LocalMoveY(Transform& t, float y, float duration);
Tweener LocalMoveZ(Transform& t, float z, float duration);
Tweener Scale(Transform& t, Vec3 localScale, float duration);
Tweener Scale(Transform& t, float uniformScale, float duration);
// Euler angles in degrees.
Tweener Rotate(Transform& t, Vec3 worldEuler, float duration, RotateMode mode = RotateMode::Fast);
Tweener LocalRotate(Transform& t, Vec3 localEuler, float duration, RotateMode mode = RotateMode::Fast);
// Out by `punch` and back in `vibrato` × duration shrinking swings; elasticity 0 … 1 is how far each swing goes
// past the start on the way back. Always ends at the scale (position) it began with.
Tweener PunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
Tweener PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);

// Every top-level tween and sequence targeting `target` (for a scene object: also any of its components).
// Returns how many were killed.
int Kill(const Object* target, bool complete = false);
int KillAll(bool complete = false);
bool IsTweening(const Object* target);
// Top-level tweens and sequences alive in the current engine.
int ActiveCount();

}  // namespace Tween

}  // namespace Tavrix::Platform
