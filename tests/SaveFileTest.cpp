// The saved-game file: the format earlier runs wrote, bad members skipped one by one, and a
// write that never leaves a broken file, however the writer dies.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"
#include "progress/SaveProgressManager.h"

namespace fs = std::filesystem;

namespace {

std::string Fixture(const std::string& name) {
    return std::string(VEXALON_SOURCE_DIR) + "/tests/data/saves/" + name;
}

class SaveFileTest : public ::testing::Test {
protected:
    fs::path dir;
    std::vector<std::string> logLines;
    engine::LogSink previousSink;
    SaveProgressManager manager;

    void SetUp() override {
        // A parameterised test's name holds a slash: one folder, not two.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir =
            fs::temp_directory_path() / ("vexalon-save-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        GameConfig::SetDataFolder(dir.string());
        GameData::gameProperties.clear();
        previousSink = engine::SetLogSink(
            [this](engine::LogLevel, const std::string& l) { logLines.push_back(l); });
    }
    void TearDown() override {
        engine::SetLogSink(std::move(previousSink));
        GameData::gameProperties.clear();
        fs::remove_all(dir);
    }
    // Forks a child that writes the two saves until it is killed at a random moment, 60 times;
    // the file must be one of the two complete saves every time.
    void KillWhileWriting(const nlohmann::json& older, const nlohmann::json& newer,
                          const std::function<void()>& writeForever);
    bool Logged(const std::string& part) const {
        for (auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(SaveFileTest, AFileWrittenByAnEarlierRunLoadsCompletely) {
    manager.Decode(Fixture("earlier_run.json"));
    ASSERT_EQ(GameData::gameProperties.size(), 2u);
    const SaveProgress& hex = GameData::gameProperties.at("Hexagon");
    EXPECT_EQ(hex.cells, (std::vector<CellProperties>{{1, 2, 3}, {4, 0, 1}}));
    EXPECT_EQ(hex.nextCells, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(hex.score, 57);
    EXPECT_EQ(hex.topScore, 120);
    EXPECT_EQ(hex.undoLevel, 1);
    EXPECT_EQ(hex.hummerLevel, 2);
    // Written before the hint was sold: none bought, and nothing missing.
    EXPECT_EQ(hex.hintLevel, 0);
    EXPECT_EQ(logLines, std::vector<std::string>{});
    EXPECT_EQ(GameData::gameProperties.at("Square").topScore, 300);
}

TEST_F(SaveFileTest, SaveThenDecodeGivesTheSameTableAndOnlyShapeKeys) {
    SaveProgress game;
    game.cells = {{0, 1, 2}, {3, 4, 5}};
    game.nextCells = {1, 1, 2};
    game.score = 40;
    game.topScore = 90;
    game.undoLevel = 2;
    game.hummerLevel = 1;
    game.hintLevel = 3;
    GameData::gameProperties["CustomField_6"] = game;
    SaveProgress cleared;
    cleared.topScore = 77;
    GameData::gameProperties["Cross"] = cleared;
    GameData::gameProperties["NotAShape"] = game;
    manager.Save();

    auto written = nlohmann::json::parse(*engine::ReadFile(GameConfig::path()));
    EXPECT_FALSE(written.contains("NotAShape"));
    EXPECT_EQ(written.at("Cross").at("cells"), nlohmann::json::array());
    EXPECT_EQ(written.at("Cross").at("topScore"), 77);

    auto saved = GameData::gameProperties;
    saved.erase("NotAShape");
    GameData::gameProperties.clear();
    manager.Decode(GameConfig::path());
    EXPECT_EQ(GameData::gameProperties, saved);
}

TEST_F(SaveFileTest, MembersOfTheWrongKindAreSkippedOneByOneAndTheRestLoads) {
    manager.Decode(Fixture("wrong_kinds.json"));
    EXPECT_FALSE(GameData::gameProperties.count("Hexagon"));
    EXPECT_TRUE(Logged("Hexagon"));

    const SaveProgress& rect = GameData::gameProperties.at("Rectangle");
    EXPECT_EQ(rect.score, 12);        // a number written as a string reads as the number
    EXPECT_EQ(rect.topScore, 0);      // a fraction does not
    EXPECT_EQ(rect.undoLevel, 0);     // nor a word
    EXPECT_EQ(rect.hummerLevel, 10);  // 1e1 prints as 10
    EXPECT_TRUE(rect.cells.empty());  // "cells" that is not an array
    EXPECT_EQ(rect.nextCells, (std::vector<int>{1, 3, 5}));

    const SaveProgress& square = GameData::gameProperties.at("Square");
    // Not an object, and a negative index, are skipped; a missing "v" reads as 0.
    EXPECT_EQ(square.cells, (std::vector<CellProperties>{{1, 1, 0}, {2, 3, 4}}));
    EXPECT_TRUE(square.nextCells.empty());
    EXPECT_EQ(square.score, 0);  // out of the 32-bit range
    EXPECT_TRUE(Logged("negative index"));

    EXPECT_EQ(GameData::gameProperties.at("Triangle").cells.size(), 1u);
    EXPECT_TRUE(GameData::gameProperties.count("Unknown"));  // loaded, dropped by the next Save
}

TEST_F(SaveFileTest, TextThatIsNotAJsonObjectLoadsNothing) {
    for (const char* text : {"", "[1,2]", "42", "{\"Hexagon\": {\"score\": 10, \"cells\": ["}) {
        ASSERT_TRUE(engine::WriteFileAtomic(GameConfig::path(), text));
        manager.Decode(GameConfig::path());
        EXPECT_TRUE(GameData::gameProperties.empty()) << "text: " << text;
    }
    manager.Decode(Fixture("truncated.json"));
    EXPECT_TRUE(GameData::gameProperties.empty());
}

TEST_F(SaveFileTest, AHugeFileIsNotLoaded) {
    std::string big = R"({"Hexagon": {"score": 5, "pad": ")" +
                      std::string(SaveProgressManager::kMaxFileBytes, 'x') + "\"}}";
    ASSERT_TRUE(engine::WriteFileAtomic(GameConfig::path(), big));
    manager.Decode(GameConfig::path());
    EXPECT_TRUE(GameData::gameProperties.empty());
    EXPECT_TRUE(Logged("larger than"));
}

TEST_F(SaveFileTest, AMissingFileLoadsNothingQuietly) {
    manager.Decode((dir / "nothing-here.txt").string());
    EXPECT_TRUE(GameData::gameProperties.empty());
    EXPECT_TRUE(logLines.empty());
}

struct DamageCase {
    const char* name;
    // Makes the saved-game file unusable; the bytes it leaves (empty for a folder).
    std::string (*damage)(const std::string& path);
};

std::string Overwrite(const std::string& path, const std::string& text) {
    EXPECT_TRUE(engine::WriteFileAtomic(path, text));
    return text;
}

const DamageCase kDamages[] = {
    {"CutShort",
     [](const std::string& p) {
         std::string text = *engine::ReadFile(p);
         return Overwrite(p, text.substr(0, text.size() / 2));
     }},
    {"AStrayInvalidByte",
     [](const std::string& p) {
         std::string text = *engine::ReadFile(p);
         text[text.size() / 2] = '\xff';
         return Overwrite(p, text);
     }},
    {"OverTheSizeLimit",
     [](const std::string& p) {
         std::string text = *engine::ReadFile(p);
         text.insert(text.size() - 1,
                     ", \"pad\": \"" + std::string(SaveProgressManager::kMaxFileBytes, 'x') + "\"");
         return Overwrite(p, text);
     }},
    {"UnreadableAFolderInItsPlace",
     [](const std::string& p) {
         engine::RemoveFile(p);
         fs::create_directories(p);
         return std::string();
     }},
};

class DamagedSave : public SaveFileTest, public ::testing::WithParamInterface<DamageCase> {};

// One bad byte used to drop every field, and the next save wrote over the file with no copy.
TEST_P(DamagedSave, IsKeptAsideAndTheBackupLoadsInItsPlace) {
    SaveProgress game;
    game.cells = {{1, 2, 3}};
    game.nextCells = {1, 2};
    game.score = 33;
    game.topScore = 66;
    GameData::gameProperties["Hexagon"] = game;
    GameData::gameProperties["Cross"] = SaveProgress{{}, {}, 0, 500, 0, 0};
    manager.Save();
    const auto saved = GameData::gameProperties;
    GameData::gameProperties.clear();

    const std::string bytes = GetParam().damage(GameConfig::path());
    EXPECT_EQ(manager.ReadSavedGames(), saved);
    EXPECT_TRUE(Logged("backup"));
    if (!bytes.empty()) {
        ASSERT_TRUE(engine::FileExists(GameConfig::path() + ".corrupt"));
        EXPECT_EQ(*engine::ReadFile(GameConfig::path() + ".corrupt"), bytes);
        // Read again (the game was closed before it saved): the same damage is kept once.
        manager.ReadSavedGames();
        EXPECT_FALSE(engine::FileExists(GameConfig::path() + ".corrupt.2"));
    }
}

INSTANTIATE_TEST_SUITE_P(File, DamagedSave, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that loads in part keeps what it holds; a field it lost comes from the backup.
TEST_F(SaveFileTest, AFileRejectedInPartIsKeptAsideAndItsLostFieldComesFromTheBackup) {
    SaveProgress hex;
    hex.cells = {{0, 0, 1}};
    hex.nextCells = {1};
    hex.score = 5;
    GameData::gameProperties["Hexagon"] = hex;
    SaveProgress square = hex;
    square.topScore = 80;
    GameData::gameProperties["Square"] = square;
    manager.Save();
    GameData::gameProperties.clear();
    const std::string damaged =
        R"({"Hexagon": {"score": 7, "cells": [{"i": 0, "j": 0, "v": 2}], "next": [2, "x"]},
            "Square": [1, 2]})";
    ASSERT_TRUE(engine::WriteFileAtomic(GameConfig::path(), damaged));

    auto table = manager.ReadSavedGames();
    EXPECT_EQ(*engine::ReadFile(GameConfig::path() + ".corrupt"), damaged);
    ASSERT_EQ(table.count("Hexagon"), 1u);
    EXPECT_EQ(table.at("Hexagon").score, 7) << "the file's own field, as far as it reads";
    EXPECT_EQ(table.at("Hexagon").nextCells, (std::vector<int>{2}));
    EXPECT_EQ(table.at("Square"), square);
}

TEST_F(SaveFileTest, AWholeFileLeavesNothingAsideAndABrokenBackupIsKeptToo) {
    GameData::gameProperties["Hexagon"].topScore = 12;
    manager.Save();
    EXPECT_EQ(manager.ReadSavedGames().at("Hexagon").topScore, 12);
    ASSERT_TRUE(engine::WriteFileAtomic(GameConfig::path() + ".bak", "{"));
    ASSERT_TRUE(engine::WriteFileAtomic(GameConfig::path(), "}"));
    EXPECT_TRUE(manager.ReadSavedGames().empty());
    EXPECT_TRUE(engine::FileExists(GameConfig::path() + ".corrupt"));
    EXPECT_TRUE(engine::FileExists(GameConfig::path() + ".bak.corrupt"));
    // Decode reads the path it is given and leaves the disk alone.
    engine::RemoveFile(GameConfig::path() + ".corrupt");
    manager.Decode(GameConfig::path());
    EXPECT_FALSE(engine::FileExists(GameConfig::path() + ".corrupt"));
}

struct LossCase {
    const char* name;
    // The whole file as saved, damaged so that it still reads but lacks what the game wrote.
    std::string (*damage)(std::string text);
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

const LossCase kLosses[] = {
    {"AFieldNameChangedByAByte",
     [](std::string t) { return Replaced(t, "\"Hexagon\"", "\"Hexagoo\""); }},
    {"TheTopLevelReplaced", [](std::string) { return std::string(R"({"NoSuchField": {}})"); }},
    {"AFieldWithoutNext",
     [](std::string t) {
         auto json = nlohmann::json::parse(t);
         json["Hexagon"].erase("next");
         return json.dump();
     }},
    {"AFieldWithoutScore",
     [](std::string t) {
         auto json = nlohmann::json::parse(t);
         json["Hexagon"].erase("score");
         return json.dump();
     }},
    {"AMemberNameChangedByAByte",
     [](std::string t) { return Replaced(t, "\"topScore\"", "\"topScorf\""); }},
    {"AFieldCutOut",
     [](std::string t) {
         auto json = nlohmann::json::parse(t);
         json.erase("Cross");
         return json.dump();
     }},
};

class LossBesideAWholeBackup : public SaveFileTest,
                               public ::testing::WithParamInterface<LossCase> {};

// The file read as JSON, so the backup was never looked at: the lost field started afresh.
TEST_P(LossBesideAWholeBackup, IsTakenFromTheBackupAndTheFileKeptAside) {
    SaveProgress game;
    game.cells = {{1, 2, 3}, {2, 2, 1}};
    game.nextCells = {1, 2};
    game.score = 33;
    game.topScore = 66;
    game.undoLevel = 1;
    GameData::gameProperties["Hexagon"] = game;
    GameData::gameProperties["Cross"] = SaveProgress{{}, {}, 0, 500, 0, 0};
    manager.Save();
    const auto saved = GameData::gameProperties;
    GameData::gameProperties.clear();
    const std::string damaged = GetParam().damage(*engine::ReadFile(GameConfig::path()));
    ASSERT_TRUE(engine::WriteFileAtomic(GameConfig::path(), damaged));

    const auto table = manager.ReadSavedGames();
    for (const auto& [key, record] : saved) {
        ASSERT_TRUE(table.count(key)) << key;
        EXPECT_EQ(table.at(key), record) << key;
    }
    EXPECT_TRUE(Logged("from the backup"));
    ASSERT_TRUE(engine::FileExists(GameConfig::path() + ".corrupt"));
    EXPECT_EQ(*engine::ReadFile(GameConfig::path() + ".corrupt"), damaged);
    manager.ReadSavedGames();
    EXPECT_FALSE(engine::FileExists(GameConfig::path() + ".corrupt.2"));
}

INSTANTIATE_TEST_SUITE_P(File, LossBesideAWholeBackup, ::testing::ValuesIn(kLosses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFileTest, AWholeFileBesideItsBackupLeavesNothingAsideAndLogsNothing) {
    GameData::gameProperties["Hexagon"].topScore = 12;
    manager.Save();
    // A backup one save behind, as a kill between the two writes leaves it.
    GameData::gameProperties["Square"].topScore = 9;
    ASSERT_TRUE(engine::WriteFileAtomic(GameConfig::path(), SaveProgressManager::Encode().dump()));
    const auto saved = GameData::gameProperties;
    EXPECT_EQ(manager.ReadSavedGames(), saved);
    EXPECT_TRUE(logLines.empty());
    EXPECT_FALSE(engine::FileExists(GameConfig::path() + ".corrupt"));
}

struct UnreadValueCase {
    const char* name;
    const char* field;   // the Hexagon field object's members
    const char* member;  // named in the line
};

// Each value read other than as written (its default, or skipped) used to pass without a word.
TEST_F(SaveFileTest, EveryValueNotTakenAsWrittenGivesOneLineNamingItsFieldAndMember) {
    // Whole but for the one value: every other member as the game writes it.
    const UnreadValueCase cases[] = {
        {"a byte-order mark in a cell's member name",
         "\"score\": 1, \"topScore\": 2, \"undo\": 0, \"hummer\": 0, \"next\": [1], "
         "\"cells\": [{\"\xEF\xBB\xBFi\": 1, \"j\": 1, \"v\": 2}]",
         "\\ufeffi"},
        {"a member given twice",
         R"("score": 5, "score": 7, "topScore": 2, "undo": 0, "hummer": 0, "next": [1], "cells": [])",
         "score"},
        {"a member of the wrong kind",
         R"("score": 1, "topScore": 2, "undo": [1], "hummer": 0, "next": [1], "cells": [])",
         "undo"},
        {"a hint count of the wrong kind",
         R"("score": 1, "topScore": 2, "undo": 0, "hummer": 0, "hint": "many", "next": [1],)"
         R"("cells": [])",
         "hint"},
        {"a next value that is a word",
         R"("score": 1, "topScore": 2, "undo": 0, "hummer": 0, "next": [1, "two"], "cells": [])",
         "next value 1"},
        {"a cell value of the wrong kind",
         R"("score": 1, "topScore": 2, "undo": 0, "hummer": 0, "next": [1],)"
         R"("cells": [{"i": 1, "j": 1, "v": {}}])",
         "\"v\""},
    };
    for (const UnreadValueCase& c : cases) {
        const std::string text = std::string("{\"Hexagon\": {") + c.field + "}}";
        ASSERT_TRUE(engine::WriteFileAtomic(GameConfig::path(), text));
        logLines.clear();
        GameData::gameProperties.clear();
        manager.Decode(GameConfig::path());
        ASSERT_EQ(logLines.size(), 1u) << c.name;
        EXPECT_NE(logLines[0].find("Hexagon"), std::string::npos) << c.name << ": " << logLines[0];
        EXPECT_NE(logLines[0].find(c.member), std::string::npos) << c.name << ": " << logLines[0];
    }
}

TEST_F(SaveFileTest, AFifoInPlaceOfTheFileIsNeitherWaitedOnNorKept) {
    SaveProgress game;
    game.cells = {{1, 1, 1}};
    game.nextCells = {1};
    GameData::gameProperties["Hexagon"] = game;
    manager.Save();
    const auto saved = GameData::gameProperties;
    engine::RemoveFile(GameConfig::path());
    ASSERT_EQ(::mkfifo(GameConfig::path().c_str(), 0600), 0);
    // Opened for reading, a FIFO without a writer would never return.
    EXPECT_EQ(manager.ReadSavedGames(), saved);
    EXPECT_TRUE(Logged("not a regular file"));
    EXPECT_FALSE(fs::exists(GameConfig::path() + ".corrupt"));
}

// Two complete saves that differ everywhere, so a mix of both could not pass for either.
nlohmann::json BigSave(int seed) {
    nlohmann::json top = nlohmann::json::object();
    for (const char* key :
         {"Hexagon", "Rectangle", "Square", "Triangle", "Cross", "CustomField_1"}) {
        nlohmann::json cells = nlohmann::json::array();
        for (int k = 0; k < 100; ++k)
            cells.push_back({{"i", k % 9}, {"j", k / 9}, {"v", (k + seed) % 9 + 1}});
        top[key] = {{"score", seed * 1000}, {"topScore", seed * 2000},
                    {"undo", seed},         {"hummer", seed},
                    {"cells", cells},       {"next", {seed, seed, seed}}};
    }
    return top;
}

TEST_F(SaveFileTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewCompleteSave) {
    const nlohmann::json older = BigSave(1), newer = BigSave(2);
    ASSERT_TRUE(manager.Write(older));
    KillWhileWriting(older, newer, [&] {
        // The child alternates between the two saves until it is killed.
        for (;;) {
            manager.Write(newer);
            manager.Write(older);
        }
    });
}

// The same through the writer thread the game saves with, killed wherever it is.
TEST_F(SaveFileTest, AGameSavingOnItsWriterThreadKilledAtAnyMomentLeavesACompleteSave) {
    const nlohmann::json older = BigSave(1), newer = BigSave(2);
    ASSERT_TRUE(manager.Write(older));
    KillWhileWriting(older, newer, [&] {
        engine::FileWriter files(engine::FileWriter::Mode::Background);
        SaveProgressManager game(&files);
        for (;;) {
            game.Write(newer);
            game.Write(older);
            game.Flush();
        }
    });
}

void SaveFileTest::KillWhileWriting(const nlohmann::json& older, const nlohmann::json& newer,
                                    const std::function<void()>& writeForever) {
    unsigned seed =
        static_cast<unsigned>(::testing::UnitTest::GetInstance()->random_seed()) ^ 0x5eed;
    std::mt19937 rng(seed);
    int sawOlder = 0, sawNewer = 0;
    for (int round = 0; round < 60; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            writeForever();
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        auto text = engine::ReadFile(GameConfig::path());
        ASSERT_TRUE(text) << "round " << round << ", seed " << seed;
        auto loaded = nlohmann::json::parse(*text, nullptr, false);
        ASSERT_TRUE(loaded == older || loaded == newer) << "round " << round << ", seed " << seed;
        (loaded == older ? sawOlder : sawNewer)++;
        GameData::gameProperties.clear();
        manager.Decode(GameConfig::path());
        EXPECT_EQ(GameData::gameProperties.size(), 6u);
        // The backup is written after the file: whole too, whichever save it holds.
        auto backup =
            nlohmann::json::parse(*engine::ReadFile(GameConfig::path() + ".bak"), nullptr, false);
        ASSERT_TRUE(backup == older || backup == newer) << "round " << round << ", seed " << seed;
    }
    RecordProperty("older", sawOlder);
    RecordProperty("newer", sawNewer);
}

}  // namespace
