#include "platform/services/SocialSdk.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Tavrix::Platform {

SocialSdk& SocialSdk::Instance() { return Engine::Current().System<SocialSdk>(); }

void SocialSdk::Initialize(std::function<void()> onInitialized) {
    ++initializeCalls;
    auto complete = [this, onInitialized = std::move(onInitialized)] {
        if (!initialized) Log::Info("Social SDK: initialised");
        initialized = true;
        if (onInitialized) onInitialized();
    };
    if (!Engine::HasCurrent()) {
        complete();  // no frame loop to come back from
        return;
    }
    // The service is a system of this engine and lives until the engine's end, after which no posted task runs.
    Engine::Current().Post(std::move(complete));
}

void SocialSdk::ActivateApp() {
    if (!initialized) {
        Log::Info("Social SDK: app activation reported before initialisation; dropped");
        return;
    }
    ++activations;
}

}  // namespace Tavrix::Platform
