#include "platform/memory.h"

namespace platform {

// The process heap of Windows keeps freed memory for reuse by itself.
void PrepareHeapForLargeFiles() {}

}  // namespace platform
