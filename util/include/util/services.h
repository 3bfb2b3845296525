// File and key services of the helpers, each answered by the platform.
#pragma once

#include <string>

// An existing file that is not a folder; false for the empty name.
bool HasFile(const std::u16string& fn);
// Deletes the file; false for the empty name, a path not valid for deletion
// or a deletion that fails.
bool RemoveFile(const std::u16string& fn);
// Whether Esc is held down right now (see platform/key_state.h).
bool EscPressed();
