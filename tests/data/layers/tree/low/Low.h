// A header of the lower layer that reaches up.
#pragma once

#include "high/High.h"
#include "low/deep/Deep.h"
#include <SDL.h>
#include <vector>
