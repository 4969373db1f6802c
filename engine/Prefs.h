// The key-value preference store: integers by string key, read from memory, a missing key
// reading as its default. Writes reach the file in one atomic flush within about a second of a
// change, and at once on pause, focus loss and quit, so a counter written every frame does not
// rewrite the file every frame.
#pragma once

#include <map>
#include <string>

namespace engine {

class PreferenceStore {
public:
    // Kept in memory only (tests, and a platform without a data folder).
    PreferenceStore() = default;
    // Backed by a file; a corrupt or unreadable file gives defaults and is kept aside as
    // `<path>.corrupt`.
    explicit PreferenceStore(std::string path);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    void DeleteKey(const std::string& key);
    void DeleteAll();
    const std::map<std::string, int>& All() const { return values_; }

    // Writes the file now if anything changed since the last write.
    void Save();
    // Called once a frame with the game clock: flushes once a change is flushDelay old.
    void Tick(double now);
    bool Dirty() const { return dirty_; }
    const std::string& Path() const { return path_; }
    static constexpr double kFlushDelaySeconds = 1.0;

private:
    void Load();
    void MarkDirty();

    std::string path_;
    std::map<std::string, int> values_;
    bool dirty_ = false;
    bool dirtySinceKnown_ = false;
    double dirtySince_ = 0;
    double lastTick_ = 0;
};

}  // namespace engine
