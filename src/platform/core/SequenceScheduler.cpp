/*
 * Runs timed sequences as records, each pairing a coroutine with the wait it is in. Start makes a
 * record and resumes it at once; the sequence runs until an awaitable calls Suspend, which writes
 * the wait into the current record. The frame phases go through the records with ResumeWhere and
 * resume those whose wait is over. Stopping only sets a flag; Compact destroys the frames later,
 * and is held back while resumeDepth is above zero.
 */
#include "platform/core/SequenceScheduler.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Tavrix::Platform {
namespace {
// A little slack so a wait of 1 s on 1/60 s frames resumes on the 60th frame, not the 61st, despite rounding.
constexpr double kTimeSlack = 1e-6;
}  // namespace

SequenceScheduler::~SequenceScheduler() {
    for (auto& r : records) {
        if (r->root) r->root.destroy();
    }
}

SequenceHandle SequenceScheduler::Start(Component* owner, TimedSequence sequence) {
    TimedSequence::Handle root = sequence.Release();
    if (!root) return {};
    auto record = std::make_unique<Record>();
    record->id = nextId++;
    record->owner = owner;
    record->codeOwner = root.promise().codeOwner;
    record->root = root;
    record->resumePoint = root;
    // The record is on the heap, so r stays valid when a nested Start makes the vector grow.
    Record& r = *record;
    records.push_back(std::move(record));
    Resume(r);
    // The id is copied before Compact, which frees the record if the sequence has already ended.
    SequenceHandle handle(r.id);
    if (resumeDepth == 0) Compact();
    return handle;
}

void SequenceScheduler::Resume(Record& r) {
    if (r.stopped || !r.resumePoint) return;
    // A running sequence may start another, which nests this call; putting the old record back
    // lets the outer sequence's next wait land in its own record.
    Record* previous = current;
    current = &r;
    r.resuming = true;
    r.kind = WaitKind::None;
    ++resumeDepth;
    // Taken out before resuming, so only a new call to Suspend can make the record resumable
    // again.
    std::coroutine_handle<> point = std::exchange(r.resumePoint, {});
    point.resume();
    --resumeDepth;
    r.resuming = false;
    current = previous;
    if (r.root.done()) r.stopped = true;
}

void SequenceScheduler::Suspend(std::coroutine_handle<> h, WaitKind kind, double seconds,
                                std::function<bool()> predicate) {
    if (!current) {
        // A sequence resumed by hand rather than started: there is no record to keep its wait in.
        Log::Error("a timed sequence waited outside StartSequence; it will not be resumed");
        return;
    }
    Record& r = *current;
    // With nested sequences this is the innermost one; its end hands control back to the one
    // awaiting it.
    r.resumePoint = h;
    r.kind = kind;
    r.frame = Time::frameCount();
    r.predicate = std::move(predicate);
    switch (kind) {
        case WaitKind::ScaledTime: r.until = Time::time() + seconds; break;
        case WaitKind::RealTime: r.until = Time::realtimeSinceStartup() + seconds; break;
        default: r.until = 0; break;
    }
}

void SequenceScheduler::Stop(std::uint64_t id) {
    for (auto& r : records) {
        // A sequence that stops itself still runs on to its next wait, since the flag does not
        // interrupt it.
        if (r->id == id) r->stopped = true;
    }
    if (resumeDepth == 0) Compact();
}

void SequenceScheduler::StopAllOf(const Component* owner) {
    for (auto& r : records) {
        if (r->owner == owner) r->stopped = true;
    }
    if (resumeDepth == 0) Compact();
}

void SequenceScheduler::StopAllRunningCodeOf(const Component* component) {
    for (auto& r : records) {
        if (r->codeOwner == component) r->stopped = true;
    }
    if (resumeDepth == 0) Compact();
}

bool SequenceScheduler::IsRunning(std::uint64_t id) const {
    if (id == 0) return false;
    for (const auto& r : records) {
        if (r->id == id) return !r->stopped;
    }
    return false;
}

std::size_t SequenceScheduler::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [](auto& r) { return !r->stopped; }));
}

template <class Ready>
void SequenceScheduler::ResumeWhere(Ready ready) {
    // Only sequences that were waiting when the phase began: one started during it (and waiting for this very
    // phase) goes on next time, not in the same pass.
    const std::size_t waiting = records.size();
    for (std::size_t i = 0; i < waiting; ++i) {
        Record& r = *records[i];
        if (r.stopped || r.resuming || !r.resumePoint) continue;
        if (ready(r)) Resume(r);
    }
    if (resumeDepth == 0) Compact();
}

void SequenceScheduler::ResumePhysicsStepWaiters() {
    ResumeWhere([](const Record& r) { return r.kind == WaitKind::PhysicsStep; });
}

void SequenceScheduler::ResumeFrameWaiters() {
    const long long frame = Time::frameCount();
    ResumeWhere([frame](const Record& r) {
        // A wait begun in frame 10 is first looked at in frame 11, even if its time has already
        // run out.
        if (r.frame >= frame) return false;
        switch (r.kind) {
            case WaitKind::NextFrame: return true;
            case WaitKind::ScaledTime: return Time::time() + kTimeSlack >= r.until;
            case WaitKind::RealTime: return Time::realtimeSinceStartup() + kTimeSlack >= r.until;
            case WaitKind::Predicate: return r.predicate && r.predicate();
            default: return false;
        }
    });
}

void SequenceScheduler::ResumeEndOfFrameWaiters() {
    ResumeWhere([](const Record& r) { return r.kind == WaitKind::EndOfFrame; });
}

void SequenceScheduler::Compact() {
    // Destroying a frame runs its locals' destructors, which may stop or start sequences: collect first.
    std::vector<TimedSequence::Handle> dead;
    std::erase_if(records, [&](std::unique_ptr<Record>& r) {
        // A frame that is still running cannot be destroyed; a later Compact takes it.
        if (!r->stopped || r->resuming) return false;
        dead.push_back(r->root);
        return true;
    });
    // Keeps a Stop called from those destructors from entering Compact again; it only marks its
    // record here.
    ++resumeDepth;
    for (auto h : dead) h.destroy();
    --resumeDepth;
}

bool SequenceHandle::IsRunning() const {
    return id != 0 && Engine::HasCurrent() && Engine::Current().sequences().IsRunning(id);
}

void SequenceHandle::await_suspend(std::coroutine_handle<> h) const {
    // Captures the id, not the handle's address, so the poll does not depend on how long this
    // handle lives.
    std::uint64_t waitedFor = id;
    Detail::SuspendCurrentSequence(h, WaitKind::Predicate, 0,
                                   [waitedFor] { return !SequenceHandle(waitedFor).IsRunning(); });
}

namespace Detail {
void SuspendCurrentSequence(std::coroutine_handle<> h, WaitKind kind, double seconds,
                            std::function<bool()> predicate) {
    Engine::Current().sequences().Suspend(h, kind, seconds, std::move(predicate));
}
}  // namespace Detail

}  // namespace Tavrix::Platform
