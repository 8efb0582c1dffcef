#pragma once
// Haptics: light impact, success and failure. The recent ones played are recorded (tests read them); when the window
// backend has set a rumble hook (a game controller with rumble is connected) the hook plays it as well.
// Reached as Haptics::Instance() (one per engine); the hook is process-wide because the backend outlives engines.
// SetEnabled(false) silences every haptic at this one gate (the game's vibration setting): a haptic asked for
// while disabled is neither played nor recorded.
#include <cstddef>
#include <deque>
#include <functional>

#include "platform/core/EngineSystem.h"

namespace Tavrix::Platform {

enum class HapticKind { Light, Success, Failure };

class Haptics : public EngineSystem {
public:
    // Returns true when the device actually rumbled.
    using RumbleHook = std::function<bool(HapticKind)>;

    static Haptics& Instance();
    static void SetRumbleHook(RumbleHook hook);

    void Light() { Play(HapticKind::Light); }
    void Success() { Play(HapticKind::Success); }
    void Failure() { Play(HapticKind::Failure); }
    void Play(HapticKind kind);

    void SetEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    struct Played {
        HapticKind kind;
        double t;      // Time::realtimeSinceStartup()
        bool rumbled;  // a device played it
    };
    // The most recent haptics played (at most kRecentHaptics: a long run must not grow without end).
    static constexpr std::size_t kRecentHaptics = 1000;
    const std::deque<Played>& PlayedHaptics() const { return played; }
    int Count(HapticKind kind) const;
    void Clear() { played.clear(); }

    static const char* KindName(HapticKind kind);

private:
    std::deque<Played> played;
    bool enabled_ = true;
};

}  // namespace Tavrix::Platform
