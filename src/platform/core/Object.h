#pragma once
// The base of scene objects and components: a generation-checked handle slot, so Ref<T> can tell a live target
// from a destroyed one without owning it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavrix::Platform {

struct Handle {
    std::uint32_t index = 0;  // 0 = none
    std::uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
};

class Object;

namespace Detail {
// The handle table's slots as Resolve reads them: every Ref read resolves a handle, so the read is inline. The
// table (Object.cpp) keeps these two in step whenever its slots move; both start as zero, before any object exists.
struct HandleSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
inline const HandleSlot* handleSlots = nullptr;
inline std::size_t handleSlotCount = 0;
}  // namespace Detail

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
    static Object* Resolve(Handle h) {
        if (h.index == 0 || h.index >= Detail::handleSlotCount) return nullptr;
        const Detail::HandleSlot& s = Detail::handleSlots[h.index];
        return s.generation == h.generation ? s.object : nullptr;
    }

protected:
    friend class Engine;
    friend class SceneObject;
    bool destroyPending_ = false;

private:
    Handle handle_;
};

}  // namespace Tavrix::Platform
