// The desktop's haptics while a window is open: rumble on a game controller when one is plugged in, else a line
// in the log; and nothing of it once the window has closed.
#include <gtest/gtest.h>

#include "platform/backend/sdl/DesktopServices.h"
#include "platform/core/Log.h"
#include "platform/services/Haptics.h"
#include "support/TestWorld.h"

namespace Tavrix::Testing {
namespace {

using namespace Platform;

class DesktopServicesTest : public TestWorld {};

TEST_F(DesktopServicesTest, HapticsRumbleAControllerWhenThereIsOneAndAreLoggedOtherwise) {
    {
        DesktopServices services;
        ScopedLogCapture log;
        Haptics::Instance().Failure();
        ASSERT_EQ(Haptics::Instance().PlayedHaptics().size(), 1u);
        // Without a controller plugged in (as on a build machine), the haptic is a line in the log.
        if (!Haptics::Instance().PlayedHaptics().back().rumbled) {
            EXPECT_TRUE(log.Contains("haptic failure (no game controller to rumble)", LogLevel::Info) ||
                        log.Contains("haptic failure: the controller cannot rumble", LogLevel::Info));
        }
    }
    // The window is gone: haptics are only recorded again.
    ScopedLogCapture log;
    Haptics::Instance().Light();
    EXPECT_FALSE(Haptics::Instance().PlayedHaptics().back().rumbled);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace Tavrix::Testing
