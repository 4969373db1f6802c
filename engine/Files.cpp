// POSIX file helpers; the atomic write is what keeps a saved game whole through a crash, and
// the writer thread is what keeps it off the frame.
#include "Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> ReadFile(const std::string& path, std::size_t maxBytes) {
    // Without blocking: a FIFO under the name would otherwise wait for a writer for ever. It
    // makes no difference to a regular file, the only kind read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    // Read straight into a text of the file's size (fonts and caches are megabytes), one
    // byte more to see a file that grew meanwhile; the rest in pieces as before.
    std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == data.size()) data.resize(data.size() + 65536);
        ssize_t n = ::read(fd, data.data() + size, data.size() - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
        if (size > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    data.resize(size);
    return data;
}

namespace {

// Between the target's name and the writer's process id and count.
constexpr const char* kTemporaryMark = ".tmp-";

bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

void SyncFolderOf(const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
}  // namespace

namespace {

// The write as WriteFileAtomic makes it; `replacing` tells a failure of the last step alone
// (the name is taken by what cannot be replaced, a folder say) from one of the folder itself.
bool WriteAtomic(const std::string& path, const std::string& data, std::string* error,
                 bool* replacing) {
    auto fail = [&](const std::string& what, int err) {
        std::string reason = what + ": " + std::strerror(err);
        if (error)
            *error = reason;
        else
            LogError(reason);
        return false;
    };
    // Unique per process and write: two copies of the game on one folder, or two writes in
    // flight, never share a temporary file.
    static std::atomic<std::uint64_t> counter{0};
    std::string tmp = path + kTemporaryMark + std::to_string(::getpid()) + "-" +
                      std::to_string(counter.fetch_add(1) + 1);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot write " + tmp, errno);
    bool ok = WriteAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail("cannot write " + tmp, err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        if (replacing) *replacing = true;
        ::unlink(tmp.c_str());
        return fail("cannot replace " + path, err);
    }
    SyncFolderOf(path);
    return true;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* error) {
    return WriteAtomic(path, data, error, nullptr);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool MakeDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

namespace {

constexpr std::size_t kChunkBytes = 64u << 10;

// A regular file opened for reading without blocking, or -1.
int OpenRegular(const std::string& path, struct stat& st) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Up to n bytes, fewer only at the end of the file; -1 on an error.
ssize_t ReadUpTo(int fd, char* p, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

// Equal content, read a piece at a time: a large file is never held whole to be compared.
bool SameBytes(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    int fa = OpenRegular(a, sa);
    if (fa < 0) return false;
    int fb = OpenRegular(b, sb);
    if (fb < 0) {
        ::close(fa);
        return false;
    }
    bool same = sa.st_size == sb.st_size;
    if (same && !(sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)) {
        std::vector<char> pa(kChunkBytes), pb(kChunkBytes);
        for (;;) {
            ssize_t na = ReadUpTo(fa, pa.data(), pa.size());
            ssize_t nb = ReadUpTo(fb, pb.data(), pb.size());
            if (na < 0 || na != nb ||
                std::memcmp(pa.data(), pb.data(), static_cast<std::size_t>(na)) != 0) {
                same = false;
                break;
            }
            if (na == 0) break;
        }
    }
    ::close(fa);
    ::close(fb);
    return same;
}

// Copies a piece at a time into a new file that must not exist yet. errno tells EEXIST.
bool CopyToNew(const std::string& from, const std::string& to) {
    struct stat st {};
    int in = OpenRegular(from, st);
    if (in < 0) return false;
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        int err = errno;
        ::close(in);
        errno = err;
        return false;
    }
    std::vector<char> piece(kChunkBytes);
    bool ok = true;
    for (;;) {
        ssize_t n = ReadUpTo(in, piece.data(), piece.size());
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!WriteAll(out, piece.data(), static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        ::unlink(to.c_str());
        errno = EIO;
    }
    return ok;
}

}  // namespace

bool IsOtherThanFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && !FileExists(path);
}

std::optional<std::string> KeepAside(const std::string& path, const std::string& tag) {
    // Kept copies are few: a file rejected at every start is kept once (equal copies are not
    // kept twice); past this many the oldest copies are what matters.
    constexpr int kMostCopies = 50;
    struct stat st {};
    // A FIFO, a device or a folder cannot be read back: nothing is kept of it.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    for (int n = 1; n <= kMostCopies; ++n) {
        std::string name = path + "." + tag + (n == 1 ? "" : "." + std::to_string(n));
        struct stat kept {};
        if (::lstat(name.c_str(), &kept) == 0) {
            if (S_ISREG(kept.st_mode) && SameBytes(path, name)) return name;
            continue;
        }
        // A second name for the same bytes: nothing is copied, and an existing name is refused.
        if (::link(path.c_str(), name.c_str()) == 0) {
            SyncFolderOf(name);
            return name;
        }
        if (errno == EEXIST) continue;
        // A folder without hard links: copy, still never over an existing name.
        if (CopyToNew(path, name)) {
            SyncFolderOf(name);
            return name;
        }
        if (errno == EEXIST) continue;
        return std::nullopt;
    }
    return std::nullopt;
}

void RemoveStaleTemporaries(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        std::size_t mark = name.rfind(kTemporaryMark);
        if (mark == std::string::npos) continue;
        std::string rest = name.substr(mark + std::strlen(kTemporaryMark));
        std::size_t dash = rest.find('-');
        if (dash == std::string::npos || dash == 0) continue;
        long pid = 0;
        auto [end, err] = std::from_chars(rest.data(), rest.data() + dash, pid);
        if (err != std::errc() || end != rest.data() + dash || pid <= 0) continue;
        // A live process may be writing it (a second copy of the game): left alone.
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        std::filesystem::remove(entry.path(), ec);
    }
}

// --- FileWriter ---

FileWriter::FileWriter(Mode mode) : mode_(mode) {
#ifdef __EMSCRIPTEN__
    // The browser build has no threads to start: writing at once is its normal way, not a
    // fault to warn about at every start. The page copies each renamed file to its storage.
    mode_ = Mode::Now;
#endif
    if (mode_ != Mode::Background) return;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error& e) {
        // A platform that refuses the thread writes at once.
        LogWarning(std::string("files are written on the frame: no writer thread (") + e.what() +
                   ")");
        mode_ = Mode::Now;
    }
}

FileWriter::~FileWriter() {
    if (mode_ == Mode::Background) {
        Flush();
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    ReportFailures();
}

void FileWriter::SetBeforeWrite(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(mutex_);
    beforeWrite_ = std::move(hook);
}

FolderLock::FolderLock(const std::string& folder) {
    const std::string path = folder + "/" + kFileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
#ifdef __EMSCRIPTEN__
        // Every tab has a folder of its own in memory, so flock always succeeds; the page
        // asked the browser which tab holds the saves before the game started.
        if (EM_ASM_INT({ return Module.vexalonTabHoldsSaves == false ? 1 : 0; })) {
            taken_ = true;
            ::close(fd);
            return;
        }
#endif
        fd_ = fd;
        return;
    }
    taken_ = errno == EWOULDBLOCK;
    ::close(fd);
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

void FileWriter::Write(const std::string& path, std::string data) {
    {
        std::unique_lock lock(mutex_);
        if (dropping_) return;
        auto it =
            std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.path == path; });
        if (it == jobs_.end()) {
            jobs_.push_back(Job{path, std::make_shared<const std::string>(std::move(data)),
                                ++generations_, false});
        } else {
            it->data = std::make_shared<const std::string>(std::move(data));
            it->generation = ++generations_;
            it->failed = false;
        }
        if (mode_ == Mode::Now) WriteJob(lock, path);
    }
    if (mode_ == Mode::Background) wake_.notify_all();
    ReportFailures();
}

