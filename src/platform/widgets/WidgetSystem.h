#pragma once
// The widget facility's place in the frame loop. In the input phase (after the input facility) it lays out every
// canvas and routes the frame's pointer events: a press goes to the top-most graphic that catches presses and from
// there to the nearest selectable and drag handler above it; a click is a release over the selectable that was
// pressed, with no drag in between. Presses stay visible to Input as held fingers (the car drives while a button
// is held, as on a phone). After LateUpdate it lays out again, so what is drawn is current. Each pass lays out only
// what changed since the last (see RectTransform.h). Layout groups, sliders, toggles and paged views lay out more
// than their own rectangle from plain fields that mark nothing when set: the system remembers the objects that
// have them and, before each pass, marks those whose components would now change something.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/widgets/Canvas.h"

namespace Tavrix::Platform {

class Graphic;
class Selectable;
class DragHandler;
class SceneObject;

class WidgetSystem final : public EngineSystem {
public:
    WidgetSystem();
    ~WidgetSystem() override;

    int Order() const override { return 10; }
    void BeforeUpdate() override;
    void LateUpdate() override;

    void Layout();

    // Canvases of the loaded scenes, enabled and root, in draw order (bottom first).
    std::vector<Canvas*> CanvasesInDrawOrder() const;
    // The same into `out`, which is emptied first (a caller each frame keeps its list).
    void CollectCanvases(std::vector<Canvas*>& out) const;

    // The top-most graphic catching presses at a screen point, or null.
    Graphic* Raycast(Vec2 screenPoint) const;
    // What a press there would reach: the nearest selectable above the top-most graphic (it may be
    // non-interactable, which swallows the press), or null.
    Selectable* SelectableAt(Vec2 screenPoint) const;
    // The screen centre of the top-most active interface object named `name` (one with a selectable preferred).
    std::optional<Vec2> LocateWidget(std::string_view name) const;

    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);

private:
    struct Session {
        int pointerId = 0;
        Ref<Selectable> pressed;
        Ref<Component> dragTarget;  // a component implementing DragHandler
        Vec2 pressPosition{0.f};
        Vec2 lastPosition{0.f};
        bool dragging = false;
        bool eligibleForClick = false;
    };
    void RoutePointers();
    Session* FindSession(int id);
    void EndSession(Session& s, Vec2 position, bool canceled);
    void MarkDueLayoutSources();

    std::vector<Ref<Canvas>> canvases;
    std::vector<Ref<SceneObject>> layoutSources;
    std::vector<Canvas*> layoutOrder;
    std::vector<Session> sessions;
};

// The current engine's widget system.
WidgetSystem& Widgets();

}  // namespace Tavrix::Platform
