/*
 * Keeps the lists of things to draw and runs the per-frame work on them. Components enter and
 * leave through Register and Unregister, LateUpdate samples trails and steps particle effects, and
 * Render passes a freshly collected scene to the backend. The lists hold references that may no
 * longer resolve, so walkers check each one before use.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/TrailRenderer.h"

namespace Tavrix::Platform {

// By handle: a level holds hundreds of renderers and traffic models enable and disable theirs every lap, so the
// lists are searched without resolving every entry.
template <class T>
void RenderSystem::Add(std::vector<Ref<T>>& list, T& item) {
    const Handle handle = item.handle();
    // Registering the same item twice leaves one entry.
    if (std::none_of(list.begin(), list.end(), [&](const Ref<T>& r) { return r.handle() == handle; }))
        list.emplace_back(&item);
}

template <class T>
void RenderSystem::Remove(std::vector<Ref<T>>& list, T& item) {
    const Handle handle = item.handle();
    auto found = std::find_if(list.begin(), list.end(), [&](const Ref<T>& r) { return r.handle() == handle; });
    // Erasing shifts the later entries down and so keeps the enabling order.
    if (found != list.end()) list.erase(found);
}

void RenderSystem::Register(Renderer& r) {
    Add(renderers_, r);
    // The cast relies on kind() answering Trail for nothing but a TrailRenderer.
    if (r.kind() == RendererKind::Trail) Add(trails_, static_cast<TrailRenderer&>(r));
}
void RenderSystem::Unregister(Renderer& r) {
    Remove(renderers_, r);
    if (r.kind() == RendererKind::Trail) Remove(trails_, static_cast<TrailRenderer&>(r));
}
void RenderSystem::Register(Camera& c) { Add(cameras_, c); }
void RenderSystem::Unregister(Camera& c) { Remove(cameras_, c); }
void RenderSystem::Register(Light& l) { Add(lights_, l); }
void RenderSystem::Unregister(Light& l) { Remove(lights_, l); }
void RenderSystem::Register(ParticleEffect& p) { Add(effects_, p); }
void RenderSystem::Unregister(ParticleEffect& p) { Remove(effects_, p); }

void RenderSystem::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("ignoring a screen size of ", width, "x", height);
        return;
    }
    width_ = width;
    height_ = height;
}

void RenderSystem::LateUpdate() {
    // RenderWorld::Collect measures point ages against this same clock; the two must stay in step.
    const double now = Time::time();
    // Copies: a hook reached from here could enable or disable renderers.
    for (const Ref<TrailRenderer>& ref : trailWalk_.Of(trails_)) {
        TrailRenderer* r = ref.Get();
        if (r && r->isActiveAndEnabled()) r->Sample(now);
    }
    for (const Ref<ParticleEffect>& ref : effectWalk_.Of(effects_)) {
        ParticleEffect* e = ref.Get();
        if (e && e->isActiveAndEnabled())
            e->Simulate(e->useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
}

void RenderSystem::Render() {
    if (!backend_) return;
    // A skipped frame is not counted, gets no EndFrame, and leaves a requested screenshot pending
    // for the next one.
    if (!backend_->BeginFrame()) return;
    // The collected world is a temporary that ends with this call, so a backend must not hold on
    // to the reference.
    if (backend_->WantsScene()) backend_->DrawScene(RenderWorld::Collect());
    ++framesDrawn_;
    if (!screenshotPath_.empty()) {
        std::string path = std::move(screenshotPath_);
        // A moved-from string has unspecified contents; clearing it makes one request write one
        // file, and a failed save is not retried.
        screenshotPath_.clear();
        lastScreenshotSaved_ = backend_->SaveScreenshot(path);
        if (lastScreenshotSaved_) Log::Info("screenshot saved to ", path);
    }
    backend_->EndFrame();
}

// A reference to the live settings: edits show up in the next collected scene.
RenderSettings& RenderSettings::Current() { return Engine::Current().System<RenderSystem>().settings(); }

}  // namespace Tavrix::Platform
