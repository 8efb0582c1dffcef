#pragma once
// A portrait screen (540 × 960 pixels) with one overlay canvas at the reference resolution (1080 × 1920 units, so
// one screen pixel is two canvas units), and fingers to press it with.
#include <string>

#include "platform/input/InputSystem.h"
#include "platform/widgets/Widgets.h"
#include "support/TestWorld.h"

namespace Tavrix::Testing {

class WidgetWorld : public TestWorld {
protected:
    WidgetWorld() : canvasObject(&Create("Canvas")) { canvas = &canvasObject->AddComponent<Platform::Canvas>(); }

    // A child rectangle with its anchors and pivot at the centre.
    Platform::RectTransform& Panel(const std::string& name, Platform::SceneObject* parent, Platform::Vec2 size,
                                   Platform::Vec2 anchored = {0.f, 0.f}) {
        auto& o = Platform::CreateUIObject(name, parent ? parent : canvasObject);
        auto& rt = *o.GetComponent<Platform::RectTransform>();
        rt.sizeDelta = size;
        rt.SetAnchoredPosition(anchored);
        return rt;
    }
    Platform::Button& MakeButton(const std::string& name, Platform::SceneObject* parent, Platform::Vec2 size,
                                 Platform::Vec2 anchored, int* clicks) {
        auto& rt = Panel(name, parent, size, anchored);
        rt.gameObject().AddComponent<Platform::Image>();
        auto& b = rt.gameObject().AddComponent<Platform::Button>();
        if (clicks) b.onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    Platform::InputSystem& input() { return engine().System<Platform::InputSystem>(); }
    void Tap(Platform::Vec2 at) {
        input().PressPointer(1, at);
        input().ReleasePointer(1);
        Step();
    }
    // Down, `frames` even moves, up: one frame each.
    void Drag(Platform::Vec2 from, Platform::Vec2 to, int frames) {
        input().PressPointer(1, from);
        Step();
        for (int i = 1; i <= frames; ++i) {
            input().MovePointer(1, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            Step();
        }
        input().ReleasePointer(1);
        Step();
    }

    Platform::SceneObject* canvasObject;
    Platform::Canvas* canvas;
};

}  // namespace Tavrix::Testing
