/*
 * Connects the handles that game code holds to the shared tween cores that do the animating. The
 * factories fill a core with accessors, an end and a duration, register it, and return a handle
 * with only a weak reference to it. Control calls lock that reference and do nothing once the core
 * is killed or sits inside a sequence. Sequence methods pass other handles' cores into a timeline
 * until it starts. Kills and queries by target go to the current engine's TweenSystem.
 */
#include "platform/tween/Tween.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenSystem.h"

namespace Tavrix::Platform {

// --- handles -------------------------------------------------------------------------------------------------

Detail::TweenCore* TweenHandle::Live() const {
    // The lock ends with this function, so the raw pointer is for immediate use by the caller and
    // must not be stored.
    auto c = core_.lock();
    return c && !c->killed ? c.get() : nullptr;  // kept alive by its owner (the system or a sequence)
}

bool TweenHandle::IsActive() const { return Live() != nullptr; }

bool TweenHandle::IsPlaying() const {
    auto* c = Live();
    return c && c->playing && !(c->complete && c->EffectiveLoops() > 0);
}

bool TweenHandle::IsComplete() const {
    // Locks directly instead of using Live(), so a core that is already killed but still held by
    // its owner can report that it completed.
    auto c = core_.lock();
    return c && c->complete;
}

void TweenHandle::Kill(bool complete) {
    auto* c = Live();
    if (!c || c->nested) return;
    // With the target gone, a kill that asked for completion becomes a plain one, so no jump to
    // the end is made on behalf of a destroyed object.
    c->Kill(complete && !c->TargetGone());
}

void TweenHandle::Pause() {
    if (auto* c = Live(); c && !c->nested) c->playing = false;
}

void TweenHandle::Play() {
    if (auto* c = Live(); c && !c->nested) c->playing = true;
}

void TweenHandle::Restart() {
    if (auto* c = Live(); c && !c->nested) c->Restart();
}

void TweenHandle::Complete() {
    auto* c = Live();
    if (!c || c->nested) return;
    c->CompleteNow();
    // CompleteNow can run user callbacks that kill this tween, so killed is read again before
    // auto-kill. The kill passes false because the jump to the end has already happened.
    if (!c->killed && c->complete && c->autoKill) c->Kill(false);
}

float TweenHandle::Elapsed() const {
    auto c = core_.lock();
    return c ? static_cast<float>(c->position) : 0.f;
}

float TweenHandle::Duration() const {
    auto c = core_.lock();
    return c ? c->duration : 0.f;
}

int TweenHandle::CompletedLoops() const {
    auto c = core_.lock();
    // A negative currentLoop reads as no loops done. With currentLoop 2 and EffectiveLoops() 3,
    // the result is 2 while running and 3 once complete.
    if (!c || c->currentLoop < 0) return 0;
    return c->complete ? c->EffectiveLoops() : c->currentLoop;
}

// --- sequences -----------------------------------------------------------------------------------------------

Sequence Sequence::Create() {
    auto core = std::make_shared<Detail::SequenceCore>();
    core->ease = Ease::Linear;  // a timeline runs evenly unless asked otherwise
    Detail::Register(core);
    return Sequence(core);
}

// Gate for every timeline edit: null means the edit is skipped. A dead or empty handle is skipped
// silently; only an edit after the start is logged. The IsSequence check is what makes the
// downcast valid, since a Sequence can be constructed from any TweenCore pointer.
Detail::SequenceCore* Sequence::Building(const char* operation) const {
    auto* c = Live();
    if (!c || !c->IsSequence()) return nullptr;
    if (c->startedUp) {
        Log::Error("sequence: ", operation, " after the sequence has started is ignored");
        return nullptr;
    }
    return static_cast<Detail::SequenceCore*>(c);
}

// The handle is returned even when the edit was refused, so a chain keeps going. core() passes a
// shared pointer, which lets the timeline own the tween while handles stay weak.
Sequence& Sequence::Append(const TweenHandle& tween) {
    if (auto* s = Building("Append")) s->Append(tween.core());
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    if (auto* s = Building("Join")) s->Join(tween.core());
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const TweenHandle& tween) {
    if (auto* s = Building("Insert")) s->Insert(atSeconds, tween.core());
    return *this;
}

Sequence& Sequence::Prepend(const TweenHandle& tween) {
    if (auto* s = Building("Prepend")) s->Prepend(tween.core());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* s = Building("AppendInterval")) s->AppendInterval(seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (auto* s = Building("PrependInterval")) s->PrependInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // A refused callback is destroyed with the parameter and never runs.
    if (auto* s = Building("AppendCallback")) s->AppendCallback(std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    if (auto* s = Building("InsertCallback")) s->InsertCallback(atSeconds, std::move(callback));
    return *this;
}

// --- shortcuts -----------------------------------------------------------------------------------------------

namespace {

template <class T>
Tweener MakeValue(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration,
                  Object* target) {
    auto core = std::make_shared<Detail::ValueTween<T>>();
    core->getter = std::move(getter);
    core->setter = std::move(setter);
    core->endValue = end;
    core->duration = duration < 0.f ? 0.f : duration;
    if (target) {
        core->target = Ref<Object>(target);
        // Records that a target was given, because a Ref whose object is gone would otherwise look
        // the same as no target at all.
        core->hasTarget = true;
    }
    // Registration comes last so that the system receives a core with its accessors, end value and
    // target already set.
    Detail::Register(core);
    return Tweener(core);
}

// Reads and writes one part of a transform while it lives.
template <class T, class Get, class Set>
Tweener OnTransform(Transform& t, T end, float duration, Get get, Set set) {
    // The closures outlive this call, so they hold a Ref rather than the reference t. Once the
    // transform is gone, the getter yields T{} and the setter writes nothing.
    Ref<Transform> ref(&t);
    return MakeValue<T>(
        [ref, get]() -> T {
            if (Transform* x = ref.Get()) return get(*x);
            return T{};
        },
        [ref, set](const T& v) {
            if (Transform* x = ref.Get()) set(*x, v);
        },
        end, duration, &t);
}

Tweener MakeRotation(Transform& t, Vec3 euler, float duration, RotateMode mode, bool local) {
    Ref<Transform> ref(&t);
    auto core = std::make_shared<Detail::RotationTween>();
    // The same local flag picks the space in both closures; reading one space and writing the
    // other would make a child of a rotated parent jump.
    core->getter = [ref, local]() {
        Transform* x = ref.Get();
        if (!x) return Quat{1.f, 0.f, 0.f, 0.f};
        return local ? x->localRotation() : x->rotation();
    };
    core->setter = [ref, local](const Quat& q) {
        Transform* x = ref.Get();
        if (!x) return;
        if (local) {
            x->SetLocalRotation(q);
        } else {
            x->SetRotation(q);
        }
    };
    core->mode = mode;
    // The end stays as Euler angles beside its mode instead of becoming a quaternion here, since
    // an orientation alone cannot tell a 360 degree turn from none.
    core->endEuler = euler;
    core->duration = duration < 0.f ? 0.f : duration;
    core->target = Ref<Object>(&t);
    core->hasTarget = true;
    Detail::Register(core);
    return Tweener(core);
}

// One builder serves both punches: scale selects local scale or local position for reading and
// writing alike. There is no end value to set, as the motion returns to where it began.
Tweener MakePunch(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity, bool scale) {
    Ref<Transform> ref(&t);
    auto core = std::make_shared<Detail::PunchTween>();
    core->getter = [ref, scale]() {
        Transform* x = ref.Get();
        if (!x) return Vec3{0.f};
        return scale ? x->localScale() : x->localPosition();
    };
    core->setter = [ref, scale](const Vec3& v) {
        Transform* x = ref.Get();
        if (!x) return;
        if (scale) {
            x->SetLocalScale(v);
        } else {
            x->SetLocalPosition(v);
        }
    };
    core->punch = punch;
    // A negative vibrato becomes 0, while elasticity is passed on unclamped.
    core->vibrato = vibrato < 0 ? 0 : vibrato;
    core->elasticity = elasticity;
    core->duration = duration < 0.f ? 0.f : duration;
    core->target = Ref<Object>(&t);
    core->hasTarget = true;
    Detail::Register(core);
    return Tweener(core);
}

// Null without a current engine, which lets the kills and queries at the end answer 0 or false
// instead of needing one.
TweenSystem* System() { return Engine::HasCurrent() ? &Engine::Current().System<TweenSystem>() : nullptr; }

}  // namespace

namespace Tween {

Tweener To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration) {
    return MakeValue<float>(
        std::move(getter),
        [s = std::move(setter)](const float& v) {
            // Calling an empty std::function throws, so a missing setter just drops the write. The
            // null target below means that no object's destruction ends this tween unless
            // SetTarget is called.
            if (s) s(v);
        },
        endValue, duration, nullptr);
}

Tweener To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 endValue, float duration) {
    return MakeValue<Vec2>(
        std::move(getter),
        [s = std::move(setter)](const Vec2& v) {
            if (s) s(v);
        },
        endValue, duration, nullptr);
}

Tweener To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 endValue, float duration) {
    return MakeValue<Vec3>(
        std::move(getter),
        [s = std::move(setter)](const Vec3& v) {
            if (s) s(v);
        },
        endValue, duration, nullptr);
}

