// The temporary file of a save in progress, removed when a signal ends the
// program.
#include "platform/pending_temporary.h"

#include "platform/utf8.h"

#include <atomic>
#include <csignal>
#include <string>

#include <unistd.h>

namespace platform {

namespace {

// The name of a save's temporary file, kept where a signal handler can read
// it without allocating; `pendingTemporarySet` says whether it holds one.
char pendingTemporary[4096];
volatile std::sig_atomic_t pendingTemporarySet = 0;

void RemoveTemporaryAndEnd(int signal)
{
    RemovePendingTemporaryFile();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void RemovePendingTemporaryFile() noexcept
{
    if (pendingTemporarySet != 0) ::unlink(pendingTemporary);
}

// A signal that the program was started to ignore (nohup, a shell's
// background job) stays ignored: it would end the program otherwise.
void RemoveTemporaryFileOnTermination()
{
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndEnd;
    ::sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void KeepPendingTemporary(const std::u16string& path)
{
    pendingTemporarySet = 0;
    const std::string name = PathBytes(path);
    if (name.size() >= sizeof pendingTemporary) return;
    name.copy(pendingTemporary, name.size());
    pendingTemporary[name.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_release);
    pendingTemporarySet = 1;
}

void ForgetPendingTemporary()
{
    pendingTemporarySet = 0;
}

}  // namespace platform
