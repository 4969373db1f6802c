// A small stand-in scene (title, a panel and a few numbered hexagons) that shows the engine
// drawing and taking taps until the game's own screens are built here.
#pragma once

namespace engine {
class World;
class SceneRenderer;
}  // namespace engine

// Builds the scene into the world and sets the renderer's background. The back key quits.
void BuildDemoScene(engine::World& world, engine::SceneRenderer& renderer);
