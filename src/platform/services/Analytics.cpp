/*
 * Turns game events into records, writes each as a line of JSON to a file and keeps the latest in
 * memory. The public calls fill in an AnalyticsEvent and all end in Submit, which stamps the time,
 * builds the JSON, appends it to the file and stores the record. The submission switch is checked
 * before Submit, and only for progression and design events. A file failure stops writing but not
 * the in-memory record, until SetOutputPath names a file again.
 */
#include "platform/services/Analytics.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Tavrix::Platform {

namespace {

// A function-local static is built on first use, so it is ready even if called during static
// initialisation.
std::string& DefaultDir() {
    static std::string dir;
    return dir;
}

std::string PathIn(const std::string& dir) {
    return dir.empty() ? std::string() : (std::filesystem::path(dir) / Analytics::fileName).string();
}

}  // namespace

// The default directory is read once, here; changing it later does not move an existing instance's
// file.
Analytics::Analytics() : outputPath(PathIn(DefaultDir())) {}

Analytics::~Analytics() = default;

Analytics& Analytics::Instance() { return Engine::Current().System<Analytics>(); }

void Analytics::SetDefaultDataDirectory(const std::string& dataDir) { DefaultDir() = dataDir; }
std::string Analytics::DefaultDataDirectory() { return DefaultDir(); }

// Clearing the failure flag lets writing be tried again, even with the same path. The new file is
// opened by the next event, not here.
void Analytics::SetOutputPath(const std::string& path) {
    if (file.is_open()) file.close();
    outputPath = path;
    fileFailed = false;
}

const char* Analytics::StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    // Reached only by a value outside the enumeration, for instance one cast from an integer.
    return "start";
}

// Repeated calls are harmless and log only once.
void Analytics::InitializeProgression() {
    if (!progressionInitialized) Log::Info("Analytics: progression service initialised");
    progressionInitialized = true;
}

void Analytics::SetEnabledEventSubmission(bool enabled) {
    if (enabled != submissionEnabled) {
        Log::Info("Analytics: progression event submission ", enabled ? "enabled" : "disabled");
    }
    submissionEnabled = enabled;
}

void Analytics::NewProgressionEvent(ProgressionStatus status, const std::string& name) {
    Progression(status, name, std::nullopt);
}

void Analytics::NewProgressionEvent(ProgressionStatus status, const std::string& name, int score) {
    Progression(status, name, score);
}

// Both public overloads meet here. A missing score leaves the field out of the JSON, whereas a
// score of 0 is written. Events held back by the switch are only counted.
void Analytics::Progression(ProgressionStatus status, const std::string& name, std::optional<int> score) {
    if (!submissionEnabled) {
        ++suppressed;
        return;
    }
    AnalyticsEvent e;
    e.service = "progression";
    e.kind = "progression";
    e.status = StatusName(status);
    e.name = name;
    e.score = score;
    Submit(std::move(e));
}

void Analytics::NewDesignEvent(const std::string& name) {
    if (!submissionEnabled) {
        ++suppressed;
        return;
    }
    AnalyticsEvent e;
    e.service = "progression";
    e.kind = "design";
    e.name = name;
    Submit(std::move(e));
}

void Analytics::LogEvent(const std::string& name) { LogEvent(name, {}); }

// The submission switch is not consulted here or for level events; it belongs to the progression
// service.
void Analytics::LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters) {
    AnalyticsEvent e;
    e.service = "events";
    e.kind = "named";
    e.name = name;
    e.parameters = parameters;
    Submit(std::move(e));
}

void Analytics::LogLevelStart(int level) { LogLevelEvent("start", level); }
void Analytics::LogLevelUp(int level) { LogLevelEvent("up", level); }
void Analytics::LogLevelEnd(int level) { LogLevelEvent("end", level); }

void Analytics::LogLevelEvent(const char* event, int level) {
    AnalyticsEvent e;
    e.service = "events";
    e.kind = "level";
    e.event = event;
    e.level = level;
    Submit(std::move(e));
}

void Analytics::Submit(AnalyticsEvent e) {
    // Milliseconds are plenty, and keep the lines short.
    e.t = std::round(Time::realtimeSinceStartup() * 1000.0) / 1000.0;
    // The ordered variant keeps insertion order, so lines start with t, service and kind; plain
    // json would sort the keys.
    nlohmann::ordered_json line;
    line["t"] = e.t;
    line["service"] = e.service;
    line["kind"] = e.kind;
    if (e.kind == "level") {
        line["event"] = e.event;
        line["level"] = e.level;
    } else if (e.kind == "progression") {
        line["status"] = e.status;
        line["name"] = e.name;
        if (e.score) line["score"] = *e.score;
    } else {
        line["name"] = e.name;
        if (!e.parameters.empty()) line["params"] = e.parameters;
    }
    // Names come from the game but may carry player-visible text: replace bad UTF-8 rather than fail.
    e.json = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    if (!outputPath.empty() && !fileFailed) {
        // Opened on the first event and in append mode, so lines from earlier runs stay. A
        // directory that cannot be created shows up as a failed open below.
        if (!file.is_open()) {
            std::error_code ec;
            auto parent = std::filesystem::path(outputPath).parent_path();
            if (!parent.empty()) std::filesystem::create_directories(parent, ec);
            file.open(outputPath, std::ios::app);
        }
        if (file.is_open()) {
            // One flushed line per event: a crash loses at most the event being written.
            file << e.json << '\n';
            file.flush();
        }
        // Catches both a failed open and a failed write. The flag then skips the file for later
        // events, so the error is logged once rather than per event.
        if (!file.is_open() || !file) {
            fileFailed = true;
            Log::Error("Analytics: cannot write ", outputPath, "; events are kept in memory only");
        }
    }
    events.push_back(std::move(e));
    // One event is added per call, so dropping one is enough: the 1001st pushes out the first.
    if (events.size() > kRecentEvents) events.pop_front();
}

// Counts only events still held in memory; older ones have left the list.
int Analytics::CountNamed(const std::string& kind, const std::string& name) const {
    int n = 0;
    for (const auto& e : events) n += e.kind == kind && e.name == name;
    return n;
}

}  // namespace Tavrix::Platform
