/*
 * Turns a font file name into a path that can be opened. FontCandidates builds full paths in order
 * of preference without checking that they exist, FindFontFile walks them and stops at the first
 * usable one, and MissingFontMessage words the failure from a list its caller passes in. Nothing
 * is cached, so each search reads the environment and the disk again.
 */
#include "platform/backend/sdl/FontLocator.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Tavrix::Platform {
namespace fs = std::filesystem;

namespace {
// Follows Linux's link to the running binary. Where the link cannot be read, the result is empty
// and FontCandidates leaves out both executable-relative places.
std::string ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}
}  // namespace

std::vector<std::string> FontCandidates(const std::vector<std::string>& assetDirs, const std::string& fileName) {
    std::vector<std::string> out;
    for (const std::string& dir : assetDirs) {
        if (!dir.empty()) out.push_back((fs::path(dir) / "fonts" / fileName).string());
    }
    if (const char* env = std::getenv("TAVRIX_ASSETS"); env && *env) {
        out.push_back((fs::path(env) / "fonts" / fileName).string());
    }
    if (std::string exeDir = ExecutableDir(); !exeDir.empty()) {
        // An executable in /opt/app/bin gives /opt/app/bin/assets/fonts, then
        // /opt/app/assets/fonts.
        out.push_back((fs::path(exeDir) / "assets" / "fonts" / fileName).string());
        out.push_back((fs::path(exeDir).parent_path() / "assets" / "fonts" / fileName).string());
    }
    for (const char* system : {"/usr/share/fonts/truetype/dejavu", "/usr/local/share/fonts/truetype/dejavu",
                               "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF", "/usr/local/share/fonts"}) {
        out.push_back((fs::path(system) / fileName).string());
    }
    return out;
}

std::string FindFontFile(const std::vector<std::string>& assetDirs, const std::string& fileName) {
    for (const std::string& candidate : FontCandidates(assetDirs, fileName)) {
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec)) continue;
        // Opening the file passes over one that exists but may not be read.
        std::ifstream probe(candidate, std::ios::binary);
        if (probe.good()) return candidate;
    }
    return {};
}

std::string MissingFontMessage(const std::vector<std::string>& candidates, const std::string& fileName) {
    std::ostringstream out;
    out << "the interface font " << fileName << " was not found; looked in:";
    for (const std::string& c : candidates) out << " " << c;
    out << " (install the Debian package fonts-dejavu-core, or put the file in the assets' fonts folder)";
    return out.str();
}

}  // namespace Tavrix::Platform
