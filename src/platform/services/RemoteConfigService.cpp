/*
 * Fetches a JSON object of settings from a file or web address and serves its values as text that
 * converts on demand. FetchAsync classifies the source: files are read at once, web addresses on a
 * worker thread, and either way FinishFetch runs as a task posted to the engine. It stores the
 * values as fetched, and they become visible to GetValue only after Activate. One fetch runs at a
 * time, held in `running`; later callers join its `waiting` list. A generation number and weak
 * pointers keep late tasks from touching a finished fetch or a destroyed service.
 */
#include "platform/services/RemoteConfigService.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <type_traits>

#include "platform/core/Engine.h"
#include "platform/core/JsonNesting.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Tavrix::Platform {

using nlohmann::json;

namespace {

// A configuration document is a few kilobytes; anything far larger is not one, and must not eat the memory.
constexpr std::size_t kMaxDocumentBytes = 16u * 1024u * 1024u;

// Guards DefaultsSlot; the two functions that touch the slot both take it.
std::mutex& DefaultsMutex() {
    static std::mutex m;
    return m;
}

std::optional<RemoteConfigSettings>& DefaultsSlot() {
    static std::optional<RemoteConfigSettings> defaults;
    return defaults;
}

// libcurl's entry points, from the library loaded the first time something is downloaded. Linked the ordinary
// way, it and the two dozen TLS, authentication and compression libraries it needs would be mapped at every start:
// over five megabytes of resident memory that a game played offline never uses.
struct CurlApi {
    // The types come from libcurl's own declarations, so calls through these pointers are checked
    // against the header like direct calls.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_version_info) version_info = nullptr;
};

struct LoadedCurl {
    CurlApi api;
    std::string failure;  // empty once loaded and initialised
};

// Failures are returned as text rather than logged. The api may be used only when `failure` is
// empty.
LoadedCurl LoadCurl() {
    LoadedCurl out;
    // The library stays loaded for the rest of the process, as linked libraries do.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror may return null, and building a std::string from null is undefined, so the
        // library name stands in.
        const char* error = dlerror();
        out.failure = "the HTTP library could not be loaded (" + std::string(error ? error : "libcurl.so.4") + ")";
        return out;
    }
    bool complete = true;
    // Casts each address to the type of the pointer it fills. One missing entry turns `complete`
    // false for good, and global initialisation is then not attempted.
    auto find = [&](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
        complete = complete && entry;
    };
    CurlApi& api = out.api;
    find(api.global_init, "curl_global_init");
    find(api.easy_init, "curl_easy_init");
    find(api.easy_setopt, "curl_easy_setopt");
    find(api.easy_perform, "curl_easy_perform");
    find(api.easy_getinfo, "curl_easy_getinfo");
    find(api.easy_cleanup, "curl_easy_cleanup");
    find(api.easy_strerror, "curl_easy_strerror");
    find(api.version_info, "curl_version_info");
    if (!complete) {
        out.failure = "the HTTP library could not be loaded (libcurl.so.4 lacks an entry point this game uses)";
    } else if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        out.failure = "the HTTP library could not be initialised";
    }
    return out;
}

