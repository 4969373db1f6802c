// The preference store: defaults, delayed atomic flushes, and corrupt files set aside.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "FileFaults.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Drives a preference store against real files in a scratch directory: one store is filled and
// saved, its file is then damaged, removed or replaced, and a second store opened on the same path
// shows what survived. Loading happens in the constructor, so tests that check log lines swap the
// log sink around that construction. Beside the main file they look for a .bak copy, which fills
// in for lost data, and for .corrupt copies of files that could not be used as found. Writes come
// from Tick after a delay, from Save, or from the world's pause, focus and quit notices.
class PrefsTest : public ::testing::Test {
protected:
    fs::path dir;
    std::string path;
    void SetUp() override {
        // The test's own name is part of the directory, so different tests running side by side in
        // separate processes do not share files.
        dir =
            fs::temp_directory_path() /
            ("vexalon-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an aborted run would be loaded as real preferences, so the directory is
        // emptied before use.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "prefs.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(PrefsTest, AMissingKeyReadsAsItsDefault) {
    PreferenceStore prefs(path);
    EXPECT_EQ(prefs.GetInt("SfxOn", 1), 1);
    EXPECT_EQ(prefs.GetInt("coins"), 0);
    // Reading a default must not create the file or store the default in it.
    EXPECT_FALSE(FileExists(path));
}

// The delay runs from the first Tick that sees a change, here 5.0, and a later write does not
// restart it. If the write of 11 restarted it at 5.5, nothing would be on disk yet at 6.0.
TEST_F(PrefsTest, ChangesReachTheFileAboutASecondLaterNotAtEveryWrite) {
    PreferenceStore prefs(path);
    prefs.SetInt("coins", 10);
    prefs.Tick(5.0);
    prefs.SetInt("coins", 11);
    prefs.Tick(5.5);
    EXPECT_FALSE(FileExists(path));
    prefs.Tick(6.0);
    ASSERT_TRUE(FileExists(path));
    // The temporary file is renamed or removed by the time a flush ends.
    EXPECT_FALSE(FileExists(path + ".tmp"));
    // A second store has no memory of the first, so the 11 it reads must come from disk.
    PreferenceStore reread(path);
    EXPECT_EQ(reread.GetInt("coins"), 11);
}

// No Tick runs here, so the delayed flush cannot be what writes. The value changes before each
// notice, which keeps an earlier flush from satisfying a later check.
TEST_F(PrefsTest, PauseFocusLossAndQuitFlushAtOnce) {
    PreferenceStore prefs(path);
    World world(nullptr, &prefs);
    prefs.SetInt("coins", 1);
    world.NotifyPause(true);
    EXPECT_EQ(PreferenceStore(path).GetInt("coins"), 1);
    prefs.SetInt("coins", 2);
    world.NotifyFocus(false);
    EXPECT_EQ(PreferenceStore(path).GetInt("coins"), 2);
    prefs.SetInt("coins", 3);
    world.NotifyQuit();
    EXPECT_EQ(PreferenceStore(path).GetInt("coins"), 3);
}

TEST_F(PrefsTest, ACorruptFileGivesDefaultsIsKeptAsideAndLogged) {
    ASSERT_TRUE(WriteFileAtomic(path, "{\"coins\": 12, trailing garbage"));
    std::vector<std::string> lines;
    // The sink captures a local vector by reference, so the previous sink goes back in before the
    // vector is destroyed.
    auto previous = SetLogSink([&](LogLevel, const std::string& l) { lines.push_back(l); });
    PreferenceStore prefs(path);
    SetLogSink(std::move(previous));
    // The readable part of a broken file is not salvaged: the default 7 comes back, not the 12
    // that precedes the damage.
    EXPECT_EQ(prefs.GetInt("coins", 7), 7);
    EXPECT_TRUE(FileExists(path + ".corrupt"));
    EXPECT_EQ(*ReadFile(path + ".corrupt"), "{\"coins\": 12, trailing garbage");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("corrupt"), std::string::npos);
    // The next flush writes a good file again.
    prefs.SetInt("coins", 3);
    prefs.Save();
    EXPECT_EQ(PreferenceStore(path).GetInt("coins"), 3);
}

// One bad value does not condemn the file. 40 and 0 are kept, while a string and 99999999999,
// which is above the int maximum of 2147483647, are dropped with one log line each. There is no
// backup here, so the dropped keys read as their defaults.
TEST_F(PrefsTest, ValuesOfTheWrongKindAreSkippedOneByOne) {
    ASSERT_TRUE(WriteFileAtomic(
        path, R"({"coins": 40, "MusicOn": "yes", "big": 99999999999, "SfxOn": 0})"));
    std::vector<std::string> lines;
    auto previous = SetLogSink([&](LogLevel, const std::string& l) { lines.push_back(l); });
    PreferenceStore prefs(path);
    SetLogSink(std::move(previous));
    EXPECT_EQ(prefs.GetInt("coins"), 40);
    // The default differs from the stored 0, which shows that a stored zero counts as a value.
    EXPECT_EQ(prefs.GetInt("SfxOn", 1), 0);
    EXPECT_EQ(prefs.GetInt("MusicOn", 1), 1);
    EXPECT_EQ(prefs.GetInt("big", 5), 5);
    EXPECT_EQ(lines.size(), 2u);
}

// 2^64 - 7 used to wrap to -7 on its way into an int.
TEST_F(PrefsTest, ANumberPastTheIntRangeIsSkippedNotWrapped) {
    ASSERT_TRUE(WriteFileAtomic(
        path,
        R"({"coins": 18446744073709551609, "hummerBonusLevel": -9223372036854775807, "SfxOn": 1})"));
    std::vector<std::string> lines;
    auto previous = SetLogSink([&](LogLevel, const std::string& l) { lines.push_back(l); });
    PreferenceStore prefs(path);
    SetLogSink(std::move(previous));
    // HasKey shows that the key is absent, which a GetInt returning its default could not prove.
    // The second number is also out of range, although its low 32 bits alone would read as a
    // harmless 1.
    EXPECT_FALSE(prefs.HasKey("coins"));
    EXPECT_FALSE(prefs.HasKey("hummerBonusLevel"));
    EXPECT_EQ(prefs.GetInt("SfxOn"), 1);
    EXPECT_EQ(lines.size(), 2u);
}

// A second corruption used to overwrite the copy kept of the first.
TEST_F(PrefsTest, EachCorruptFileIsKeptUnderANameOfItsOwn) {
    auto quiet = SetLogSink([](LogLevel, const std::string&) {});
    for (const char* damage : {"{\"coins\": 1", "{\"coins\": 2"}) {
        ASSERT_TRUE(WriteFileAtomic(path, damage));
        PreferenceStore prefs(path);
        // -1 matches neither the 1 nor the 2 in the damaged text, so a half-parsed value would
        // show.
        EXPECT_EQ(prefs.GetInt("coins", -1), -1);
    }
    SetLogSink(std::move(quiet));
    // The first copy takes the plain suffix and the next one gets .2, leaving the first untouched.
    EXPECT_EQ(*ReadFile(path + ".corrupt"), "{\"coins\": 1");
    EXPECT_EQ(*ReadFile(path + ".corrupt.2"), "{\"coins\": 2");
}

// The backup is written after the file; a file lost or broken later is read from it.
TEST_F(PrefsTest, AMissingOrBrokenFileIsReadFromItsBackup) {
    // The list type is spelled out because string literals and nullptr do not deduce to one
    // element type. nullptr stands for a file that is gone.
    for (const char* damage : std::initializer_list<const char*>{"", "{\"coins\": 4", nullptr}) {
        {
            PreferenceStore prefs(path);
            prefs.SetInt("coins", 640);
            prefs.Save();
        }
        if (damage)
            ASSERT_TRUE(WriteFileAtomic(path, damage));
        else
            ASSERT_TRUE(RemoveFile(path));
        std::vector<std::string> lines;
        auto previous = SetLogSink([&](LogLevel, const std::string& l) { lines.push_back(l); });
        PreferenceStore again(path);
        SetLogSink(std::move(previous));
        EXPECT_EQ(again.GetInt("coins"), 640) << (damage ? damage : "missing");
        // Falling back to the backup is reported even when the file is merely missing.
        EXPECT_FALSE(lines.empty());
        // The file itself is written again from the backup at the next flush.
        again.Save();
        EXPECT_EQ(PreferenceStore(path).GetInt("coins"), 640);
        // The backup and the set-aside copies of this round must not feed the next one.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
}

// One way for the file to lose a key while it still parses as JSON.
struct PrefsLoss {
    const char* name;
    const char* file;  // prefs.json as found, beside a whole backup
};

// The file still read as JSON, so its backup was ignored: the lost key read as its default
// (0 coins, the music back on) and the next flush overwrote the backup with that.
TEST_F(PrefsTest, AKeyTheFileLostIsTakenFromTheBackupAndTheFileKeptAside) {
    const PrefsLoss cases[] = {
        {"a key changed by a byte", R"({"coinr": 120, "MusicOn": 0, "SfxOn": 1})"},
        {"another key changed by a byte", R"({"coins": 120, "MusicOm": 0, "SfxOn": 1})"},
        {"a key deleted", R"({"coins": 120, "SfxOn": 1})"},
        {"a value of the wrong kind", R"({"coins": 120, "MusicOn": "0", "SfxOn": 1})"},
    };
    for (const PrefsLoss& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            PreferenceStore prefs(path);
            prefs.SetInt("coins", 120);
            prefs.SetInt("MusicOn", 0);
            prefs.SetInt("SfxOn", 1);
            prefs.Save();
        }
        ASSERT_TRUE(WriteFileAtomic(path, c.file));
        std::vector<std::string> lines;
        auto previous = SetLogSink([&](LogLevel, const std::string& l) { lines.push_back(l); });
        PreferenceStore again(path);
        SetLogSink(std::move(previous));
        EXPECT_EQ(again.GetInt("coins"), 120) << c.name;
        // The default 1 is the opposite of the saved 0, so a lost key that skipped the backup
        // would show here.
        EXPECT_EQ(again.GetInt("MusicOn", 1), 0) << c.name;
        EXPECT_EQ(again.GetInt("SfxOn", 0), 1) << c.name;
        ASSERT_TRUE(FileExists(path + ".corrupt")) << c.name;
        EXPECT_EQ(*ReadFile(path + ".corrupt"), c.file) << c.name;
        // Loading may log other lines too, such as one for a skipped value, so any line that names
        // the backup will do.
        bool named = false;
        for (const std::string& l : lines) named = named || l.find("backup") != std::string::npos;
        EXPECT_TRUE(named) << c.name;
        // Written whole again, and the backup keeps what it held.
        again.Save();
        EXPECT_EQ(PreferenceStore(path).GetInt("MusicOn", 1), 0) << c.name;
        // Opening the backup as a store of its own shows that the flush did not replace it with
        // the damaged contents.
        EXPECT_EQ(PreferenceStore(path + ".bak").GetInt("coins"), 120) << c.name;
    }
}

TEST_F(PrefsTest, AWholeFileBesideItsBackupIsReadQuietly) {
    {
        PreferenceStore prefs(path);
        prefs.SetInt("coins", 8);
        prefs.Save();
        // A backup one write behind, as a kill between the two writes leaves it.
        ASSERT_TRUE(WriteFileAtomic(path + ".bak", "{}"));
    }
    std::vector<std::string> lines;
    auto previous = SetLogSink([&](LogLevel, const std::string& l) { lines.push_back(l); });
    PreferenceStore again(path);
    SetLogSink(std::move(previous));
    // The backup lacks a key that the file has. That is no loss, so nothing is logged, set aside
    // or marked for writing.
    EXPECT_EQ(again.GetInt("coins"), 8);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(again.Dirty());
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
}

TEST_F(PrefsTest, AFifoInPlaceOfTheFileIsNeitherWaitedOnNorKept) {
    {
        PreferenceStore prefs(path);
        prefs.SetInt("coins", 30);
        prefs.Save();
    }
    ASSERT_TRUE(RemoveFile(path));
    // Opening a FIFO for reading normally blocks until a writer appears, so a store that simply
    // opened the path would hang here.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::vector<std::string> lines;
    auto previous = SetLogSink([&](LogLevel, const std::string& l) { lines.push_back(l); });
    PreferenceStore again(path);
    SetLogSink(std::move(previous));
    EXPECT_EQ(again.GetInt("coins"), 30);
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("not a regular file"), std::string::npos) << lines[0];
}

