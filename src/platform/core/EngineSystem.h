#pragma once
// A facility that takes part in the frame loop (physics, tweens, input, cameras, rendering, audio). Each is
// created on first use with Engine::System<T>(); within a phase, systems run in ascending Order().
namespace Tavrix::Platform {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual int Order() const { return 0; }

    // After the components' FixedUpdate and the sequences waiting for a physics step.
    virtual void FixedStep(float dt) { (void)dt; }
    // Before the components' Update (input).
    virtual void BeforeUpdate() {}
    // After Update, sequences and delayed calls (tweens).
    virtual void Update(float dt, float unscaledDt) {
        (void)dt;
        (void)unscaledDt;
    }
    // After the components' LateUpdate (camera brain).
    virtual void LateUpdate() {}
    virtual void Render() {}
    // After the sequences waiting for the end of the frame, before deferred destroys.
    virtual void EndOfFrame() {}
};

}  // namespace Tavrix::Platform
