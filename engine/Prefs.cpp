// The preference file is a JSON object of integers; anything else is set aside, not trusted,
// and the backup beside it is read instead.
#include "Prefs.h"

#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Files.h"
#include "Log.h"

namespace engine {

PreferenceStore::PreferenceStore(std::string path, FileWriter* files)
    : path_(std::move(path)), files_(files) {
    if (!files_) {
        ownedFiles_ = std::make_unique<FileWriter>(FileWriter::Mode::Now);
        files_ = ownedFiles_.get();
    }
    if (!path_.empty()) Load();
}

PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() = default;

std::optional<std::map<std::string, int>> PreferenceStore::Parse(
    const std::string& text, std::vector<std::pair<std::string, std::string>>& skipped) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    std::map<std::string, int> staged;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const auto& v = it.value();
        // Read as the integer it is: an unsigned 10^19 is not a negative number.
        std::optional<int> n;
        if (v.is_number_unsigned()) {
            if (v.get<std::uint64_t>() <=
                static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                n = static_cast<int>(v.get<std::uint64_t>());
        } else if (v.is_number_integer()) {
            auto w = v.get<std::int64_t>();
            if (w >= std::numeric_limits<int>::min() && w <= std::numeric_limits<int>::max())
                n = static_cast<int>(w);
        }
        if (n)
            staged[it.key()] = *n;
        else
            skipped.emplace_back(it.key(), v.dump());
    }
    return staged;
}

void PreferenceStore::Load() {
    // The main file, then its backup. The store writes both with the same text, so a key the
    // backup holds and the file lacks was lost from the file (a name changed by a byte, a line
    // cut out): it is taken from the backup, and the file is kept aside before anything can
    // write over it.
    const std::string backup = path_ + ".bak";
    enum class Got { Missing, Unusable, Read };
    struct File {
        Got got = Got::Missing;
        std::map<std::string, int> values;
        std::vector<std::pair<std::string, std::string>> skipped;
    };
    auto keepAside = [](const std::string& file, const char* why) {
        auto aside = KeepAside(file, "corrupt");
        LogError("preferences: " + file + why +
                 (aside ? "kept as " + *aside : std::string("no copy could be kept")));
    };
    auto read = [&](const std::string& file, bool quiet) {
        File out;
        if (IsOtherThanFile(file)) {
            // A FIFO would hold the start for ever, a folder cannot be read: neither is kept.
            if (!quiet) LogError("preferences: " + file + " is not a regular file; not read");
            out.got = Got::Unusable;
            return out;
        }
        if (!FileExists(file)) return out;
        auto text = ReadFile(file, 1u << 20);
        auto parsed = text ? Parse(*text, out.skipped) : std::nullopt;
        if (!parsed) {
            if (!quiet) keepAside(file, " is unreadable or corrupt; ");
            out.got = Got::Unusable;
            return out;
        }
        out.values = std::move(*parsed);
        out.got = Got::Read;
        return out;
    };

    File main = read(path_, false);
    if (main.got != Got::Read) {
        File spare = read(backup, false);
        for (const auto& [key, value] : spare.skipped)
            LogWarning("preferences: skipped '" + key + "' in " + backup +
                       ", not a 32-bit integer: " + value);
        if (spare.got != Got::Read) return;
        values_ = std::move(spare.values);
        LogWarning("preferences: read from the backup " + backup);
        MarkDirty();  // the main file is written again from it
        return;
    }
    // A backup that does not read has nothing to add to a file that does.
    File spare = read(backup, true);
    bool fromBackup = false;
    for (const auto& [key, value] : main.skipped) {
        auto kept = spare.values.find(key);
        std::string line =
            "preferences: skipped '" + key + "' in " + path_ + ", not a 32-bit integer: " + value;
        if (kept != spare.values.end()) {
            line += "; taken from the backup " + backup;
            main.values[key] = kept->second;
            fromBackup = true;
        }
        LogWarning(line);
    }
    for (const auto& [key, value] : spare.values) {
        if (main.values.count(key)) continue;
        LogWarning("preferences: '" + key + "' is missing from " + path_ +
                   "; taken from the backup " + backup);
        main.values[key] = value;
        fromBackup = true;
    }
    values_ = std::move(main.values);
    if (fromBackup) {
        keepAside(path_, " did not read whole; ");
        MarkDirty();
    }
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_[key] = value;
    MarkDirty();
}

void PreferenceStore::DeleteKey(const std::string& key) {
    if (values_.erase(key)) MarkDirty();
}

void PreferenceStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    MarkDirty();
}

void PreferenceStore::MarkDirty() {
    if (!dirty_) {
        dirty_ = true;
        dirtySinceKnown_ = false;  // the next Tick starts the clock
    }
}

void PreferenceStore::Tick(double now) {
    if (!dirty_) return;
    if (!dirtySinceKnown_) {
        dirtySince_ = now;
        dirtySinceKnown_ = true;
    }
    if (now - dirtySince_ >= kFlushDelaySeconds) Save();
}

bool PreferenceStore::Dirty() const {
    return dirty_ ||
           (!path_.empty() && (files_->Pending(path_) || files_->Pending(path_ + ".bak")));
}

void PreferenceStore::Save() {
    if (path_.empty()) {
        dirty_ = false;
        return;
    }
    if (!dirty_) {
        // Handed over earlier and not written yet (a write that failed): try it again now.
        if (Dirty()) files_->Flush();
        return;
    }
    dirty_ = false;
    nlohmann::json json = nlohmann::json::object();
    for (auto& [k, v] : values_) json[k] = v;
    std::string text = json.dump(1);
    // A write that fails stays with the writer, which tries it again.
    files_->Write(path_, text);
    files_->Write(path_ + ".bak", std::move(text));
}

}  // namespace engine
