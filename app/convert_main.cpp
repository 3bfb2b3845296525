// Entry of k318-convert: the arguments as UTF-16, whatever the system, and
// the standard streams as bytes.
#include "app/convert_cli.h"

#include "platform/console.h"
#include "platform/language.h"
#include "platform/memory.h"
#include "platform/pending_temporary.h"
#include "platform/process.h"
#include "platform/standard_input.h"

#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

int wmain(int argc, wchar_t** argv)
{
    // Text mode would turn the answer's CR LF into CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    platform::RemoveTemporaryFileOnTermination();
    // The usage and the messages may be Japanese, which a console of another
    // code page shows only as characters.
    const platform::ConsoleText output(std::cout, platform::StandardStream::Output);
    const platform::ConsoleText errors(std::cerr, platform::StandardStream::Error);
    platform::StandardInputBuffer input;
    std::istream in(&input);
    return RunConvert(platform::ProgramArguments(argc, argv), in, std::cout, std::cerr,
                      platform::UserLanguage());
}
#else
int main(int argc, char** argv)
{
    platform::PrepareHeapForLargeFiles();
    platform::RemoveTemporaryFileOnTermination();
    platform::StandardInputBuffer input;
    std::istream in(&input);
    return RunConvert(platform::ProgramArguments(argc, argv), in, std::cout, std::cerr,
                      platform::UserLanguage());
}
#endif
