// A source of the higher layer, using the lower one as it may.
#include "low/Low.h"
