// Must not compile: the operating-system layer uses no text helpers.
#include "util/my_func.h"