// Once per process, from the main thread, before the first download's worker starts: libcurl asks for that.
// Null (with the reason in `failure`) when it cannot be had.
const CurlApi* Curl(std::string* failure = nullptr) {
    // The static runs LoadCurl once, and a failure is remembered too: later calls give the same
    // reason without trying again.
    static const LoadedCurl loaded = LoadCurl();
    if (failure) *failure = loaded.failure;
    return loaded.failure.empty() ? &loaded.api : nullptr;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

enum class SourceKind { None, File, Http, Unsupported };

struct Source {
    SourceKind kind = SourceKind::None;
    std::string location;  // file path or URL
    std::string scheme;
};

// Text without "://" is taken as a file path. The scheme is compared in lower case, so "HTTPS"
// works, but the location keeps its original case. Blank text leaves the kind at None.
Source Classify(const std::string& raw) {
    Source s;
    std::string text = Trim(raw);
    if (text.empty()) return s;
    auto sep = text.find("://");
    if (sep == std::string::npos) {
        s.kind = SourceKind::File;
        s.location = text;
        return s;
    }
    s.scheme = Lower(text.substr(0, sep));
    if (s.scheme == "http" || s.scheme == "https") {
        s.kind = SourceKind::Http;
        s.location = text;
    } else if (s.scheme == "file") {
        s.kind = SourceKind::File;
        // Drops only the scheme and "://", so an absolute path keeps its leading slash.
        s.location = text.substr(sep + 3);
    } else {
        s.kind = SourceKind::Unsupported;
        s.location = text;
    }
    return s;
}

// A URL as it may appear in the log: credentials and the query (where access tokens travel) are left out.
std::string LoggableUrl(const std::string& url) {
    std::string out = url;
    auto sep = out.find("://");
    std::size_t hostStart = sep == std::string::npos ? 0 : sep + 3;
    std::size_t hostEnd = out.find_first_of("/?#", hostStart);
    // The search for '@' goes backwards from the end of the host part, so an '@' in the path is
    // not mistaken for credentials. For example, u:p@host/a?k=v is logged as host/a?...
    std::size_t at = out.rfind('@', hostEnd == std::string::npos ? out.size() : hostEnd);
    if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
    if (auto q = out.find_first_of("?#"); q != std::string::npos) out = out.substr(0, q) + "?...";
    return out;
}

std::string Describe(const Source& s) { return s.kind == SourceKind::Http ? LoggableUrl(s.location) : s.location; }

// --- the worker's side: pure functions of their inputs, no log (the log is the main thread's) ---

struct Outcome {
    // Faulted is the starting value, so an outcome nobody filled in cannot pass for a success.
    TaskStatus status = TaskStatus::Faulted;
    std::string reason;
    std::map<std::string, std::string> values;
};

Outcome Fault(std::string reason) { return {TaskStatus::Faulted, std::move(reason), {}}; }

Outcome ParseDocument(const std::string& text, const std::string& where) {
    Outcome out{TaskStatus::CompletedSuccessfully, {}, {}};
    if (!RemoteConfigService::ParseDocumentText(text, where, out.values, out.reason)) return Fault(out.reason);
    return out;
}

// Runs on the calling thread. The size is checked before reading, so an oversized file is refused
// without being loaded.
Outcome ReadFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return Fault("cannot read " + path + ": " +
                     (std::filesystem::exists(path, ec) ? std::string("not a regular file") : "no such file"));
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return Fault("cannot read " + path + ": " + ec.message());
    if (size > kMaxDocumentBytes) return Fault(path + " is too large for a configuration document");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fault("cannot open " + path);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return ParseDocument(buffer.str(), path);
}

struct Transfer {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

// libcurl may deliver the body in many pieces, so they are appended. Returning exactly the number
// of bytes received tells it to go on.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    // Tested before appending, so the body never grows past the limit, whatever length the server
    // announced.
    if (t->body.size() + bytes > kMaxDocumentBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, bytes);
    return bytes;
}

// A non-zero return makes libcurl abort the transfer; this is how CancelFetch reaches a running
// download.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->cancel->load() ? 1 : 0;
}

// Blocks until the transfer ends, so it runs on the worker. It touches only its arguments and
// locals, and `cancel` must outlive the call.
Outcome FetchUrl(const std::string& url, const RemoteConfigSettings& settings, const std::atomic<bool>& cancel) {
    std::string where = LoggableUrl(url);
    const CurlApi* curl = Curl();
    if (!curl) return Fault("the HTTP library is not available");
    CURL* h = curl->easy_init();
    if (!h) return Fault("cannot start an HTTP transfer");
    Transfer transfer;
    transfer.cancel = &cancel;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Rounds to whole milliseconds but never below 1, because libcurl reads 0 as "use the default"
    // or "no limit". So 2.5 becomes 2500 and 0 becomes 1.
    auto ms = [](double seconds) { return static_cast<long>(std::max(1.0, std::round(seconds * 1000.0))); };

    curl->easy_setopt(h, CURLOPT_URL, url.c_str());
    // Only the web: a configured URL must not make the game read local files or talk other protocols, even
    // through a redirect.
    curl->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    // Bounds a chain of redirects, so a loop ends with an error.
    curl->easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ms(settings.connectTimeoutSeconds));
    curl->easy_setopt(h, CURLOPT_TIMEOUT_MS, ms(settings.totalTimeoutSeconds));
    curl->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // timeouts without signals: this runs on a worker thread
    curl->easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl->easy_setopt(h, CURLOPT_USERAGENT, "Tavrix/0.1");
    curl->easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl->easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // libcurl leaves progress calls off by default; without this OnProgress would not run and
    // cancelling would have no effect on the transfer.
    curl->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl->easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl->easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

    CURLcode rc = curl->easy_perform(h);
    long status = 0;
    curl->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // The status has to be read before this, as the handle is gone afterwards. The error buffer is
    // a local array and stays readable.
    curl->easy_cleanup(h);

    if (rc == CURLE_ABORTED_BY_CALLBACK && cancel.load()) return {TaskStatus::Cancelled, "the fetch was cancelled", {}};
    // Checked before the general error branch: OnBody's refusal also sets `rc`, and the message
    // would otherwise speak of a write error.
    if (transfer.tooLarge) return Fault("the document from " + where + " is too large for a configuration document");
    if (rc != CURLE_OK) {
        // libcurl does not fill the buffer for every error, so the generic text for the code is
        // the fallback.
        std::string detail = errorBuffer[0] ? errorBuffer : curl->easy_strerror(rc);
        if (rc == CURLE_OPERATION_TIMEDOUT) return Fault("timed out fetching " + where + " (" + detail + ")");
        return Fault("cannot fetch " + where + ": " + detail);
    }
    // A transfer that delivers a 404 page still counts as CURLE_OK, so the status needs its own
    // test. Redirects have been followed by now.
    if (status < 200 || status > 299) return Fault("HTTP " + std::to_string(status) + " from " + where);
    return ParseDocument(transfer.body, where);
}

