#include "support/scoped_state.h"

#include "platform/code_page.h"

CodePageScope::CodePageScope(int codePage) : saved_(platform::AnsiCodePage())
{
    platform::SetAnsiCodePage(codePage);
}

CodePageScope::~CodePageScope()
{
    platform::SetAnsiCodePage(saved_);
}

EscProbeScope::EscProbeScope(platform::KeyProbe probe) : saved_(platform::SetEscKeyProbe(probe)) {}

EscProbeScope::~EscProbeScope()
{
    platform::SetEscKeyProbe(saved_);
}
