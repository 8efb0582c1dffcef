/*
 * Checks an address, records it, then passes it to one process-wide hook, whose answer becomes the
 * result of Open. With no hook set, the address is only logged and counts as opened.
 */
#include "platform/services/UrlOpener.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Tavrix::Platform {

namespace {

UrlOpener::OpenHook& Hook() {
    static UrlOpener::OpenHook hook;
    return hook;
}

}  // namespace

UrlOpener& UrlOpener::Instance() { return Engine::Current().System<UrlOpener>(); }

void UrlOpener::SetOpenHook(OpenHook hook) { Hook() = std::move(hook); }

bool UrlOpener::IsWebAddress(const std::string& url) {
    std::size_t hostStart = 0;
    if (url.rfind("https://", 0) == 0) {
        hostStart = 8;
    } else if (url.rfind("http://", 0) == 0) {
        hostStart = 7;
    } else {
        return false;
    }
    if (url.size() <= hostStart || url[hostStart] == '/') return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool UrlOpener::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Error("not opening '", url, "': only http and https addresses are opened");
        return false;
    }
    // Recorded before the hook runs, so an address the system refuses is still listed.
    opened.push_back(url);
    if (!Hook()) {
        Log::Info("open ", url, " (no browser in this run)");
        return true;
    }
    if (!Hook()(url)) {
        Log::Error("the system could not open ", url);
        return false;
    }
    return true;
}

}  // namespace Tavrix::Platform
