// Stored values: the first line names a stored type, the rest is the text a save file holds for it (what an edited
// or damaged file may hold). A text that reads as a value must write back to a text that reads as the same value;
// printing must take any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/storage/SaveStore.h"

using namespace Tavrix::Platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    const std::string type = newline == std::string::npos ? input : input.substr(0, newline);
    const std::string text = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    (void)PrintableSaveText(text);
    SaveValue value;
    if (!DecodeSaveValue(type, text, value)) return 0;
    if (type != SaveValueTypeName(value)) __builtin_trap();
    const std::string written = EncodeSaveValue(value);
    SaveValue again;
    if (!DecodeSaveValue(type, written, again)) __builtin_trap();
    if (EncodeSaveValue(again) != written) __builtin_trap();
    return 0;
}
