#include "platform/memory.h"

namespace platform {

// The process heap of Windows keeps freed memory for reuse by itself.
void PrepareHeapForLargeFiles() {}

bool IsEscKeyDown()
{
    if (escKeyProbe != nullptr) return escKeyProbe();
    return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

}  // namespace platform
