#pragma once
// The brain on the real camera: each frame (LateUpdate phase) it takes the live virtual camera — the highest
// priority among the enabled ones, the most recently enabled winning a tie — and puts the camera where that shot is.
// When the live camera changes it blends from the shot it was showing to the new one over defaultBlendSeconds
// (0.5 s, ease in-out) of game time; the outgoing camera keeps moving during the blend. A change during a blend
// starts a new blend from wherever the camera is at that moment; so does losing the live camera to Destroy. The very
// first live camera is cut to. The camera takes the shot's field of view too (the lens belongs to the virtual
// camera). With no virtual camera enabled the brain leaves the camera alone.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/ListSnapshot.h"
#include "platform/core/Ref.h"
#include "platform/render/VirtualCamera.h"

namespace Tavrix::Platform {

enum class BlendCurve { Cut, Linear, EaseInOut };

class CameraBrain : public ComponentOf<CameraBrain> {
public:
    float defaultBlendSeconds = 0.5f;
    BlendCurve defaultBlendCurve = BlendCurve::EaseInOut;
    bool ignoreTimeScale = false;

    VirtualCamera* ActiveVirtualCamera() const { return live.Get(); }
    bool IsBlending() const { return blending; }
    // 0 … 1 through the current blend, before easing; 1 when not blending.
    float blendProgress() const;

    // The next camera to go live is shown at once, without a blend from what is on screen (a rebuilt level: the
    // old view belongs to a world that is gone).
    void CutToNextLive() {
        blending = false;
        hasOutput = false;
    }

    // One brain step; the camera system calls it after every virtual camera has updated its shot.
    void ManualUpdate(float dt);

    static float Ease(BlendCurve curve, float t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Apply(const CameraShot& shot);

    Ref<VirtualCamera> live;
    bool blending = false;
    Ref<VirtualCamera> blendFromCamera;  // the outgoing camera, while it lives
    CameraShot blendFromShot;            // its last shot, or the frozen pose of an interrupted blend
    float blendElapsed = 0.f;
    float blendDuration = 0.f;
    BlendCurve blendCurve = BlendCurve::EaseInOut;
    CameraShot output;
    bool hasOutput = false;
};

// Updates every enabled virtual camera, then every brain, in the LateUpdate phase (after the components' LateUpdate).
class CameraSystem : public EngineSystem {
public:
    static constexpr int kOrder = 800;
    int Order() const override { return kOrder; }
    void LateUpdate() override;

    void Register(VirtualCamera& camera);
    void Unregister(VirtualCamera& camera);
    void Register(CameraBrain& brain);
    void Unregister(CameraBrain& brain);
    unsigned long long NextActivationStamp() { return ++stamps; }

    // The camera a brain would take now: highest priority, then most recently enabled; null when none is enabled.
    VirtualCamera* ChooseLive() const;
    const std::vector<Ref<VirtualCamera>>& virtualCameras() const { return cameras; }

private:
    std::vector<Ref<VirtualCamera>> cameras;
    std::vector<Ref<CameraBrain>> brains;
    ListSnapshot<Ref<VirtualCamera>> cameraWalk;
    ListSnapshot<Ref<CameraBrain>> brainWalk;
    unsigned long long stamps = 0;
};

}  // namespace Tavrix::Platform
