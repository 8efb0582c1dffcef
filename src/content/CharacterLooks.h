#pragma once
// The people of the town: the looks a level's clients and the pedestrians are drawn from. Each look is a low-poly
// figure with its own colours and build.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace Tavrix::Content {

struct CharacterLook {
    std::string name;
    Platform::Color skin;
    Platform::Color shirt;
    Platform::Color pants;
    Platform::Color hair;
    float height = 1.75f;  // units
    float build = 1.f;     // width factor
    bool hat = false;
    bool skirt = false;
};

// Every look, clients and pedestrians alike; "police" is the officer of the first level.
const std::vector<CharacterLook>& CharacterLooks();
const CharacterLook* FindCharacterLook(const std::string& name);
// The looks a level file may give its clients.
std::vector<std::string> ClientLookNames();

}  // namespace Tavrix::Content
