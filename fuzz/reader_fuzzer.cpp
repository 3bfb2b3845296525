// Any bytes as an exchange file: loading must end, with a consistent store.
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
    const std::string fault =
        fuzzing::LoadFault(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fault.empty()) {
        std::fprintf(stderr, "reader: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
