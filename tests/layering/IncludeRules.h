#pragma once
// The include boundaries of src/, as a table the boundary test checks every #include line against. Layers point one
// way (app → content → game → platform, and only the app and the backends reach a backend); a facility's internal/
// folder is its own; a third-party library's headers belong to the facility that wraps it and to the backends.
#include <filesystem>
#include <string>
#include <vector>

namespace Tavrix::Layering {

struct IncludeViolation {
    std::string file;    // relative to the scanned root, with '/' separators
    int line = 0;        // 1-based
    std::string header;  // as written: <sqlite3.h> or "platform/backend/sdl/UiAtlas.h"
    std::string reason;
};

// Every #include line of the C++ files under `root` (a src/ tree) that crosses a boundary, in path and line order.
std::vector<IncludeViolation> CheckIncludeBoundaries(const std::filesystem::path& root);

// One violation per line: "car/X.cpp:3: <sqlite3.h>: SQLite is platform/storage's own".
std::string Describe(const std::vector<IncludeViolation>& violations);

}  // namespace Tavrix::Layering
