#pragma once
#include <string>

#include "platform/core/ObjectTemplate.h"

namespace Tavrix {

// One entry of the controller's level list. The template is owned by the resource store and outlives the run.
struct Level {
    std::string index;  // editor label only
    std::string name;   // shown as "Level " + display level + " : " + name
    Platform::ObjectTemplate* levelTemplate = nullptr;
};

// Places 1–10, 21–30, … of the play order are played in game scene 1 and 11–20, 31–40, … in game scene 2 (build
// indices), whichever level the order puts there.
inline int GameSceneForLevel(int level) { return (level >= 2 && ((level - 1) / 10) % 2 == 1) ? 2 : 1; }

inline constexpr int kLoadingSceneIndex = 0;

}  // namespace Tavrix
