/*
 * Collects reported input in a queue and turns it into one steady picture per frame. Pointer and
 * key calls only append events; BeforeUpdate applies them in order to the pointers in frame and to
 * the key sets, then builds the touches from the result. Between two such updates the queries
 * therefore give the same answers, however many events arrive. Input and Screen read from the
 * InputSystem of the current engine and InputBackend writes to it; without an engine, reads give
 * defaults and writes are dropped.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Tavrix::Platform {

namespace {
InputSystem* Current() { return Engine::HasCurrent() ? &Engine::Current().System<InputSystem>() : nullptr; }
// Input::touches returns a reference, so the case without an engine needs a vector that outlives
// the call.
const std::vector<Touch> kNoTouches;
}  // namespace

// The result points into frame, so a push_back to frame may leave it dangling.
PointerState* InputSystem::Find(int id) {
    for (auto& p : frame) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

void InputSystem::BeforeUpdate() {
    // Pointers that ended last frame are gone; the others start the frame where they were.
    std::erase_if(frame, [](const PointerState& p) { return !p.held; });
    // Where each pointer was at the start of the frame, or where it was first pressed if it is
    // new; the deltas are measured from here.
    std::vector<std::pair<int, Vec2>> starts;
    for (auto& p : frame) {
        p.down = p.up = p.canceled = p.moved = false;
        starts.emplace_back(p.id, p.position);
    }
    keysDown.clear();
    keysUp.clear();

    for (const Event& e : queued) {
        switch (e.kind) {
            case EventKind::Press: {
                PointerState* p = Find(e.id);
                if (p && p->held) {
                    p->position = e.position;  // a second press of a pointer already down: it only moved
                    break;
                }
                // An entry that ended earlier in this frame is used again, with up and canceled
                // cleared below, so an id has one entry and reads as pressed anew.
                if (!p) {
                    frame.push_back({});
                    p = &frame.back();
                    p->id = e.id;
                    starts.emplace_back(e.id, e.position);
                }
                p->position = p->pressPosition = e.position;
                p->down = p->held = true;
                p->up = p->canceled = false;
                break;
            }
            case EventKind::Move:
                if (PointerState* p = Find(e.id); p && p->held) p->position = e.position;
                break;
            case EventKind::Release:
                if (PointerState* p = Find(e.id); p && p->held) {
                    if (e.hasPosition) p->position = e.position;
                    p->held = false;
                    p->up = true;
                }
                break;
            // Ends whatever is held at this point of the queue; the id of the event is not used.
            // Events queued after it still apply, so a later press in the same frame counts.
            case EventKind::Cancel:
                for (auto& p : frame) {
                    if (!p.held) continue;
                    p.held = false;
                    p.up = p.canceled = true;
                }
                for (int k : keysHeld) keysUp.insert(k);
                keysHeld.clear();
                break;
            case EventKind::KeyDown:
                // A repeated key down of a held key inserts nothing, so GetKeyDown reports only
                // the change from up to down.
                if (keysHeld.insert(e.id).second) keysDown.insert(e.id);
                break;
            case EventKind::KeyUp:
                if (keysHeld.erase(e.id) > 0) keysUp.insert(e.id);
                break;
        }
    }
    queued.clear();

    frameTouches.clear();
    for (auto& p : frame) {
        Vec2 start = p.position;
        for (auto& [id, at] : starts) {
            if (id == p.id) start = at;
        }
        // Covers the whole frame, not the last event: a pointer pressed at (500, 400) and moved to
        // (420, 400) in the same frame gets a delta of (-80, 0).
        p.delta = p.position - start;
        p.moved = p.delta != Vec2{0.f};
        Touch t;
        t.fingerId = p.id;
        t.position = p.position;
        t.deltaPosition = p.delta;
        // The order matters as several flags can be set. Cancel sets up as well, so canceled is
        // tested first; a tap within one frame has both down and up and is reported as Ended.
        if (p.canceled) {
            t.phase = TouchPhase::Canceled;
        } else if (p.up) {
            t.phase = TouchPhase::Ended;
        } else if (p.down) {
            t.phase = TouchPhase::Began;
        } else {
            t.phase = p.moved ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        frameTouches.push_back(t);
    }
    // Kept for frames without pointers, since a pointer that ended is removed at the next update.
    if (!frame.empty()) lastPointerPosition = frame.front().position;
}

// These calls change nothing that can be read until the next BeforeUpdate, which applies them in
// the order they were made.
void InputSystem::PressPointer(int id, Vec2 position) { queued.push_back({EventKind::Press, id, position, true}); }
void InputSystem::MovePointer(int id, Vec2 position) { queued.push_back({EventKind::Move, id, position, true}); }
void InputSystem::ReleasePointer(int id) { queued.push_back({EventKind::Release, id, {}, false}); }
void InputSystem::ReleasePointer(int id, Vec2 position) { queued.push_back({EventKind::Release, id, position, true}); }
void InputSystem::KeyDown(int keyCode) { queued.push_back({EventKind::KeyDown, keyCode, {}, false}); }
void InputSystem::KeyUp(int keyCode) { queued.push_back({EventKind::KeyUp, keyCode, {}, false}); }
void InputSystem::ReleaseAll() { queued.push_back({EventKind::Cancel, 0, {}, false}); }

void InputSystem::SetScreenSize(int w, int h) {
    // If either side is not positive, both are refused and the old size stays. A valid size takes
    // effect at once, without going through the queue.
    if (w <= 0 || h <= 0) {
        Log::Error("input: ignoring a screen size of ", w, " x ", h);
        return;
    }
    width = w;
    height = h;
}

bool InputSystem::IsHeld() const {
    if (!keysHeld.empty() || !keysDown.empty()) return true;
    return std::any_of(frame.begin(), frame.end(), [](const PointerState& p) { return p.held || p.down; });
}

bool InputSystem::GetKey(int keyCode) const { return keysHeld.count(keyCode) > 0 || keysDown.count(keyCode) > 0; }
bool InputSystem::GetKeyDown(int keyCode) const { return keysDown.count(keyCode) > 0; }
bool InputSystem::GetKeyUp(int keyCode) const { return keysUp.count(keyCode) > 0; }

// New pointers are added at the end and removal keeps the order, so the front is the one that has
// been in the list longest.
Vec2 InputSystem::pointerPosition() const { return frame.empty() ? lastPointerPosition : frame.front().position; }

std::optional<Vec2> InputSystem::LocateWidget(std::string_view objectName) const {
    // Without a locator the answer is the same as for a name that is not found.
    if (!widgetLocator) return std::nullopt;
    return widgetLocator(objectName);
}

// --- Input, Screen, InputBackend -------------------------------------------------------------------------------

bool Input::IsHeld() {
    InputSystem* s = Current();
    return s && s->IsHeld();
}
bool Input::anyKey() {
    InputSystem* s = Current();
    return s && s->anyKey();
}
bool Input::GetKey(int keyCode) {
    InputSystem* s = Current();
    return s && s->GetKey(keyCode);
}
bool Input::GetKeyDown(int keyCode) {
    InputSystem* s = Current();
    return s && s->GetKeyDown(keyCode);
}
bool Input::GetKeyUp(int keyCode) {
    InputSystem* s = Current();
    return s && s->GetKeyUp(keyCode);
}
int Input::touchCount() { return static_cast<int>(touches().size()); }
Touch Input::GetTouch(int index) {
    const auto& all = touches();
    if (index < 0 || index >= static_cast<int>(all.size())) return Touch{};
    return all[static_cast<std::size_t>(index)];
}
const std::vector<Touch>& Input::touches() {
    InputSystem* s = Current();
    return s ? s->touches() : kNoTouches;
}
bool Input::PointerDown() {
    InputSystem* s = Current();
    if (!s) return false;
    const auto& p = s->pointers();
    // Reads the flag, not the touch phase: a tap within one frame has the phase Ended, yet
    // PointerDown and PointerUp are both true for it.
    return std::any_of(p.begin(), p.end(), [](const PointerState& x) { return x.down; });
}
bool Input::PointerUp() {
    InputSystem* s = Current();
    if (!s) return false;
    const auto& p = s->pointers();
    return std::any_of(p.begin(), p.end(), [](const PointerState& x) { return x.up; });
}
bool Input::PointerHeld() {
    InputSystem* s = Current();
    if (!s) return false;
    const auto& p = s->pointers();
    // Tests held alone, so a pointer pressed and released within one frame does not count here,
    // while IsHeld, which tests down too, is true.
    return std::any_of(p.begin(), p.end(), [](const PointerState& x) { return x.held; });
}
Vec2 Input::pointerPosition() {
    InputSystem* s = Current();
    return s ? s->pointerPosition() : Vec2{0.f};
}

int Screen::width() {
    InputSystem* s = Current();
    return s ? s->screenWidth() : 540;
}
int Screen::height() {
    InputSystem* s = Current();
    return s ? s->screenHeight() : 960;
}

// Without a current engine the event is lost; it is not kept for an engine made later.
void InputBackend::PressPointer(int id, Vec2 position) {
    if (InputSystem* s = Current()) s->PressPointer(id, position);
}
void InputBackend::MovePointer(int id, Vec2 position) {
    if (InputSystem* s = Current()) s->MovePointer(id, position);
}
void InputBackend::ReleasePointer(int id) {
    if (InputSystem* s = Current()) s->ReleasePointer(id);
}
void InputBackend::ReleasePointer(int id, Vec2 position) {
    if (InputSystem* s = Current()) s->ReleasePointer(id, position);
}
void InputBackend::KeyDown(int keyCode) {
    if (InputSystem* s = Current()) s->KeyDown(keyCode);
}
void InputBackend::KeyUp(int keyCode) {
    if (InputSystem* s = Current()) s->KeyUp(keyCode);
}
void InputBackend::ReleaseAll() {
    if (InputSystem* s = Current()) s->ReleaseAll();
}
void InputBackend::SetScreenSize(int width, int height) {
    if (InputSystem* s = Current()) s->SetScreenSize(width, height);
}

}  // namespace Tavrix::Platform
