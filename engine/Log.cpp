// Log lines go to standard error unless a test has installed its own sink.
#include "Log.h"

#include <cstdio>

namespace engine {
namespace {
// Sends a line of any level through LogAt to the installed sink or, when that is empty, to
// standard error. The sink is a function-local static, built at first use, so logging during
// another file's static initialisation finds it ready.
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
}  // namespace

void LogAt(LogLevel level, std::string_view message) {
    if (auto& sink = Sink()) {
        sink(level, std::string(message));
        return;
    }
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

void Log(std::string_view message) { LogAt(LogLevel::Info, message); }
void LogWarning(std::string_view message) { LogAt(LogLevel::Warning, message); }
void LogError(std::string_view message) { LogAt(LogLevel::Error, message); }

LogSink SetLogSink(LogSink sink) {
    LogSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

}  // namespace engine
