// The designers' field list: one record per field shape, in the order of the Shape enum.
#pragma once

#include "board/FieldType.h"

// Builds the list from the embedded layouts (assets/fields/<Shape>.txt). A missing layout
// asset throws std::runtime_error: it is a build mistake, not something a player can cause.
Field BuildFieldList();
