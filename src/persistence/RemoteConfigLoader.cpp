#include "persistence/RemoteConfigLoader.h"

#include "persistence/SaveKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Transform.h"
#include "platform/services/Analytics.h"
#include "platform/storage/SaveStore.h"

namespace Tavrix {
namespace {

Platform::Ref<RemoteConfigLoader>& LoaderRef() {
    static Platform::Ref<RemoteConfigLoader> loader;
    return loader;
}

}  // namespace

void RemoteConfigLoader::Awake() {
    if (RemoteConfigLoader* existing = LoaderRef().Get(); existing && existing != this) {
        duplicate = true;
        Platform::Destroy(this);
        return;
    }
    LoaderRef() = this;
}

void RemoteConfigLoader::Start() {
    if (duplicate) return;
    remoteConfigs = Platform::SaveStore::Current().Exists(SaveKeys::remoteConfigs, SaveKeys::remoteConfigsFile);

    Platform::Ref<RemoteConfigLoader> self(this);
    const bool alreadyRead = remoteConfigs;
    Platform::RemoteConfigService::Instance().CheckDependenciesAsync(
        [self, alreadyRead](Platform::DependencyStatus status, const std::string& reason) {
            if (status != Platform::DependencyStatus::Available) {
                Platform::Log::Error("Could not resolve all remote configuration dependencies: ",
                                     reason.empty() ? "unavailable" : reason);
                // Counts as a faulted fetch: a first launch must not hold its loading scene for ever.
                fetchCompleted = true;
                remoteConfigsAvailable = false;
                return;
            }
            if (alreadyRead) return;
            // No source is an ordinary way to play (offline): the game has its built-in values, and a later launch
            // with a source still fetches, as after a faulted fetch.
            if (Platform::RemoteConfigService::Instance().Settings().source.empty()) {
                Platform::Log::Info("No remote configuration source is set: playing with the built-in values.");
                fetchCompleted = true;
                remoteConfigsAvailable = false;
                return;
            }
            if (RemoteConfigLoader* loader = self.Get()) loader->FetchDataAsync();
        });

    Platform::Analytics::Instance().InitializeProgression();
    Platform::DontDestroyOnLoad(&transform().root().gameObject());
}

void RemoteConfigLoader::FetchDataAsync() {
    Platform::Ref<RemoteConfigLoader> self(this);
    Platform::RemoteConfigService::Instance().FetchAsync(
        [self](const Platform::TaskResult& task) {
            if (RemoteConfigLoader* loader = self.Get()) {
                loader->FetchComplete(task);
            } else {
                fetchCompleted = true;  // nobody left to activate the values, but nobody may wait for ever either
            }
        },
        0.0);
}

void RemoteConfigLoader::FetchComplete(const Platform::TaskResult& task) {
    if (task.IsCanceled()) {
        Platform::Log::Error("Fetch canceled.");
    } else if (task.IsFaulted()) {
        Platform::Log::Error("Fetch encountered an error.", task.reason.empty() ? "" : " (" + task.reason + ")");
    } else {
        remoteConfigsAvailable = true;
    }
    // Set before the values are activated, in the same main-thread call, so the game scene cannot start between.
    fetchCompleted = true;

    auto& service = Platform::RemoteConfigService::Instance();
    const Platform::ConfigInfo info = service.Info();
    switch (info.lastFetchStatus) {
        case Platform::LastFetchStatus::Success:
            service.Activate();
            Platform::Log::Info("Remote data loaded and ready (last fetch time ", info.fetchTime.ToIso(), ").");
            break;
        case Platform::LastFetchStatus::Failure:
            if (info.lastFetchFailureReason == Platform::FetchFailureReason::Throttled) {
                Platform::Log::Error("Fetch throttled until ", info.throttledEndTime.ToIso());
            } else {
                Platform::Log::Error("Fetch failed for unknown reason");
            }
            break;
        case Platform::LastFetchStatus::Pending:
            Platform::Log::Info("Latest Fetch call still pending.");
            break;
        case Platform::LastFetchStatus::NoFetchYet:
            break;
    }
}

}  // namespace Tavrix