// A libcurl build may lack TLS and so https. The list ends with a null pointer and holds
// lower-case names, which matches the scheme from Classify.
bool CurlSpeaks(const CurlApi& curl, const std::string& scheme) {
    const curl_version_info_data* info = curl.version_info(CURLVERSION_NOW);
    if (!info || !info->protocols) return false;
    for (const char* const* p = info->protocols; *p; ++p) {
        if (scheme == *p) return true;
    }
    return false;
}

}  // namespace

bool RemoteConfigService::ParseDocumentText(const std::string& text, const std::string& where,
                                            std::map<std::string, std::string>& values, std::string& reason) {
    // Nesting is checked on the raw text first, so an overly deep document is refused before the
    // parser builds it.
    if (auto nesting = CheckJsonNesting(text); !nesting.ok) {
        reason = "the document from " + where + " is " + DescribeJsonNesting(nesting);
        return false;
    }
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        reason = "the document from " + where + " is not valid JSON (byte " + std::to_string(e.byte) + ")";
        return false;
    } catch (const json::exception& e) {
        // A number beyond what a double holds (1e400) is refused by the parser with another kind of error.
        reason = "the document from " + where + " is not readable JSON (" + e.what() + ")";
        return false;
    }
    // Arrays and bare values are valid JSON but have no keys to look up.
    if (!doc.is_object()) {
        reason = "the document from " + where + " is not a JSON object of key/value pairs";
        return false;
    }
    // Filled only after every check has passed, so a refused document leaves `values` as it was.
    // Strings are stored without quotes; numbers, booleans, arrays and objects keep their JSON
    // text, such as 1.5, true or [1,2].
    for (const auto& [key, value] : doc.items()) {
        if (value.is_string())
            values[key] = value.get<std::string>();
        else if (value.is_null())
            values[key] = "";
        else
            values[key] = value.dump();
    }
    return true;
}

// Shared by the main thread and the worker of one fetch. The worker writes `outcome` and then posts; the main
// thread reads it only in the posted task, after joining the worker.
struct RemoteConfigService::FetchState {
    // Atomic because the main thread sets it while the worker polls it.
    std::atomic<bool> cancel{false};
    Source source;
    // A copy, so SetSettings during a download does not change the one under way.
    RemoteConfigSettings settings;
    Outcome outcome;
    bool fromCache = false;
};

// ---------------------------------------------------------------------------------------------------------------
// Values

double ConfigValue::DoubleValue() const {
    std::string t = Trim(text);
    if (t.empty()) return 0.0;
    const char* begin = t.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // Trailing characters, infinity and NaN all give 0, so "12px" reads as 0 rather than 12.
    if (end != begin + t.size() || !std::isfinite(v)) return 0.0;
    return v;
}

