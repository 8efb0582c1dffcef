/*
 * Turns the parsed particle JSON into a map from preset name to settings. ReadParticlePresets
 * passes each member of the root object to ReadPreset, which starts from the defaults of
 * ParticlePreset and overwrites what the JSON gives. Problems are reported through Error on the
 * JsonValue concerned, so a message belongs to the value that caused it. The names the builders
 * need are checked last, once the map is filled.
 */
#include "content/ParticlePresets.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "content/CarData.h"

namespace Tavrix::Content {

namespace {

// Must stay in step with the keys ReadPreset reads: a key read there but absent here would be
// reported as unknown, and one listed here but not read would be ignored without a message.
constexpr std::string_view kFields[] = {"material",   "playOnAwake",   "looping",         "duration",    "emissionRate",
                                        "burstCount", "startLifetime", "startSpeed",      "startSize",   "endSizeScale",
                                        "startColor", "endColor",      "gravityModifier", "spreadAngle", "shapeRadius",
                                        "velocityStretch", "worldSpace", "colorChoices"};

ParticlePreset ReadPreset(const JsonValue& v) {
    ParticlePreset p;
    for (const auto& key : v.MemberNames()) {
        if (std::find(std::begin(kFields), std::end(kFields), key) == std::end(kFields)) {
            v[key].Error("not a field of a particle preset");
        }
    }
    p.material = v["material"].String();
    // Only a real string is compared with the names, so a missing or mistyped material does not
    // also get this message.
    if (v.IsObject() && v["material"].IsString() &&
        std::none_of(std::begin(kParticleMaterialNames), std::end(kParticleMaterialNames),
                     [&](const char* m) { return p.material == m; })) {
        v["material"].Error("expected one of \"confetti\", \"spark\", \"dust\", \"rain\", got \"" + p.material + "\"");
    }
    // An absent key leaves the default in place: without "startSize", for example, the size stays
    // 0.3.
    auto number = [&](const char* key, float& field, float min, float max) {
        if (v.Has(key)) field = v[key].Float(min, max);
    };
    p.playOnAwake = v.Bool("playOnAwake", p.playOnAwake);
    p.looping = v.Bool("looping", p.looping);
    p.worldSpace = v.Bool("worldSpace", p.worldSpace);
    number("duration", p.duration, 0.01f, 60.f);
    number("emissionRate", p.emissionRate, 0.f, 10000.f);
    if (v.Has("burstCount")) p.burstCount = v["burstCount"].Int(0, 10000);
    number("startLifetime", p.startLifetime, 0.01f, 60.f);
    number("startSpeed", p.startSpeed, 0.f, 1000.f);
    number("startSize", p.startSize, 0.f, 100.f);
    number("endSizeScale", p.endSizeScale, 0.f, 100.f);
    if (v.Has("startColor")) p.startColor = ReadColor(v["startColor"]);
    if (v.Has("endColor")) p.endColor = ReadColor(v["endColor"]);
    if (v.Has("colorChoices")) {
        for (const JsonValue& c : v["colorChoices"].Elements(1, 32)) p.colorChoices.push_back(ReadColor(c));
    }
    number("gravityModifier", p.gravityModifier, -100.f, 100.f);
    number("spreadAngle", p.spreadAngle, 0.f, 180.f);
    number("shapeRadius", p.shapeRadius, 0.f, 1000.f);
    number("velocityStretch", p.velocityStretch, 0.f, 10.f);
    // The default rate is 10, so leaving out both keys passes; an explicit emissionRate of 0 needs
    // a burstCount above 0.
    if (p.emissionRate == 0.f && p.burstCount == 0)
        v.Error("a preset that emits nothing: give emissionRate or burstCount");
    return p;
}

}  // namespace

std::map<std::string, ParticlePreset> ReadParticlePresets(const JsonValue& root) {
    std::map<std::string, ParticlePreset> presets;
    for (const auto& name : root.MemberNames()) presets[name] = ReadPreset(root[name]);
    // A root that is not an object skips this check, otherwise each required name would be
    // reported missing as well. Presets under other names are kept.
    if (root.IsObject()) {
        for (const char* name : kParticlePresetNames) {
            if (!presets.count(name)) root.Error(std::string("no preset \"") + name + "\", which the game uses");
        }
    }
    return presets;
}

}  // namespace Tavrix::Content
