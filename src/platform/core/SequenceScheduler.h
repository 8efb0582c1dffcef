#pragma once
// Keeps the running timed sequences and resumes each in the frame phase its wait belongs to.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/TimedSequence.h"

namespace Tavrix::Platform {

class Component;

class SequenceScheduler {
public:
    ~SequenceScheduler();

    // Starts the sequence (it runs until its first wait now) and returns its handle.
    SequenceHandle Start(Component* owner, TimedSequence sequence);
    void Stop(std::uint64_t id);
    void StopAllOf(const Component* owner);
    // Stops the sequences whose code is `component`'s own, whichever component they were started on.
    void StopAllRunningCodeOf(const Component* component);
    bool IsRunning(std::uint64_t id) const;
    std::size_t RunningCount() const;

    // Frame phases.
    void ResumePhysicsStepWaiters();
    void ResumeFrameWaiters();  // time, real time, next frame, predicates
    void ResumeEndOfFrameWaiters();

    void Suspend(std::coroutine_handle<> h, WaitKind kind, double seconds, std::function<bool()> predicate);

private:
    struct Record {
        std::uint64_t id = 0;
        const Component* owner = nullptr;
        const Component* codeOwner = nullptr;
        TimedSequence::Handle root;
        std::coroutine_handle<> resumePoint;
        WaitKind kind = WaitKind::None;
        double until = 0;
        long long frame = 0;
        std::function<bool()> predicate;
        bool stopped = false;
        bool resuming = false;
    };

    void Resume(Record& r);
    template <class Ready>
    void ResumeWhere(Ready ready);
    void Compact();

    std::vector<std::unique_ptr<Record>> records;
    Record* current = nullptr;
    std::uint64_t nextId = 1;
    int resumeDepth = 0;
};

}  // namespace Tavrix::Platform
