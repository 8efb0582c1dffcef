/*
 * Routes every line to one sink: the installed one if there is one, otherwise the default, which
 * writes to stderr and to the open file. Level, file and sink share one state for the whole
 * program. A capture installs its own sink and puts the former one back when it ends, so nested
 * captures must end in reverse order.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

namespace Tavrix::Platform {
namespace {

struct LogState {
    LogLevel consoleLevel = LogLevel::Info;
    std::ofstream file;
    Log::Sink sink;
};

// Built on first use, so logging from another file's static initialiser finds it ready.
LogState& State() {
    static LogState state;
    return state;
}

void DefaultSink(LogLevel level, std::string_view message) {
    auto& s = State();
    const char* tag = level == LogLevel::Error ? "error" : "info";
    // Levels compare by value: a console level of Error (1) drops Info (0), and Off (2) drops
    // both.
    if (level >= s.consoleLevel) {
        std::cerr << "[" << tag << "] " << message << '\n';
    }
    if (s.file.is_open()) {
        s.file << "[" << tag << "] " << message << '\n';
        s.file.flush();
    }
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    // An installed sink bypasses the console level and the file too.
    if (s.sink) {
        s.sink(level, message);
    } else {
        DefaultSink(level, message);
    }
}

void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = level; }

bool Log::ParseLevel(std::string_view text, LogLevel& out) {
    if (text == "info") out = LogLevel::Info;
    else if (text == "error") out = LogLevel::Error;
    else if (text == "off" || text == "none") out = LogLevel::Off;
    else return false;
    // Unknown text has already returned false, leaving out unchanged.
    return true;
}

bool Log::OpenFile(const std::string& path) {
    auto& s = State();
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

Log::Sink Log::SetSink(Sink sink) {
    auto& s = State();
    Sink previous = std::move(s.sink);
    s.sink = std::move(sink);
    return previous;
}

ScopedLogCapture::ScopedLogCapture() {
    // The sink holds this object's address, which is why captures cannot be copied.
    previous = Log::SetSink([this](LogLevel level, std::string_view text) {
        lines.push_back({level, std::string(text)});
    });
}

ScopedLogCapture::~ScopedLogCapture() { Log::SetSink(std::move(previous)); }

int ScopedLogCapture::ErrorCount() const {
    int n = 0;
    for (const auto& l : lines) n += l.level == LogLevel::Error;
    return n;
}

bool ScopedLogCapture::Contains(std::string_view fragment, LogLevel level) const {
    for (const auto& l : lines) {
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace Tavrix::Platform
