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
    // is missing, no regular file, too large, not JSON or not an object changes nothing; every
    // value not taken as written (missing, of the wrong kind, given twice, under a name no game
    // writes) gives a log line naming its field and member. Nothing on disk changes.
    void Decode(const std::string& pathToDecode);
    // The saved games of GameConfig::path(): the file, or its backup when the file does not
    // load. A field, or a field's member, that the file lacks or does not hold as written is
    // taken from the backup, with a line; a file that needed the backup, or that did not read
    // whole, is kept aside first. What is not a regular file is neither read nor kept.
    Table ReadSavedGames();
    // A saved-game text read into a table; `source` names it in log lines.
    Table ReadText(const std::string& text, const std::string& source);
    // The same read, true only when nothing in the text was skipped: a file to take whole.
    bool ReadWhole(const std::string& text, const std::string& source, Table& table);

    void ParseField(const nlohmann::json& field, SaveProgress& thisGame);
    std::vector<CellProperties> ParseCell(const nlohmann::json& cells);
    std::vector<int> ParseNextCells(const nlohmann::json& next);

    // The table as the file holds it (shapes in declaration order, unknown keys dropped).
    static nlohmann::json Encode();

private:
    enum class Outcome { Missing, Whole, Partial, Rejected, NotAFile };
    // Per field, the members the file does not hold as written (missing, of the wrong kind),
    // with the reason: the backup may hold them.
    using Gaps = std::map<std::string, std::map<std::string, std::string>>;
    struct FileRead {
        Outcome outcome = Outcome::Missing;
        Table table;
        Gaps gaps;
        bool tookFromBackup = false;
    };
    // One file into a table; Partial when some member was not read as written. Quiet: no
    // line is logged.
    FileRead ReadOne(const std::string& path, bool quiet);
    // JSON text, with a line for every member given twice.
    nlohmann::json ParseText(const std::string& text);
    // The records of a top-level object.
    Table TableOf(const nlohmann::json& json, Gaps& gaps);
    // One line for each gap: filled from the spare file's same field when that holds it as
    // written, otherwise left at its default.
    void ReportGaps(FileRead& read, const std::string& source, const FileRead* spare,
                    const std::string& backup);
    static void CopyMember(const std::string& member, const SaveProgress& from, SaveProgress& to);
    static bool IsShapeName(const std::string& key);
    // A value not taken as written: counted, and logged unless quiet.
    void Note(const std::string& line);
    void Rejected() { ++rejected_; }

    engine::FileWriter* files_ = nullptr;
    // Members skipped since the last reset: a file with any of them is kept aside.
    int rejected_ = 0;
    bool quiet_ = false;
    std::string source_;                                  // the file being read, for log lines
    std::string field_;                                   // the field being read
    std::map<std::string, std::string>* gaps_ = nullptr;  // the field's gaps while it is read
};
