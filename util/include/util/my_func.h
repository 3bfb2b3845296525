// The text and number helpers as one unit, for callers that use several of
// its parts.
#pragma once

#include "util/number_text.h"
#include "util/services.h"
#include "util/text_helpers.h"
