// The game's whole scene on the headless SDL shell, built as the app builds it, on a data
// folder of its own: for the tests that need the real scene rather than a board fixture.
#pragma once

#include "app/GameScene.h"
#include "app/SoundDesign.h"
#include "board/HexagonController.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderBackend.h"
#include "flow/ModeController.h"
#include "progress/GameData.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

// The headless app StartHeadlessGame builds the scene into, for a test that builds it itself.
inline std::unique_ptr<engine::sdl::SdlApp> StartHeadlessApp(const std::filesystem::path& dataDir,
                                                             std::uint64_t seed,
                                                             bool tutorialDone) {
    std::filesystem::remove_all(dataDir);
    GameData::score = GameData::topScore = GameData::maxCellValue = 0;
    GameData::coinsUp = GameData::comboCounter = 0;
    GameData::gameProperties.clear();

    engine::sdl::SdlAppOptions options;
    options.headless = true;
    options.dataDir = dataDir.string();
    auto app = std::make_unique<engine::sdl::SdlApp>(options);
    app->GetWorld().Rng().Seed(seed);
    if (tutorialDone) app->Prefs().SetInt(GameData::tutorialProgressKey, 1);
    return app;
}

// Starts on an emptied `dataDir` with the world's random generator (and so the gameplay
// stream) seeded; `tutorialDone` as a player who finished the tutorial; `more` adds to the
// scene's services. The statics a previous scene leaves behind are reset first, as a new
// process would not have them.
inline std::unique_ptr<engine::sdl::SdlApp> StartHeadlessGame(
    const std::filesystem::path& dataDir, std::uint64_t seed, bool tutorialDone,
    const SoundDesign::Sounds& sounds, const std::function<void(SceneServices&)>& more = {}) {
    auto app = StartHeadlessApp(dataDir, seed, tutorialDone);
    SceneServices services;
    services.backend = &app->Backend();
    services.sounds = sounds;
    if (more) more(services);
    BuildGameScene(app->GetWorld(), app->Renderer(), services);
    return app;
}
