// The key-value preference store: integers by string key, read from memory, a missing key
// reading as its default. Writes reach the file in one atomic flush within about a second of a
// change, and at once on pause, focus loss and quit, so a counter written every frame does not
// rewrite the file every frame. The file is written by a FileWriter, off the frame when the
// writer has a thread, and a backup `<path>.bak` is written after it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class FileWriter;

class PreferenceStore {
public:
    // Kept in memory only (tests, and a platform without a data folder).
    PreferenceStore();
    // Backed by a file, written through `files` (not owned; it must outlive the store), or at
    // once without one. A corrupt or unreadable file is kept aside as `<path>.corrupt` (or
    // `.corrupt.2` …, never over an earlier copy) and the backup is read in its place;
    // without a good backup the store starts from defaults. A key the backup holds and the
    // file lacks (or holds as no integer) is taken from the backup, and the file is kept aside
    // too. What is not a regular file (a FIFO, a folder) is neither read nor kept.
    explicit PreferenceStore(std::string path, FileWriter* files = nullptr);
    ~PreferenceStore();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    void DeleteKey(const std::string& key);
    void DeleteAll();
    const std::map<std::string, int>& All() const { return values_; }

    // Hands the file to the writer now if anything changed since the last time; written before
    // it returns without a background writer, otherwise by the writer's Flush at the latest.
    // With nothing changed, a handed-over file that is not on disk yet is flushed.
    void Save();
    // Called once a frame with the game clock: flushes once a change is flushDelay old.
    void Tick(double now);
    // Changed since the last Save, or handed over and not yet on disk.
    bool Dirty() const;
    const std::string& Path() const { return path_; }
    static constexpr double kFlushDelaySeconds = 1.0;

    // The file's integers, or nothing when it is not a JSON object; members that are no 32-bit
    // integer go to `skipped` (name, text).
    static std::optional<std::map<std::string, int>> Parse(
        const std::string& text, std::vector<std::pair<std::string, std::string>>& skipped);

private:
    void Load();
    void MarkDirty();

    std::string path_;
    std::unique_ptr<FileWriter> ownedFiles_;
    FileWriter* files_ = nullptr;
    std::map<std::string, int> values_;
    bool dirty_ = false;
    bool dirtySinceKnown_ = false;
    double dirtySince_ = 0;
};

}  // namespace engine
