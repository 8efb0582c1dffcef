/*
 * Holds the fixed table of character looks and answers queries on it. BuildCharacters turns every
 * row into templates, and the name is the key that ties a look to them.
 */
#include "content/CharacterLooks.h"

namespace Tavrix::Content {

using Platform::Color;

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid. Rows are filled by position: the chef's last four values are height
// 1.78, build 1.2, a hat and no skirt.
const std::vector<CharacterLook>& CharacterLooks() {
    static const std::vector<CharacterLook> looks = {
        {"businessman", Color::Hex(0xe0ac86), Color::Hex(0x34495e), Color::Hex(0x2c3e50), Color::Hex(0x3b2a1a), 1.82f,
         1.05f, false, false},
        {"grandma", Color::Hex(0xf1c6a8), Color::Hex(0xc06c84), Color::Hex(0x6c5b7b), Color::Hex(0xdfe6e9), 1.6f, 1.1f,
         false, true},
        {"student", Color::Hex(0xc68642), Color::Hex(0xf9a825), Color::Hex(0x1e88e5), Color::Hex(0x1b1b1b), 1.74f,
         0.95f, true, false},
        {"chef", Color::Hex(0xffdbac), Color::Hex(0xfafafa), Color::Hex(0x424242), Color::Hex(0x5d4037), 1.78f, 1.2f,
         true, false},
        {"tourist", Color::Hex(0xf4c09a), Color::Hex(0xff7043), Color::Hex(0xd7ccc8), Color::Hex(0xfbc02d), 1.7f, 1.0f,
         true, false},
        {"nurse", Color::Hex(0x8d5524), Color::Hex(0x4dd0e1), Color::Hex(0x4dd0e1), Color::Hex(0x2d1b0e), 1.68f, 0.95f,
         false, false},
        {"artist", Color::Hex(0xe8b796), Color::Hex(0x9c27b0), Color::Hex(0x263238), Color::Hex(0xff5252), 1.72f, 0.9f,
         false, true},
        {"runner", Color::Hex(0xa16e4b), Color::Hex(0x76ff03), Color::Hex(0x212121), Color::Hex(0x111111), 1.8f, 0.9f,
         false, false},
        {"police", Color::Hex(0xdba27a), Color::Hex(0x1a237e), Color::Hex(0x0d1445), Color::Hex(0x222222), 1.85f, 1.1f,
         true, false},
    };
    return looks;
}

// Compares names exactly, case included, and returns null when none matches.
const CharacterLook* FindCharacterLook(const std::string& name) {
    for (const auto& l : CharacterLooks()) {
        if (l.name == name) return &l;
    }
    return nullptr;
}

std::vector<std::string> ClientLookNames() {
    std::vector<std::string> out;
    for (const auto& l : CharacterLooks()) {
        // Leaves out the same name that BuildCharacters treats specially; the two spellings must
        // agree.
        if (l.name != "police") out.push_back(l.name);
    }
    return out;
}

}  // namespace Tavrix::Content
