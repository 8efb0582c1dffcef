#pragma once
// Scripted input for headless runs (`--input FILE`): one command per line, times in seconds since the start of the
// run on the simulated clock (real time: slow motion does not stretch them).
//
//   # comments and blank lines are ignored; so is anything after a '#'
//   hold 2.0 5.5            hold (a key, as a finger held anywhere) from 2.0 s to 5.5 s
//   hold 2.0 5.5 270 100    the same with a pointer at screen position (270, 100)
//   tap 3.0 270 480         a pointer pressed at (270, 480) at 3.0 s and released the next frame
//   press 1.5 StartButton   a tap at the centre of the active widget named StartButton (the name is the rest of the
//                           line, so it may hold spaces)
//   drag 4.0 4.5 500 400 100 400   a pointer pressed at (500, 400) at 4.0 s, moved evenly to (100, 400), released
//                                  at 4.5 s
//
// Positions are screen pixels from the bottom-left corner, y up. A malformed line stops the load with
// "FILE:LINE: message", quoting at most a short, printable excerpt of the line. Only a regular file of at most
// InputScript::kMaxBytes is read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace Tavrix::Platform {

struct InputCommand {
    enum class Kind { Hold, Tap, Press, Drag };
    Kind kind = Kind::Hold;
    double time = 0.0;
    double endTime = 0.0;  // hold and drag
    bool hasPosition = false;
    Vec2 position{0.f};
    Vec2 endPosition{0.f};  // drag
    std::string widget;     // press
    int line = 0;
};

class InputScript {
public:
    // Far more than hours of scripted play; a file larger than this is not a script.
    static constexpr std::uintmax_t kMaxBytes = 4u * 1024u * 1024u;

    std::string source;  // the file name, for messages
    std::vector<InputCommand> commands;

    // Null with `error` = "SOURCE:LINE: message" for the first malformed line.
    static std::optional<InputScript> Parse(std::string_view text, std::string_view sourceName, std::string* error);
    static std::optional<InputScript> Load(const std::string& path, std::string* error);
};

}  // namespace Tavrix::Platform
