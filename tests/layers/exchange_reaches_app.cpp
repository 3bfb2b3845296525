// Must not compile: the exchange library lies below the tool.
#include "app/tform1.h"
