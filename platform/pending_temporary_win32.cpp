// The temporary file of a save in progress, removed when the console asks
// the program to end.
#include "platform/pending_temporary.h"

#include <atomic>
#include <iterator>
#include <string>

#include <windows.h>

namespace platform {

namespace {

// The name of a save's temporary file, kept where the console's handler can
// read it without allocating; `pendingTemporarySet` says whether it holds one.
wchar_t pendingTemporary[32768];
std::atomic<bool> pendingTemporarySet{false};

BOOL WINAPI RemoveTemporaryAndEnd(DWORD)
{
    RemovePendingTemporaryFile();
    return FALSE;
}

}  // namespace

void RemovePendingTemporaryFile() noexcept
{
    if (pendingTemporarySet.load()) DeleteFileW(pendingTemporary);
}

void RemoveTemporaryFileOnTermination()
{
    SetConsoleCtrlHandler(RemoveTemporaryAndEnd, TRUE);
}

void KeepPendingTemporary(const std::u16string& path)
{
    pendingTemporarySet = false;
    if (path.size() >= std::size(pendingTemporary)) return;
    path.copy(reinterpret_cast<char16_t*>(pendingTemporary), path.size());
    pendingTemporary[path.size()] = L'\0';
    pendingTemporarySet = true;
}

void ForgetPendingTemporary()
{
    pendingTemporarySet = false;
}

}  // namespace platform
