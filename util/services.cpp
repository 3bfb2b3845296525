// The file and key services of the helpers, answered by the platform.
#include "util/services.h"

#include "platform/file_system.h"
#include "platform/key_state.h"

bool HasFile(const std::u16string& fn)
{
    return !fn.empty() && platform::IsRegularFile(fn);
}

bool RemoveFile(const std::u16string& fn)
{
    return !fn.empty() && platform::EraseFile(fn);
}

bool EscPressed()
{
    return platform::IsEscKeyDown();
}
