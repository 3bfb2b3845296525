// How many threads the library may share the work of a large file among.
#pragma once

namespace jww {

// OpenTempText and the whole-store output (S_EntAll, S_EntAllp) give part
// of a large file to a second thread when the count allows it: 0, the
// default, stands for the processor's cores; 1 keeps all the work on the
// calling thread. The store and the answer are the same whatever the count.
void SetThreadCount(unsigned count);
// The count in force, 0 resolved to the cores.
unsigned ThreadCount();

}  // namespace jww
