/*
 * Asks Windows for the Esc key unless a probe is set.
 */
#include "platform/key_state.h"

#include <utility>

#include <windows.h>

namespace platform {

namespace {

KeyProbe escKeyProbe = nullptr;

}  // namespace

bool IsEscKeyDown()
{
    if (escKeyProbe != nullptr) return escKeyProbe();
    // The top bit means down now; the low bit is masked off.
    return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

KeyProbe SetEscKeyProbe(KeyProbe probe)
{
    return std::exchange(escKeyProbe, probe);
}

}  // namespace platform
