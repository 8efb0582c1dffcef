#pragma once
// The engine side of a tween: what the tween system advances and what handles point at. Game code uses the
// handles of Tween.h; this header is for the tween facility and the widget shortcuts.
//
// Time model: a tween waits `delay`, then its position runs from 0 to duration × loops (endless: forever). Each
// loop evaluates the eased value at its local time; yoyo loops mirror the time, incremental loops add the change
// of one loop per loop already done. A nested tween (inside a sequence) is moved only by its sequence.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/tween/Ease.h"

namespace Tavrix::Platform {

enum class LoopType { Restart, Yoyo, Incremental };

// Fast: the shortest way to the target rotation. FastBeyond360: Euler angles are tweened as numbers, so a change
// of 360 turns the object once around.
enum class RotateMode { Fast, FastBeyond360 };

namespace Detail {

class TweenCore : public std::enable_shared_from_this<TweenCore> {
public:
    virtual ~TweenCore() = default;

    // Settings.
    float duration = 0.f;
    float delay = 0.f;
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1 = endless
    LoopType loopType = LoopType::Restart;
    bool independentUpdate = false;  // unscaled (real) time
    bool relative = false;
    bool autoKill = true;
    bool hasTarget = false;
    Ref<Object> target;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // State.
    bool playing = true;
    bool killed = false;
    bool complete = false;
    bool startedUp = false;
    bool nested = false;
    double delayElapsed = 0.0;
    double position = 0.0;  // since the delay ended, across loops
    int currentLoop = -1;

    virtual bool IsSequence() const { return false; }
    // Endless tweens report a very large number.
    double FullDuration() const;
    int EffectiveLoops() const;
    // True when the tween (or, for a sequence, any tween in it) had a target that is now destroyed.
    virtual bool TargetGone() const;

    // Moves to `time` (clamped to 0 … FullDuration), applying values and raising callbacks.
    void Goto(double time);
    // Top-level advance by one frame's time.
    void Advance(double dt);
    // Jumps to the end (endless: the end of the current loop) and raises OnComplete once.
    void CompleteNow();
    void Restart();
    // Ends the tween; its handles read inactive from now on. No value is touched unless `complete`.
    void Kill(bool complete);

protected:
    // Reads start values; called once, on the first Goto.
    virtual void Startup() {}
    // Applies the value at `localTime` (0 … duration) of loop `loopIndex`.
    virtual void Evaluate(double localTime, int loopIndex) = 0;
    // Entering loop `loopIndex` (from its start when going forward, from its end when going backward).
    virtual void EnterLoop(int loopIndex, bool fromEnd) {
        (void)loopIndex;
        (void)fromEnd;
    }
    // Eased progress 0 … 1 of `localTime` in loop `loopIndex`, with yoyo loops mirrored.
    float Progress(double localTime, int loopIndex) const;
};

// Arithmetic on the tweenable value types.
inline float TweenAdd(float a, float b) { return a + b; }
inline float TweenSub(float a, float b) { return a - b; }
inline float TweenMul(float a, float k) { return a * k; }
inline Vec2 TweenAdd(const Vec2& a, const Vec2& b) { return a + b; }
inline Vec2 TweenSub(const Vec2& a, const Vec2& b) { return a - b; }
inline Vec2 TweenMul(const Vec2& a, float k) { return a * k; }
inline Vec3 TweenAdd(const Vec3& a, const Vec3& b) { return a + b; }
inline Vec3 TweenSub(const Vec3& a, const Vec3& b) { return a - b; }
inline Vec3 TweenMul(const Vec3& a, float k) { return a * k; }
inline Color TweenAdd(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
inline Color TweenSub(const Color& a, const Color& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
inline Color TweenMul(const Color& a, float k) { return {a.r * k, a.g * k, a.b * k, a.a * k}; }

// A value read by a getter at start and written by a setter on every update.
template <class T>
class ValueTween final : public TweenCore {
public:
    std::function<T()> getter;
    std::function<void(const T&)> setter;
    T endValue{};  // the change itself when relative

    const T& startValue() const { return start; }

protected:
    void Startup() override {
        start = getter ? getter() : T{};
        change = relative ? endValue : TweenSub(endValue, start);
    }
    void Evaluate(double localTime, int loopIndex) override {
        float k = Progress(localTime, loopIndex);
        T from = start;
        if (loopType == LoopType::Incremental) from = TweenAdd(from, TweenMul(change, static_cast<float>(loopIndex)));
        if (setter) setter(TweenAdd(from, TweenMul(change, k)));
    }

private:
    T start{};
    T change{};
};

// A rotation: Euler angles in degrees, of the local or the world rotation of a transform.
class RotationTween final : public TweenCore {
public:
    std::function<Quat()> getter;
    std::function<void(const Quat&)> setter;
    RotateMode mode = RotateMode::Fast;
    Vec3 endEuler{0.f};  // the change itself when relative

protected:
    void Startup() override;
    void Evaluate(double localTime, int loopIndex) override;

private:
    Quat startRotation{1.f, 0.f, 0.f, 0.f};
    Vec3 startEuler{0.f};
    Vec3 change{0.f};
};

// A punch: out to start + punch and back in shrinking swings, ending exactly where it began.
class PunchTween final : public TweenCore {
public:
    std::function<Vec3()> getter;
    std::function<void(const Vec3&)> setter;
    Vec3 punch{0.f};
    int vibrato = 10;
    float elasticity = 1.f;

protected:
    void Startup() override;
    void Evaluate(double localTime, int loopIndex) override;

private:
    Vec3 start{0.f};
    std::vector<Vec3> offsets;  // waypoints, relative to start; the last is zero
    std::vector<double> ends;   // end time of each waypoint's segment
};

class SequenceCore final : public TweenCore {
public:
    struct Entry {
        double start = 0.0;
        std::shared_ptr<TweenCore> tween;  // null for a callback
        std::function<void()> callback;
    };

    bool IsSequence() const override { return true; }
    bool TargetGone() const override;

    // All return false (and change nothing) when the sequence has already started or the tween cannot be nested.
    bool Append(const std::shared_ptr<TweenCore>& t);
    bool Join(const std::shared_ptr<TweenCore>& t);
    bool Insert(double at, const std::shared_ptr<TweenCore>& t);
    bool Prepend(const std::shared_ptr<TweenCore>& t);
    bool AppendInterval(double seconds);
    bool PrependInterval(double seconds);
    bool InsertCallback(double at, std::function<void()> callback);
    bool AppendCallback(std::function<void()> callback) { return InsertCallback(duration, std::move(callback)); }

    const std::vector<Entry>& entries() const { return entries_; }

protected:
    void Startup() override;
    void Evaluate(double localTime, int loopIndex) override;
    void EnterLoop(int loopIndex, bool fromEnd) override;

private:
    bool Adopt(const std::shared_ptr<TweenCore>& t);
    void MoveCursor(double to);

    std::vector<Entry> entries_;
    double lastInsertTime = 0.0;
    double cursor = 0.0;
    bool cursorFresh = true;  // callbacks exactly at the cursor have not fired yet
};

// Registers a new top-level tween with the current engine's tween system.
void Register(const std::shared_ptr<TweenCore>& tween);

}  // namespace Detail
}  // namespace Tavrix::Platform
