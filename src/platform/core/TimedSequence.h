#pragma once
// Timed sequences: member coroutines of components, resumed by the frame loop.
//
//   Platform::TimedSequence CarController::Go(float delay) {
//       co_await Platform::WaitSeconds(delay);
//       ...
//   }
//   goCoroutine = StartSequence(Go(0.5f));
//
// A sequence runs at once until its first wait (as it is started), then resumes in the frame loop:
//   WaitSeconds (scaled game time), WaitRealSeconds (real time; simulated in headless runs), NextFrame, WaitUntil
//   and WaitWhile — in the frame's sequence phase, after Update, never in the frame in which the wait began;
//   EndOfFrame — at the end of the current frame, after rendering;
//   NextPhysicsStep — after the FixedUpdate of the next fixed step.
// `co_await OtherSequence()` runs another sequence as part of this one; `co_await handle` waits for a sequence
// started separately. A sequence stops when its component's object is deactivated or destroyed, or by
// StopSequence. A member sequence of one component started on another (`other.StartSequence(Fade())`) also stops
// when the component whose code it runs is destroyed: its `this` would dangle. Write sequences as member functions
// and take parameters by value: a sequence outlives the call.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace Tavrix::Platform {

class Component;

namespace Detail {
// The component a coroutine is a member of: overload resolution picks the Component* form for anything derived from
// Component (better than the conversion to void*), at the point the coroutine is defined, where its class is known.
inline const Component* CodeOwnerOf(const void*) { return nullptr; }
inline const Component* CodeOwnerOf(const Component* component) { return component; }
}  // namespace Detail

class TimedSequence {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        const Component* codeOwner = nullptr;  // the component a member sequence belongs to

        promise_type() = default;
        // A member coroutine's promise is built from the object it is called on, then its parameters.
        template <class Self, class... Args>
        explicit promise_type(Self& self, Args&&...) : codeOwner(Detail::CodeOwnerOf(&self)) {}

        TimedSequence get_return_object() {
            return TimedSequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    TimedSequence() = default;
    TimedSequence(TimedSequence&& other) noexcept : coroutine(std::exchange(other.coroutine, {})) {}
    TimedSequence& operator=(TimedSequence&& other) noexcept {
        if (this != &other) {
            if (coroutine) coroutine.destroy();
            coroutine = std::exchange(other.coroutine, {});
        }
        return *this;
    }
    TimedSequence(const TimedSequence&) = delete;
    TimedSequence& operator=(const TimedSequence&) = delete;
    ~TimedSequence() {
        if (coroutine) coroutine.destroy();
    }

    // Awaiting a sequence runs it inside the awaiting one; the awaiting one goes on when it ends.
    bool await_ready() const noexcept { return !coroutine || coroutine.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        coroutine.promise().continuation = awaiting;
        return coroutine;
    }
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(coroutine, {}); }

private:
    explicit TimedSequence(Handle h) : coroutine(h) {}
    Handle coroutine;
};

// Identifies a started sequence. True while it is still running.
class SequenceHandle {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(std::uint64_t id_) : id(id_) {}
    explicit operator bool() const { return IsRunning(); }
    bool IsRunning() const;
    std::uint64_t Id() const { return id; }
    bool operator==(const SequenceHandle&) const = default;

    // Awaiting a handle waits for that sequence to end.
    bool await_ready() const { return !IsRunning(); }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const {}

private:
    std::uint64_t id = 0;
};

enum class WaitKind { None, ScaledTime, RealTime, NextFrame, EndOfFrame, PhysicsStep, Predicate };

namespace Detail {
// Called by the awaitables below from inside a running sequence.
void SuspendCurrentSequence(std::coroutine_handle<> h, WaitKind kind, double seconds,
                            std::function<bool()> predicate = {});
}  // namespace Detail

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { Detail::SuspendCurrentSequence(h, WaitKind::ScaledTime, seconds); }
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { Detail::SuspendCurrentSequence(h, WaitKind::RealTime, seconds); }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { Detail::SuspendCurrentSequence(h, WaitKind::NextFrame, 0); }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { Detail::SuspendCurrentSequence(h, WaitKind::EndOfFrame, 0); }
    void await_resume() const noexcept {}
};

struct NextPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { Detail::SuspendCurrentSequence(h, WaitKind::PhysicsStep, 0); }
    void await_resume() const noexcept {}
};

// Goes on at once when the predicate already holds; otherwise checks it once a frame.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<> h) const {
        Detail::SuspendCurrentSequence(h, WaitKind::Predicate, 0, predicate);
    }
    void await_resume() const noexcept {}
};

struct WaitWhile : WaitUntil {
    explicit WaitWhile(std::function<bool()> p) : WaitUntil([p = std::move(p)] { return !p(); }) {}
};

}  // namespace Tavrix::Platform
