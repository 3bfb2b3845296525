// Any bytes as an exchange file: loading must end, with a consistent store.
#include "fuzz/scratch_file.h"
#include "platform/code_page.h"
#include "tools/exchange_pipeline.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetAnsiCodePage(932);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const fuzzing::ScratchFolder scratch;
    const std::string fault = fuzzing::LoadFault(scratch.Write("JWC_TEMP.TXT", data, size));
    if (!fault.empty()) {
        std::fprintf(stderr, "reader: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
