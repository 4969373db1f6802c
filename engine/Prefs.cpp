// The preference file is a JSON object of integers; anything else is set aside, not trusted.
#include "Prefs.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "Files.h"
#include "Log.h"

namespace engine {

PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) { Load(); }

void PreferenceStore::Load() {
    if (!FileExists(path_)) return;
    auto text = ReadFile(path_, 1u << 20);
    std::map<std::string, int> staged;
    bool ok = text.has_value();
    if (ok) {
        auto json = nlohmann::json::parse(*text, nullptr, false);
        ok = json.is_object();
        if (ok) {
            for (auto it = json.begin(); it != json.end(); ++it) {
                const auto& v = it.value();
                if (v.is_number_integer() &&
                    v.get<long long>() >= std::numeric_limits<int>::min() &&
                    v.get<long long>() <= std::numeric_limits<int>::max()) {
                    staged[it.key()] = static_cast<int>(v.get<long long>());
                } else {
                    LogWarning("preferences: skipped '" + it.key() + "', not a 32-bit integer");
                }
            }
        }
    }
    if (!ok) {
        std::string aside = path_ + ".corrupt";
        RenameFile(path_, aside);
        LogError("preferences: " + path_ + " is unreadable or corrupt; kept as " + aside +
                 ", using defaults");
        return;
    }
    values_ = std::move(staged);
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
    lastTick_ = now;
    if (!dirty_) return;
    if (!dirtySinceKnown_) {
        dirtySince_ = now;
        dirtySinceKnown_ = true;
    }
    if (now - dirtySince_ >= kFlushDelaySeconds) Save();
}

void PreferenceStore::Save() {
    if (!dirty_) return;
    if (path_.empty()) {
        dirty_ = false;
        return;
    }
    nlohmann::json json = nlohmann::json::object();
    for (auto& [k, v] : values_) json[k] = v;
    // A failed write keeps the store dirty and tries again a second later.
    if (WriteFileAtomic(path_, json.dump(1)))
        dirty_ = false;
    else
        dirtySince_ = lastTick_;
}

}  // namespace engine
