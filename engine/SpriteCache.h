// Pictures drawn by our own code, kept in one file of the data folder between starts, so that
// a start reads them instead of drawing them again. Each picture is found by its recipe (a
// text naming what it is and every number it is drawn from); the whole file belongs to one
// build of the drawing code (a hash made at build time), so changed code never shows a
// picture drawn by the old one. The file may be deleted at any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Texture.h"

namespace engine {

class FileWriter;

class SpriteCache {
public:
    // Reads the file's index at once (a picture's pixels only when it is asked for, so a start
    // holds no more of the file than it shows), at most kMaxBytes. An empty path keeps
    // nothing: every picture is drawn and nothing is written (the browser, tests). A file of
    // another build is dropped; one cut short or damaged keeps the pictures before the
    // damage, with one line in the log. Without a file at `path` the pictures are read from
    // `shipped` when there is one (made at build time by a first start, and checked as the
    // data folder's file is); what is drawn anew is still written to `path` only.
    SpriteCache(std::string path, std::string codeHash, std::string shipped = {});
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;
    ~SpriteCache();

    static constexpr std::size_t kMaxBytes = 32u << 20;

    // The picture of that recipe: from the file when it holds it whole, otherwise drawn now.
    PixelBuffer Get(const std::string& recipe, const std::function<PixelBuffer()>& draw);
    // A texture of that size whose picture is read or drawn as Get does, the first time its
    // pixels are needed; when drawn, the next Save writes it from the texture itself (if the
    // texture still lives then).
    static std::shared_ptr<Texture> Lazy(const std::shared_ptr<SpriteCache>& cache,
                                         std::string recipe, int width, int height,
                                         std::function<PixelBuffer()> draw, std::string name);
    // When anything was drawn, hands the whole file to the writer (atomic, and off the frame
    // in its background mode), so that the next start reads every picture of this one.
    void Save(FileWriter& files);

    bool Enabled() const { return !path_.empty(); }
    int Hits() const { return hits_; }
    int Drawn() const { return drawn_; }

private:
    // A picture within file_: its pixels start at `offset`.
    struct Stored {
        std::size_t record = 0, recordSize = 0;  // the whole entry, for writing it again
        std::size_t offset = 0;
        int width = 0, height = 0;
        std::size_t stored = 0;  // bytes from `offset`
        bool twoShades = false;  // two colours and the alpha plane, not all four channels
        std::uint64_t checksum = 0;
        bool checked = false;  // the checksum is compared on first use only
    };
    void Load();
    // From the file, or drawn; true in `drawn` when drawn and new to this start.
    PixelBuffer Fetch(const std::string& recipe, const std::function<PixelBuffer()>& draw,
                      bool& drawn);
    // Bytes of the file at `offset`; false when they are not all there.
    bool ReadAt(std::size_t offset, void* into, std::size_t size) const;

    std::string path_;
    std::string readFrom_;  // path_, or the shipped file when the data folder has none
    std::string codeHash_;
    int fd_ = -1;  // the file as opened: a newer one written meanwhile leaves it as it was
    std::size_t fileSize_ = 0;
    std::unordered_map<std::string, Stored> stored_;
    std::string fresh_;  // entries drawn by Get in this start, encoded
    std::unordered_set<std::string> freshRecipes_;
    // Lazy textures drawn in this start, in the order drawn, to be encoded at Save.
    std::vector<std::pair<std::string, std::weak_ptr<const Texture>>> drawnLazy_;
    int hits_ = 0;
    int drawn_ = 0;
    bool unsaved_ = false;  // drawn or found damaged since the last Save
};

// A sprite of that name made on first use (SpriteCache::Lazy), its recipe the name and the
// numbers it is drawn from.
std::shared_ptr<Sprite> LazySprite(const std::shared_ptr<SpriteCache>& cache,
                                   const std::string& name, const std::string& numbers, int width,
                                   int height, std::function<PixelBuffer()> draw);

}  // namespace engine
