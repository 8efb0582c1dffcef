// Input scripts: any bytes as a script. A script that loads holds only commands a player could give (times in
// order, finite numbers); one that does not says which line and why, in one short printable message.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/input/InputScript.h"

using namespace Tavrix::Platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = InputScript::Parse(text, "fuzz.txt", &error);
    if (!script) {
        // The name, the line number, the command's own words and an excerpt: never the whole of a long line.
        if (error.empty() || error.size() > 400) __builtin_trap();
        for (unsigned char c : error) {
            if (c < 0x20 || c == 0x7f) __builtin_trap();
        }
        return 0;
    }
    for (const auto& c : script->commands) {
        if (!std::isfinite(c.time) || c.time < 0.0) __builtin_trap();
        if ((c.kind == InputCommand::Kind::Hold || c.kind == InputCommand::Kind::Drag) && !(c.endTime > c.time))
            __builtin_trap();
    }
    return 0;
}
