#include "platform/core/Object.h"

namespace Tavrix::Platform {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct HandleTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is "none"
    std::vector<std::uint32_t> free;

    Handle Acquire(Object* o) {
        std::uint32_t index;
        if (!free.empty()) {
            index = free.back();
            free.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots.size());
            slots.push_back({});
        }
        slots[index].object = o;
        return {index, slots[index].generation};
    }

    void Release(Handle h) {
        if (h.index == 0 || h.index >= slots.size()) return;
        Slot& s = slots[h.index];
        if (s.generation != h.generation) return;
        s.object = nullptr;
        ++s.generation;
        free.push_back(h.index);
    }
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

}  // namespace

Object::Object() : handle_(Table().Acquire(this)) {}
Object::Object(const Object&) : handle_(Table().Acquire(this)) {}
Object::~Object() { Table().Release(handle_); }

Object* Object::Resolve(Handle h) {
    auto& t = Table();
    if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

}  // namespace Tavrix::Platform