Tweener To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue, float duration) {
    return MakeValue<Color>(
        std::move(getter),
        [s = std::move(setter)](const Color& v) {
            if (s) s(v);
        },
        endValue, duration, nullptr);
}

Tweener Move(Transform& t, Vec3 worldPosition, float duration) {
    return OnTransform<Vec3>(
        t, worldPosition, duration, [](Transform& x) { return x.position(); },
        [](Transform& x, const Vec3& v) { x.SetPosition(v); });
}

Tweener MoveX(Transform& t, float worldX, float duration) {
    return OnTransform<float>(
        t, worldX, duration, [](Transform& x) { return x.position().x; },
        [](Transform& x, const float& v) {
            // The position is read again on each write and only x is replaced, so tweens on y and
            // z can run at the same time. At (1, 2, 3), writing 5 gives (5, 2, 3).
            Vec3 p = x.position();
            p.x = v;
            x.SetPosition(p);
        });
}

Tweener MoveY(Transform& t, float worldY, float duration) {
    return OnTransform<float>(
        t, worldY, duration, [](Transform& x) { return x.position().y; },
        [](Transform& x, const float& v) {
            Vec3 p = x.position();
            p.y = v;
            x.SetPosition(p);
        });
}

Tweener MoveZ(Transform& t, float worldZ, float duration) {
    return OnTransform<float>(
        t, worldZ, duration, [](Transform& x) { return x.position().z; },
        [](Transform& x, const float& v) {
            Vec3 p = x.position();
            p.z = v;
            x.SetPosition(p);
        });
}

