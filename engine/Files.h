// Whole-file reads and writes for the app's data folder. Files that hold a player's progress
// are replaced atomically: a temporary file beside it, flushed to disk, renamed over the old.
// FileWriter does that work off the frame: a frame hands it the text and goes on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace engine {

bool FileExists(const std::string& path);
// Something other than a regular file is under the name: a folder, a FIFO, a device, a link to
// nothing. It is never opened to be read, so a FIFO cannot stop the caller.
bool IsOtherThanFile(const std::string& path);
// The whole file, or nothing when it is missing, unreadable, not a regular file or larger than
// maxBytes. Never waits for a writer (a FIFO is refused at once).
std::optional<std::string> ReadFile(const std::string& path, std::size_t maxBytes = 64u << 20);
// Replaces the file with `data` so that a crash at any moment leaves either the old or the
// new content. The temporary file has a name of its own (process and count) and is created
// exclusively without following links, so two copies of the game never write into one
// temporary file and a planted link is never written through. Returns false when it could not
// be written; the old file stays. `error`, when given, receives the reason instead of the log.
bool WriteFileAtomic(const std::string& path, const std::string& data,
                     std::string* error = nullptr);
bool RemoveFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// Creates the folder and its parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path);
// Keeps a copy of a file that is about to be given up as `<path>.<tag>`, or `<path>.<tag>.2`,
// `.3` … when that name is taken: an earlier kept copy is never replaced. A file equal to a
// copy already kept is not kept twice: compared by size, then a piece at a time, so a large file
// is never held in memory whole. Returns the copy's name (an earlier one when equal), or nothing
// when no copy could be made; what is not a regular file is never kept.
std::optional<std::string> KeepAside(const std::string& path, const std::string& tag);
// Removes temporary files of atomic writes in the folder that a process no longer running left
// behind (killed half-way through a write). Another running copy's files stay.
void RemoveStaleTemporaries(const std::string& folder);

// An advisory lock on a folder (`flock` on a lock file in it), held while the object lives, so
// that two copies of the program never both write into one data folder. The system lets it go
// when the process ends, however it ends.
class FolderLock {
public:
    static constexpr const char* kFileName = "data.lock";
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Another process (or another lock in this one) holds the folder. False when the lock file
    // could not be opened at all (a folder that cannot be written): nothing is written there
    // either way.
    bool TakenByAnother() const { return taken_; }

private:
    int fd_ = -1;
    bool taken_ = false;
};

// Writes files atomically in the order given. In the background mode a thread of its own does
// the writing (the browser build, which has none, always writes at once); a newer text for a path
// replaces one still waiting. A write that fails stays waiting and is tried again about a second
// later and at every Flush, until a newer text or success. Failures are logged on the caller's
// thread (by Write, Flush and ReportFailures): a data folder that cannot be written (or made: a
// missing folder is made again) gives one line, and a file that cannot be replaced one line
// naming it, each once until a write there succeeds again.
class FileWriter {
public:
    enum class Mode { Now, Background };
    explicit FileWriter(Mode mode = Mode::Now);
    // Writes what is waiting before it ends.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Now: written before it returns. Background: queued; returns at once.
    void Write(const std::string& path, std::string data);
    // Returns once every queued text has been tried since the call began.
    void Flush();
    // True while a text for the path waits (queued, or failed and waiting to be tried again).
    bool Pending(const std::string& path) const;
    // Logs failures the thread met since the last call.
    void ReportFailures();
    Mode WriteMode() const { return mode_; }

    // From now on every write is dropped, and what still waits with it: the data folder belongs
    // to another copy, whose newer saves must not be overwritten with older ones.
    void DropWrites();
    bool DropsWrites() const;

    // Tests: runs before every write, on the writing thread.
    void SetBeforeWrite(std::function<void(const std::string& path)> hook);

private:
    struct Job {
        std::string path;
        // Shared with a write in progress, which must not copy a large text to drop the lock.
        std::shared_ptr<const std::string> data;
        std::uint64_t generation = 0;  // raised when a newer text replaces the data
        bool failed = false;
    };
    void Run();
    // Tries the job of that path once with the lock released.
    void WriteJob(std::unique_lock<std::mutex>& lock, const std::string& path);
    // Tries every job once, failed ones too.
    void Pass(std::unique_lock<std::mutex>& lock);

    Mode mode_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> jobs_;
    std::uint64_t generations_ = 0;
    std::uint64_t flushWanted_ = 0;  // the latest Flush's number
    std::uint64_t flushDone_ = 0;    // the latest Flush whose pass has ended
    bool stop_ = false;
    std::set<std::string> swept_;          // folders already cleared of stale temporaries
    std::vector<std::string> failures_;    // met on the thread, not yet logged
    std::atomic<bool> unreported_{false};  // failures_ is not empty: read every frame unlocked
    // Folders and files whose failure has been logged: silent until a write there succeeds.
    std::set<std::string> failing_;
    bool dropping_ = false;  // DropWrites was called
    std::function<void(const std::string&)> beforeWrite_;
    std::thread thread_;
};

}  // namespace engine
