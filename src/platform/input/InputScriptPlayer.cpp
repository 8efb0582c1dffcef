/*
 * Walks through the commands of a script once per frame and queues their presses, moves and
 * releases in InputSystem. A command goes from Waiting to Active (hold, drag) or Releasing (tap,
 * press) and ends as Done; a press whose widget is not found ends at once. The index in the list
 * gives the pointer id and key code, so entries must not move while a script runs. BeforeUpdate
 * has to come before InputSystem applies its queue, or the events show up a frame late.
 */
#include "platform/input/InputScriptPlayer.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"

namespace Tavrix::Platform {
namespace {
// Frame times are floats: a command due within this much of now is due now.
constexpr double kSlack = 1e-6;
}  // namespace

void InputScriptPlayer::Play(InputScript script) {
    // Releases what the old script still holds. The new one uses the same ids, and these releases
    // are queued ahead of its presses.
    Stop();
    source = script.source;
    missed = 0;
    for (auto& c : script.commands) running.push_back({std::move(c), Stage::Waiting, -1});
}

void InputScriptPlayer::Stop() {
    for (std::size_t i = 0; i < running.size(); ++i) {
        if (running[i].stage == Stage::Active || running[i].stage == Stage::Releasing) Release(i);
    }
    running.clear();
}

bool InputScriptPlayer::finished() const {
    return std::all_of(running.begin(), running.end(), [](const Running& r) { return r.stage == Stage::Done; });
}

void InputScriptPlayer::Release(std::size_t index) {
    Running& r = running[index];
    auto& input = Engine::Current().System<InputSystem>();
    const int id = kPointerIdBase + static_cast<int>(index);
    // Must match the choice made at the press: a hold without a position pressed a key, not a
    // pointer.
    if (r.command.kind == InputCommand::Kind::Hold && !r.command.hasPosition) {
        input.KeyUp(kKeyCodeBase + static_cast<int>(index));
    } else {
        input.ReleasePointer(id);
    }
    r.stage = Stage::Done;
}

void InputScriptPlayer::BeforeUpdate() {
    if (running.empty()) return;
    auto& input = Engine::Current().System<InputSystem>();
    const double now = Time::unscaledTime();
    const long long frameNumber = Time::frameCount();
    for (std::size_t i = 0; i < running.size(); ++i) {
        Running& r = running[i];
        const InputCommand& c = r.command;
        const int id = kPointerIdBase + static_cast<int>(i);
        if (r.stage == Stage::Waiting) {
            if (now + kSlack < c.time) continue;
            switch (c.kind) {
                case InputCommand::Kind::Hold:
                    if (c.hasPosition) {
                        input.PressPointer(id, c.position);
                    } else {
                        input.KeyDown(kKeyCodeBase + static_cast<int>(i));
                    }
                    r.stage = Stage::Active;
                    break;
                case InputCommand::Kind::Tap:
                    input.PressPointer(id, c.position);
                    r.pressedFrame = frameNumber;
                    r.stage = Stage::Releasing;
                    break;
                case InputCommand::Kind::Press:
                    if (auto at = input.LocateWidget(c.widget)) {
                        input.PressPointer(id, *at);
                        r.pressedFrame = frameNumber;
                        r.stage = Stage::Releasing;
                    } else {
                        Log::Error(source, ":", c.line, ": no active widget named '", c.widget, "' to press at ", now,
                                   " s");
                        ++missed;
                        r.stage = Stage::Done;
                    }
                    break;
                case InputCommand::Kind::Drag:
                    input.PressPointer(id, c.position);
                    r.stage = Stage::Active;
                    break;
            }
        }
        // Not an else: a command that has just become active goes on in the same frame, so a hold
        // shorter than a frame is pressed and released at once.
        if (r.stage == Stage::Active) {
            if (c.kind == InputCommand::Kind::Hold) {
                if (now + kSlack >= c.endTime) Release(i);
            } else if (c.kind == InputCommand::Kind::Drag) {
                // For a drag from x = 500 to 100 between 4.0 and 4.5 s, k is 0.2 at 4.1 s and x is
                // 420. The clamp catches a start taken early through kSlack, where k would be
                // below 0.
                double k = std::clamp((now - c.time) / (c.endTime - c.time), 0.0, 1.0);
                if (now + kSlack >= c.endTime) k = 1.0;
                input.MovePointer(id, c.position + (c.endPosition - c.position) * static_cast<float>(k));
                // This release carries no position, so the move queued just before it sets where
                // the drag ends.
                if (k >= 1.0) Release(i);
            }
        } else if (r.stage == Stage::Releasing && frameNumber > r.pressedFrame) {
            Release(i);
        }
    }
}

}  // namespace Tavrix::Platform
