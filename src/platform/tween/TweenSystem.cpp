/*
 * Advances the top-level tweens once per update and ends them by target or all together. New
 * tweens wait in added until the next Update moves them to active, so a tween made by a callback
 * cannot disturb the running loop. Ending a tween only marks it; Sweep later removes marked tweens
 * and those a sequence has taken over. Searches and counts cover both lists.
 */
#include "platform/tween/TweenSystem.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Tavrix::Platform {

// The tweens are marked, not just released, because a shared pointer held elsewhere can outlive
// the system. Setting the flag directly raises no onKill.
TweenSystem::~TweenSystem() {
    // The engine is going away: tweens end without touching anything.
    for (auto& t : active) t->killed = true;
    for (auto& t : added) t->killed = true;
}

void TweenSystem::Add(std::shared_ptr<Detail::TweenCore> tween) {
    if (tween) added.push_back(std::move(tween));
}

void TweenSystem::Update(float dt, float unscaledDt) {
    updating = true;
    for (auto& t : added) active.push_back(std::move(t));
    added.clear();
    const std::size_t count = active.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<Detail::TweenCore> t = active[i];  // a callback may kill and sweep others
        if (t->killed || t->nested) continue;
        if (t->TargetGone()) {
            t->killed = true;  // quietly: the object it would touch is gone
            continue;
        }
        t->Advance(t->independentUpdate ? unscaledDt : dt);
        // The tween already stands at its end, so it is killed without completing again.
        if (!t->killed && t->complete && t->autoKill && t->EffectiveLoops() > 0) t->Kill(false);
    }
    updating = false;
    Sweep();
}

void TweenSystem::Sweep() {
    auto dead = [](const std::shared_ptr<Detail::TweenCore>& t) { return t->killed || t->nested; };
    std::erase_if(active, dead);
    std::erase_if(added, dead);
}

bool TweenSystem::Matches(const Detail::TweenCore& t, const Object* target) {
    if (!t.hasTarget || !target) return false;
    Object* own = t.target.Get();
    if (!own) return false;
    if (own == target) return true;
    // A scene object also matches tweens on its components. The reverse does not hold: asking for
    // a component misses tweens on its object.
    if (dynamic_cast<const SceneObject*>(target)) {
        if (auto* c = dynamic_cast<Component*>(own)) return &c->gameObject() == target;
    }
    return false;
}

int TweenSystem::Kill(const Object* target, bool complete) {
    int killed = 0;
    // Copies: a completion callback may make or kill tweens.
    std::vector<std::shared_ptr<Detail::TweenCore>> all = active;
    all.insert(all.end(), added.begin(), added.end());
    for (auto& t : all) {
        if (t->killed || t->nested || !Matches(*t, target)) continue;
        // A sequence may match by its own target while a child's target is gone; it is then killed
        // without being completed.
        t->Kill(complete && !t->TargetGone());
        ++killed;
    }
    // During Update, erasing would shift the list under its index loop, so removal is left to the
    // Sweep at its end.
    if (!updating) Sweep();
    return killed;
}

int TweenSystem::KillAll(bool complete) {
    int killed = 0;
    std::vector<std::shared_ptr<Detail::TweenCore>> all = active;
    all.insert(all.end(), added.begin(), added.end());
    for (auto& t : all) {
        if (t->killed || t->nested) continue;
        t->Kill(complete && !t->TargetGone());
        ++killed;
    }
    if (!updating) Sweep();
    return killed;
}

bool TweenSystem::IsTweening(const Object* target) const {
    auto match = [&](const std::shared_ptr<Detail::TweenCore>& t) {
        return !t->killed && !t->nested && Matches(*t, target);
    };
    return std::any_of(active.begin(), active.end(), match) || std::any_of(added.begin(), added.end(), match);
}

// A sequence counts as one, whatever it contains.
int TweenSystem::ActiveCount() const {
    auto alive = [](const std::shared_ptr<Detail::TweenCore>& t) { return !t->killed && !t->nested; };
    return static_cast<int>(std::count_if(active.begin(), active.end(), alive) +
                            std::count_if(added.begin(), added.end(), alive));
}

}  // namespace Tavrix::Platform
