// Where the log's lines end up: the run's file holds them all, the terminal only warnings and
// errors unless asked for more, and the file keeps the two last runs.
#include "engine/Log.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace engine;

// Reads what the log writes to the terminal, and closes the log file afterwards so the next
// test starts as a fresh run.
class LogRouting : public ::testing::Test {
protected:
    void SetUp() override {
        terminal_ = std::tmpfile();
        ASSERT_NE(terminal_, nullptr);
        // The setters hand back what was in place, so TearDown can restore it for the tests that
        // follow.
        previousTerminal_ = SetLogTerminal(terminal_);
        // With no sink set, lines take the route to the terminal and the file, which is what most
        // of these tests read.
        previousSink_ = SetLogSink({});
        CloseLogFile();  // what earlier tests logged is no part of this run
    }
    void TearDown() override {
        CloseLogFile();
        SetLogVerbose(false);
        // The old terminal goes back before the temporary stream is closed, so the log never holds
        // a closed stream.
        SetLogTerminal(previousTerminal_);
        SetLogSink(std::move(previousSink_));
        std::fclose(terminal_);
    }
    // Returns everything written since SetUp, not just what is new. Reading runs to the end of the
    // stream, which leaves the position there, so the next logged line is appended and not written
    // over earlier text.
    std::string Terminal() {
        std::fflush(terminal_);
        std::rewind(terminal_);
        std::string text;
        // An int, since a char could not tell EOF from a byte of the text.
        for (int c; (c = std::fgetc(terminal_)) != EOF;) text += static_cast<char>(c);
        return text;
    }
    static void LogOneOfEach() {
        Log("ShowSettings");
        LogWarning("the shop is closed");
        LogError("the save is damaged");
    }

    TempFolder folder_{"vexalon-log"};

private:
    std::FILE* terminal_ = nullptr;
    std::FILE* previousTerminal_ = nullptr;
    LogSink previousSink_;
};

TEST_F(LogRouting, TheTerminalShowsTheGamesOwnLinesOnlyWhenVerbose) {
    struct Case {
        bool verbose;
        const char* expected;
    };
    const Case cases[] = {
        {false, "warning: the shop is closed\nerror: the save is damaged\n"},
        {true, "ShowSettings\nwarning: the shop is closed\nerror: the save is damaged\n"},
    };
    for (const Case& c : cases) {
        SetLogVerbose(c.verbose);
        // The stream keeps the lines of the case before, so only the text past this length is
        // compared.
        const std::string before = Terminal();
        LogOneOfEach();
        EXPECT_EQ(Terminal().substr(before.size()), c.expected) << "verbose " << c.verbose;
    }
}

TEST_F(LogRouting, TheFileHoldsEveryLineIncludingThoseBeforeItOpened) {
    // Logged while no file is open: it must come first in the file, and stay off the terminal as
    // verbose is off.
    Log("初始化sdk");
    ASSERT_TRUE(OpenLogFile(folder_.Path().string()));
    LogOneOfEach();
    EXPECT_EQ(FileBytes(folder_.Path() / kLogFileName),
              "初始化sdk\nShowSettings\nwarning: the shop is closed\nerror: the save is damaged\n");
    EXPECT_EQ(Terminal(), "warning: the shop is closed\nerror: the save is damaged\n");
}

TEST_F(LogRouting, TheFileKeepsTheLastTwoRuns) {
    for (const char* run : {"first run", "second run", "third run"}) {
        // Opening again without a close starts a new run: the third opening moves "second run" to
        // the previous file and drops "first run".
        ASSERT_TRUE(OpenLogFile(folder_.Path().string()));
        Log(run);
    }
    CloseLogFile();
    EXPECT_EQ(FileBytes(folder_.Path() / kLogFileName), "third run\n");
    EXPECT_EQ(FileBytes(folder_.Path() / kPreviousLogFileName), "second run\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        ++files;
    EXPECT_EQ(files, 2u);
}

TEST_F(LogRouting, ARunThatLogsTooMuchStopsItsFileAtTheCap) {
    ASSERT_TRUE(OpenLogFile(folder_.Path().string()));
    const std::string line(1000, 'x');
    // Counts only the 1000 characters of each line, so at least twice the cap is offered.
    for (std::size_t written = 0; written < 2 * kMaxLogFileBytes; written += line.size()) Log(line);
    const std::string file = FileBytes(folder_.Path() / kLogFileName);
    // The 100 bytes over the cap leave room for the notice looked for below.
    EXPECT_LE(file.size(), kMaxLogFileBytes + 100);
    EXPECT_NE(file.find("logged too much"), std::string::npos);
}

TEST_F(LogRouting, AFolderThatCannotBeWrittenWarnsOnTheTerminal) {
    EXPECT_FALSE(OpenLogFile((folder_.Path() / "missing" / "deeper").string()));
    Log("ShowSettings");
    EXPECT_NE(Terminal().find("warning: cannot write the log file"), std::string::npos);
    EXPECT_EQ(Terminal().find("ShowSettings"), std::string::npos);
}

TEST_F(LogRouting, ASinkGetsEveryLineAndNothingReachesTheTerminal) {
    std::vector<std::pair<LogLevel, std::string>> lines;
    SetLogSink([&](LogLevel level, const std::string& line) { lines.emplace_back(level, line); });
    LogOneOfEach();
    // The sink refers to the local vector, so it is removed before that goes out of scope.
    SetLogSink({});
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.front(), (std::pair<LogLevel, std::string>{LogLevel::Info, "ShowSettings"}));
    EXPECT_EQ(Terminal(), "");
}

}  // namespace
