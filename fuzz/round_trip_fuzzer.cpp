// Any bytes as an exchange file, answered as the tool answers it, by both
// whole-store outputs; the answers must load again.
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
    const std::u16string input = scratch.Write("JWC_TEMP.TXT", data, size);
    const std::u16string answer = scratch.Path("answer.txt");
    for (const fuzzing::Output output : {fuzzing::Output::EntAll, fuzzing::Output::EntAllp}) {
        const std::string fault = fuzzing::RoundTripFault(input, answer, output);
        if (!fault.empty()) {
            std::fprintf(stderr, "round trip: %s\n", fault.c_str());
            std::abort();
        }
    }
    return 0;
}