TEST_F(PrefsTest, ABackgroundWriterIsOnDiskWhenThePauseReturns) {
    // Declared first and so destroyed last: the store and the world both hold a pointer to it.
    FileWriter files(FileWriter::Mode::Background);
    PreferenceStore prefs(path, &files);
    World world(nullptr, &prefs, &files);
    prefs.SetInt("coins", 9);
    world.NotifyPause(true);
    // This reader has no writer attached and sees just what is on disk, so the pause must have
    // waited for the background write.
    EXPECT_EQ(PreferenceStore(path).GetInt("coins"), 9) << "on disk when the pause returns";
    EXPECT_FALSE(prefs.Dirty());
}

TEST_F(PrefsTest, AFailedWriteKeepsTheOldFileAndStaysDirty) {
    PreferenceStore prefs(path);
    prefs.SetInt("coins", 5);
    prefs.Save();
    prefs.SetInt("coins", 6);
    std::vector<std::string> lines;
    auto previous = SetLogSink([&](LogLevel, const std::string& l) { lines.push_back(l); });
    {
        // Writes fail while this object lives. Both saves fall inside its scope, and the disk
        // works again after it.
        test_faults::FullDisk full;
        prefs.Save();
        prefs.SetInt("coins", 7);
        prefs.Save();
    }
    SetLogSink(std::move(previous));
    EXPECT_TRUE(prefs.Dirty());
    // A failed write leaves the last good file, with 5, in place. The unsaved 7 stays in memory
    // and keeps the store dirty.
    EXPECT_EQ(PreferenceStore(path).GetInt("coins"), 5);
    // One line for the streak of failures, not one per write.
    EXPECT_EQ(lines.size(), 1u);
    // Tried again once the disk has room: the newest value arrives.
    World world(nullptr, &prefs);
    world.NotifyPause(true);
    EXPECT_FALSE(prefs.Dirty());
    EXPECT_EQ(PreferenceStore(path).GetInt("coins"), 7);
}

}  // namespace
