// The scenario runner's `state` line: the flow state, the player's data, the board and the
// screens that are up, as one JSON object. What the scene lacks (no board yet, no game manager)
// reads as null or empty rather than failing, so a dump is always possible.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace engine {
class World;
}

namespace scenario {

struct PreferenceKey {
    const char* name;
    int defaultValue;
};

// Every preference key the game uses, with its default.
const std::vector<PreferenceKey>& GamePreferenceKeys();
// The names of the scene objects a dump reports when active, in report order: the screen
// controller's screens, panels and popups, then the buttons.
const std::vector<std::string>& WatchedObjectNames();

nlohmann::ordered_json DumpState(const engine::World& world);
// The dump on one line, without a line break.
std::string StateLine(const engine::World& world);

}  // namespace scenario
