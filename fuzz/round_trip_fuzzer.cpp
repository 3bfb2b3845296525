// Any bytes as an exchange file, answered as the tool answers it, by both
// whole-store outputs; the answers must load again.
#include "platform/code_page.h"
#include "tools/exchange_pipeline.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetAnsiCodePage(932);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const fuzzing::Output output : {fuzzing::Output::EntAll, fuzzing::Output::EntAllp}) {
        const std::string fault = fuzzing::RoundTripFault(input, output);
        if (!fault.empty()) {
            std::fprintf(stderr, "round trip: %s\n", fault.c_str());
            std::abort();
        }
    }
    return 0;
}
