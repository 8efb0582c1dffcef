#pragma once
// Everything the content files say, read and checked together: the levels (assets/levels/NN.json, numbered from
// 01 without gaps), the cars, the tuning values, the texts, the particle presets and the interface. Problems name the
// file and the field.
#include <string>
#include <vector>

#include "content/CarData.h"
#include "content/GameInterface.h"
#include "content/JsonReader.h"
#include "content/LevelData.h"
#include "content/ParticlePresets.h"
#include "content/TextsData.h"
#include "content/TuningData.h"

namespace Tavrix::Content {

inline constexpr int kMinLevelCount = 30;

struct ContentCatalog {
    std::vector<LevelData> levels;  // in file order: level 1 first
    CarCatalog cars;
    TuningData tuning;
    TextsData texts;
    std::map<std::string, ParticlePreset> particles;  // assets/particles.json, by name
    InterfaceData interface;                          // assets/interface.json, its texts and tuning colours filled in

    // The per-car stat strings of the game controller ("_" between cars), made from the cars' stats.
    std::string CarSpeedMaxString() const;
    std::string CarSpeedAccelerationString() const;
    std::string CarSpeedDecelerationString() const;
    // The ad-unlock tables as setting strings ("0"/"1" per car, and the number of videos per car).
    std::string AdUnlockableCarsString() const;
    std::string AdUnlockableCarsIndexString() const;
};

// Reads the whole assets directory. On any problem `errors` holds one line per problem and the catalogue must not
// be used.
ContentCatalog LoadContentCatalog(const std::string& assetsDir, ContentErrors& errors);

// Single files, for tools and tests. A level's crossings are checked against the paces of `tuning` (the car's, the
// hazards').
bool LoadLevelFile(const std::string& path, int number, const TuningData& tuning, LevelData& out,
                   ContentErrors& errors);
bool LoadCarsFile(const std::string& path, CarCatalog& out, ContentErrors& errors);
bool LoadTuningFile(const std::string& path, TuningData& out, ContentErrors& errors);
bool LoadTextsFile(const std::string& path, TextsData& out, ContentErrors& errors);
bool LoadParticlesFile(const std::string& path, std::map<std::string, ParticlePreset>& out, ContentErrors& errors);
bool LoadInterfaceFile(const std::string& path, const TextsData& texts, const TuningData& tuning, InterfaceData& out,
                       ContentErrors& errors);

}  // namespace Tavrix::Content
