#pragma once
// Reading the list-valued settings: entries separated by one character ("_"), the parts of an entry by another
// ("."), numbers in decimal ASCII. The texts come from the remote configuration or from content files, so nothing
// here trusts them: a part that is not a number is logged, never thrown, and nothing reads past a list.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrix {

class RemoteConfigUtils {
public:
    RemoteConfigUtils() = delete;

    // The part at `index` as a float; 0 (and an error line) when the index is out of range or the part is not a
    // number.
    static float ParseDynamicFloat(const std::string& variableString, int index, char separator);

    // One value per part, in order. A part that is not a number is logged and reads 0, so later parts keep their
    // positions; an integer part with a fraction is logged and truncated.
    static std::vector<float> ParseDynamicFloatIntoList(const std::string& variableString, char separator);
    static std::vector<int> ParseDynamicIntIntoList(const std::string& variableString, char separator);
    // "1.2.3_4.5" with '_' and '.' gives [[1, 2, 3], [4, 5]]; bad parts as above.
    static std::vector<std::vector<int>> ParseDynamicIntIntoBidimentionalList(const std::string& variableString,
                                                                              char separator, char secondSeparator);

    // The forms the game's own parsing uses: a part that is not a number is logged and comes back empty, so the
    // caller keeps the value it had. `variableString` only names the whole text in the log line.
    static std::optional<float> ReadFloat(std::string_view part, std::string_view variableString);
    static std::optional<int> ReadInt(std::string_view part, std::string_view variableString);
    static std::vector<std::optional<float>> TryParseFloats(const std::string& variableString, char separator);
    static std::vector<std::optional<int>> TryParseInts(const std::string& variableString, char separator);

    // Split at `separator`. An empty (or all-blank) text has no entries at all; otherwise "a__b" has three.
    static std::vector<std::string_view> Split(std::string_view text, char separator);
};

}  // namespace Tavrix
