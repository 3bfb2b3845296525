// Whether Esc is held down at this moment, whichever window has the focus.
#pragma once

namespace platform {

bool IsEscKeyDown();

// Tests replace the keyboard with a probe of their own; nullptr restores it.
using KeyProbe = bool (*)();
void SetEscKeyProbe(KeyProbe probe);

}  // namespace platform
