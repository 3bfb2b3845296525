// Must not compile: the text helpers lie below the exchange library.
#include "exchange/jww_gaibu.h"