Tweener LocalMove(Transform& t, Vec3 localPosition, float duration) {
    return OnTransform<Vec3>(
        t, localPosition, duration, [](Transform& x) { return x.localPosition(); },
        [](Transform& x, const Vec3& v) { x.SetLocalPosition(v); });
}

Tweener LocalMoveX(Transform& t, float x, float duration) {
    return OnTransform<float>(
        t, x, duration, [](Transform& tr) { return tr.localPosition().x; },
        [](Transform& tr, const float& v) {
            // The same fresh read as in MoveX, but in local space, so a moving parent still
            // carries the object along.
            Vec3 p = tr.localPosition();
            p.x = v;
            tr.SetLocalPosition(p);
        });
}

Tweener LocalMoveY(Transform& t, float y, float duration) {
    return OnTransform<float>(
        t, y, duration, [](Transform& tr) { return tr.localPosition().y; },
        [](Transform& tr, const float& v) {
            Vec3 p = tr.localPosition();
            p.y = v;
            tr.SetLocalPosition(p);
        });
}

Tweener LocalMoveZ(Transform& t, float z, float duration) {
    return OnTransform<float>(
        t, z, duration, [](Transform& tr) { return tr.localPosition().z; },
        [](Transform& tr, const float& v) {
            Vec3 p = tr.localPosition();
            p.z = v;
            tr.SetLocalPosition(p);
        });
}

Tweener Scale(Transform& t, Vec3 localScale, float duration) {
    return OnTransform<Vec3>(
        t, localScale, duration, [](Transform& x) { return x.localScale(); },
        [](Transform& x, const Vec3& v) { x.SetLocalScale(v); });
}

// Hands over to the vector overload, so the whole scale eases in one tween.
Tweener Scale(Transform& t, float uniformScale, float duration) { return Scale(t, Vec3{uniformScale}, duration); }

Tweener Rotate(Transform& t, Vec3 worldEuler, float duration, RotateMode mode) {
    return MakeRotation(t, worldEuler, duration, mode, false);
}

Tweener LocalRotate(Transform& t, Vec3 localEuler, float duration, RotateMode mode) {
    return MakeRotation(t, localEuler, duration, mode, true);
}

// The trailing true selects scale; PunchPosition passes false, which moves the local position, not
// the world one.
Tweener PunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    return MakePunch(t, punch, duration, vibrato, elasticity, true);
}

Tweener PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    return MakePunch(t, punch, duration, vibrato, elasticity, false);
}

int Kill(const Object* target, bool complete) {
    TweenSystem* s = System();
    return s ? s->Kill(target, complete) : 0;
}

int KillAll(bool complete) {
    TweenSystem* s = System();
    return s ? s->KillAll(complete) : 0;
}

bool IsTweening(const Object* target) {
    TweenSystem* s = System();
    // The null check must come first: && then skips the lookup when there is no system.
    return s && s->IsTweening(target);
}

int ActiveCount() {
    TweenSystem* s = System();
    return s ? s->ActiveCount() : 0;
}

}  // namespace Tween
}  // namespace Tavrix::Platform
