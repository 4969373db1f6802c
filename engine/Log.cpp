// Log lines go to the run's log file and to the terminal unless a test has installed its own
// sink; in the browser the console is the terminal, at the line's own level.
#include "Log.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {

// Lines kept for the file while none is open yet; a run that never opens one keeps no more.
constexpr std::size_t kMaxEarlyLines = 200;

struct Route {
    std::recursive_mutex mutex;  // the audio thread may log; a sink may log again
    LogSink sink;
    bool verbose = false;
    std::FILE* terminal = nullptr;  // null: standard error
    std::FILE* file = nullptr;
    bool fileWanted = true;  // early lines are kept unless the file could not be made
    std::size_t fileBytes = 0;
    bool fileFull = false;
    std::vector<std::string> early;
};

Route& Routing() {
    static Route route;
    return route;
}

const char* Prefix(LogLevel level) {
    return level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
}

#ifdef __EMSCRIPTEN__
// The browser's console at the line's own level: the game's own lines are debug lines there.
// clang-format off
EM_JS(void, JsConsoleLine, (int level, const char* text), {
    var line = UTF8ToString(text);
    if (level == 2) console.error(line); else if (level == 1) console.warn(line); else console.debug(line);
});
// clang-format on
#endif

void ToTerminal(Route& r, LogLevel level, const std::string& line) {
#ifdef __EMSCRIPTEN__
    (void)r;
    JsConsoleLine(static_cast<int>(level), line.c_str());
#else
    std::FILE* out = r.terminal ? r.terminal : stderr;
    std::fprintf(out, "%s%s\n", Prefix(level), line.c_str());
    std::fflush(out);
#endif
}

void ToFile(Route& r, const std::string& line) {
    if (r.fileFull) return;
    if (r.fileBytes + line.size() + 1 > kMaxLogFileBytes) {
        std::fputs("(the log stops here: this run has logged too much)\n", r.file);
        r.fileFull = true;
    } else {
        std::fputs(line.c_str(), r.file);
        std::fputc('\n', r.file);
        r.fileBytes += line.size() + 1;
    }
    std::fflush(r.file);
}

}  // namespace

void LogAt(LogLevel level, std::string_view message) {
    Route& r = Routing();
    std::lock_guard lock(r.mutex);
    const std::string line(message);
    if (r.sink) {
        r.sink(level, line);
        return;
    }
    const std::string stamped = Prefix(level) + line;
    if (r.file)
        ToFile(r, stamped);
    else if (r.fileWanted && r.early.size() < kMaxEarlyLines)
        r.early.push_back(stamped);
    if (level != LogLevel::Info || r.verbose) ToTerminal(r, level, line);
}

void Log(std::string_view message) { LogAt(LogLevel::Info, message); }
void LogWarning(std::string_view message) { LogAt(LogLevel::Warning, message); }
void LogError(std::string_view message) { LogAt(LogLevel::Error, message); }

LogSink SetLogSink(LogSink sink) {
    Route& r = Routing();
    std::lock_guard lock(r.mutex);
    LogSink old = std::move(r.sink);
    r.sink = std::move(sink);
    return old;
}

void SetLogVerbose(bool verbose) {
    Route& r = Routing();
    std::lock_guard lock(r.mutex);
    r.verbose = verbose;
}

std::FILE* SetLogTerminal(std::FILE* terminal) {
    Route& r = Routing();
    std::lock_guard lock(r.mutex);
    std::FILE* old = r.terminal;
    r.terminal = terminal;
    return old;
}

bool OpenLogFile(const std::string& folder) {
    namespace fs = std::filesystem;
    Route& r = Routing();
    std::lock_guard lock(r.mutex);
    if (r.file) std::fclose(r.file);
    r.file = nullptr;
    r.fileBytes = 0;
    r.fileFull = false;
    const fs::path current = fs::path(folder) / kLogFileName;
    std::error_code ec;
    // The run before becomes the previous one; the one before that goes.
    if (fs::exists(current, ec)) fs::rename(current, fs::path(folder) / kPreviousLogFileName, ec);
    r.file = std::fopen(current.string().c_str(), "w");
    if (!r.file) {
        r.early.clear();
        r.fileWanted = false;
        ToTerminal(r, LogLevel::Warning, "cannot write the log file " + current.string());
        return false;
    }
    for (const std::string& line : r.early) ToFile(r, line);
    r.early.clear();
    return true;
}

void CloseLogFile() {
    Route& r = Routing();
    std::lock_guard lock(r.mutex);
    if (r.file) std::fclose(r.file);
    r.file = nullptr;
    r.fileWanted = true;
    r.early.clear();
}

}  // namespace engine
