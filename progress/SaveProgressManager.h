// Reads and writes the saved-game file: the whole table of saved progress, one JSON member per
// field shape. Writing replaces the file atomically, so a crash never loses every saved game.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "progress/SaveProgress.h"

class SaveProgressManager {
public:
    // Larger files are not loaded: a saved game is a few kilobytes at most.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

    // Writes every shape's record of GameData::gameProperties to GameConfig::path().
    void Save();
    // Encodes the top-level object and replaces the file at GameConfig::path() with it.
    // Returns false (logged) when the file could not be written; the old file then stays.
    bool Write(const nlohmann::json& data);
    // Reads the file at the path, if there is one, into GameData::gameProperties. A file that
    // is missing, too large, not JSON or not an object changes nothing; members of the wrong
    // kind are skipped one by one with a log line.
    void Decode(const std::string& pathToDecode);

    void ParseField(const nlohmann::json& field, SaveProgress& thisGame);
    std::vector<CellProperties> ParseCell(const nlohmann::json& cells);
    std::vector<int> ParseNextCells(const nlohmann::json& next);

    // The table as the file holds it (shapes in declaration order, unknown keys dropped).
    static nlohmann::json Encode();
};
