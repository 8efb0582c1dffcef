#pragma once
// The OpenGL 3.3 core renderer of the window backend. It draws what the render model collected for the frame
// (RenderWorld) and then the interface (the widget draw list) into an offscreen framebuffer, which is shown in the
// window at the end of the frame and read back for screenshots. It needs a current GL context (made by the
// window) and knows nothing of the window itself: the runner hands it hooks for the drawable size and presenting.
//
// Look: toon-banded light from "_lightDirection" (toward the sun), "_BaseColor" from the property block, then the
// material, then white, times the vertex colours; "_Highlited" adds a pulsing rim glow; transparent materials
// and colours with alpha blend back to front; fog and a sky that fades into the horizon follow RenderSettings; a
// directional light with shadows casts flat shadows onto the ground below each object.
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/sdl/PngImage.h"
#include "platform/render/RenderBackend.h"

namespace Tavrix::Platform {

class RenderWorld;

class GlRenderBackend final : public RenderBackend {
public:
    struct Hooks {
        // False while the window cannot be seen (minimised): the frame is skipped.
        std::function<bool()> frameVisible;
        // The size to draw at, in pixels.
        std::function<void(int& width, int& height)> drawableSize;
        // Shows the finished frame (swaps the window's buffers); empty for offscreen use.
        std::function<void()> present;
    };

    struct Counters {
        int drawCalls = 0;
        long long triangles = 0;
        int meshDraws = 0;
        int shadowDraws = 0;
        int widgetItems = 0;
        int dynamicVertices = 0;
        // Render-thread CPU spent in this frame's DrawScene (scene and interface) and EndFrame (resolve, present).
        double drawCpuMs = 0;
        double presentCpuMs = 0;
    };

    GlRenderBackend();
    ~GlRenderBackend() override;
    GlRenderBackend(const GlRenderBackend&) = delete;
    GlRenderBackend& operator=(const GlRenderBackend&) = delete;

    // Needs the GL context current. False (and why, in `error`) when the shaders, the framebuffer or the font
    // cannot be set up. `msaaSamples` 0 or 1 draws without multisampling.
    bool Initialise(const std::string& fontPath, std::string* error, int msaaSamples = 4);
    bool initialised() const;
    void SetHooks(Hooks hooks);
    // Draws the interface over the scene (on by default).
    void SetDrawWidgets(bool draw);

    bool BeginFrame() override;
    void DrawScene(const RenderWorld& world) override;
    void EndFrame() override;
    bool SaveScreenshot(const std::string& pngPath) override;

    // The last frame drawn, as it is shown (rows from the top, opaque).
    RgbaImage ReadFrame();
    const Counters& counters() const;
    int frameWidth() const;
    int frameHeight() const;

    // Frees the GL objects while the context is still current. The destructor does not touch GL (the context may
    // be gone by then): whoever owns the context calls this before destroying it.
    void Shutdown();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Tavrix::Platform
