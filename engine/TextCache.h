// Text pictures and text widths kept in one file of the data folder between starts, so that a
// start shows the words of its first frame without opening a font. Each entry is found by
// its recipe (the text and everything it is drawn with); the whole file belongs to one set of
// fonts and text libraries (the key: a hash of the font files and the libraries' versions),
// so other fonts never show a picture made with these. The file may be deleted at any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <unordered_map>

#include "Texture.h"

namespace engine {

class FileWriter;

// A 64-bit hash of bytes, for keys made of file contents.
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed = 0);

class TextCache {
public:
    // Reads the file whole once, at most kMaxBytes. An empty path keeps nothing. A file of
    // another key, or one cut short or damaged anywhere, is dropped whole with one line in
    // the log, and everything is made again. Without a file at `path` it reads `shipped`
    // when there is one (made at build time by a first start, checked alike); it still
    // writes to `path` only.
    TextCache(std::string path, std::string key, std::string shipped = {});
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    static constexpr std::size_t kMaxBytes = 16u << 20;

    bool Enabled() const { return !path_.empty(); }

    // What the file holds for the recipe, if anything.
    std::optional<PixelBuffer> Picture(const std::string& recipe);
    std::optional<int> Width(const std::string& recipe);
    // The picture's width and height without reading it; kept at the next save as if read.
    std::optional<std::pair<int, int>> PictureSize(const std::string& recipe);
    // Entries made now; they are written by the next Save while the cache still takes them.
    void KeepPicture(const std::string& recipe, const PixelBuffer& pixels);
    void KeepWidth(const std::string& recipe, int width);

    // When anything was made (or the file was unusable), hands the file to the writer with
    // every entry used or made since it was read, and takes no new entries after that: what
    // is kept is what one start needs, not every number a long game showed.
    void Save(FileWriter& files);
    bool Taking() const { return taking_; }

    int Hits() const { return hits_; }
    int Made() const { return made_; }

private:
    enum class Kind : std::uint8_t { Width = 0, OneColour = 1, Rgba = 2 };
    struct Entry {
        Kind kind = Kind::Width;
        int width = 0, height = 0;
        std::size_t offset = 0;  // the entry's data within data_ (or fresh_)
        bool fresh = false;      // made by this start, in fresh_
        bool used = false;
    };
    void Load();
    const Entry* Find(const std::string& recipe, bool picture);
    std::string_view Bytes(const Entry& e) const;

    std::string path_;
    std::string readFrom_;  // path_, or the shipped file when the data folder has none
    std::string key_;
    std::string data_;   // the file as read
    std::string fresh_;  // data of the entries made by this start
    std::unordered_map<std::string, Entry> entries_;
    int hits_ = 0;
    int made_ = 0;
    bool taking_ = true;
    bool unsaved_ = false;
};

}  // namespace engine
