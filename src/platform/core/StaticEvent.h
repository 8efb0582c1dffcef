#pragma once
// StaticEvent<Args...>: a process-wide event. The subscriber list is immutable; adding and removing a subscriber
// builds a new list and swaps it in with a compare-and-exchange loop. Raising walks the list it found when it
// began, so a handler that subscribes or unsubscribes during a raise changes the next raise, never this one.
// Raising with no subscriber does nothing.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Tavrix::Platform {

template <class... Args>
class StaticEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    StaticEvent() = default;
    StaticEvent(const StaticEvent&) = delete;
    StaticEvent& operator=(const StaticEvent&) = delete;

    // `owner` lets a component drop all of its handlers at once (UnsubscribeAll) when it goes away.
    Token Subscribe(Handler handler, const void* owner = nullptr) {
        Token token = nextToken.fetch_add(1);
        // Copied, not moved: an exchange that loses a race runs the edit again on a fresh copy of the list.
        Update([&](List& list) { list.push_back({token, owner, handler}); });
        return token;
    }

    void Unsubscribe(Token token) {
        Update([&](List& list) { std::erase_if(list, [&](const Entry& e) { return e.token == token; }); });
    }

    void UnsubscribeAll(const void* owner) {
        Update([&](List& list) { std::erase_if(list, [&](const Entry& e) { return e.owner == owner; }); });
    }

    void Raise(Args... args) const {
        std::shared_ptr<const List> snapshot = subscribers.load();
        if (!snapshot) return;
        for (const Entry& e : *snapshot) e.handler(args...);
    }

    std::size_t SubscriberCount() const {
        auto snapshot = subscribers.load();
        return snapshot ? snapshot->size() : 0;
    }

    void Clear() { subscribers.store(nullptr); }

private:
    struct Entry {
        Token token;
        const void* owner;
        Handler handler;
    };
    using List = std::vector<Entry>;

    template <class Edit>
    void Update(Edit edit) {
        std::shared_ptr<const List> current = subscribers.load();
        for (;;) {
            auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            edit(*next);
            std::shared_ptr<const List> replacement = std::move(next);
            if (subscribers.compare_exchange_weak(current, replacement)) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> subscribers;
    std::atomic<Token> nextToken{1};
};

}  // namespace Tavrix::Platform
