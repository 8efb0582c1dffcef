/*
 * Moves tweens along a timeline and writes the value for each moment. Advance uses up the delay
 * and hands the new position to Goto, which reads start values on its first call, walks loop by
 * loop to the wanted time and raises the callbacks. Derived classes fill in Startup, Evaluate and
 * EnterLoop. A sequence turns Evaluate into a cursor move that calls Goto on its children.
 * Callbacks may kill the tween, so killed is tested again after them.
 */
#include "platform/tween/TweenCore.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenSystem.h"

namespace Tavrix::Platform::Detail {
namespace {
// Frame times are floats summed into doubles: a tween whose position is this close to its end has reached it.
constexpr double kEps = 1e-5;
// A huge frame over a tiny endless loop must not spin: past this many loop ends in one update, the rest are skipped.
constexpr int kMaxLoopSteps = 1000;
constexpr double kEndless = 1e30;
}  // namespace

// A zero duration leaves nothing to repeat, so even loops = -1 becomes 1: FullDuration is then 0
// and the first Goto completes the tween.
int TweenCore::EffectiveLoops() const {
    if (duration <= 0.f) return 1;
    return loops;
}

double TweenCore::FullDuration() const {
    int n = EffectiveLoops();
    return n < 0 ? kEndless : static_cast<double>(duration) * n;
}

bool TweenCore::TargetGone() const { return hasTarget && !target; }

// Mirroring comes before easing, so a yoyo loop retraces the same curve backwards: with duration
// 2, local time 0.5 in loop 1 gives 0.25, then 0.75, which is eased.
float TweenCore::Progress(double localTime, int loopIndex) const {
    float p = duration > 0.f ? static_cast<float>(localTime / duration) : 1.f;
    if (loopType == LoopType::Yoyo && loopIndex % 2 == 1) p = 1.f - p;
    return EaseValue(ease, p);
}

void TweenCore::Goto(double time) {
    if (killed) return;
    if (!startedUp) {
        startedUp = true;
        Startup();
        if (onStart) onStart();
        if (killed) return;
    }
    const int n = EffectiveLoops();
    const double full = FullDuration();
    if (time < 0.0) time = 0.0;
    // Snapping to the exact end lets the time >= full test below succeed: with full = 2, 1.999995
    // becomes 2.
    if (n > 0 && time > full - kEps) time = full;

    int loop = 0;
    double local = 0.0;
    if (duration > 0.f) {
        double q = time / duration;
        loop = static_cast<int>(std::min(std::floor(q), 2.0e9));
        // With duration 2 and 3 loops, time 5 is loop 2 at local 1. Time 6 would open loop 3, so
        // it is held at the end of loop 2.
        if (n > 0 && loop >= n) {
            loop = n - 1;
            local = duration;
        } else {
            local = time - static_cast<double>(loop) * duration;
        }
    }

    if (currentLoop < 0) {
        currentLoop = 0;
        EnterLoop(0, false);
    }
    int steps = 0;
    while (currentLoop < loop) {
        if (++steps > kMaxLoopSteps) {
            currentLoop = loop;
            EnterLoop(loop, false);
            break;
        }
        // A frame may jump past the end of a loop, so the end value is applied before
        // onStepComplete, and a sequence plays its remaining entries.
        Evaluate(duration, currentLoop);
        if (onStepComplete) onStepComplete();
        if (killed) return;
        ++currentLoop;
        EnterLoop(currentLoop, false);
    }
    steps = 0;
    while (currentLoop > loop) {
        if (++steps > kMaxLoopSteps) {
            currentLoop = loop;
            EnterLoop(loop, true);
            break;
        }
        Evaluate(0.0, currentLoop);
        if (killed) return;
        --currentLoop;
        EnterLoop(currentLoop, true);
    }
    Evaluate(local, currentLoop);
    position = time;
    if (killed) return;
    if (onUpdate) onUpdate();
    if (killed) return;

    const bool atEnd = n > 0 && time >= full;
    // The last loop's onStepComplete is raised here, since the walk above stops at loop n - 1. The
    // complete flag keeps both callbacks from repeating at the end; moving away from the end
    // clears it.
    if (atEnd && !complete) {
        complete = true;
        if (onStepComplete) onStepComplete();
        if (!killed && onComplete) onComplete();
    } else if (!atEnd) {
        complete = false;
    }
}

void TweenCore::Advance(double dt) {
    if (killed || !playing) return;
    if (delayElapsed < delay) {
        delayElapsed += dt;
        if (delayElapsed < delay) return;
        // Only time beyond the delay counts: delay 0.5 with 0.48 elapsed and a frame of 0.05 moves
        // the tween by 0.03.
        dt = delayElapsed - delay;
    }
    if (startedUp && complete && EffectiveLoops() > 0) return;  // finished and kept (no auto-kill)
    Goto(position + dt);
}

void TweenCore::CompleteNow() {
    if (killed || TargetGone()) return;
    if (EffectiveLoops() > 0) {
        Goto(FullDuration());
        return;
    }
    if (!startedUp) Goto(0.0);
    if (killed) return;
    Evaluate(duration, currentLoop);
    // Duration 2 in loop 3 puts the position at 8, so a tween left alive goes on with loop 4.
    position = static_cast<double>(currentLoop + 1) * duration;
    if (onUpdate) onUpdate();
    if (!killed && onComplete) onComplete();
}

// Startup is not run again, so a restarted tween returns to the start values it first read. One
// that has not started only has its clock and flags reset.
void TweenCore::Restart() {
    if (killed) return;
    delayElapsed = 0.0;
    complete = false;
    playing = true;
    if (!startedUp) {
        position = 0.0;
        return;
    }
    currentLoop = 0;
    EnterLoop(0, false);
    Evaluate(0.0, 0);
    position = 0.0;
}

void TweenCore::Kill(bool completeFirst) {
    if (killed) return;
    if (completeFirst) CompleteNow();
    // Completing may have run a callback that killed the tween; going on would raise onKill twice.
    if (killed) return;
    killed = true;
    if (onKill) onKill();
}

// --- rotation ------------------------------------------------------------------------------------------------

void RotationTween::Startup() {
    startRotation = getter ? getter() : Quat{1.f, 0.f, 0.f, 0.f};
    startEuler = ToEuler(startRotation);
    change = relative ? endEuler : endEuler - startEuler;
}

void RotationTween::Evaluate(double localTime, int loopIndex) {
    if (!setter) return;
    float k = Progress(localTime, loopIndex);
    Vec3 from = startEuler;
    if (loopType == LoopType::Incremental) from += change * static_cast<float>(loopIndex);
    if (mode == RotateMode::FastBeyond360) {
        setter(Euler(from + change * k));
        return;
    }
    // Unless earlier loops have added to it, the start is the quaternion as read, free of rounding
    // from the Euler conversion.
    Quat a = (loopType == LoopType::Incremental && loopIndex > 0) ? Euler(from) : startRotation;
    setter(Slerp(a, Euler(from + change), k));
}

// --- punch ---------------------------------------------------------------------------------------------------

void PunchTween::Startup() {
    start = getter ? getter() : Vec3{0.f};
    offsets.clear();
    ends.clear();
    float strength = glm::length(punch);
    int total = static_cast<int>(static_cast<float>(vibrato) * duration);
    if (total < 2) total = 2;
    const float decay = strength / static_cast<float>(total);
    // Later swings take longer, as a spring settling.
    double sum = 0.0;
    std::vector<double> lengths(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
        // Raw lengths grow as 1, 2, 3 and so on, then are scaled to fill the duration. Five
        // segments over 0.5 have weights 1 to 5 out of 15 and end at about 0.033, 0.1, 0.2, 0.333
        // and 0.5.
        lengths[static_cast<std::size_t>(i)] = static_cast<double>(duration) * (i + 1) / total;
        sum += lengths[static_cast<std::size_t>(i)];
    }
    double at = 0.0;
    const float e = Clamp01(elasticity);
    auto clampMagnitude = [](Vec3 v, float m) {
        float len = glm::length(v);
        return len > m && len > 0.f ? v * (m / len) : v;
    };
    for (int i = 0; i < total; ++i) {
        at += sum > 0.0 ? lengths[static_cast<std::size_t>(i)] * duration / sum : 0.0;
        ends.push_back(at);
        // With five segments, a punch of length 1 and elasticity 1, the waypoints are 1, -0.8,
        // 0.6, -0.4 and 0. Elasticity scales only the swings to the opposite side: at 0.5 they
        // reach -0.4 and -0.2.
        if (i == total - 1) {
            offsets.push_back(Vec3{0.f});
        } else if (i == 0) {
            offsets.push_back(punch);
        } else if (i % 2 == 1) {
            offsets.push_back(-clampMagnitude(punch, strength * e));
        } else {
            offsets.push_back(clampMagnitude(punch, strength));
        }
        if (i < total - 1) strength -= decay;
    }
    if (!ends.empty()) ends.back() = duration;
}

void PunchTween::Evaluate(double localTime, int loopIndex) {
    if (!setter) return;
    if (duration <= 0.f || ends.empty()) {
        setter(start);
        return;
    }
    double t = localTime;
    if (loopType == LoopType::Yoyo && loopIndex % 2 == 1) t = duration - t;
    // Finds the first segment ending at or after t: in the five-segment case, 0.15 lies halfway
    // through the third, between -0.8 and 0.6.
    std::size_t i = 0;
    while (i + 1 < ends.size() && t > ends[i]) ++i;
    double segStart = i == 0 ? 0.0 : ends[i - 1];
    double segLength = ends[i] - segStart;
    float f = segLength > 0.0 ? static_cast<float>((t - segStart) / segLength) : 1.f;
    Vec3 from = i == 0 ? Vec3{0.f} : offsets[i - 1];
    Vec3 to = offsets[i];
    setter(start + from + (to - from) * EaseValue(ease, f));
}

// --- sequence ------------------------------------------------------------------------------------------------

bool SequenceCore::TargetGone() const {
    if (TweenCore::TargetGone()) return true;
    for (const Entry& e : entries_) {
        if (e.tween && e.tween->TargetGone()) return true;
    }
    return false;
}

bool SequenceCore::Adopt(const std::shared_ptr<TweenCore>& t) {
    if (!t || t.get() == this || t->killed) {
        Log::Error("sequence: cannot add a tween that has ended");
        return false;
    }
    if (t->nested) {
        Log::Error("sequence: the tween is already part of a sequence");
        return false;
    }
    if (t->startedUp) {
        Log::Error("sequence: cannot add a tween that has already started playing");
        return false;
    }
    // The parent worked out its own duration from this sequence's length when it was added; a
    // tween added now would not be counted there.
    if (nested) {
        Log::Error("sequence: cannot add to a sequence that is itself inside a sequence");
        return false;
    }
    if (t->loops < 0) {
        Log::Error("sequence: an endless tween inside a sequence plays once");
        // Must come before the callers use FullDuration, or the endless length would go into the
        // sequence's duration.
        t->loops = 1;
    }
    t->nested = true;
    return true;
}

bool SequenceCore::Append(const std::shared_ptr<TweenCore>& t) {
    if (!Adopt(t)) return false;
    // Goto knows no delay, so it is folded into the entry's start. On a sequence of length 2, a
    // tween with delay 0.5, duration 1 and 3 loops starts at 2.5 and stretches it to 5.5.
    double at = duration + t->delay;
    lastInsertTime = duration;
    t->delay = 0.f;
    entries_.push_back({at, t, {}});
    duration = static_cast<float>(std::max<double>(duration, at + t->FullDuration()));
    return true;
}

bool SequenceCore::Join(const std::shared_ptr<TweenCore>& t) {
    if (!Adopt(t)) return false;
    double at = lastInsertTime + t->delay;
    t->delay = 0.f;
    entries_.push_back({at, t, {}});
    duration = static_cast<float>(std::max<double>(duration, at + t->FullDuration()));
    return true;
}

bool SequenceCore::Insert(double at, const std::shared_ptr<TweenCore>& t) {
    if (!Adopt(t)) return false;
    if (at < 0.0) at = 0.0;
    lastInsertTime = at;
    at += t->delay;
    t->delay = 0.f;
    entries_.push_back({at, t, {}});
    duration = static_cast<float>(std::max<double>(duration, at + t->FullDuration()));
    return true;
}

bool SequenceCore::Prepend(const std::shared_ptr<TweenCore>& t) {
    if (!Adopt(t)) return false;
    // Delay 0.5 and length 1 push the existing entries back by 1.5, while the new one starts at
    // 0.5. The delay is cleared after both uses.
    double shift = t->delay + t->FullDuration();
    for (Entry& e : entries_) e.start += shift;
    entries_.insert(entries_.begin(), Entry{static_cast<double>(t->delay), t, {}});
    t->delay = 0.f;
    duration = static_cast<float>(duration + shift);
    lastInsertTime = 0.0;
    return true;
}

bool SequenceCore::AppendInterval(double seconds) {
    if (seconds < 0.0) seconds = 0.0;
    // A Join after this starts together with the interval, not after it. The gap exists only as
    // added duration.
    lastInsertTime = duration;
    duration = static_cast<float>(duration + seconds);
    return true;
}

bool SequenceCore::PrependInterval(double seconds) {
    if (seconds < 0.0) seconds = 0.0;
    for (Entry& e : entries_) e.start += seconds;
    lastInsertTime += seconds;
    duration = static_cast<float>(duration + seconds);
    return true;
}

bool SequenceCore::InsertCallback(double at, std::function<void()> callback) {
    if (at < 0.0) at = 0.0;
    entries_.push_back({at, nullptr, std::move(callback)});
    lastInsertTime = at;
    duration = static_cast<float>(std::max<double>(duration, at));
    return true;
}

void SequenceCore::Startup() {
    // MoveCursor relies on this order to play entries by time. Children are not started here: each
    // reads its start values when the cursor first reaches it, and so picks up what earlier tweens
    // left.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.start < b.start; });
    cursor = 0.0;
    cursorFresh = true;
}

void SequenceCore::Evaluate(double localTime, int loopIndex) {
    double p = duration > 0.f ? localTime / duration : 1.0;
    if (loopType == LoopType::Yoyo && loopIndex % 2 == 1) p = 1.0 - p;
    if (ease != Ease::Linear) p = EaseValue(ease, static_cast<float>(p));
    MoveCursor(p * duration);
}

void SequenceCore::EnterLoop(int loopIndex, bool fromEnd) {
    // Yoyo loops turn round where the last one stopped; the others start over.
    if (loopType == LoopType::Yoyo) return;
    if (loopIndex == 0 && !fromEnd && cursorFresh && cursor == 0.0) return;
    if (!fromEnd) {
        // Backwards, so that the earliest tween of a shared target leaves its start value.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->tween && it->tween->startedUp) it->tween->Goto(0.0);
            if (killed) return;
        }
        cursor = 0.0;
        // Lets callbacks at time 0 fire again in the new loop.
        cursorFresh = true;
    } else {
        for (Entry& e : entries_) {
            if (e.tween) e.tween->Goto(e.tween->FullDuration());
            if (killed) return;
        }
        cursor = duration;
        cursorFresh = false;
    }
}

