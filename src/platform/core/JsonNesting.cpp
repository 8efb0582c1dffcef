/*
 * Walks the text once, byte by byte, keeping just a bracket depth and an in-string flag, so the
 * scan itself never recurses.
 */
#include "platform/core/JsonNesting.h"

namespace Tavrix::Platform {

JsonNestingCheck CheckJsonNesting(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character, whatever it is, cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, the text [[[ is refused at byte 2, while [[ passes.
            if (++depth > maxDepth) return {false, i};
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closer at depth 0 is skipped, or the unsigned depth would wrap round.
            --depth;
        }
    }
    return {};
}

std::string DescribeJsonNesting(const JsonNestingCheck& check, std::size_t maxDepth) {
    return "nested deeper than " + std::to_string(maxDepth) + " levels (at byte " + std::to_string(check.offset) + ")";
}

}  // namespace Tavrix::Platform
