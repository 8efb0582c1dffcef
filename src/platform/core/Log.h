#pragma once
// The developer log: information and error lines, to stderr and to a log file in the data directory.
// One replaceable sink, so tests can expect or silence error lines.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrix::Platform {

enum class LogLevel { Info = 0, Error = 1, Off = 2 };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    template <class... Args>
    static void Info(const Args&... args) {
        Write(LogLevel::Info, Concat(args...));
    }
    template <class... Args>
    static void Error(const Args&... args) {
        Write(LogLevel::Error, Concat(args...));
    }
    static void Write(LogLevel level, std::string_view message);

    // Lines below this level are not printed to stderr (the file keeps everything).
    static void SetConsoleLevel(LogLevel level);
    static bool ParseLevel(std::string_view text, LogLevel& out);
    // Appends every line to this file from now on; an empty path closes it. False when the file cannot be opened.
    static bool OpenFile(const std::string& path);
    // Replaces the default stderr + file sink; returns the previous one. An empty sink restores the default.
    static Sink SetSink(Sink sink);

    template <class... Args>
    static std::string Concat(const Args&... args) {
        std::ostringstream out;
        (out << ... << args);
        return out.str();
    }
};

// Collects every line while alive and keeps them from the console: for tests that expect an error.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return lines; }
    int ErrorCount() const;
    bool Contains(std::string_view fragment, LogLevel level = LogLevel::Error) const;

private:
    std::vector<Line> lines;
    Log::Sink previous;
};

}  // namespace Tavrix::Platform
