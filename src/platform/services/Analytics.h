#pragma once
// Analytics: the progression service (progression and design events, with a submission switch that follows the
// player's analytics consent) and the event service (named events, the three predefined level events).
//
// Reached as Analytics::Instance() (one per engine). Every submitted event is appended as one JSON line to
// <data-dir>/analytics.jsonl and kept in Events() for tests:
//   {"t":12.5,"service":"progression","kind":"design","name":"UI:Shop:Clicked"}
//   {"t":12.5,"service":"progression","kind":"progression","status":"complete","name":"Level 4","score":120}
//   {"t":12.5,"service":"events","kind":"named","name":"rating_3"}            (+ "params":{...} when given)
//   {"t":12.5,"service":"events","kind":"level","event":"start","level":4}
// t is Time::realtimeSinceStartup(). Events sent while progression submission is off are dropped, not written.
// Sending never waits and never fails the caller: a file that cannot be written is logged once and the events
// stay in memory.
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace Tavrix::Platform {

enum class ProgressionStatus { Start, Complete, Fail };

struct AnalyticsEvent {
    double t = 0.0;
    std::string service;  // "progression" or "events"
    std::string kind;     // "progression", "design", "named", "level"
    std::string name;     // progression / design / named events
    std::string status;   // progression: "start", "complete", "fail"
    std::optional<int> score;
    std::string event;  // level events: "start", "up", "end"
    int level = 0;
    std::map<std::string, std::string> parameters;
    std::string json;  // the line as written
};

class Analytics : public EngineSystem {
public:
    static constexpr const char* fileName = "analytics.jsonl";

    Analytics();
    ~Analytics() override;

    static Analytics& Instance();
    // Directory new instances write analytics.jsonl into (the application passes --data-dir). Empty: memory only.
    static void SetDefaultDataDirectory(const std::string& dataDir);
    static std::string DefaultDataDirectory();
    // Where this instance writes; an empty path keeps events in memory only.
    void SetOutputPath(const std::string& path);
    const std::string& OutputPath() const { return outputPath; }

    // --- progression service ---
    void InitializeProgression();
    bool IsProgressionInitialized() const { return progressionInitialized; }
    void SetEnabledEventSubmission(bool enabled);
    bool IsEventSubmissionEnabled() const { return submissionEnabled; }
    void NewProgressionEvent(ProgressionStatus status, const std::string& name);
    void NewProgressionEvent(ProgressionStatus status, const std::string& name, int score);
    void NewDesignEvent(const std::string& name);

    // --- event service ---
    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters);
    void LogLevelStart(int level);
    void LogLevelUp(int level);
    void LogLevelEnd(int level);

    // The most recent events sent (at most kRecentEvents: the file is the whole record, and a long run must not
    // grow without end).
    static constexpr std::size_t kRecentEvents = 1000;
    const std::deque<AnalyticsEvent>& Events() const { return events; }
    // Recent events of one kind with this name (tests).
    int CountNamed(const std::string& kind, const std::string& name) const;
    int suppressedCount() const { return suppressed; }
    void ClearEvents() { events.clear(); }

    static const char* StatusName(ProgressionStatus status);

private:
    void Progression(ProgressionStatus status, const std::string& name, std::optional<int> score);
    void Submit(AnalyticsEvent event);
    void LogLevelEvent(const char* event, int level);

    std::string outputPath;
    std::ofstream file;
    bool fileFailed = false;
    bool progressionInitialized = false;
    bool submissionEnabled = true;
    int suppressed = 0;
    std::deque<AnalyticsEvent> events;
};

}  // namespace Tavrix::Platform
