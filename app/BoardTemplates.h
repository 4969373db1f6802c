// The designers' prefabs of the board: the numbered cell, the slot tile and the explosion
// effects, as template builders, with the pictures and the colour palette they use.
//
// The pool turns every copy −90° about z; each template keeps its face on a child turned +90°,
// so that on an unturned holder the art and the labels stand upright.
#pragma once

#include "engine/Math.h"
#include "engine/Texture.h"
#include "engine/World.h"

#include <memory>
#include <vector>

namespace engine {
class SpriteCache;
}  // namespace engine

namespace engine {
class AudioClip;
}

namespace BoardTemplates {

// Drawn once and shared by every copy of a template.
struct Art {
    std::shared_ptr<engine::Sprite> cellHexagon;
    std::shared_ptr<engine::Sprite> slotHexagon;
    std::shared_ptr<engine::Sprite> glow;
    // The merge direction effect.
    std::shared_ptr<engine::Sprite> arrow;
    std::shared_ptr<engine::Sprite> pattern;
    // A mark per ladder position, told apart by shape alone: shown beside the number for
    // players who cannot rely on colour.
    std::vector<std::shared_ptr<engine::Sprite>> marks;
};
// Each picture is made the first time it is drawn: read from the cache where it holds it
// (none: drawn then).
Art MakeArt(std::shared_ptr<engine::SpriteCache> cache = nullptr);

// One colour per ladder position, from the lowest value up.
struct CellPalette {
    std::vector<engine::Color> colors;
    std::vector<engine::Color> textColors;
};
// The game's palette, long enough for a ladder of 17 values.
CellPalette DefaultPalette();
// The same length, chosen so that every two neighbouring values stay apart in colour for the
// three common colour deficiencies too: light and dark alternate, and hues that those
// deficiencies fold together never stand side by side.
CellPalette ColourSafePalette();

// Empty clips leave that sound out.
struct CellSounds {
    std::shared_ptr<engine::AudioClip> onAppearSfx;
    std::shared_ptr<engine::AudioClip> onConnectionSfx;
    std::shared_ptr<engine::AudioClip> movingSfx;
    std::shared_ptr<engine::AudioClip> onClickSfx;
    std::shared_ptr<engine::AudioClip> blockedPathSfx;
};

// Face sizes in board units: a slot spans one spacing across (34) and a pointy hexagon's
// height; a cell sits a little inside it.
inline constexpr engine::Vec2 kSlotSize{34, 39};
inline constexpr engine::Vec2 kCellSize{32, 37};

// A cell: HexagonController, Button, CellMergeAnimation, the slide tween and the spawn tween on
// the root; the face (hexagon, skin, pattern, label, effects, particles, the tap pulse) below.
engine::Template Cell(Art art, CellPalette palette, CellSounds sounds = {});
// A slot tile: Button and ButtonController on the root, its hexagon image (hexagon hit
// shape) below.
engine::Template Ground(Art art);
// The explosion of a top-value merge: trembling, a flash, then a burst.
engine::Template Explosion(Art art);
// The smaller one of the cells blown away by a second chance.
engine::Template ExplosionSimple(Art art);

}  // namespace BoardTemplates
