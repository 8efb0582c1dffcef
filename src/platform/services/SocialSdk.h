#pragma once
// The social SDK: the game only initialises it and reports app activation (at start-up and on every resume).
// Reached as SocialSdk::Instance() (one per engine). The initialisation completes asynchronously, on the main
// thread at the start of the next frame, as the phone SDK does.
#include <functional>

#include "platform/core/EngineSystem.h"

namespace Tavrix::Platform {

class SocialSdk : public EngineSystem {
public:
    static SocialSdk& Instance();

    // Calls `onInitialized` (may be empty) once initialised. A second Initialize only calls it again.
    void Initialize(std::function<void()> onInitialized = {});
    bool IsInitialized() const { return initialized; }
    // Reports one activation; logged and ignored before initialisation completes, as the SDK drops it.
    void ActivateApp();

    int initializeCount() const { return initializeCalls; }
    int activationCount() const { return activations; }

private:
    bool initialized = false;
    int initializeCalls = 0;
    int activations = 0;
};

}  // namespace Tavrix::Platform
