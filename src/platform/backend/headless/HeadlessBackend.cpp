/*
 * Stands in for the screen and the sound device by counting. The render side tracks frames and
 * sums up the last scene drawn; the audio side counts queued samples and, while capturing, keeps
 * the newest of them. InstallHeadlessBackends plugs both into an engine.
 */
#include "platform/backend/headless/HeadlessBackend.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderWorld.h"

namespace Tavrix::Platform {

bool HeadlessRenderBackend::BeginFrame() {
    ++begun;
    frameOpen = true;
    return true;
}

void HeadlessRenderBackend::DrawScene(const RenderWorld& world) {
    // Built from zero each time, so nothing adds up from one frame to the next.
    FrameSummary s;
    s.hasCamera = world.hasCamera;
    s.meshes = world.meshes.size();
    s.sprites = world.sprites.size();
    s.lines = world.lines.size();
    s.trails = world.trails.size();
    s.particleEffects = world.particles.size();
    for (const auto& p : world.particles) s.particles += p.quads.size();
    s.lights = world.lights.size();
    for (const auto& m : world.meshes) {
        if (m.mesh) s.triangles += m.mesh->triangleCount();
    }
    last = s;
}

void HeadlessRenderBackend::EndFrame() {
    ++ended;
    frameOpen = false;
}

bool HeadlessRenderBackend::SaveScreenshot(const std::string& pngPath) {
    Log::Error("cannot save a screenshot to '", pngPath, "': a headless run draws no pixels (use the window backend)");
    return false;
}

void HeadlessAudioBackend::QueueSamples(const float* samples, int count) {
    if (count <= 0) return;
    // Counted even when nothing is kept.
    queued += count;
    if (!capturing || captureLimit == 0) return;
    capture.insert(capture.end(), samples, samples + count);
    // The oldest samples go first: with a limit of 100, 80 held and 50 new make 130, and the first
    // 30 are erased.
    if (capture.size() > captureLimit) capture.erase(capture.begin(), capture.end() - static_cast<long>(captureLimit));
}

void HeadlessAudioBackend::StartCapture(std::size_t maxSamples) {
    capturing = true;
    captureLimit = maxSamples;
    // A new capture discards the last one; StopCapture leaves its samples readable.
    capture.clear();
}

HeadlessBackends InstallHeadlessBackends(Engine& engine) {
    // The engine's systems and the returned struct share ownership, so the caller may inspect the
    // backends while they are in use.
    HeadlessBackends b{std::make_shared<HeadlessRenderBackend>(), std::make_shared<HeadlessAudioBackend>()};
    engine.System<RenderSystem>().SetBackend(b.render);
    engine.System<AudioSystem>().SetBackend(b.audio);
    return b;
}

}  // namespace Tavrix::Platform
