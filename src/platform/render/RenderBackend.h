#pragma once
// What a drawing backend implements. The render system calls, once a frame in the Render phase:
// BeginFrame() → DrawScene(world) (when the backend wants the scene) → (SaveScreenshot(path) when one was asked
// for) → EndFrame().
// The window backend draws with GL; the headless one only counts.
#include <string>

namespace Tavrix::Platform {

class RenderWorld;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // False skips this frame's drawing (a minimised window).
    virtual bool BeginFrame() = 0;
    // False when nothing will look at this frame's scene: the render system then does not gather it.
    virtual bool WantsScene() const { return true; }
    virtual void DrawScene(const RenderWorld& world) = 0;
    virtual void EndFrame() = 0;
    // Writes what was drawn this frame to a PNG file; false (and a line in the log) when it cannot.
    virtual bool SaveScreenshot(const std::string& pngPath) = 0;
};

}  // namespace Tavrix::Platform