// Integers are parsed directly to keep all 64 bits, since a double is exact only up to 2^53. Other
// forms go through DoubleValue and are truncated: "3.9" gives 3 and "1e3" gives 1000.
std::int64_t ConfigValue::LongValue() const {
    std::string t = Trim(text);
    if (t.empty()) return 0;
    std::int64_t v = 0;
    const char* begin = t.data();
    const char* end = begin + t.size();
    // std::from_chars does not accept a leading plus sign.
    if (*begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec == std::errc() && ptr == end) return v;
    double d = DoubleValue();
    // The upper test is strict because the largest int64 rounds up to 2^63 as a double, which no
    // longer fits; casting it would be undefined.
    if (d >= static_cast<double>(std::numeric_limits<std::int64_t>::min()) &&
        d < static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(d);
    }
    return 0;
}

// Known words are matched without regard to case. Other text is true only if it is entirely a
// non-zero number: "2" is true, "0.0" and "maybe" are false.
bool ConfigValue::BooleanValue() const {
    std::string t = Lower(Trim(text));
    if (t == "true" || t == "t" || t == "yes" || t == "y" || t == "on") return true;
    if (t.empty() || t == "false" || t == "f" || t == "no" || t == "n" || t == "off") return false;
    const char* begin = t.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    return end == begin + t.size() && v != 0.0 && !std::isnan(v);
}

// A command line value wins by being present, whatever it contains; the environment is read only
// when there is none.
std::string RemoteConfigSettings::ResolveSource(const std::optional<std::string>& commandLine) {
    if (commandLine) return *commandLine;
    const char* env = std::getenv("TAVRIX_REMOTE_CONFIG");
    return env ? std::string(env) : std::string();
}

// ---------------------------------------------------------------------------------------------------------------
// The service

RemoteConfigService::RemoteConfigService() : settings(DefaultSettings()) {}

RemoteConfigService::~RemoteConfigService() {
    // Cancelling first makes the join short: the transfer stops at its next progress call instead
    // of running to its timeout. The join is needed because the worker uses `this`, and destroying
    // a joinable std::thread ends the process.
    if (running) running->cancel = true;
    JoinWorker();
}

RemoteConfigService& RemoteConfigService::Instance() { return Engine::Current().System<RemoteConfigService>(); }

void RemoteConfigService::SetDefaultSettings(const RemoteConfigSettings& s) {
    std::lock_guard lock(DefaultsMutex());
    DefaultsSlot() = s;
}

// Returns a copy taken under the lock. Without stored defaults, the environment is consulted anew
// on each call.
RemoteConfigSettings RemoteConfigService::DefaultSettings() {
    std::lock_guard lock(DefaultsMutex());
    if (DefaultsSlot()) return *DefaultsSlot();
    RemoteConfigSettings s;
    s.source = RemoteConfigSettings::ResolveSource(std::nullopt);
    return s;
}

// Takes effect from the next fetch or dependency check; a running fetch has its own copy.
void RemoteConfigService::SetSettings(const RemoteConfigSettings& s) { settings = s; }

void RemoteConfigService::JoinWorker() {
    if (worker.joinable()) worker.join();
}

// The answer is worked out now and delivered later. It says whether this kind of source can be
// handled, not whether it exists: a file path or no source at all counts as available.
void RemoteConfigService::CheckDependenciesAsync(DependencyCallback onDone) {
    Source source = Classify(settings.source);
    DependencyStatus status = DependencyStatus::Available;
    std::string reason;
    if (source.kind == SourceKind::Http) {
        const CurlApi* curl = Curl(&reason);
        if (!curl) {
            status = DependencyStatus::Unavailable;
        } else if (!CurlSpeaks(*curl, source.scheme)) {
            status = DependencyStatus::Unavailable;
            reason = "the HTTP library cannot fetch " + source.scheme + " URLs";
        }
    } else if (source.kind == SourceKind::Unsupported) {
        status = DependencyStatus::Unavailable;
        reason = "unsupported remote configuration source " + Describe(source) + " (use a JSON file or an http(s) URL)";
    }
    // With no engine there is no queue to post to, so the callback runs inside this call.
    if (!Engine::HasCurrent()) {
        if (onDone) onDone(status, reason);
        return;
    }
    // Captures everything by value and not `this`, so the task does not depend on the service
    // still existing.
    Engine::Current().Post([onDone = std::move(onDone), status, reason] {
        if (status != DependencyStatus::Available) Log::Error("Remote config: unavailable: ", reason);
        if (onDone) onDone(status, reason);
    });
}

