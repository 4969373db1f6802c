// The pieces the game's screens are assembled from: the palette, the pictures drawn once per
// scene, and builders for the shapes that repeat from screen to screen (a panel, a label, a
// round icon button with its caption, a wide button), so that each screen reads as a layout.
//
// Every position and size is in units of the 720 x 1280 reference canvas, y up, relative to
// the parent's centre.
#pragma once

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/SpriteArt.h"
#include "engine/SpriteCache.h"
#include "engine/Texture.h"
#include "engine/Ui.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class RenderBackend;
class World;
}  // namespace engine

namespace scene {

// Dark navy ground, one warm accent, gold for coins and records, teal for what helps.
namespace palette {
inline constexpr engine::Color kNight = engine::Color::Hex(0x141824);
inline constexpr engine::Color kNightDeep = engine::Color::Hex(0x0c0f17);
inline constexpr engine::Color kPanel = engine::Color::Hex(0x232a3d);
inline constexpr engine::Color kRaised = engine::Color::Hex(0x2e3750);
inline constexpr engine::Color kInset = engine::Color::Hex(0x1a2030);
inline constexpr engine::Color kLine = engine::Color::Hex(0x3a4560);
inline constexpr engine::Color kText = engine::Color::Hex(0xf4f1e8);
inline constexpr engine::Color kMuted = engine::Color::Hex(0x9aa3b8);
inline constexpr engine::Color kAccent = engine::Color::Hex(0xf8961e);
inline constexpr engine::Color kGold = engine::Color::Hex(0xf9c74f);
inline constexpr engine::Color kHelp = engine::Color::Hex(0x2ec4b6);
inline constexpr engine::Color kDanger = engine::Color::Hex(0xe5505e);
inline constexpr engine::Color kDim = engine::Color::Hex(0x05070c, 0.72f);
}  // namespace palette

// Larger than the canvas in both directions, so a full-screen layer also covers the margins
// that a screen of another shape shows around the canvas.
inline constexpr engine::Vec2 kFullScreen{1600, 2800};

// Drawn once per scene and shared by every image that shows them; all white or grey, so the
// image's colour tints them.
struct Art {
    std::shared_ptr<engine::Sprite> panel;   // large rounded panel, sliced
    std::shared_ptr<engine::Sprite> card;    // small rounded card, sliced
    std::shared_ptr<engine::Sprite> button;  // a pill with a lip below, sliced
    std::shared_ptr<engine::Sprite> disc;    // a round button face with a lip below
    std::shared_ptr<engine::Sprite> circle;
    std::shared_ptr<engine::Sprite> ring;
    std::shared_ptr<engine::Sprite> glow;
    std::shared_ptr<engine::Sprite> dot;
    std::shared_ptr<engine::Sprite> rays;
    std::shared_ptr<engine::Sprite> fill;    // a plain square
    std::shared_ptr<engine::Sprite> ground;  // the background's vertical gradient
    std::shared_ptr<engine::Sprite> arrow;   // a chevron pointing down
    std::shared_ptr<engine::Sprite> hexagon;
    std::shared_ptr<engine::Sprite> games;               // four tiles: the games page
    std::vector<std::shared_ptr<engine::Sprite>> icons;  // by engine::SpriteArt::Icon

    const std::shared_ptr<engine::Sprite>& Icon(engine::SpriteArt::Icon icon) const;
};
// Each picture is made the first time it is drawn: read from the cache where it holds it
// (none: drawn then).
Art MakeArt(std::shared_ptr<engine::SpriteCache> cache = nullptr);

// Keeps a label's text within its rect's width: a longer text is drawn smaller than its
// font size, down to what fits (a six-digit balance beside its coin). Measured again only
// when the text changes.
class FitText : public engine::Component {
public:
    engine::RenderBackend* backend = nullptr;  // measures the text; must outlive the label
    int fontSize = 0;                          // the size when the text fits

    // Asleep while the text is the one measured, so a still screen lets the loop sleep.
    double IdleSeconds() const override;

protected:
    void Update() override;

private:
    std::string measured_;
    bool hasMeasured_ = false;
};

// A builder over one world: each call makes one object (with its children) under `parent`.
class Kit {
public:
    // The back-end turns texts into pictures for the sprites that carry words; the shared
    // pictures come from the cache where it holds them (it need not outlive the kit).
    Kit(engine::World& world, engine::RenderBackend& backend,
        std::shared_ptr<engine::SpriteCache> cache = nullptr);

