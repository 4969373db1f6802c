// The platform log. The game's own lines (Info) go to this run's log file and, when asked for,
// to the terminal; the terminal always shows warnings and errors. Tests may read the lines
// through a sink of their own.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void LogAt(LogLevel level, std::string_view message);

// Replaces where log lines go; an empty sink restores the usual routing. Returns the previous
// sink.
using LogSink = std::function<void(LogLevel, const std::string&)>;
LogSink SetLogSink(LogSink sink);

// The terminal shows Info lines too (--verbose).
void SetLogVerbose(bool verbose);

// Where terminal lines are written (standard error unless replaced); returns the previous.
std::FILE* SetLogTerminal(std::FILE* terminal);

// The log file of this run in `folder`, with the previous run's kept beside it: the two last
// runs, no more. Lines logged before it opened are written first. False if it cannot be made;
// the terminal still gets its lines.
inline constexpr const char* kLogFileName = "vexalon.log";
inline constexpr const char* kPreviousLogFileName = "vexalon.previous.log";
// A run that logs more than this stops writing to its file, with a last line that says so.
inline constexpr std::size_t kMaxLogFileBytes = 512 * 1024;
bool OpenLogFile(const std::string& folder);
// Closes the file; lines from now on wait for the next one, as at the start of a run.
void CloseLogFile();

}  // namespace engine
