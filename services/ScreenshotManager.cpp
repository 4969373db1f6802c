// The share picture, frame by frame.
#include "services/ScreenshotManager.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/RenderBackend.h"
#include "engine/SceneRenderer.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "services/ShareManager.h"
#include "progress/GameData.h"

#include <algorithm>

#include <stdexcept>
#include <utility>

namespace {

// The picture as a 24-bit one holds it: every pixel opaque.
engine::PixelBuffer Opaque(engine::PixelBuffer pixels) {
    for (std::size_t i = 3; i < pixels.rgba.size(); i += 4) pixels.rgba[i] = 255;
    return pixels;
}

std::string ShareMessage(int score) {
    std::string message = ScreenshotManager::kMessageFormat;
    message.replace(message.find("{0}"), 3, std::to_string(score));
    return message;
}

}  // namespace

void ScreenshotManager::SetScreen() {
    if (!renderer || !backend) throw std::logic_error(DebugName() + ": no renderer or back-end");
    if (!javaBridge) throw std::logic_error(DebugName() + ": no Java bridge to share through");
    engine::GameObject& shareCanvas = canvas.Require("share canvas");
    // Only its own pass draws it, also while it is active.
    renderer->KeepOffScreen(shareCanvas);

    // A daily game shares its own caption and message; any other the field's best, with a
    // record's caption only for a record worth the word.
    std::optional<ShareContent> shared = content ? content() : std::nullopt;
    if (!shared)
        shared = ShareContent{IsRecord() ? text : "", GameData::topScore,
                              ShareMessage(GameData::topScore)};
    message_ = shared->message;
    if (engine::Text* caption = shareText.Get()) caption->SetText(shared->caption);
    if (engine::Text* score = scoreText.Get()) score->SetText(std::to_string(shared->score));
    if (engine::Text* score = gameScoreText.Get()) score->SetText(std::to_string(GameData::score));
    if (engine::Text* name = fieldNameText.Get()) name->SetText(fieldName ? fieldName() : "");
    for (auto& object : inactive)
        if (engine::GameObject* o = object.Get()) o->SetActive(false);
    shareCanvas.SetActive(true);
    StartCoroutine(ScreenMainField(), "ScreenMainField");
}

bool ScreenshotManager::IsRecord() const {
    // The flag counts the new bests of this game: the field's earlier best was beaten.
    return GameData::IsBestScore() > 0 && GameData::topScore >= recordMinimum &&
           GameData::score == GameData::topScore;
}

engine::Task ScreenshotManager::ScreenMainField() {
    co_await engine::WaitForEndOfFrame{};
    // The screen as drawn this frame, without the hidden objects.
    mainTexture =
        std::make_shared<engine::Texture>(Opaque(renderer->CaptureScreen()), "mainTexture");
    const engine::GameObject* area = fieldArea.Get();
    if (engine::RawImage* field = fieldTexture.Get(); field && area) {
        // The board's plate alone, cut from the screen and fitted into the card's place for
        // it; no plate shown, no board on the card.
        field->gameObject().SetActive(area->ActiveInHierarchy());
        field->SetTexture(mainTexture);
        const float width = static_cast<float>(mainTexture->Width());
        const float height = static_cast<float>(mainTexture->Height());
        engine::Vec2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
        const engine::Vec2 size = area->Size(), pivot = area->Pivot();
        for (engine::Vec2 c : {engine::Vec2{0, 0}, engine::Vec2{1, 1}}) {
            const engine::Vec2 p = world().CanvasToScreen(
                area->WorldMatrix().Apply({(c.x - pivot.x) * size.x, (c.y - pivot.y) * size.y}));
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        low = {std::clamp(low.x, 0.0f, width), std::clamp(low.y, 0.0f, height)};
        high = {std::clamp(high.x, 0.0f, width), std::clamp(high.y, 0.0f, height)};
        if (high.x > low.x && high.y > low.y && width > 0 && height > 0) {
            field->SetUvRect({low.x / width, low.y / height, (high.x - low.x) / width,
                              (high.y - low.y) / height});
            const engine::Vec2 box = fieldBox_.x > 0 ? fieldBox_ : field->gameObject().Size();
            fieldBox_ = box;
            const float fit = std::min(box.x / (high.x - low.x), box.y / (high.y - low.y));
            field->gameObject().SetSize({(high.x - low.x) * fit, (high.y - low.y) * fit});
        } else {
            field->gameObject().SetActive(false);
        }
    } else if (engine::RawImage* field = fieldTexture.Get()) {
        field->SetTexture(mainTexture);
        const engine::Platform& platform = world().GetPlatform();
        // Only the game's canvas, not the letterbox around it in a window of another shape,
        // at the size the share canvas was laid out for (a 720 x 1280 screen's pixels, 1.5
        // units each): screen pixels taken as units once made a wide window's picture
        // overflow the share.
        const engine::Vec2 reference = world().ReferenceSize();
        const float scale = world().CanvasScale();
        const float w = std::min(1.0f, reference.x * scale / platform.ScreenWidth());
        const float h = std::min(1.0f, reference.y * scale / platform.ScreenHeight());
        field->SetUvRect({(1 - w) / 2, (1 - h) / 2, w, h});
        field->gameObject().SetSize(reference * 1.5f);
    }
    StartCoroutine(DoScreenShot(), "DoScreenShot");
}

engine::Task ScreenshotManager::DoScreenShot() {
    co_await engine::WaitForEndOfFrame{};
    engine::GameObject& shareCanvas = canvas.Require("share canvas");
    auto picture = std::make_shared<engine::Texture>(
        Opaque(renderer->RenderToTexture(shareCanvas, screenshotWidth, screenshotHeight,
                                         screenshotBackground)),
        "Screenshot");
    shareCanvas.SetActive(false);

    _screenshotPath = world().GetPlatform().PersistentDataPath() + "/" + kFileName;
    if (!backend->SavePng(picture->Pixels(), _screenshotPath)) {
        // Waiting for a file that will never come would keep the screen's controls hidden.
        ShowInactive();
        throw std::runtime_error("the share picture could not be saved at " + _screenshotPath);
    }
    while (!engine::FileExists(_screenshotPath)) co_await engine::NextFrame{};

    if (!OnScreenshot.Empty()) {
        // A failing handler must not keep the hidden objects hidden.
        OnScreenshot.InvokeEach(
            [this](auto&& call) {
                try {
                    call();
                } catch (const std::exception& e) {
                    engine::LogError(DebugName() + ": OnScreenshot handler: " + e.what());
                }
            },
            picture);
        OnScreenshot.Clear();
    }
    ShowInactive();
    if (!javaBridge)
        throw std::logic_error(DebugName() + ": the Java bridge went during the share");
    ShareManager::ShareImage(*javaBridge, _screenshotPath, message_);
}

void ScreenshotManager::ShowInactive() {
    for (auto& object : inactive)
        if (engine::GameObject* o = object.Get()) o->SetActive(true);
}
