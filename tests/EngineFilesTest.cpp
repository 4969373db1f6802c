// Atomic writes and the writer thread: temporary files of their own, copies of rejected files
// that never replace each other, leftovers of killed writers, and writes that leave the frame.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "FileFaults.h"
#include "engine/Files.h"
#include "engine/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    fs::path dir;
    std::string path;
    std::vector<std::string> lines;
    LogSink previous;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vexalon-files-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "jsonData.txt").string();
        previous = SetLogSink([this](LogLevel, const std::string& l) { lines.push_back(l); });
    }
    void TearDown() override {
        SetLogSink(std::move(previous));
        fs::remove_all(dir);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

using test_faults::Gate;

// The old fixed temporary name, made a link to a file the game does not own.
TEST_F(FilesTest, ALinkPlantedAtTheTemporaryNameIsNeverWrittenThrough) {
    const std::string victim = (dir / "victim").string();
    ASSERT_TRUE(WriteFileAtomic(victim, "keep me"));
    fs::create_symlink(victim, path + ".tmp");
    ASSERT_TRUE(WriteFileAtomic(path, "saved"));
    EXPECT_EQ(*ReadFile(victim), "keep me");
    EXPECT_EQ(*ReadFile(path), "saved");
    EXPECT_TRUE(fs::is_symlink(path + ".tmp"));
}

// Two copies of the game on one data folder: each write is whole and none fails.
TEST_F(FilesTest, TwoCopiesWritingOneFileNeverTearItNorFail) {
    const std::string a(200000, 'a'), b(200000, 'b');
    std::vector<pid_t> writers;
    for (const std::string* text : {&a, &b}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failed = 0;
            for (int k = 0; k < 150; ++k)
                if (!WriteFileAtomic(path, *text, nullptr)) ++failed;
            ::_exit(failed > 0 ? 1 : 0);
        }
        writers.push_back(pid);
    }
    int torn = 0;
    for (int k = 0; k < 300; ++k) {
        auto text = ReadFile(path);
        if (text && *text != a && *text != b) ++torn;
    }
    for (pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    EXPECT_EQ(torn, 0);
    auto last = ReadFile(path);
    ASSERT_TRUE(last);
    EXPECT_TRUE(*last == a || *last == b);
    EXPECT_EQ(Names(), (std::vector<std::string>{"jsonData.txt"})) << "no temporary file left";
}

TEST_F(FilesTest, KeptCopiesNeverReplaceEachOtherAndAreNotKeptTwice) {
    ASSERT_TRUE(WriteFileAtomic(path, "first damage"));
    EXPECT_EQ(KeepAside(path, "corrupt"), path + ".corrupt");
    EXPECT_EQ(KeepAside(path, "corrupt"), path + ".corrupt") << "the same bytes kept once";
    ASSERT_TRUE(WriteFileAtomic(path, "second damage"));
    EXPECT_EQ(KeepAside(path, "corrupt"), path + ".corrupt.2");
    ASSERT_TRUE(WriteFileAtomic(path, "third damage"));
    EXPECT_EQ(KeepAside(path, "corrupt"), path + ".corrupt.3");
    EXPECT_EQ(*ReadFile(path + ".corrupt"), "first damage");
    EXPECT_EQ(*ReadFile(path + ".corrupt.2"), "second damage");
    EXPECT_EQ(*ReadFile(path + ".corrupt.3"), "third damage");
    // The copy is its own file: the next save over the original leaves it.
    ASSERT_TRUE(WriteFileAtomic(path, "good"));
    EXPECT_EQ(*ReadFile(path + ".corrupt.3"), "third damage");
}

TEST_F(FilesTest, LeftoversOfAKilledWriterGoAndThoseOfARunningCopyStay) {
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = path + ".tmp-" + std::to_string(gone) + "-1";
    const std::string live = path + ".tmp-" + std::to_string(::getppid()) + "-1";
    ASSERT_TRUE(WriteFileAtomic(dead, "half"));
    ASSERT_TRUE(WriteFileAtomic(live, "half"));
    RemoveStaleTemporaries(dir.string());
    EXPECT_FALSE(FileExists(dead));
    EXPECT_TRUE(FileExists(live));
}

TEST_F(FilesTest, ABackgroundWriteReturnsBeforeTheDiskIsReached) {
    FileWriter writer(FileWriter::Mode::Background);
    Gate gate;
    writer.SetBeforeWrite([&](const std::string&) { gate.Wait(); });
    writer.Write(path, "one");
    gate.AwaitArrival();  // the thread holds the write; this thread goes on
    EXPECT_TRUE(writer.Pending(path));
    EXPECT_FALSE(FileExists(path));
    gate.Open();
    writer.Flush();
    EXPECT_FALSE(writer.Pending(path));
    EXPECT_EQ(*ReadFile(path), "one");
}

TEST_F(FilesTest, ANewerTextReplacesOneStillWaiting) {
    FileWriter writer(FileWriter::Mode::Background);
    Gate gate;
    std::vector<std::string> written;
    std::mutex m;
    writer.SetBeforeWrite([&](const std::string& p) {
        gate.Wait();
        std::lock_guard lock(m);
        written.push_back(fs::path(p).filename());
    });
    writer.Write(path, "0");
    gate.AwaitArrival();
    for (int k = 1; k <= 5; ++k) writer.Write(path, std::to_string(k));
    writer.Write(path + ".bak", "5");
    gate.Open();
    writer.Flush();
    EXPECT_EQ(*ReadFile(path), "5");
    EXPECT_EQ(*ReadFile(path + ".bak"), "5");
    // The first text, then the last one, then the backup: in the order given.
    EXPECT_EQ(written,
              (std::vector<std::string>{"jsonData.txt", "jsonData.txt", "jsonData.txt.bak"}));
}

// A full disk: the old file stays, one line is logged on the caller's thread, and the text
// arrives once there is room.
TEST_F(FilesTest, AFailedWriteIsLoggedOnceAndTriedAgainUntilItArrives) {
    for (FileWriter::Mode mode : {FileWriter::Mode::Now, FileWriter::Mode::Background}) {
        lines.clear();
        ASSERT_TRUE(WriteFileAtomic(path, "old"));
        FileWriter writer(mode);
        {
            test_faults::FullDisk full;
            writer.Write(path, "new");
            writer.Write(path + ".bak", "new");
            writer.Flush();
            writer.Flush();
            // Checked while the disk is still full: the writer tries again by itself later.
            EXPECT_EQ(*ReadFile(path), "old");
            EXPECT_TRUE(writer.Pending(path));
        }
        writer.ReportFailures();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("progress is not kept"), std::string::npos) << lines[0];
        writer.Flush();
        EXPECT_EQ(*ReadFile(path), "new");
        EXPECT_EQ(*ReadFile(path + ".bak"), "new");
        EXPECT_FALSE(writer.Pending(path));
        EXPECT_EQ(lines.size(), 1u);
    }
}

}  // namespace
