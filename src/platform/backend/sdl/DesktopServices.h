#pragma once
// The desktop's hands for two platform services while a window is open: haptics play as controller rumble when
// a game controller is plugged in (the first one found; one plugged in later is picked up at the next haptic),
// and are logged otherwise; web addresses open in the system's browser.
#include <memory>

namespace Tavrix::Platform {

class DesktopServices {
public:
    DesktopServices();
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Tavrix::Platform