void FileWriter::Flush() {
    {
        std::unique_lock lock(mutex_);
        if (mode_ == Mode::Now) {
            Pass(lock);
        } else {
            std::uint64_t mine = ++flushWanted_;
            wake_.notify_all();
            done_.wait(lock, [&] { return flushDone_ >= mine; });
        }
    }
    ReportFailures();
}

void FileWriter::DropWrites() {
    std::lock_guard lock(mutex_);
    dropping_ = true;
    // A write already under way ends as it is; nothing after it starts.
    jobs_.clear();
    done_.notify_all();
}

bool FileWriter::DropsWrites() const {
    std::lock_guard lock(mutex_);
    return dropping_;
}

bool FileWriter::Pending(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.path == path; });
}

void FileWriter::ReportFailures() {
    if (!unreported_.load(std::memory_order_acquire)) return;
    std::vector<std::string> lines;
    {
        std::lock_guard lock(mutex_);
        lines.swap(failures_);
        unreported_.store(false, std::memory_order_release);
    }
    for (const std::string& line : lines) LogError(line);
}

void FileWriter::WriteJob(std::unique_lock<std::mutex>& lock, const std::string& path) {
    auto find = [&] {
        return std::find_if(jobs_.begin(), jobs_.end(),
                            [&](const Job& j) { return j.path == path; });
    };
    auto it = find();
    if (it == jobs_.end()) return;
    const std::shared_ptr<const std::string> data = it->data;
    const std::uint64_t generation = it->generation;
    std::string folder = std::filesystem::path(path).parent_path().string();
    const bool sweep = swept_.insert(folder).second;
    auto hook = beforeWrite_;
    lock.unlock();
    if (sweep && !folder.empty()) RemoveStaleTemporaries(folder);
    if (hook) hook(path);
    std::string error;
    bool replacing = false;
    bool ok = WriteAtomic(path, *data, &error, &replacing);
    std::error_code ec;
    if (!ok && !replacing && !folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        // The folder is gone or was never made (its parent read-only, its name a file's).
        std::filesystem::create_directories(folder, ec);
        if (std::filesystem::is_directory(folder, ec))
            ok = WriteAtomic(path, *data, &error, &replacing);
        else
            error = "cannot create the folder " + folder + ": " +
                    (ec ? ec.message() : std::string("its name is taken by a file"));
    }
    lock.lock();
    it = find();
    const std::string where = folder.empty() ? std::string(".") : folder;
    if (ok) {
        failing_.erase(path);
        failing_.erase(where);
        // A newer text that came while this one was written still waits.
        if (it != jobs_.end() && it->generation == generation) jobs_.erase(it);
    } else {
        // One line for a folder that cannot be written, one for a file that cannot be
        // replaced, each until a write there succeeds again.
        if (replacing) {
            if (failing_.insert(path).second)
                failures_.push_back(error + "; tried again at the next save");
        } else if (failing_.insert(where).second) {
            failures_.push_back(error + "; progress is not kept until " + where +
                                " can be written again");
        }
        unreported_.store(!failures_.empty(), std::memory_order_release);
        if (it != jobs_.end() && it->generation == generation) it->failed = true;
    }
}

void FileWriter::Pass(std::unique_lock<std::mutex>& lock) {
    std::vector<std::string> paths;
    for (const Job& j : jobs_) paths.push_back(j.path);
    for (const std::string& p : paths) WriteJob(lock, p);
}

void FileWriter::Run() {
    using namespace std::chrono_literals;
    std::unique_lock lock(mutex_);
    auto lastRetry = std::chrono::steady_clock::now();
    for (;;) {
        if (flushWanted_ > flushDone_) {
            std::uint64_t wanted = flushWanted_;
            Pass(lock);
            flushDone_ = wanted;
            done_.notify_all();
            continue;
        }
        auto fresh =
            std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.failed; });
        if (fresh != jobs_.end()) {
            const std::string path = fresh->path;  // the job may change once unlocked
            WriteJob(lock, path);
            continue;
        }
        if (stop_) return;
        const bool anyFailed = !jobs_.empty();
        if (anyFailed && std::chrono::steady_clock::now() - lastRetry >= 1s) {
            lastRetry = std::chrono::steady_clock::now();
            Pass(lock);
            continue;
        }
        if (anyFailed)
            wake_.wait_for(lock, 1s);
        else
            wake_.wait(lock);
    }
}

}  // namespace engine
