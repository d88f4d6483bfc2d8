#include "AliasFile.h"
#include "DatabaseError.h"

#include <cstdint>
#include <string>

// Any alias file either parses or fails with the layer's error naming file and line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const TAliasFile file = TAliasFile::Parse(text, "/fuzz/aliases.ini");
        (void)file.Find("KELMA");
    } catch (const EDatabaseError& error) {
        if (error.Message().rfind("Alias file /fuzz/aliases.ini, line ", 0) != 0)
            __builtin_trap();
    }
    return 0;
}
