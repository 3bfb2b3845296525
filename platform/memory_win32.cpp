#include "platform/memory.h"

namespace platform {

// Nothing to tune at run time: the Windows programs link a heap of their
// own (heap_win32.cpp) that keeps freed blocks for reuse and asks for huge
// pages where Wine runs them on Linux; a program that does not link it
// keeps the C runtime's heap as it is.
void PrepareHeapForLargeFiles() {}

}  // namespace platform