    engine::World& World() const { return world_; }

    // The click every button made by the kit plays; none leaves them silent.
    std::shared_ptr<engine::AudioClip> buttonSfx;
    const Art& Pictures() const { return art_; }

    engine::GameObject& Object(const std::string& name, engine::GameObject* parent,
                               engine::Vec2 at = {0, 0}, engine::Vec2 size = {0, 0},
                               bool active = true);
    // An image that lets taps through.
    engine::Image& Picture(const std::string& name, engine::GameObject& parent, engine::Vec2 at,
                           engine::Vec2 size, std::shared_ptr<engine::Sprite> sprite,
                           engine::Color color);
    engine::Image& IconImage(const std::string& name, engine::GameObject& parent, engine::Vec2 at,
                             float size, engine::SpriteArt::Icon icon,
                             engine::Color color = palette::kText);
    // A rounded panel; it takes the taps that land on it, so nothing under it reacts.
    engine::Image& Panel(const std::string& name, engine::GameObject& parent, engine::Vec2 at,
                         engine::Vec2 size, engine::Color color = palette::kPanel);
    // Dims everything under it and swallows every tap there.
    engine::Image& Blocker(const std::string& name, engine::GameObject& parent,
                           engine::Color color = palette::kDim);
    engine::Text& Label(const std::string& name, engine::GameObject& parent, engine::Vec2 at,
                        engine::Vec2 size, const std::string& text, int fontSize,
                        engine::Color color = palette::kText,
                        engine::Text::Align align = engine::Text::Align::Center);
    // A popup or panel title.
    engine::Text& Title(engine::GameObject& parent, engine::Vec2 at, const std::string& text);

    // A round face with an icon and, when given, a caption under it. The object is the
    // button: its rect is the face, so a tap at its centre presses it. Plays the button sound.
    engine::Button& RoundButton(const std::string& name, engine::GameObject& parent,
                                engine::Vec2 at, float diameter, engine::SpriteArt::Icon icon,
                                engine::Color face, const std::string& caption = "");
    engine::Button& RoundButton(const std::string& name, engine::GameObject& parent,
                                engine::Vec2 at, float diameter,
                                std::shared_ptr<engine::Sprite> icon, engine::Color face,
                                const std::string& caption = "");
    // A wide pill with a text and, optionally, an icon at its left end. The words' size follows
    // the pill's height, unless `fontSize` is given (the icon then follows the words).
    engine::Button& WideButton(const std::string& name, engine::GameObject& parent, engine::Vec2 at,
                               engine::Vec2 size, const std::string& text, engine::Color face);
    engine::Button& WideButton(const std::string& name, engine::GameObject& parent, engine::Vec2 at,
                               engine::Vec2 size, const std::string& text, engine::Color face,
                               engine::SpriteArt::Icon icon, int fontSize = 0);
    // Makes the object a button (with the button sound) whose face is `face`.
    engine::Button& MakeButton(engine::GameObject& object, engine::Image& face);

    // A price as the price labels write it ("100  ?"), right-aligned so that its last
    // character, the coin mark, sits under a coin icon at `coinAt`.
    engine::Text& PriceTag(const std::string& name, engine::GameObject& parent, engine::Vec2 coinAt,
                           int fontSize, engine::Color color);
    // A coin icon followed by a number label; the label is returned.
    engine::Text& CoinCount(const std::string& name, engine::GameObject& parent, engine::Vec2 at,
                            int fontSize);

    // The label shrinks its text to its width when the text grows longer (numbers).
    engine::Text& Fitted(engine::Text& label);

    // How wide a label of that text and size is drawn, in canvas units.
    float TextWidth(const std::string& text, int fontSize) const;
    // The words as a white picture, `pixelSize` pixels to the em.
    std::shared_ptr<engine::Sprite> TextSprite(const std::string& text, int pixelSize) const;
    // An image showing `sprite` at `height`, as wide as its shape asks.
    engine::Image& Lettering(const std::string& name, engine::GameObject& parent, engine::Vec2 at,
                             float height, std::shared_ptr<engine::Sprite> sprite,
                             engine::Color color);

private:
    engine::World& world_;
    engine::RenderBackend& backend_;
    Art art_;
};

}  // namespace scene