void RemoteConfigService::FetchAsync(FetchCallback onComplete, double cacheExpirationSeconds) {
    // Queued before the check for a running fetch, so a joining caller is answered with the
    // others. Its cache expiration is then ignored; an empty callback still starts a fetch.
    if (onComplete) waiting.push_back(std::move(onComplete));
    if (running) return;  // joins the fetch under way

    if (!Engine::HasCurrent()) {
        // Nothing can run on the main thread later: answer now rather than never.
        Log::Error("Remote config: cannot fetch without a running engine");
        // The list is moved out first, so a callback that calls FetchAsync again does not alter
        // the one being walked.
        auto callbacks = std::move(waiting);
        waiting.clear();
        for (auto& cb : callbacks) cb(TaskResult{TaskStatus::Faulted, "no running engine"});
        return;
    }

    ++fetches;
    // Gives this fetch its own number; FinishFetch ignores a task carrying an older one.
    ++generation;
    std::uint64_t myGeneration = generation;
    info.lastFetchStatus = LastFetchStatus::Pending;
    running = std::make_shared<FetchState>();
    running->source = Classify(settings.source);
    running->settings = settings;

    double now = Time::realtimeSinceStartup();
    // With a success at 100 s and an expiration of 60, a call at 130 s is answered from memory and
    // one at 160 s fetches again. An expiration of 0 always fetches.
    if (cacheExpirationSeconds > 0.0 && lastSuccessRealtime && now - *lastSuccessRealtime < cacheExpirationSeconds) {
        // Fresh enough: the last values are answered again without touching the source.
        running->outcome = Outcome{TaskStatus::CompletedSuccessfully, {}, fetched};
        running->fromCache = true;
        FinishInNextFrame(myGeneration);
        return;
    }
    // A local file (or no source) answers at once. Still delivered from the frame loop like a download, but without
    // a worker thread, so that a headless run takes the same frames on every machine.
    switch (running->source.kind) {
        case SourceKind::None:
            running->outcome = Fault("no remote configuration source is set (offline)");
            FinishInNextFrame(myGeneration);
            return;
        case SourceKind::File:
            running->outcome = ReadFile(running->source.location);
            FinishInNextFrame(myGeneration);
            return;
        case SourceKind::Unsupported:
            running->outcome = Fault("unsupported remote configuration source " + Describe(running->source) +
                                     " (use a JSON file or an http(s) URL)");
            FinishInNextFrame(myGeneration);
            return;
        case SourceKind::Http:
            // Loads the library here, on the main thread, so that FetchUrl's own call on the
            // worker finds it ready.
            if (std::string failure; !Curl(&failure)) {
                running->outcome = Fault(failure);
                FinishInNextFrame(myGeneration);
                return;
            }
            break;
    }

    // Assigning to a std::thread that is still joinable ends the process, so an earlier worker
    // must be joined first.
    JoinWorker();
    Engine* engine = &Engine::Current();
    // The worker's strong pointer keeps the state alive while it writes; the posted task gets only
    // the weak one, so a queued task does not prolong the fetch.
    std::shared_ptr<FetchState> state = running;
    std::weak_ptr<FetchState> alive = running;
    worker = std::thread([this, engine, state, alive, myGeneration] {
        state->outcome = FetchUrl(state->source.location, state->settings, state->cancel);
        // A cancel can coincide with another failure, such as a timeout; it is then reported as
        // cancelled. A success that was cancelled is converted in FinishFetch.
        if (state->cancel.load() && state->outcome.status != TaskStatus::CompletedSuccessfully) {
            state->outcome = Outcome{TaskStatus::Cancelled, "the fetch was cancelled", {}};
        }
        // `alive` expires when the service lets go of this fetch; the service joins this thread before it dies,
        // so `this` is valid whenever the task runs with `alive` set.
        engine->Post([this, alive, myGeneration] {
            if (!alive.expired()) FinishFetch(myGeneration);
        });
    });
}

// Gives results that are ready at once the same delivery path as a download, so callbacks do not
// run inside FetchAsync. `running` must already hold the outcome.
void RemoteConfigService::FinishInNextFrame(std::uint64_t fetchGeneration) {
    std::weak_ptr<FetchState> alive = running;
    Engine::Current().Post([this, alive, fetchGeneration] {
        if (!alive.expired()) FinishFetch(fetchGeneration);
    });
}

