// Entry of k318-convert: the arguments as UTF-16, whatever the system.
#include "app/convert_cli.h"

#include "platform/code_page.h"
#include "platform/memory.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::u16string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    return RunConvert(args, std::cout, std::cerr);
}
#else
int main(int argc, char** argv)
{
    platform::PrepareHeapForLargeFiles();
    std::vector<std::u16string> args;
    for (int i = 1; i < argc; ++i) args.push_back(platform::Utf8ToUtf16(argv[i]));
    return RunConvert(args, std::cout, std::cerr);
}
#endif
