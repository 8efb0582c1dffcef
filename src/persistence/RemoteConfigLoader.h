#pragma once
// Fetches and activates the remote configuration at program start, and tells the loading scene and the game
// controller how that went. Remote values are read at most once per installation: only a launch without the save
// key "remoteConfigs" fetches at all, and the game controller saves that key once it has read them.
//
// It sits in the loading scene, which the program opens first, and keeps its root object across scene loads (so
// give it a root of its own); a second loader (the loading scene is entered again at every new block of ten
// levels) removes itself.
#include "platform/core/Component.h"
#include "platform/services/RemoteConfigService.h"

namespace Tavrix {

class RemoteConfigLoader : public Platform::ComponentOf<RemoteConfigLoader> {
public:
    // A fetch has ended in any way — completed, faulted, cancelled, or could not start because the service is not
    // available. The first launch's loading scene holds the game scene back until this is set.
    static inline bool fetchCompleted = false;
    // The last fetch completed without fault or cancellation: the controller reads the remote values.
    static inline bool remoteConfigsAvailable = false;

    // Starts a fresh fetch (no cache) that continues with FetchComplete on the main thread.
    void FetchDataAsync();
    void FetchComplete(const Platform::TaskResult& task);

    // Back to "no fetch yet" (a new launch, in tests).
    static void ResetFlags() {
        fetchCompleted = false;
        remoteConfigsAvailable = false;
    }

protected:
    void Awake() override;
    void Start() override;

private:
    bool remoteConfigs = false;  // the save store had "remoteConfigs" on the first frame
    bool duplicate = false;
};

}  // namespace Tavrix
