// The game's one scene, laid out as a designer would in an editor: the managers, the board,
// the HUD, the main screen, the game-over screen, the panels and popups, the share canvas and
// the adverts, with every scene input wired before any component wakes. Portrait, on the
// 720 x 1280 reference canvas.
#pragma once

#include "app/ButtonNames.h"
#include "app/SoundDesign.h"
#include "engine/Math.h"
#include "rules/Daily.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class RenderBackend;
class SceneRenderer;
class World;
}  // namespace engine

class AdvertisingSdk;
class JavaBridge;

// What the scene needs from the app. Pointers are not owned and must outlive the world.
struct SceneServices {
    // Required: the back-end the renderer draws with. It writes the share picture and turns
    // the words of headings and banners into pictures.
    engine::RenderBackend* backend = nullptr;
    // The advertising network; without one the scene brings the desktop's house adverts.
    AdvertisingSdk* adverts = nullptr;
    // The phone's Java side, for the share sheet; without one the scene keeps a desktop bridge
    // on the world's platform.
    JavaBridge* javaBridge = nullptr;
    // Made by SoundDesign::MakeAll() when left empty (nothing is synthesised until heard).
    std::optional<SoundDesign::Sounds> sounds;
    // The file that keeps the shared pictures between starts (engine::SpriteCache); empty
    // draws them at every start and keeps nothing.
    std::string spriteCache;
    // The pictures a first start reads while the data folder has no sprite cache (made at
    // build time); empty: none.
    std::string shippedSprites;
    // Where the page keeps a copy of the saves and brings one back (the browser build): the
    // settings then show the two buttons.
    std::function<void()> keepCopy;
    std::function<void()> bringBack;
    // The daily game's date, asked each time its card shows; empty reads the device's local
    // calendar date.
    std::function<rules::Date()> today;
    // Handed the names of the buttons a tap reaches whenever they change (the browser page
    // keeps them as real buttons for a screen reader); empty lists nothing.
    std::function<void(const std::vector<scene::ButtonName>&)> listButtons;
};

// The device's calendar date in its own time zone.
rules::Date LocalDate();

// Points the game's static holders at this app: the player data at the world's preference
// store, the saved games at the platform's data folder. Runs before the scene wakes, whose
// start-up reads both.
void InstallServices(engine::World& world);

// Builds the whole scene into `world` and sets the renderer's background. Throws
// std::invalid_argument without a back-end.
void BuildGameScene(engine::World& world, engine::SceneRenderer& renderer,
                    const SceneServices& services);

// The same scene built a part at a time, for a start that keeps each of its tasks short (the
// browser's): the managers and the board, the HUD and the main screen, the other screens, then
// the components wake. The world must not step until the build is whole, and must outlive
// the build; one dropped before it is whole wakes what it has built.
class GameSceneBuild {
public:
    // Sets the renderer's background; throws std::invalid_argument without a back-end.
    GameSceneBuild(engine::World& world, engine::SceneRenderer& renderer,
                   const SceneServices& services);
    ~GameSceneBuild();
    GameSceneBuild(const GameSceneBuild&) = delete;
    GameSceneBuild& operator=(const GameSceneBuild&) = delete;
    // Builds the next part; true once the scene is whole and awake.
    bool Next();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// The screen pixel at the centre of the slot (i, j) of the board being played, for taps.
// Throws std::out_of_range when there is no board or no slot there.
engine::Vec2 TileScreenPosition(const engine::World& world, int i, int j);
