#pragma once
// The base of scene objects and components: a generation-checked handle slot, so Ref<T> can tell a live target
// from a destroyed one without owning it.
#include <cstdint>
#include <vector>

namespace Tavrix::Platform {

struct Handle {
    std::uint32_t index = 0;  // 0 = none
    std::uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
};

class Object {
public:
    Object();
    // A copy is a new object with a handle of its own.
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    Handle handle() const { return handle_; }
    // Marked by Destroy(): still here until the end of the frame, but on its way out.
    bool IsDestroyPending() const { return destroyPending_; }

    // The live object behind a handle, or null when it is gone.
    static Object* Resolve(Handle h);

protected:
    friend class Engine;
    friend class SceneObject;
    bool destroyPending_ = false;

private:
    Handle handle_;
};

}  // namespace Tavrix::Platform
