// Content files: any bytes through the one JSON entry point content uses, then through every content reader, as a
// level, the car list, the tuning and the texts. Problems must be reported, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "content/CarData.h"
#include "content/CharacterLooks.h"
#include "content/JsonReader.h"
#include "content/LevelData.h"
#include "content/TextsData.h"
#include "content/TuningData.h"
#include "platform/core/Log.h"

using namespace Tavrix::Content;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Tavrix::Platform::Log::SetConsoleLevel(Tavrix::Platform::LogLevel::Off);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ContentErrors errors;
    auto doc = ParseJsonText(text, "fuzz.json", errors);
    if (!doc) return 0;

    LevelContext context;
    for (const auto& name : ClientLookNames()) context.characterLooks.insert(name);
    {
        ContentErrors levelErrors;
        LevelData level = ReadLevel(JsonValue(*doc, levelErrors), context);
        if (levelErrors.Empty()) ValidateLevel(level, doc->file, levelErrors);
    }
    {
        ContentErrors carErrors;
        (void)ReadCars(JsonValue(*doc, carErrors));
    }
    {
        ContentErrors tuningErrors;
        (void)ReadTuning(JsonValue(*doc, tuningErrors));
    }
    {
        ContentErrors textErrors;
        (void)ReadTexts(JsonValue(*doc, textErrors));
    }
    return 0;
}
