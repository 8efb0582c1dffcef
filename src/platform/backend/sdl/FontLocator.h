#pragma once
// Where the interface font comes from. DejaVu Sans ships with the build's assets (assets/fonts/) and with the
// fonts-dejavu-core package; the first candidate that exists wins.
#include <string>
#include <vector>

namespace Tavrix::Platform {

inline constexpr const char* kUiFontFile = "DejaVuSans.ttf";

// The places looked at, in order: each of `assetDirs` (+ "/fonts/"), $TAVRIX_ASSETS/fonts, the assets folder next
// to the executable (and one level up), then the usual system font folders.
std::vector<std::string> FontCandidates(const std::vector<std::string>& assetDirs, const std::string& fileName);

// The first candidate that is a readable file; empty when there is none.
std::string FindFontFile(const std::vector<std::string>& assetDirs = {}, const std::string& fileName = kUiFontFile);

// The message given when the font cannot be found: names the file, every place looked at and the package.
std::string MissingFontMessage(const std::vector<std::string>& candidates, const std::string& fileName);

}  // namespace Tavrix::Platform
