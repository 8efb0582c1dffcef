// Remote configuration: any bytes as a fetched document, then every value it gave through the value views and the
// list readers the game applies remote values with.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "persistence/RemoteConfigUtils.h"
#include "platform/core/Log.h"
#include "platform/services/RemoteConfigService.h"

using namespace Tavrix;
using namespace Tavrix::Platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Log::SetConsoleLevel(LogLevel::Off);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values;
    std::string reason;
    if (!RemoteConfigService::ParseDocumentText(text, "fuzz", values, reason)) {
        if (reason.empty()) __builtin_trap();  // a refused document always says why
        return 0;
    }
    for (const auto& [key, value] : values) {
        ConfigValue v(value);
        (void)v.DoubleValue();
        (void)v.LongValue();
        (void)v.BooleanValue();
        (void)RemoteConfigUtils::ParseDynamicIntIntoBidimentionalList(value, '_', '.');
        (void)RemoteConfigUtils::ParseDynamicFloatIntoList(value, '_');
        (void)RemoteConfigUtils::TryParseInts(value, '_');
        (void)RemoteConfigUtils::ParseDynamicFloat(value, 1, '_');
    }
    return 0;
}
