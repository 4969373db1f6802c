// The designers' field list: one record per field shape, in the order of the Shape enum.
#pragma once

#include "progress/FieldType.h"
#include "app/RuleNumbers.h"
#include "rules/Settings.h"

// Builds the list from the embedded layouts (assets/fields/<Shape>.txt). A missing layout
// asset throws std::runtime_error: it is a build mistake, not something a player can cause.
Field BuildFieldList();

// The designers' rule numbers on a field: the value ladder 1..12 with its spawn weights (the
// high values rarely), groups of four merging, the top of the ladder exploding, and the
// field's cells per turn. The scene gives the board the same numbers.
rules::Settings DesignedRules(const FieldType& field);
