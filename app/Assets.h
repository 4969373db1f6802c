// The designers' text assets (field layouts, the tutorial board), compiled into the program so
// that the game never depends on files beside it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The text of the asset at `relativePath` under assets/ (for example "fields/Hexagon.txt" or
// "tutorial.json"); nothing for an unknown path. The text lives as long as the program.
std::optional<std::string_view> AssetText(std::string_view relativePath);
// Every embedded asset's relative path, in file-name order.
std::vector<std::string_view> AssetPaths();
