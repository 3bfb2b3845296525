// The temporary file of a save in progress, kept where a signal handler can
// find it, so that a program ended by a signal leaves none behind.
#pragma once

#include <string>

namespace platform {

// Removes the temporary file of a save in progress, if any. Safe to call from
// a signal handler.
void RemovePendingTemporaryFile() noexcept;

// Has SIGINT, SIGTERM and SIGHUP (on Windows a console's Ctrl+C, Ctrl+Break
// and close) remove the temporary file of a save in progress before the
// program ends as it would have without this.
void RemoveTemporaryFileOnTermination();

// For the savers: the temporary file that is being written, until it is
// moved or removed.
void KeepPendingTemporary(const std::u16string& path);
void ForgetPendingTemporary();

}  // namespace platform
