#pragma once
// Asks the system to open a web address (the store page of the rate button). Only http and https addresses are
// opened: a file path or another scheme in a setting must never start a program. Each address asked for is
// recorded (tests read Opened()); the window backend sets a hook that hands it to the system's browser, and
// without one (headless) the address is only logged.
// Reached as UrlOpener::Instance() (one per engine); the hook is process-wide because the backend outlives engines.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace Tavrix::Platform {

class UrlOpener : public EngineSystem {
public:
    // Returns true when the system took the address.
    using OpenHook = std::function<bool(const std::string&)>;

    static UrlOpener& Instance();
    static void SetOpenHook(OpenHook hook);
    // An http(s) address with a host and no spaces or control characters.
    static bool IsWebAddress(const std::string& url);

    // False (logged at error level) for an address that is not a web address or that the system refused.
    bool Open(const std::string& url);
    const std::vector<std::string>& Opened() const { return opened; }

private:
    std::vector<std::string> opened;
};

}  // namespace Tavrix::Platform
