/*
 * Moves a real camera to the shot of the virtual camera that currently wins, blending when the
 * winner changes. On each LateUpdate the system first updates the virtual cameras' shots, then
 * runs the brains, so a brain reads shots made in the same frame. ManualUpdate asks ChooseLive for
 * the winner, starts or advances the blend, and passes the result to Apply. The last result stays
 * in `output`, from which an interrupted blend starts over.
 */
#include "platform/render/CameraBrain.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace Tavrix::Platform {
namespace {

CameraShot Mix(const CameraShot& a, const CameraShot& b, float k) {
    return {a.position + (b.position - a.position) * k, Slerp(a.rotation, b.rotation, k),
            a.fieldOfView + (b.fieldOfView - a.fieldOfView) * k};
}

}  // namespace

float CameraBrain::Ease(BlendCurve curve, float t) {
    t = Clamp01(t);
    switch (curve) {
        case BlendCurve::Cut:
            return 1.f;
        case BlendCurve::Linear:
            return t;
        case BlendCurve::EaseInOut:
            // Smoothstep, flat at both ends: 0.25 gives 0.156 and 0.5 gives 0.5.
            return t * t * (3.f - 2.f * t);
    }
    return t;
}

float CameraBrain::blendProgress() const {
    if (!blending || blendDuration <= 0.f) return 1.f;
    return Clamp01(blendElapsed / blendDuration);
}

void CameraBrain::ManualUpdate(float dt) {
    CameraSystem* system = Engine::Current().FindSystem<CameraSystem>();
    VirtualCamera* next = system ? system->ChooseLive() : nullptr;
    VirtualCamera* current = live.Get();

    if (next != current) {
        // The first shot ever shown is a cut, since `output` holds nothing to blend from until
        // `hasOutput` is set.
        if (next && hasOutput && defaultBlendCurve != BlendCurve::Cut && defaultBlendSeconds > 0.f) {
            // Blend from what the camera shows now: the outgoing shot, or the pose of a blend cut short (or of a
            // camera that has been destroyed).
            if (blending || !current) {
                // With no camera to follow, the start pose stays frozen at `output`; otherwise the
                // sampling further down would overwrite it and the picture would jump.
                blendFromCamera.Reset();
                blendFromShot = output;
            } else {
                blendFromCamera = current;
                blendFromShot = current->CurrentShot();
            }
            blending = true;
            // dt isn't added on the frame of the switch, so the blend opens exactly on the
            // outgoing shot.
            blendElapsed = 0.f;
            blendDuration = defaultBlendSeconds;
            blendCurve = defaultBlendCurve;
        } else {
            blending = false;
        }
        live = next;
    } else if (blending) {
        blendElapsed += dt;
        // Reaching the duration drops the blend in the same frame, and the target is then shown
        // unmixed.
        if (blendElapsed >= blendDuration) blending = false;
    }

    if (!next) return;  // nothing to show: the camera stays where it is
    CameraShot target = next->CurrentShot();
    if (blending) {
        // The outgoing camera is sampled anew each frame, so its motion carries on during the
        // blend; once it is gone, its last sampled shot serves.
        if (VirtualCamera* from = blendFromCamera.Get()) blendFromShot = from->CurrentShot();
        output = Mix(blendFromShot, target, Ease(blendCurve, blendElapsed / blendDuration));
    } else {
        output = target;
    }
    hasOutput = true;
    Apply(output);
}

void CameraBrain::Apply(const CameraShot& shot) {
    transform().SetPositionAndRotation(shot.position, shot.rotation);
    if (Camera* cam = GetComponent<Camera>()) cam->fieldOfView = shot.fieldOfView;
}

void CameraBrain::OnEnable() { Engine::Current().System<CameraSystem>().Register(*this); }

void CameraBrain::OnDisable() {
    if (auto* system = Engine::Current().FindSystem<CameraSystem>()) system->Unregister(*this);
}

void CameraSystem::Register(VirtualCamera& camera) {
    if (std::none_of(cameras.begin(), cameras.end(), [&](const Ref<VirtualCamera>& r) { return r.Get() == &camera; }))
        cameras.emplace_back(&camera);
}

void CameraSystem::Unregister(VirtualCamera& camera) {
    // Also sweeps out references whose camera no longer exists.
    std::erase_if(cameras, [&](const Ref<VirtualCamera>& r) { return r.Get() == &camera || !r; });
}

void CameraSystem::Register(CameraBrain& brain) {
    if (std::none_of(brains.begin(), brains.end(), [&](const Ref<CameraBrain>& r) { return r.Get() == &brain; }))
        brains.emplace_back(&brain);
}

void CameraSystem::Unregister(CameraBrain& brain) {
    std::erase_if(brains, [&](const Ref<CameraBrain>& r) { return r.Get() == &brain || !r; });
}

VirtualCamera* CameraSystem::ChooseLive() const {
    VirtualCamera* best = nullptr;
    for (const Ref<VirtualCamera>& ref : cameras) {
        VirtualCamera* c = ref.Get();
        if (!c || !c->isActiveAndEnabled() || c->IsDestroyPending()) continue;
        // Highest priority wins, then the higher activation stamp; a full tie keeps the one
        // registered earlier. With priorities 10, 20, 20 and stamps 5, 1, 3 the third is chosen.
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activationStamp() > best->activationStamp()))
            best = c;
    }
    return best;
}

void CameraSystem::LateUpdate() {
    for (const Ref<VirtualCamera>& ref : cameraWalk.Of(cameras)) {
        // Cameras that aren't live are updated too, so one that takes over or is being blended out
        // has a current shot.
        if (VirtualCamera* c = ref.Get(); c && c->isActiveAndEnabled()) c->UpdateShot();
    }
    for (const Ref<CameraBrain>& ref : brainWalk.Of(brains)) {
        CameraBrain* b = ref.Get();
        // With `ignoreTimeScale` set, blends keep their pace when game time is slowed or stopped.
        if (b && b->isActiveAndEnabled())
            b->ManualUpdate(b->ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
}

}  // namespace Tavrix::Platform
