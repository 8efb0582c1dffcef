#pragma once
// The remote configuration service: tuning values by key, fetched from a JSON object document.
//
// Reached as RemoteConfigService::Instance() (one per engine: Engine::Current().System<RemoteConfigService>()).
// Its source is a setting: a JSON file path (or file:// URL) or an http(s) URL, taken from --remote-config or,
// when that is not given, the environment variable TAVRIX_REMOTE_CONFIG. No source = offline: a fetch ends
// faulted. The application hands the resolved settings over with SetDefaultSettings before the game starts.
//
// Threads: the dependency check and the fetch are asynchronous; a fetch runs on a worker thread and every
// completion is delivered on the main thread, through Engine::Post, at the start of a later frame. Callbacks are
// never called from inside the call that started them (unless no engine is running at all, when they answer at
// once). Fetched values only become readable after Activate.
//
// A document's values may be of any JSON type; each is kept as its text form (strings as they are, numbers and
// booleans as written, arrays and objects as compact JSON, null as empty text). A key the document does not define
// reads "", 0, 0 and false.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EngineSystem.h"

namespace Tavrix::Platform {

enum class DependencyStatus { Available, Unavailable };

// How an asynchronous task ended.
enum class TaskStatus { CompletedSuccessfully, Faulted, Cancelled };

struct TaskResult {
    TaskStatus status = TaskStatus::Faulted;
    std::string reason;  // why it faulted or was cancelled; empty on success
    bool IsCompletedSuccessfully() const { return status == TaskStatus::CompletedSuccessfully; }
    bool IsFaulted() const { return status == TaskStatus::Faulted; }
    bool IsCanceled() const { return status == TaskStatus::Cancelled; }
};

enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };
// This service fetches on request only and never throttles; Throttled exists for callers that report it.
enum class FetchFailureReason { None, Throttled, Error };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
    std::string lastFetchFailureMessage;
    DateTime fetchTime;         // Clock::Now() when the last fetch ended successfully
    DateTime throttledEndTime;  // never set by this service
};

// One value, with its views.
class ConfigValue {
public:
    ConfigValue() = default;
    explicit ConfigValue(std::string text) : text(std::move(text)), defined(true) {}

    const std::string& StringValue() const { return text; }
    // The text as a number; 0 when it is not one.
    double DoubleValue() const;
    // The text as an integer; a number with a fraction is truncated toward zero; 0 when it is not a number or out of
    // range.
    std::int64_t LongValue() const;
    // "true", "t", "yes", "y", "on" or a non-zero number (any case) read true; anything else false.
    bool BooleanValue() const;
    bool IsDefined() const { return defined; }

private:
    std::string text;
    bool defined = false;
};

struct RemoteConfigSettings {
    std::string source;                  // empty = offline
    double connectTimeoutSeconds = 5.0;  // http(s) only
    double totalTimeoutSeconds = 15.0;   // http(s) only: the whole transfer

    // The source the command line gives, else TAVRIX_REMOTE_CONFIG, else none.
    static std::string ResolveSource(const std::optional<std::string>& commandLine);
};

class RemoteConfigService : public EngineSystem {
public:
    using DependencyCallback = std::function<void(DependencyStatus status, const std::string& reason)>;
    using FetchCallback = std::function<void(const TaskResult& task)>;
    using ActivateCallback = std::function<void(bool activated)>;

    RemoteConfigService();
    ~RemoteConfigService() override;  // cancels a running fetch and waits for its thread

    static RemoteConfigService& Instance();
    // Settings new service instances start with (the process-wide choice from the command line / environment).
    // Until this is called they are the defaults with ResolveSource(nullopt).
    static void SetDefaultSettings(const RemoteConfigSettings& settings);
    static RemoteConfigSettings DefaultSettings();

    void SetSettings(const RemoteConfigSettings& settings);
    const RemoteConfigSettings& Settings() const { return settings; }

    // Whether the service can run with its source at all (the HTTP library is there and speaks the source's
    // scheme). An empty source is available: it is offline, which the fetch reports.
    void CheckDependenciesAsync(DependencyCallback onDone);

    // Starts a fetch. Values younger than `cacheExpirationSeconds` from the last successful fetch are reused without
    // going to the source (0: always fresh). A fetch requested while one runs completes with that one.
    void FetchAsync(FetchCallback onComplete, double cacheExpirationSeconds = 0.0);
    bool IsFetching() const;
    // A running fetch ends cancelled (its completion still arrives on the main thread).
    void CancelFetch();

    // Makes the fetched values the active ones; true when there were fetched values not yet active.
    bool Activate();
    void ActivateAsync(ActivateCallback onDone);

    // Reads one configuration document (a JSON object of key/value pairs) into text values as described above;
    // false with `reason` when the text is not such a document. What every fetch does with the text it got.
    static bool ParseDocumentText(const std::string& text, const std::string& where,
                                  std::map<std::string, std::string>& values, std::string& reason);

    ConfigValue GetValue(const std::string& key) const;
    std::vector<std::string> AllKeys() const;
    ConfigInfo Info() const { return info; }
    int fetchCount() const { return fetches; }

    struct FetchState;

private:
    void StartWorker();
    void FinishFetch(std::uint64_t generation);
    // Answers the fetch under way (its outcome already set) from the frame loop, as a download would be.
    void FinishInNextFrame(std::uint64_t fetchGeneration);
    void JoinWorker();

    RemoteConfigSettings settings;
    std::map<std::string, std::string> active;
    std::map<std::string, std::string> fetched;
    bool fetchedPending = false;
    std::optional<double> lastSuccessRealtime;
    ConfigInfo info;
    int fetches = 0;

    std::vector<FetchCallback> waiting;
    std::shared_ptr<FetchState> running;
    std::thread worker;
    std::uint64_t generation = 0;
    std::shared_ptr<bool> lifetime = std::make_shared<bool>(true);  // posted tasks check it before touching this
};

}  // namespace Tavrix::Platform
