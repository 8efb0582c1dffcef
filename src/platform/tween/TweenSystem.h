#pragma once
// The tween facility's place in the frame loop: advances every top-level tween once per frame, in the tween
// phase (after Update, sequences and delayed calls), on scaled time or, for real-time tweens, unscaled time.
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/tween/TweenCore.h"

namespace Tavrix::Platform {

class TweenSystem final : public EngineSystem {
public:
    TweenSystem() = default;
    ~TweenSystem() override;

    void Update(float dt, float unscaledDt) override;

    // A new top-level tween: advanced from the next tween phase on.
    void Add(std::shared_ptr<Detail::TweenCore> tween);
    int Kill(const Object* target, bool complete);
    int KillAll(bool complete);
    bool IsTweening(const Object* target) const;
    int ActiveCount() const;

private:
    static bool Matches(const Detail::TweenCore& t, const Object* target);
    void Sweep();

    std::vector<std::shared_ptr<Detail::TweenCore>> active;
    std::vector<std::shared_ptr<Detail::TweenCore>> added;
    bool updating = false;
};

}  // namespace Tavrix::Platform
