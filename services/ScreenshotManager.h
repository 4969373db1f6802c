// Makes the share picture: freezes the board's image, composes it on the share canvas with the
// caption and the best score, renders that canvas alone into a picture of a fixed size, saves
// it as Screenshot.png in the data folder and hands it with a message to the share sheet.
#pragma once

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Task.h"
#include "engine/Texture.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class JavaBridge;

namespace engine {
class RawImage;
class RenderBackend;
class SceneRenderer;
class Text;
}  // namespace engine

// What one share says around the board: the picture's caption and number, and the message.
struct ShareContent {
    std::string caption;
    int score = 0;
    std::string message;
};

// Receives the finished picture.
using OnScreenshotDelegate = engine::Event<std::shared_ptr<engine::Texture>>;

class ScreenshotManager : public engine::Component {
public:
    // Runs once, when the picture file exists, and is emptied then.
    OnScreenshotDelegate OnScreenshot;

    // --- Set by the app: the camera-like passes, PNG files through the back-end, and the
    // phone's Java side for the share sheet (or the desktop's stand-in) ---
    engine::SceneRenderer* renderer = nullptr;
    engine::RenderBackend* backend = nullptr;
    JavaBridge* javaBridge = nullptr;

    // --- Scene ---
    // The share camera's picture, in pixels.
    int screenshotWidth = 720;
    int screenshotHeight = 720;
    engine::Color screenshotBackground{0, 0, 0, 1};
    // Drawn only into the picture (kept off the screen), active only while one is made.
    engine::WeakRef<engine::GameObject> canvas;
    // Hidden while the picture is made, all shown again afterwards.
    std::vector<engine::WeakRef<engine::GameObject>> inactive;
    engine::WeakRef<engine::Text> shareText;
    engine::WeakRef<engine::Text> scoreText;
    engine::WeakRef<engine::RawImage> fieldTexture;
    // What of the screen the picture shows: the board's plate, without the tray and the
    // buttons around it. Not shown (the main screen's settings): the picture has no board.
    engine::WeakRef<engine::GameObject> fieldArea;
    // The game's own score and the field's name on the card.
    engine::WeakRef<engine::Text> gameScoreText;
    engine::WeakRef<engine::Text> fieldNameText;
    std::function<std::string()> fieldName;
    // A best score below this is no record worth a word on the card.
    int recordMinimum = 500;

    std::shared_ptr<engine::Texture> mainTexture;  // the frozen board
    std::string text = "I've got\na new record!";
    std::string _screenshotPath;

    static constexpr const char* kFileName = "Screenshot.png";
    static constexpr const char* kMessageFormat =
        "I've scored {0} points in Vexalon! Can you beat it?";

    // Asked at each share; without it, or when it gives nothing, the share shows `text` and
    // the best score with kMessageFormat's message.
    std::function<std::optional<ShareContent>()> content;

    // Makes a picture and shares it. Throws std::logic_error, before anything is hidden, when
    // the renderer, the back-end, the bridge or the canvas is missing.
    void SetScreen();

private:
    // A best score made in this game, above the field's earlier one and the minimum.
    bool IsRecord() const;
    engine::Task ScreenMainField();
    engine::Task DoScreenShot();
    void ShowInactive();

    engine::Vec2 fieldBox_{};  // the card's place for the board, as the scene laid it out
    // The message of the share in progress, taken when it began.
    std::string message_;
};
