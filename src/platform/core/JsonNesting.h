#pragma once
// How deeply a JSON text nests its arrays and objects, found by a scan of the text before it is parsed. The JSON
// library parses any depth, but printing, comparing and walking a document recurse once per level, so a hostile or
// broken file nested a hundred thousand deep would overflow the stack later; every reader of outside JSON refuses
// such a text up front instead, with the place where the limit was passed.
#include <cstddef>
#include <string>
#include <string_view>

namespace Tavrix::Platform {

// Far deeper than any file the game writes or ships, far shallower than what the stack can take.
inline constexpr std::size_t kMaxJsonNesting = 128;

struct JsonNestingCheck {
    bool ok = true;
    std::size_t offset = 0;  // where the limit was passed: the byte of the bracket that opened one level too many
};

// Brackets inside strings (escapes included) do not count. The text need not be valid JSON: the parser that runs
// after this reports syntax errors.
JsonNestingCheck CheckJsonNesting(std::string_view text, std::size_t maxDepth = kMaxJsonNesting);

// "nested deeper than 128 levels (at byte 4096)": for messages.
std::string DescribeJsonNesting(const JsonNestingCheck& check, std::size_t maxDepth = kMaxJsonNesting);

}  // namespace Tavrix::Platform
