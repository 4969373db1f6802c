// Reads and writes the saved-game file: the whole table of saved progress, one JSON member per
// field shape. Writing replaces the file atomically, so a crash never loses every saved game, and
// writes the same text to the backup beside it, `<file>.bak`, read when the file itself does not
// load. A file that is rejected, wholly or in part, is kept aside (`<file>.corrupt`, `.corrupt.2`
// …) before anything is written over it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rules/SaveProgress.h"

namespace engine {
class FileWriter;
}

class SaveProgressManager {
public:
    using Table = std::map<std::string, SaveProgress>;
    // Larger files are not loaded: a saved game is a few kilobytes at most.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

    // Writes through `files` (not owned; off the frame when it has a thread), or at once.
    explicit SaveProgressManager(engine::FileWriter* files = nullptr) : files_(files) {}

    // Writes every shape's record of GameData::gameProperties to GameConfig::path() and its
    // backup. The text is taken now; with a background writer the disk is reached later.
    void Save();
    // Waits until everything handed to the writer is on disk (pause, focus loss, quit).
    void Flush();
    // Encodes the top-level object and replaces the file at GameConfig::path() and then its
    // backup with it. Returns false (logged) when a file could not be written (at once, without
    // a writer); the old file then stays.
    bool Write(const nlohmann::json& data);
    // Reads the file at the path, if there is one, into GameData::gameProperties. A file that
    // is missing, too large, not JSON or not an object changes nothing; members of the wrong
    // kind are skipped one by one with a log line. Nothing on disk changes.
    void Decode(const std::string& pathToDecode);
    // The saved games of GameConfig::path(): the file, or its backup when the file does not
    // load (fields the file lost are taken from the backup). Rejected files are kept aside.
    Table ReadSavedGames();
    // A saved-game text read into a table; `source` names it in log lines.
    Table ReadText(const std::string& text, const std::string& source);

    void ParseField(const nlohmann::json& field, SaveProgress& thisGame);
    std::vector<CellProperties> ParseCell(const nlohmann::json& cells);
    std::vector<int> ParseNextCells(const nlohmann::json& next);

    // The table as the file holds it (shapes in declaration order, unknown keys dropped).
    static nlohmann::json Encode();

private:
    enum class Outcome { Missing, Whole, Partial, Rejected };
    // One file into a table; Partial when some member was skipped.
    Outcome ReadOne(const std::string& path, Table& table);
    // The records of a top-level object.
    Table TableOf(const nlohmann::json& json);
    void Rejected() { ++rejected_; }

    engine::FileWriter* files_ = nullptr;
    // Members skipped since the last reset: a file with any of them is kept aside.
    int rejected_ = 0;
};
