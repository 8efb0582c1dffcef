#pragma once
// The render facility's part of the frame loop, and what it keeps per engine: the enabled renderers, cameras, lights
// and particle effects (in the order they were enabled), global shader values, RenderSettings, the screen size, and
// the backend that draws.
//
// LateUpdate: trails take their points and particles move (after everything else has moved, and after the camera
// system has placed the cameras). Render: when a backend is set and a camera exists, the scene is collected into a
// RenderWorld and handed to the backend.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/ListSnapshot.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"

namespace Tavrix::Platform {

class Renderer;
class TrailRenderer;
class Camera;
class Light;
class ParticleEffect;
class RenderBackend;

class RenderSystem : public EngineSystem {
public:
    static constexpr int kOrder = 900;
    static constexpr int kDefaultScreenWidth = 540;
    static constexpr int kDefaultScreenHeight = 960;

    int Order() const override { return kOrder; }
    void LateUpdate() override;
    void Render() override;

    void Register(Renderer& r);
    void Unregister(Renderer& r);
    void Register(Camera& c);
    void Unregister(Camera& c);
    void Register(Light& l);
    void Unregister(Light& l);
    void Register(ParticleEffect& p);
    void Unregister(ParticleEffect& p);
    const std::vector<Ref<Renderer>>& renderers() const { return renderers_; }
    const std::vector<Ref<Camera>>& cameras() const { return cameras_; }
    const std::vector<Ref<Light>>& lights() const { return lights_; }
    const std::vector<Ref<ParticleEffect>>& particleEffects() const { return effects_; }

    ShaderProperties& globals() { return globals_; }
    RenderSettings& settings() { return settings_; }

    // Set by the window backend when the window is created or resized.
    void SetScreenSize(int width, int height);
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    void SetBackend(std::shared_ptr<RenderBackend> backend) { backend_ = std::move(backend); }
    RenderBackend* backend() const { return backend_.get(); }
    // The next drawn frame is also written to `pngPath`; lastScreenshotSaved() tells how it went.
    void RequestScreenshot(std::string pngPath) { screenshotPath_ = std::move(pngPath); }
    bool screenshotPending() const { return !screenshotPath_.empty(); }
    bool lastScreenshotSaved() const { return lastScreenshotSaved_; }
    long long framesDrawn() const { return framesDrawn_; }

    // Particle spawning draws from its own fixed-seed generator, so how many sparks are on screen never changes the
    // game's own random sequence (and so a run with a window repeats one without).
    std::mt19937& effectsRandom() { return effectsRandom_; }

private:
    template <class T>
    static void Add(std::vector<Ref<T>>& list, T& item);
    template <class T>
    static void Remove(std::vector<Ref<T>>& list, T& item);

    std::vector<Ref<Renderer>> renderers_;
    std::vector<Ref<TrailRenderer>> trails_;  // also in renderers_: the ones that sample their points each frame
    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<Light>> lights_;
    std::vector<Ref<ParticleEffect>> effects_;
    ListSnapshot<Ref<TrailRenderer>> trailWalk_;
    ListSnapshot<Ref<ParticleEffect>> effectWalk_;
    ShaderProperties globals_;
    RenderSettings settings_;
    int width_ = kDefaultScreenWidth;
    int height_ = kDefaultScreenHeight;
    std::shared_ptr<RenderBackend> backend_;
    std::string screenshotPath_;
    bool lastScreenshotSaved_ = false;
    long long framesDrawn_ = 0;
    std::mt19937 effectsRandom_{0x7A5B1Du};
};

}  // namespace Tavrix::Platform
