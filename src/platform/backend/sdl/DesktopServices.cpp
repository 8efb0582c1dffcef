/*
 * Plays haptics as controller rumble and opens web addresses through SDL while the object lives.
 * The constructor starts SDL's game controller subsystem and installs both hooks; each haptic then
 * runs Play, which takes a controller from Pad and motor strengths from RumbleFor. The rumble hook
 * captures the Impl, so the destructor clears the hooks before it closes the controller.
 */
#include "platform/backend/sdl/DesktopServices.h"

#include <SDL.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/services/Haptics.h"
#include "platform/services/UrlOpener.h"

namespace Tavrix::Platform {

namespace {

struct Rumble {
    Uint16 low, high;
    Uint32 milliseconds;
};

// A light tap, a firm double-motor buzz for success, a long heavy one for a crash.
Rumble RumbleFor(HapticKind kind) {
    switch (kind) {
        case HapticKind::Light:
            return {0x2000, 0x4000, 40};
        case HapticKind::Success:
            return {0x6000, 0x9000, 180};
        case HapticKind::Failure:
            return {0xc000, 0x8000, 350};
    }
    // Reached only by a value outside the three kinds, which then feels like a light tap.
    return {0x2000, 0x4000, 40};
}

}  // namespace

struct DesktopServices::Impl {
    bool controllers = false;
    SDL_GameController* pad = nullptr;

    Impl() {
        controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!controllers) Log::Info("haptics: no game controller support (", SDL_GetError(), "); haptics are logged");
        Haptics::SetRumbleHook([this](HapticKind kind) { return Play(kind); });
        UrlOpener::SetOpenHook([](const std::string& url) {
            if (SDL_OpenURL(url.c_str()) == 0) return true;
            Log::Error("the browser could not be started for ", url, ": ", SDL_GetError());
            return false;
        });
    }

    ~Impl() {
        Haptics::SetRumbleHook({});
        UrlOpener::SetOpenHook({});
        if (pad) SDL_GameControllerClose(pad);
        // SDL counts subsystem starts, so this gives back only the one that succeeded in the
        // constructor, and only after the pad is closed.
        if (controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // The controller to rumble: the one already open while it stays plugged in, else the first one found now.
    SDL_GameController* Pad() {
        if (pad && SDL_GameControllerGetAttached(pad)) return pad;
        // A handle left from an unplugged controller is closed and cleared first; the search below
        // stops as soon as pad is set, so a stale pointer would keep it from running.
        if (pad) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
        if (!controllers) return nullptr;
        for (int i = 0; i < SDL_NumJoysticks() && !pad; ++i) {
            if (!SDL_IsGameController(i)) continue;
            pad = SDL_GameControllerOpen(i);
            if (pad) Log::Info("haptics: rumble on ", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
        }
        return pad;
    }

    // True only when SDL accepted the rumble; with no controller, or one without motors, the
    // haptic is logged and false goes back through the hook.
    bool Play(HapticKind kind) {
        if (SDL_GameController* controller = Pad()) {
            const Rumble r = RumbleFor(kind);
            if (SDL_GameControllerRumble(controller, r.low, r.high, r.milliseconds) == 0) return true;
            Log::Info("haptic ", Haptics::KindName(kind), ": the controller cannot rumble (", SDL_GetError(), ")");
            return false;
        }
        Log::Info("haptic ", Haptics::KindName(kind), " (no game controller to rumble)");
        return false;
    }
};

DesktopServices::DesktopServices() : impl(std::make_unique<Impl>()) {}
DesktopServices::~DesktopServices() = default;

}  // namespace Tavrix::Platform
