// The preference file is a JSON object of integers; anything else is set aside, not trusted,
// and the backup beside it is read instead.
#include "Prefs.h"

#include <sys/stat.h>

#include <cstdint>
#include <limits>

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

std::optional<std::map<std::string, int>> PreferenceStore::Parse(const std::string& path,
                                                                 const std::string& text) {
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
            LogWarning("preferences: skipped '" + it.key() + "' in " + path +
                       ", not a 32-bit integer: " + v.dump());
    }
    return staged;
}

void PreferenceStore::Load() {
    // The main file, then its backup; a file that does not read is kept aside before anything
    // can write over it.
    for (const std::string& path : {path_, path_ + ".bak"}) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;
        auto text = ReadFile(path, 1u << 20);
        auto parsed = text ? Parse(path, *text) : std::nullopt;
        if (parsed) {
            values_ = std::move(*parsed);
            if (path != path_) {
                LogWarning("preferences: read from the backup " + path);
                MarkDirty();  // the main file is written again from it
            }
            return;
        }
        auto aside = KeepAside(path, "corrupt");
        LogError("preferences: " + path + " is unreadable or corrupt; " +
                 (aside ? "kept as " + *aside : std::string("no copy could be kept")));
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
