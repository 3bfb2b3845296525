// Whether Esc is held down at this moment, whichever window has the focus.
#pragma once

namespace platform {

bool IsEscKeyDown();

// Tests, and programs that have no window to listen for the key, replace
// the keyboard with a probe of their own; nullptr restores it. Returns the
// probe it replaces.
using KeyProbe = bool (*)();
KeyProbe SetEscKeyProbe(KeyProbe probe);

}  // namespace platform
