/*
 * Checks how an event keeps its handlers while they are raised, added and removed. A raise works
 * on the handler list as it stood at the start, so edits made by a handler show up in the next
 * raise. Handlers can be removed one by one by token or together by owner address. The last test
 * makes two Subscribe calls collide on one thread and checks that no handler gets lost.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/StaticEvent.h"

using namespace Tavrix::Platform;

TEST(StaticEventTest, RaisingWithNoSubscriberDoesNothing) {
    StaticEvent<int> event;
    event.Raise(3);
    EXPECT_EQ(event.SubscriberCount(), 0u);
}

TEST(StaticEventTest, ChangesDuringARaiseApplyToTheNextRaise) {
    StaticEvent<int> event;
    std::vector<std::string> calls;
    // Both tokens are captured by reference, since each gets its value only after the first
    // handler has been written.
    StaticEvent<int>::Token second = 0;
    StaticEvent<int>::Token first = event.Subscribe([&](int v) {
        calls.push_back("first" + std::to_string(v));
        event.Unsubscribe(second);  // removed mid-raise: still called this time
        event.Subscribe([&](int w) { calls.push_back("late" + std::to_string(w)); });
        event.Unsubscribe(first);  // a handler may remove itself
    });
    second = event.Subscribe([&](int v) { calls.push_back("second" + std::to_string(v)); });

    event.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "second1"}));
    calls.clear();
    event.Raise(2);
    // After the first raise both original handlers are gone and one "late" handler is left.
    EXPECT_EQ(calls, (std::vector<std::string>{"late2"}));
}

TEST(StaticEventTest, UnsubscribeAllByOwner) {
    StaticEvent<> event;
    int a = 0, b = 0;
    // Only the addresses of these two are used, as identities; their values are never read.
    int ownerA, ownerB;
    event.Subscribe([&] { ++a; }, &ownerA);
    event.Subscribe([&] { ++a; }, &ownerA);
    event.Subscribe([&] { ++b; }, &ownerB);
    event.UnsubscribeAll(&ownerA);
    event.Raise();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

namespace {
// A handler whose first copy subscribes to the same event: copying the list inside Subscribe then races it,
// so the compare-and-exchange of that Subscribe fails once and its edit runs again.
struct SubscribesWhenCopied {
    StaticEvent<>* event;
    std::shared_ptr<bool> armed;
    SubscribesWhenCopied(StaticEvent<>* e, std::shared_ptr<bool> a) : event(e), armed(std::move(a)) {}
    SubscribesWhenCopied(const SubscribesWhenCopied& other) : event(other.event), armed(other.armed) {
        // Disarmed before the nested Subscribe, which copies the list again and would otherwise
        // recurse without end. The flag is shared, so this reaches each copy.
        if (*armed) {
            *armed = false;
            event->Subscribe([] {});
        }
    }
    void operator()() const {}
};
}  // namespace

TEST(StaticEventTest, ASubscribeThatLosesTheExchangeStillInstallsItsHandler) {
    StaticEvent<> event;
    // Starts unarmed so that the copies made while installing this handler do not trigger the
    // nested Subscribe.
    auto armed = std::make_shared<bool>(false);
    event.Subscribe(SubscribesWhenCopied(&event, armed));
    *armed = true;
    int calls = 0;
    event.Subscribe([&] { ++calls; });
    EXPECT_FALSE(*armed) << "the list copy did not race the exchange";
    // The copying handler, the empty one it added during the race, and the counting one.
    EXPECT_EQ(event.SubscriberCount(), 3u);
    EXPECT_NO_THROW(event.Raise());
    EXPECT_EQ(calls, 1);
}
