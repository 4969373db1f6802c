// Atomic writes and the writer thread: temporary files of their own, copies of rejected files
// that never replace each other, leftovers of killed writers, and writes that leave the frame.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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

// Compared piece by piece: a file past any read limit used to be kept again at every start,
// and comparing read every copy whole.
TEST_F(FilesTest, KeptCopiesAreComparedByTheirBytesHoweverLargeTheFile) {
    const off_t large = off_t{65} << 20;  // past what ReadFile takes whole
    auto make = [&](char last) {
        const std::string tmp = path + ".new";
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, large), 0);  // sparse: no room taken on the disk
        ASSERT_EQ(::pwrite(fd, &last, 1, large - 1), 1);
        ::close(fd);
        ASSERT_TRUE(RenameFile(tmp, path));  // a file of its own, as a save makes it
    };
    make('a');
    EXPECT_EQ(KeepAside(path, "corrupt"), path + ".corrupt");
    make('a');
    EXPECT_EQ(KeepAside(path, "corrupt"), path + ".corrupt") << "the same bytes kept once";
    make('b');
    EXPECT_EQ(KeepAside(path, "corrupt"), path + ".corrupt.2") << "a last byte of its own";
    EXPECT_FALSE(FileExists(path + ".corrupt.3"));
}

TEST_F(FilesTest, WhatIsNotARegularFileIsNeitherReadNorKept) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_TRUE(IsOtherThanFile(path));
    // A FIFO without a writer: an open that blocks would never return.
    EXPECT_FALSE(ReadFile(path));
    EXPECT_FALSE(KeepAside(path, "corrupt"));
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
    EXPECT_FALSE(IsOtherThanFile(path + ".none"));
}

// A file whose name is taken by a folder is named once, however many saves go by, and says
// nothing untrue about the rest, which is written.
TEST_F(FilesTest, AFileThatCannotBeReplacedIsNamedOnceAndTheRestIsWritten) {
    const std::string stuck = (dir / "tutorial.txt").string();
    fs::create_directories(stuck);
    FileWriter writer(FileWriter::Mode::Now);
    writer.Write(stuck, "boards");
    for (int save = 0; save < 6; ++save) {
        writer.Write(path, "save " + std::to_string(save));
        writer.Flush();
    }
    EXPECT_EQ(*ReadFile(path), "save 5");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(stuck), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("progress is not kept"), std::string::npos) << lines[0];
}

// A folder gone from under the game is made again; one that cannot be made is one line.
TEST_F(FilesTest, AMissingFolderIsMadeAndOneThatCannotBeIsOneLine) {
    FileWriter writer(FileWriter::Mode::Now);
    const std::string gone = (dir / "gone" / "jsonData.txt").string();
    writer.Write(gone, "kept");
    EXPECT_EQ(ReadFile(gone), "kept");
    ASSERT_TRUE(WriteFileAtomic((dir / "afile").string(), "x"));
    const std::string blocked = (dir / "afile" / "jsonData.txt").string();
    for (int save = 0; save < 3; ++save) {
        writer.Write(blocked, "lost");
        writer.Write(blocked + ".bak", "lost");
        writer.Flush();
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("progress is not kept"), std::string::npos) << lines[0];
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

// The data folder's lock: one holder at a time, in this process or another, and a holder that
// is killed lets it go.
TEST_F(FilesTest, TheFolderLockHasOneHolderAndAKilledHolderLetsItGo) {
    {
        FolderLock first(dir.string());
        ASSERT_TRUE(first.Held());
        FolderLock second(dir.string());
        EXPECT_FALSE(second.Held());
        EXPECT_TRUE(second.TakenByAnother());
    }
    FolderLock again(dir.string());
    EXPECT_TRUE(again.Held());
    EXPECT_FALSE(again.TakenByAnother());

    const std::string folder = (dir / "other").string();
    fs::create_directories(folder);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock held(folder);
        char byte = held.Held() ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(byte, 1);
    EXPECT_TRUE(FolderLock(folder).TakenByAnother());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(FolderLock(folder).Held());
}

// A folder whose lock file cannot be made is not said to be taken: its writes fail on their own.
TEST_F(FilesTest, AFolderWithoutALockFileIsNotTakenByAnother) {
    FolderLock lock((dir / "missing").string());
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(lock.TakenByAnother());
}

// A copy that gave the folder up writes nothing more, not even what already waited.
TEST_F(FilesTest, DroppedWritesNeverReachTheDisk) {
    ASSERT_TRUE(WriteFileAtomic(path, "the other copy's save"));
    FileWriter writer(FileWriter::Mode::Background);
    Gate gate;
    writer.SetBeforeWrite([&](const std::string&) { gate.Wait(); });
    writer.Write(path + ".bak", "queued first");
    gate.AwaitArrival();
    writer.Write(path, "older");
    writer.DropWrites();
    writer.Write(path, "older still");
    gate.Open();
    writer.Flush();
    EXPECT_TRUE(writer.DropsWrites());
    EXPECT_FALSE(writer.Pending(path));
    EXPECT_EQ(*ReadFile(path), "the other copy's save");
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
