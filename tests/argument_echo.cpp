// A child for the tests of running programs: writes the arguments after the
// first into the file that the first names, as UTF-8, each ended by a NUL,
// and exits with 7, so that the caller sees each argument and the status
// come back as they were.
#include "platform/process.h"
#include "platform/save_file.h"
#include "platform/utf8.h"

#include <string>
#include <vector>

namespace {

int Echo(const std::vector<std::u16string>& args)
{
    if (args.empty()) return 2;
    std::string bytes;
    for (std::size_t i = 1; i < args.size(); ++i) bytes += platform::Utf16ToUtf8(args[i]) + '\0';
    const platform::SaveResult saved =
        platform::SaveFile(args[0], [&bytes](const platform::ByteSink& put) { return put(bytes); });
    return saved ? 7 : 3;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv)
#else
int main(int argc, char** argv)
#endif
{
    return Echo(platform::ProgramArguments(argc, argv));
}
