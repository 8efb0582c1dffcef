/*
 * Plays haptics through one process-wide hook and records them per engine, with Play as the single
 * path that checks the enabled switch.
 */
#include "platform/services/Haptics.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace Tavrix::Platform {

namespace {

Haptics::RumbleHook& Hook() {
    static Haptics::RumbleHook hook;
    return hook;
}

}  // namespace

Haptics& Haptics::Instance() { return Engine::Current().System<Haptics>(); }

void Haptics::SetRumbleHook(RumbleHook hook) { Hook() = std::move(hook); }

void Haptics::Play(HapticKind kind) {
    if (!enabled_) return;
    // Calling an empty std::function throws, hence the test first. Without a hook the haptic is
    // still recorded, with rumbled false.
    bool rumbled = Hook() ? Hook()(kind) : false;
    played.push_back({kind, Time::realtimeSinceStartup(), rumbled});
    if (played.size() > kRecentHaptics) played.pop_front();
}

// Covers only the retained entries, so it never exceeds kRecentHaptics.
int Haptics::Count(HapticKind kind) const {
    int n = 0;
    for (const auto& p : played) n += p.kind == kind;
    return n;
}

const char* Haptics::KindName(HapticKind kind) {
    switch (kind) {
        case HapticKind::Light:
            return "light";
        case HapticKind::Success:
            return "success";
        case HapticKind::Failure:
            return "failure";
    }
    return "light";
}

}  // namespace Tavrix::Platform
