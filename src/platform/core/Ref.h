#pragma once
// Ref<T>: a weak handle to a scene object or component. It reads as null once its target is destroyed (at the end
// of the frame in which Destroy was called), so "a missing object leaves defaults in place" is one `if`.
#include <type_traits>

#include "platform/core/Object.h"

namespace Tavrix::Platform {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const {
        Object* o = Object::Resolve(handle_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() { handle_ = {}; }
    Handle handle() const { return handle_; }

private:
    Handle handle_;
};

}  // namespace Tavrix::Platform
