// Opening web addresses: only http(s) addresses reach the system; anything else is refused with a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/UrlOpener.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;

namespace {
// Checks which addresses UrlOpener hands on, with a hook in place of the system, so no browser
// starts. Each test sets its hook first, and the destructor takes it away again because it may
// refer to the test's local variables.
class UrlOpenerTest : public Tavrix::Testing::TestWorld {
protected:
    ~UrlOpenerTest() override { UrlOpener::SetOpenHook({}); }
};
}  // namespace

TEST_F(UrlOpenerTest, OnlyWebAddressesReachTheSystem) {
    std::vector<std::string> handedOver;
    UrlOpener::SetOpenHook([&](const std::string& url) {
        handedOver.push_back(url);
        return true;
    });
    struct Case {
        const char* url;
        bool opened;
    };
    // A good scheme is not enough: the host must not be empty, and spaces and line breaks are
    // refused.
    const Case cases[] = {
        {"https://example.org/store?id=7", true},
        {"http://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"/usr/bin/xterm", false},
        {"", false},
    };
    for (const Case& c : cases) {
        ScopedLogCapture log;
        EXPECT_EQ(UrlOpener::Instance().Open(c.url), c.opened) << c.url;
        EXPECT_EQ(log.ErrorCount(), c.opened ? 0 : 1) << "a refusal says why: " << c.url;
    }
    EXPECT_EQ(handedOver, (std::vector<std::string>{"https://example.org/store?id=7", "http://example.org"}));
    // Refused addresses leave no trace in the opener's own list either.
    EXPECT_EQ(UrlOpener::Instance().Opened(), handedOver);
}

TEST_F(UrlOpenerTest, ASystemThatCannotOpenTheAddressIsAFailure) {
    // The address itself is valid, so the failure can only come from the hook's answer.
    UrlOpener::SetOpenHook([](const std::string&) { return false; });
    ScopedLogCapture log;
    EXPECT_FALSE(UrlOpener::Instance().Open("https://example.org"));
    EXPECT_TRUE(log.Contains("could not open"));
}
