// How the process takes memory from the system.
#pragma once

namespace platform {

// Tunes the heap for a run that builds a few hundred megabytes of small
// records and keeps them to the end, such as the conversion of a whole
// drawing. Call it first thing in main; it only changes speed.
void PrepareHeapForLargeFiles();

}  // namespace platform
