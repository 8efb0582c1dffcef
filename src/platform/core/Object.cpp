/*
 * Gives each object a slot in one shared table when it is constructed and takes it back when it is
 * destroyed. The slot array is published to the header, where handles are resolved, each time it
 * grows.
 */
#include "platform/core/Object.h"

namespace Tavrix::Platform {
namespace {

struct HandleTable {
    std::vector<Detail::HandleSlot> slots{Detail::HandleSlot{}};  // slot 0 is "none"
    std::vector<std::uint32_t> free;

    HandleTable() { Publish(); }
    // Objects that outlive the table (statics destroyed after it) then resolve to nothing.
    ~HandleTable() {
        Detail::handleSlots = nullptr;
        Detail::handleSlotCount = 0;
    }

    Handle Acquire(Object* o) {
        std::uint32_t index;
        if (!free.empty()) {
            index = free.back();
            free.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots.size());
            slots.push_back({});
            Publish();
        }
        slots[index].object = o;
        return {index, slots[index].generation};
    }

    void Release(Handle h) {
        if (h.index == 0 || h.index >= slots.size()) return;
        Detail::HandleSlot& s = slots[h.index];
        // A stale handle must not free the slot again: its index would be listed twice and two
        // objects would share it.
        if (s.generation != h.generation) return;
        s.object = nullptr;
        // Old handles stop matching here: after {5, 1} is released, the next owner of slot 5 gets
        // {5, 2}.
        ++s.generation;
        free.push_back(h.index);
    }

    // Where Object::Resolve reads: the slots may have moved.
    void Publish() {
        Detail::handleSlots = slots.data();
        Detail::handleSlotCount = slots.size();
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

}  // namespace Tavrix::Platform
