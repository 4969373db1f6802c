// The SDL back-end's words: a width measured without drawing is the width of the picture
// drawn, and the texts kept by one start come back to the next byte for byte without a font
// being opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/sdl/SdlRenderBackend.h"
#include "TempFolder.h"

using namespace engine;

namespace {

struct Words {
    std::string text;
    int pixelSize;
    bool bold;
    TextAlign align;
};

// Runs of spaces and spaces at the ends, UTF-8 characters of two and three bytes, several lines,
// and a text that is nothing but a line break. The two-line text comes with two alignments.
const std::vector<Words> kWords = {
    {"0", 44, true, TextAlign::Center},
    {"123456", 44, true, TextAlign::Left},
    {"100  ?", 30, false, TextAlign::Right},
    {" leading and trailing ", 26, true, TextAlign::Center},
    {"NEW BEST!", 92, true, TextAlign::Center},
    {"Wj\xc3\xa4hl \xe2\x98\x85", 17, false, TextAlign::Left},
    {"two\nlines here", 40, true, TextAlign::Left},
    {"two\nlines here", 40, true, TextAlign::Right},
    {"\n", 20, true, TextAlign::Center},
};

TEST(SdlTextTest, AMeasuredWidthIsTheWidthOfTheDrawnPicture) {
    auto backend = sdl::SdlRenderBackend::CreateHeadless(64, 64);
    for (const Words& w : kWords) {
        SCOPED_TRACE(w.text + " at " + std::to_string(w.pixelSize));
        const PixelBuffer drawn = backend->RenderText(w.text, w.pixelSize, w.bold, w.align);
        // TextWidth takes no alignment, so both alignments of the two-line text must give pictures
        // of the same width.
        EXPECT_EQ(backend->TextWidth(w.text, w.pixelSize, w.bold), drawn.width);
        // And again, from what was measured.
        EXPECT_EQ(backend->TextWidth(w.text, w.pixelSize, w.bold), drawn.width);
    }
}

TEST(SdlTextTest, ASizeKnownBeforeDrawingIsTheSizeOfTheDrawnPicture) {
    // A fresh back-end keeps nothing, so one line is measured; lines are not guessed.
    auto backend = sdl::SdlRenderBackend::CreateHeadless(64, 64);
    for (const Words& w : kWords) {
        SCOPED_TRACE(w.text + " at " + std::to_string(w.pixelSize));
        // Asked before the drawing, so the size cannot come from a finished picture.
        const auto known = backend->KnownTextSize(w.text, w.pixelSize, w.bold, w.align);
        const PixelBuffer drawn = backend->RenderText(w.text, w.pixelSize, w.bold, w.align);
        // A text with a line break has no known size, not even the second two-line entry, whose
        // words were already drawn with the other alignment.
        if (w.text.find('\n') != std::string::npos) {
            EXPECT_FALSE(known);
            continue;
        }
        // The next line reads the optional, so an empty one has to end the test here.
        ASSERT_TRUE(known);
        EXPECT_EQ(*known, std::pair(drawn.width, drawn.height));
    }
}

class KeptTextsTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared: dir refers to the folder's path, and
    // path is built from dir, so this order must stay.
    TempFolder folder{"vexalon-texts"};
    const std::filesystem::path& dir = folder.Path();
    std::string path = (dir / "texts.cache").string();
};

TEST_F(KeptTextsTest, TheNextStartShowsTheSamePixelsWithoutOpeningAFont) {
    std::vector<PixelBuffer> first;
    std::vector<int> widths;
    {
        // Declared before the back-end that is given it, so it is destroyed after it.
        FileWriter files(FileWriter::Mode::Now);
        auto backend = sdl::SdlRenderBackend::CreateHeadless(64, 64);
        // Called before the first text is asked for, so that the words below are kept.
        backend->KeepTexts(path, files);
        for (const Words& w : kWords) {
            widths.push_back(backend->TextWidth(w.text, w.pixelSize, w.bold));
            first.push_back(backend->RenderText(w.text, w.pixelSize, w.bold, w.align));
        }
        // Shows that the first start did open fonts; without this the low count in the second
        // start would prove nothing.
        EXPECT_GT(backend->FontsOpened(), 0);
        // The end of the first frame is when the kept texts are written, so the file must exist
        // after it.
        backend->Present();
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    // Writing the same bytes again would still change this time, so it shows a needless write that
    // comparing contents would miss.
    const auto written = std::filesystem::last_write_time(path);

    FileWriter files(FileWriter::Mode::Now);
    auto backend = sdl::SdlRenderBackend::CreateHeadless(64, 64);
    backend->KeepTexts(path, files);
    for (std::size_t i = 0; i < kWords.size(); ++i) {
        const Words& w = kWords[i];
        SCOPED_TRACE(w.text);
        EXPECT_EQ(backend->TextWidth(w.text, w.pixelSize, w.bold), widths[i]);
        const PixelBuffer again = backend->RenderText(w.text, w.pixelSize, w.bold, w.align);
        EXPECT_EQ(again.width, first[i].width);
        EXPECT_EQ(again.height, first[i].height);
        // Compared inside EXPECT_TRUE, so a mismatch does not print two whole pictures of bytes.
        EXPECT_TRUE(again.rgba == first[i].rgba);
    }
    // Only the blank text, which has no picture to keep, needs a font.
    EXPECT_LE(backend->FontsOpened(), 1);
    // This start asked for the same words as the first, so the frame ends without a write.
    backend->Present();
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
    // After the first frame new words are drawn but not kept.
    EXPECT_FALSE(backend->RenderText("later", 30, true, TextAlign::Center).rgba.empty());
    backend->Present();
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

// The first start measures and does not draw; the second must know the size from the file alone.
TEST_F(KeptTextsTest, ASizeMeasuredBeforeDrawingIsKeptForTheNextStart) {
    std::pair<int, int> measured;
    {
        FileWriter files(FileWriter::Mode::Now);
        auto backend = sdl::SdlRenderBackend::CreateHeadless(64, 64);
        backend->KeepTexts(path, files);
        // value() throws if no size is known, which fails the test here instead of keeping an
        // empty one.
        measured = backend->KnownTextSize("NEW BEST!", 92, true, TextAlign::Center).value();
        backend->Present();
    }
    FileWriter files(FileWriter::Mode::Now);
    auto backend = sdl::SdlRenderBackend::CreateHeadless(64, 64);
    backend->KeepTexts(path, files);
    EXPECT_EQ(backend->KnownTextSize("NEW BEST!", 92, true, TextAlign::Center), measured);
    // Checked before the drawing below, so the count speaks for the measuring alone.
    EXPECT_EQ(backend->FontsOpened(), 0);
    const PixelBuffer drawn = backend->RenderText("NEW BEST!", 92, true, TextAlign::Center);
    // The size that was read back must also fit the picture drawn in this start.
    EXPECT_EQ(std::pair(drawn.width, drawn.height), measured);
}

// KeepTexts is not called here, so there is no cache to ask for, and the end of the frame leaves
// the folder empty.
TEST_F(KeptTextsTest, WithoutKeepingNothingIsWritten) {
    auto backend = sdl::SdlRenderBackend::CreateHeadless(64, 64);
    EXPECT_FALSE(backend->RenderText("words", 30, true, TextAlign::Center).rgba.empty());
    backend->Present();
    EXPECT_EQ(backend->Texts(), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