void SequenceCore::MoveCursor(double to) {
    if (to >= cursor) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (!e.tween) {
                // The two tests fit together: a callback up to kEps past the target fires now, and
                // the next move, starting from there, no longer counts it as ahead.
                bool reached = e.start <= to + kEps;
                bool ahead = cursorFresh ? e.start >= cursor - kEps : e.start > cursor + kEps;
                if (reached && ahead && e.callback) e.callback();
            } else if (to + kEps >= e.start) {
                double full = e.tween->FullDuration();
                double local = std::max(0.0, to - e.start);
                if (local > full - kEps) local = full;
                // Spares a tween that is already there a repeated update. The startedUp test lets
                // a new tween through although its position is also 0.
                bool same = e.tween->startedUp && local == e.tween->position;
                if (!same) e.tween->Goto(local);
            }
            if (killed) return;
        }
        cursor = to;
        cursorFresh = false;
        return;
    }
    // Last to first, so on a shared target the earliest tween writes last. Callbacks stay silent
    // on the way back.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        Entry& e = entries_[i];
        if (!e.tween || !e.tween->startedUp) continue;
        double full = e.tween->FullDuration();
        double local = std::clamp(to - e.start, 0.0, full);
        if (local < kEps) local = 0.0;
        if (local != e.tween->position) e.tween->Goto(local);
        if (killed) return;
    }
    cursor = to;
    // Back at the start, callbacks at 0 are armed again.
    cursorFresh = to <= kEps;
}

void Register(const std::shared_ptr<TweenCore>& tween) {
    if (!Engine::HasCurrent()) {
        Log::Error("tween: made with no engine running; it will not play");
        return;
    }
    Engine::Current().System<TweenSystem>().Add(tween);
}

}  // namespace Tavrix::Platform::Detail
