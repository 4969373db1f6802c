// The balance charts as PNG pictures: a score histogram per field, and all fields side by side.
// Drawn into plain pixel buffers by our own loops; the back-end gives the text and the file.
#pragma once

#include "sim/Simulator.h"
#include "sim/Study.h"

#include <string>
#include <vector>

namespace engine {
class RenderBackend;
}

namespace sim {

// Writes <folder>/score-<name>.png for every field and <folder>/fields.png. False, with the
// reason on standard error, when a picture could not be written.
bool WriteCharts(engine::RenderBackend& backend, const std::vector<FieldStats>& stats,
                 const std::string& caption, const std::string& folder);

// Writes <folder>/survival-<name>.png for every field: a curve per bot of the share of its
// games still going after n moves.
bool WriteSurvivalCharts(engine::RenderBackend& backend, const std::vector<StudyBot>& bots,
                         const std::string& folder);

}  // namespace sim
