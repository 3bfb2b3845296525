// The system's half of ConsoleText.
#pragma once

#include "platform/console.h"

#include <memory>
#include <streambuf>

namespace platform {

// A buffer that writes UTF-8 to the console as characters, or nullptr when
// `which` is no console that needs one.
std::unique_ptr<std::streambuf> ConsoleBufferFor(StandardStream which);

}  // namespace platform
