#include "platform/memory.h"

namespace platform {

// Nothing to tune: Windows gives large pages only to programs that hold the
// lock-pages privilege, and the memory that a conversion takes is touched
// once, so that a heap that kept freed blocks for reuse would save no page.
void PrepareHeapForLargeFiles() {}

}  // namespace platform