bool RemoteConfigService::IsFetching() const { return running != nullptr; }

// Only raises a flag: callbacks are still answered later by FinishFetch, and IsFetching stays true
// until then.
void RemoteConfigService::CancelFetch() {
    if (running) running->cancel = true;
}

void RemoteConfigService::FinishFetch(std::uint64_t finished) {
    if (!running || finished != generation) return;
    // The worker posts as its last step, so this wait is brief, and after it the outcome can be
    // read without a lock.
    JoinWorker();
    // The fetch is released before the callbacks run, so a callback may start a new one instead of
    // joining the one just finished.
    std::shared_ptr<FetchState> state = std::move(running);
    running.reset();
    // Covers a cancel that arrived after the values were ready, including file and cached results.
    // A file fetch that had already failed keeps its own reason.
    if (state->cancel.load() && state->outcome.status == TaskStatus::CompletedSuccessfully) {
        state->outcome = Outcome{TaskStatus::Cancelled, "the fetch was cancelled", {}};
    }
    Outcome& outcome = state->outcome;
    TaskResult result{outcome.status, outcome.reason};
    std::string where = Describe(state->source);

    switch (outcome.status) {
        case TaskStatus::CompletedSuccessfully:
            if (state->fromCache) {
                Log::Info("Remote config: the last fetched values are recent enough; not fetching again");
            } else {
                Log::Info("Remote config: fetched ", outcome.values.size(), " values from ", where);
                // The previous document is replaced as a whole, so keys absent from the new one
                // disappear. GetValue sees none of this until Activate.
                fetched = std::move(outcome.values);
                fetchedPending = true;
                // Set only by a real fetch, so answers from memory do not extend the cache period.
                lastSuccessRealtime = Time::realtimeSinceStartup();
                info.fetchTime = Clock::Now();
            }
            info.lastFetchStatus = LastFetchStatus::Success;
            info.lastFetchFailureReason = FetchFailureReason::None;
            info.lastFetchFailureMessage.clear();
            break;
        case TaskStatus::Faulted:
            Log::Error("Remote config: fetch failed: ", outcome.reason);
            info.lastFetchStatus = LastFetchStatus::Failure;
            info.lastFetchFailureReason = FetchFailureReason::Error;
            info.lastFetchFailureMessage = outcome.reason;
            break;
        case TaskStatus::Cancelled:
            Log::Info("Remote config: ", outcome.reason);
            info.lastFetchStatus = LastFetchStatus::Failure;
            info.lastFetchFailureReason = FetchFailureReason::Error;
            info.lastFetchFailureMessage = outcome.reason;
            break;
    }

    // Moved out before calling: a callback that fetches again adds itself to a fresh list, not the
    // one being walked.
    auto callbacks = std::move(waiting);
    waiting.clear();
    for (auto& cb : callbacks) cb(result);
}

// Returns true only when a fetch has brought values since the last activation; a second call, or
// one after a cached answer to values already active, returns false.
bool RemoteConfigService::Activate() {
    if (!fetchedPending) return false;
    // Copied rather than moved, because `fetched` also answers later fetches within the cache
    // period.
    active = fetched;
    fetchedPending = false;
    Log::Info("Remote config: activated ", active.size(), " values");
    return true;
}

void RemoteConfigService::ActivateAsync(ActivateCallback onDone) {
    if (!Engine::HasCurrent()) {
        bool activated = Activate();
        if (onDone) onDone(activated);
        return;
    }
    // Lets the task notice that the service was destroyed before it ran; the callback is then not
    // called.
    std::weak_ptr<bool> alive = lifetime;
    Engine::Current().Post([this, alive, onDone = std::move(onDone)] {
        if (alive.expired()) return;
        bool activated = Activate();
        if (onDone) onDone(activated);
    });
}

// Looks only at activated values; an unknown key gives a default ConfigValue instead of an error.
ConfigValue RemoteConfigService::GetValue(const std::string& key) const {
    auto it = active.find(key);
    return it == active.end() ? ConfigValue() : ConfigValue(it->second);
}

std::vector<std::string> RemoteConfigService::AllKeys() const {
    std::vector<std::string> keys;
    keys.reserve(active.size());
    for (const auto& [key, value] : active) keys.push_back(key);
    return keys;
}

}  // namespace Tavrix::Platform
