/*
 * Walks a source tree, picks the include lines out of each source file and reports those that
 * cross a boundary. CheckIncludeBoundaries passes each header to Forbidden, which answers with a
 * reason or with nothing when the include is allowed. Forbidden first settles wrapped third-party
 * libraries, then lets through headers outside the tree's own folders, then applies the rule for
 * internal folders and last the layer table. File and header paths are both read relative to the
 * root, so PlaceOf can sort either into a layer and an owner.
 */
#include "layering/IncludeRules.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string_view>

namespace Tavrix::Layering {
namespace {

// Which layer a path under src/ belongs to. Every top-level folder that is not the platform, the content or the app
// is a game subsystem, so a new subsystem folder gets the game's rules without an edit here.
enum class Layer { Platform, Backend, Game, Content, App };

// The layer decides what may be included; the owner is finer and tells one facility from another
// within a layer.
struct Place {
    Layer layer = Layer::Game;
    std::string owner;  // the facility ("platform/physics", "platform/backend/sdl") or the top-level folder
};

// Splits on both kinds of slash and drops empty parts, so "a//b/" gives a and b.
std::vector<std::string> Parts(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

Place PlaceOf(const std::vector<std::string>& parts) {
    if (parts.empty()) return {};
    const std::string& top = parts[0];
    if (top == "platform") {
        // At least three parts are needed before parts[2] may be read.
        // "platform/backend/sdl/Window.h" gives the backend layer with owner
        // "platform/backend/sdl", while "platform/physics/Body.cpp" gives the platform layer with
        // owner "platform/physics".
        if (parts.size() > 2 && parts[1] == "backend") return {Layer::Backend, "platform/backend/" + parts[2]};
        return {Layer::Platform, parts.size() > 1 ? "platform/" + parts[1] : "platform"};
    }
    if (top == "content") return {Layer::Content, top};
    if (top == "app") return {Layer::App, top};
    return {Layer::Game, top};
}

const char* NameOf(Layer layer) {
    switch (layer) {
        case Layer::Platform:
            return "a platform facility";
        case Layer::Backend:
            return "a backend";
        case Layer::Game:
            return "the game";
        case Layer::Content:
            return "the content";
        case Layer::App:
            return "the app";
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new layer is not handled.
    return "?";
}

// Which layers a file of each layer may include.
bool MayInclude(Layer from, Layer header) {
    // The table is one-way: content may include the game but not the reverse, and the platform may
    // include neither the game nor its own backends.
    switch (from) {
        case Layer::Platform:
            return header == Layer::Platform;
        case Layer::Backend:
            return header == Layer::Platform || header == Layer::Backend;
        case Layer::Game:
            return header == Layer::Platform || header == Layer::Game;
        case Layer::Content:
            return header == Layer::Platform || header == Layer::Game || header == Layer::Content;
        case Layer::App:
            return true;
    }
    return false;
}

// Third-party headers that only the facility wrapping the library (and the backends) may include. Matched on the
// start of the header name as written.
struct Library {
    std::string_view name;
    // Compared with Place::owner, so it must be spelled exactly as PlaceOf builds it. Empty means
    // that no facility wraps the library.
    std::string_view owner;
    // Unused slots stay empty and are skipped in the search.
    std::array<std::string_view, 6> prefixes;
};
constexpr std::array kLibraries{
    Library{"SDL", "platform/backend/sdl", {"SDL.h", "SDL_", "SDL2/"}},
    Library{"OpenGL", "platform/backend/sdl", {"epoxy/", "GL/", "GLES", "GLFW/"}},
    Library{"stb", "platform/backend/sdl", {"stb_", "stb/"}},
    Library{"Bullet",
            "platform/physics",
            {"btBullet", "BulletCollision/", "BulletDynamics/", "LinearMath/", "bullet/", "BulletSoftBody/"}},
    Library{"SQLite", "platform/storage", {"sqlite3.h", "sqlite3ext.h"}},
    Library{"curl", "platform/services", {"curl/"}},
    Library{"cpp-httplib", "", {"httplib.h"}},
};

const Library* LibraryOf(std::string_view header) {
    for (const Library& library : kLibraries) {
        for (std::string_view prefix : library.prefixes) {
            // Every string starts with an empty prefix, so without the first test an unused slot
            // of the first library would claim every header. The pointer returned leads into the
            // static table and stays valid.
            if (!prefix.empty() && header.starts_with(prefix)) return &library;
        }
    }
    return nullptr;
}

std::optional<std::string> Forbidden(std::string_view file, std::string_view header,
                                     const std::filesystem::path& root) {
    const std::vector<std::string> fromParts = Parts(file);
    const Place from = PlaceOf(fromParts);

    // A library match is final either way: the folder and layer rules below are not consulted for
    // it.
    if (const Library* library = LibraryOf(header)) {
        if (from.layer == Layer::Backend || (!library->owner.empty() && from.owner == library->owner)) {
            return std::nullopt;
        }
        std::string reason = std::string(library->name) + " is ";
        reason += library->owner.empty() ? std::string("for the tests alone")
                                         : std::string(library->owner) + "'s own (and the backends')";
        return reason;
    }

    const std::vector<std::string> parts = Parts(header);
    // A standard header, a folder-local one or another library's (glm, nlohmann): only src/'s own folders are ruled.
    if (parts.size() < 2 || !std::filesystem::is_directory(root / parts[0])) return std::nullopt;

    const auto internal = std::find(parts.begin(), parts.end(), "internal");
    if (internal != parts.end()) {
        std::string owner;
        // Joins the folders before the first "internal": "platform/physics/internal/Bridge.h"
        // gives "platform/physics".
        for (auto part = parts.begin(); part != internal; ++part) owner += (owner.empty() ? "" : "/") + *part;
        const std::string fileDir = [&] {
            std::string dir;
            // Leaves out the last part, the file name. Writing i + 1 < size() avoids the unsigned
            // wrap that size() - 1 would have on an empty list.
            for (std::size_t i = 0; i + 1 < fromParts.size(); ++i) dir += (dir.empty() ? "" : "/") + fromParts[i];
            return dir;
        }();
        // The added slash keeps a folder such as "platform/physics2" from passing as part of
        // "platform/physics". An include that passes here must still satisfy the layer table.
        if (fileDir != owner && !fileDir.starts_with(owner + "/")) return owner + "/internal is " + owner + "'s own";
    }

    const Place to = PlaceOf(parts);
    if (!MayInclude(from.layer, to.layer)) {
        return std::string(NameOf(from.layer)) + " (" + from.owner + ") may not include " + NameOf(to.layer) + " (" +
               to.owner + ")";
    }
    return std::nullopt;
}

bool IsSource(const std::filesystem::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl";
}

}  // namespace

std::vector<IncludeViolation> CheckIncludeBoundaries(const std::filesystem::path& root) {
    // Only blanks may stand before the #, so an include behind // is ignored. Conditional blocks
    // are not evaluated, so includes inside an #if count too. Being static, the pattern is
    // compiled once.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes the report come out the same on each
    // run, by file and then by line.
    std::sort(files.begin(), files.end());

    std::vector<IncludeViolation> violations;
    for (const std::filesystem::path& path : files) {
        // generic_string gives forward slashes on each platform, so the reported names are the
        // same everywhere.
        const std::string relative = std::filesystem::relative(path, root).generic_string();
        std::ifstream in(path);
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            // Counted before the line is tested, so that lines without an include still move the
            // number on; the first line is 1.
            ++number;
            std::smatch match;
            if (!std::regex_search(text, match, kInclude)) continue;
            const std::string header = match[2].str();
            if (auto reason = Forbidden(relative, header, root)) {
                // The pattern keeps the name without its delimiters, so they are put back to show
                // the include as written.
                const bool angled = match[1].str() == "<";
                violations.push_back(
                    {relative, number, (angled ? "<" : "\"") + header + (angled ? ">" : "\""), std::move(*reason)});
            }
        }
    }
    return violations;
}

// Gives one line per violation in the order received, and an empty string for an empty list.
std::string Describe(const std::vector<IncludeViolation>& violations) {
    std::ostringstream out;
    for (const IncludeViolation& v : violations)
        out << v.file << ':' << v.line << ": " << v.header << ": " << v.reason << '\n';
    return out.str();
}

}  // namespace Tavrix::Layering
