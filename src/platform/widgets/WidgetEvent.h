#pragma once
// The interface's events (a button's onClick, a toggle's onValueChanged): listeners called in the order added.
//
// A listener bound to a component (AddListener(component, &T::Method) or AddListener(component, [](T&, ...){}))
// is what a scene editor wires: when the widget is copied from a template, a component inside the copied tree is
// replaced by its copy, and once the component is destroyed the listener is skipped.
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"

namespace Tavrix::Platform {

template <class... Args>
class WidgetEvent {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener listener) {
        entries.push_back({++nextId, {}, false, {}, std::move(listener)});
        return nextId;
    }
    template <class T>
    int AddListener(T* target, void (T::*method)(Args...)) {
        return AddBound(target, [method](Component& c, Args... args) { (static_cast<T&>(c).*method)(args...); });
    }
    // `call(T&, args...)`: for listeners that pass fixed arguments of their own, as an editor's event does.
    template <class T, class F>
    int AddListener(T* target, F call) {
        return AddBound(target, [call](Component& c, Args... args) { call(static_cast<T&>(c), args...); });
    }
    void RemoveListener(int id) {
        std::erase_if(entries, [&](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { entries.clear(); }
    std::size_t listenerCount() const { return entries.size(); }

    // Listeners added or removed by a listener take effect from the next Invoke.
    void Invoke(Args... args) const {
        std::vector<Entry> snapshot = entries;
        for (const Entry& e : snapshot) {
            if (e.bound) {
                if (Component* c = e.target.Get()) e.boundCall(*c, args...);
            } else if (e.call) {
                e.call(args...);
            }
        }
    }

    void RemapRefs(const CloneMap& map) {
        for (Entry& e : entries) map.Remap(e.target);
    }

private:
    struct Entry {
        int id;
        Ref<Component> target;
        bool bound;
        std::function<void(Component&, Args...)> boundCall;
        Listener call;
    };
    int AddBound(Component* target, std::function<void(Component&, Args...)> call) {
        entries.push_back({++nextId, Ref<Component>(target), true, std::move(call), {}});
        return nextId;
    }

    std::vector<Entry> entries;
    int nextId = 0;
};

}  // namespace Tavrix::Platform
