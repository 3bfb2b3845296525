#include "platform/key_state.h"

#include <utility>

namespace platform {

namespace {

KeyProbe escKeyProbe = nullptr;

}  // namespace

// No desktop keyboard is reachable from here; only a test's probe answers.
bool IsEscKeyDown()
{
    return escKeyProbe != nullptr && escKeyProbe();
}

KeyProbe SetEscKeyProbe(KeyProbe probe)
{
    return std::exchange(escKeyProbe, probe);
}

}  // namespace platform
