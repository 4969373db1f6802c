// A world drawn by the headless SDL back-end, with helpers to build small scenes and read
// the pixels they produce.
#pragma once

#include "engine/Platform.h"
#include "engine/SceneRenderer.h"
#include "engine/Texture.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/sdl/SdlRenderBackend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace render_test {

using namespace engine;

// Plain ints, so that PixelAt can return -1 in each channel, a value no stored byte has.
struct Rgba {
    int r, g, b, a;
};

inline Rgba PixelAt(const PixelBuffer& p, int x, int y) {
    // The bounds are checked before At is called. The recorded failure is what fails the test, not
    // the -1 channels: against black, -1 lies within Near's default tolerance of 3.
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside " << p.width << " x "
                      << p.height;
        return {-1, -1, -1, -1};
    }
    const std::uint8_t* px = p.At(x, y);
    return {px[0], px[1], px[2], px[3]};
}

// The colour as 8-bit channels, as the back-end writes it.
inline Rgba Bytes(Color c) {
    // Adding 0.5 before the cast rounds to the nearest byte: 0.5 gives 128 and 1 gives 255.
    // Nothing is clamped, so the channels are expected within 0 to 1.
    auto b = [](float v) { return static_cast<int>(v * 255 + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Colour channels within `tolerance` of the expected ones (alpha not compared).
inline ::testing::AssertionResult Near(const Rgba& actual, const Rgba& expected,
                                       int tolerance = 3) {
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), expected ("
           << expected.r << ", " << expected.g << ", " << expected.b << ") within " << tolerance;
}

// A macro, so that a failure is reported at the test's own line. `pixels` is evaluated once, so
// passing scene.Frame() draws a single frame; x and y are evaluated again for the message when the
// check fails.
#define EXPECT_PIXEL(pixels, x, y, color) \
    EXPECT_TRUE(Near(PixelAt(pixels, x, y), Bytes(color))) << "at (" << (x) << ", " << (y) << ")"

inline constexpr Color kRed{1, 0, 0};
inline constexpr Color kGreen{0, 1, 0};
inline constexpr Color kBlue{0, 0, 1};
inline constexpr Color kWhite{1, 1, 1};
inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kGrey{0.5f, 0.5f, 0.5f};

// A screen of width x height pixels; the 720 x 1280 reference canvas is fitted into it.
class HeadlessScene {
public:
    HeadlessScene(int width, int height, Color background = kGrey)
        : backend(sdl::SdlRenderBackend::CreateHeadless(width, height)) {
        platform.width = width;
        platform.height = height;
        renderer.SetBackgroundColor(background);
    }

    GameObject& Object(const std::string& name, GameObject* parent = nullptr, Vec2 at = {0, 0},
                       Vec2 size = {100, 100}) {
        GameObject& o = world.CreateObject(name, parent);
        o.SetAnchoredPosition(at);
        o.SetSize(size);
        return o;
    }
    Image& AddImage(const std::string& name, GameObject* parent, Vec2 at, Vec2 size, Color color,
                    std::shared_ptr<Sprite> sprite = nullptr) {
        auto& image = Object(name, parent, at, size).AddComponent<Image>();
        image.SetColor(color);
        // With no sprite the image shows as a plain rectangle of its colour, which is what the
        // pixel checks look for.
        image.SetSprite(std::move(sprite));
        return image;
    }
    Text& AddText(const std::string& name, GameObject* parent, Vec2 at, Vec2 size,
                  const std::string& text, int fontSize, Color color = kWhite) {
        auto& t = Object(name, parent, at, size).AddComponent<Text>();
        t.SetText(text);
        t.SetFontSize(fontSize);
        t.SetColor(color);
        return t;
    }
    PixelBuffer Frame() {
        // Drawing happens inside the world's step and the pixels are read once the step has
        // returned. Each call moves the world on by a sixtieth of a second, so two calls show two
        // different moments.
        world.Step(1.0f / 60, [this] { renderer.Draw(); });
        return backend->ReadPixels();
    }
    // The screen pixel of a canvas point.
    Vec2 Screen(Vec2 canvas) const { return world.CanvasToScreen(canvas); }

    // The declaration order matters: the world takes the platform's address, and the renderer
    // takes the world and the back-end, so both must be built after what they refer to and
    // destroyed before it.
    std::unique_ptr<sdl::SdlRenderBackend> backend;
    NullPlatform platform;
    World world{&platform};
    SceneRenderer renderer{world, *backend};
};

// A texture of solid blocks: `colors` row by row, each block `block` pixels square.
inline std::shared_ptr<Texture> BlockTexture(int columns, int rows, int block,
                                             std::initializer_list<Color> colors) {
    PixelBuffer p(columns * block, rows * block);
    // `colors` must hold columns x rows entries: the iterator moves on once a block and is not
    // compared with the end.
    auto it = colors.begin();
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx, ++it) {
            Rgba c = Bytes(*it);
            // With 2 columns and blocks of 4 pixels, the third colour is block (0, 1) and fills x
            // 0 to 3, y 4 to 7.
            for (int y = by * block; y < (by + 1) * block; ++y)
                for (int x = bx * block; x < (bx + 1) * block; ++x) {
                    std::uint8_t* px = p.At(x, y);
                    px[0] = static_cast<std::uint8_t>(c.r);
                    px[1] = static_cast<std::uint8_t>(c.g);
                    px[2] = static_cast<std::uint8_t>(c.b);
                    px[3] = static_cast<std::uint8_t>(c.a);
                }
        }
    return std::make_shared<Texture>(std::move(p), "blocks");
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    // Must be created while a test runs, since the folder is named after that test. The process id
    // keeps parallel runs apart, but two objects in one test would share a folder, and the second
    // would empty it.
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "vexalon-render-" + std::string(info->test_suite_name()) + "-" +
                           info->name() + "-" + std::to_string(::getpid());
        // A slash left in the name would make nested folders, of which the destructor would remove
        // only the innermost.
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised test names
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload reports a failed removal instead of throwing, as an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Only joins the path; folders inside `name` are not created, so a test can ask for one that
    // does not exist.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace render_test
