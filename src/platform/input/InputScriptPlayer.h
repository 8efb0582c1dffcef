#pragma once
// Plays an input script against the simulated clock: each frame, before the input phase, the commands whose time
// has come are reported to the input facility as a backend would report a player's fingers. Widget presses are
// resolved to the widget's screen centre through the widget facility at the moment of the press; a name with no
// active widget is logged as an error and skipped.
#include <cstddef>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/input/InputScript.h"

namespace Tavrix::Platform {

class InputScriptPlayer final : public EngineSystem {
public:
    int Order() const override { return -200; }  // before the input facility applies the frame's events
    void BeforeUpdate() override;

    // Starts (or replaces) the script; times count from the start of the run.
    void Play(InputScript script);
    void Stop();
    bool finished() const;
    // Widget presses that found no widget.
    int missedPresses() const { return missed; }

    // Pointer ids and key codes the player uses (one per command, so overlapping commands never interfere).
    static constexpr int kPointerIdBase = 1000;
    static constexpr int kKeyCodeBase = 0x40000000;

private:
    enum class Stage { Waiting, Active, Releasing, Done };
    struct Running {
        InputCommand command;
        Stage stage = Stage::Waiting;
        long long pressedFrame = -1;
    };
    void Release(std::size_t index);

    std::vector<Running> running;
    std::string source;
    int missed = 0;
};

}  // namespace Tavrix::Platform
