// hold-file FILE [SHARING]: keeps FILE open, as another program that has the
// file open would, until its standard input ends. SHARING is what the
// holder lets other programs do meanwhile: any of r (read), w (write) and d
// (delete, which a replacement needs); none by default. Prints "held" once
// the file is held; exits 1 when FILE cannot be opened.
#include <windows.h>

#include <cstdio>

namespace {

DWORD Sharing(const wchar_t* letters)
{
    DWORD sharing = 0;
    for (; *letters != L'\0'; ++letters) {
        if (*letters == L'r') sharing |= FILE_SHARE_READ;
        if (*letters == L'w') sharing |= FILE_SHARE_WRITE;
        if (*letters == L'd') sharing |= FILE_SHARE_DELETE;
    }
    return sharing;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2 && argc != 3) {
        std::fputs("usage: hold-file FILE [SHARING]\n", stderr);
        return 2;
    }
    const DWORD sharing = argc == 3 ? Sharing(argv[2]) : 0;
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fputs("hold-file: cannot open the file\n", stderr);
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    CloseHandle(file);
    return 0;
}
