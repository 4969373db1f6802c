// The screens' shared pictures and the builders of their repeated shapes.
#include "app/SceneKit.h"

#include "app/ButtonNames.h"
#include "engine/RenderBackend.h"
#include "engine/World.h"
#include "ui/SingleButton.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

namespace scene {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace art = engine::SpriteArt;

// Shared by the shadows of Label and Lettering; being part-transparent black, it darkens whatever
// lies behind the words.
constexpr Color kShadow{0, 0, 0, 0.35f};
// Pictures are drawn at this many pixels per canvas unit of their largest use, so that they
// stay sharp on a window larger than the canvas.
constexpr int kIconPixels = 128;

// Two circles of radius 88 are laid 8 pixels apart, with y growing downward: the grey one first,
// centred at y 100, then the face at y 92. The face covers y 4 to 180, the same span its gradient
// runs over, and the grey shows below it down to y 188. Filled in the other order, the grey would
// hide the face.
engine::PixelBuffer Disc() {
    // The face sits a little high; the darker lip below it reads as thickness.
    art::Canvas canvas(192, 192);
    canvas.Fill(art::Circle({96, 100}, 88), Color(0.52f, 0.52f, 0.52f, 1));
    canvas.Fill(
        art::Circle({96, 92}, 88),
        art::LinearGradient({96, 4}, {96, 180}, Color(1, 1, 1, 1), Color(0.86f, 0.86f, 0.86f, 1)));
    canvas.Fill(art::Outline(art::Circle({96, 92}, 80), 3), Color(1, 1, 1, 0.25f));
    return canvas.Take();
}

engine::PixelBuffer FourTiles() {
    art::Canvas canvas(kIconPixels, kIconPixels);
    // With 128 pixels q is 32, so the factors 1 and 3 put the tile centres at 32 and 96, the
    // middle of each quarter.
    const float q = kIconPixels / 4.0f;
    for (float x : {1.0f, 3.0f})
        for (float y : {1.0f, 3.0f})
            canvas.Fill(art::Box({x * q, y * q}, {q * 0.78f, q * 0.78f}, q * 0.3f),
                        Color(1, 1, 1, 1));
    return canvas.Take();
}

// The point at y 44 is the lowest, as y grows downward here. The canvas size is repeated where
// MakeArt declares the sprite, so change both together.
engine::PixelBuffer Chevron() {
    art::Canvas canvas(64, 48);
    canvas.Fill(art::RoundedPolygon({{4, 6}, {60, 6}, {32, 44}}, 5), Color(1, 1, 1, 1));
    return canvas.Take();
}

// Corners stay unstretched: their texture pixels are drawn one canvas unit each.
void Slice(engine::Image& image) { image.SetType(engine::Image::Type::Sliced); }

}  // namespace

// Relies on MakeArt having filled the list in enum order. A negative value turns into a huge index
// in the cast, so the one comparison refuses it too; an Art that was never filled throws for every
// icon. The reference points into this Art and must not outlive it.
const std::shared_ptr<engine::Sprite>& Art::Icon(art::Icon icon) const {
    auto index = static_cast<std::size_t>(icon);
    if (index >= icons.size()) throw std::out_of_range("scene art: no such icon");
    return icons[index];
}

Art MakeArt(std::shared_ptr<engine::SpriteCache> cache) {
    // A recipe names the picture and every number it is drawn from; the drawing code itself
    // is in the cache's build hash. The size is given, so that laying out needs no pixels.
    auto sprite = [&cache](const std::string& name, const std::string& numbers, int width,
                           int height, std::function<engine::PixelBuffer()> draw) {
        // Each caller passes the size its drawing function produces, as 192 by 192 for Disc. The
        // drawing may run long after MakeArt has returned, so the callables passed in hold what
        // they need by value.
        return engine::LazySprite(cache, name, numbers, width, height, std::move(draw));
    };
    // The whole style is written into the recipe, so a changed radius or shade gives a different
    // recipe. The style is copied into the drawing callable because the caller's variable is gone
    // by the time it runs.
    auto panel = [&cache](const art::PanelStyle& style, const std::string& name) {
        const auto [width, height] = art::RoundedPanelSize(style);
        return art::RoundedPanel(style,
                                 engine::SpriteCache::Lazy(
                                     cache, name + " " + art::Describe(style), width, height,
                                     [style] { return art::RoundedPanelPixels(style); }, name),
                                 name);
    };
    Art a;
    art::PanelStyle panelStyle;
    panelStyle.cornerRadius = 36;
    panelStyle.faceTop = 1;
    panelStyle.faceBottom = 0.92f;
    panelStyle.outlineWidth = 2;
    panelStyle.outlineAlpha = 0.10f;
    a.panel = panel(panelStyle, "panel");

    art::PanelStyle card;
    card.cornerRadius = 22;
    card.faceTop = 1;
    card.faceBottom = 0.90f;
    card.depth = 6;
    card.depthShade = 0.62f;
    a.card = panel(card, "card");

    art::PanelStyle button;
    button.cornerRadius = 40;
    button.faceTop = 1;
    button.faceBottom = 0.84f;
    button.depth = 8;
    button.depthShade = 0.55f;
    button.outlineWidth = 2;
    button.outlineAlpha = 0.22f;
    a.button = panel(button, "button");

    a.disc = sprite("disc", art::Numbers({192}), 192, 192, Disc);
    a.circle = sprite("circle", art::Numbers({kIconPixels}), kIconPixels, kIconPixels,
                      [] { return art::FilledCircle(kIconPixels); });
    a.ring = sprite("ring", art::Numbers({kIconPixels, 10}), kIconPixels, kIconPixels,
                    [] { return art::Ring(kIconPixels, 10); });
    a.glow = sprite("glow", art::Numbers({kIconPixels, 2.2f}), kIconPixels, kIconPixels,
                    [] { return art::RadialGlow(kIconPixels, 2.2f); });
    a.dot = sprite("dot", art::Numbers({48}), 48, 48, [] { return art::SoftDot(48); });
    a.rays = sprite("rays", art::Numbers({512, 18, 0.45f}), 512, 512,
                    [] { return art::SunRays(512, 18, 0.45f); });
    // The one picture made at once rather than on first use. Every byte is 255, which is opaque
    // white, so the image's colour shows exactly as given.
    engine::PixelBuffer white(8, 8);
    std::fill(white.rgba.begin(), white.rgba.end(), std::uint8_t{255});
    a.fill = art::MakeSprite(std::move(white), "fill");
    a.ground =
        sprite("ground", art::Numbers({8, 256, 1, 1, 1, 1, 0.55f, 0.55f, 0.6f, 1}), 8, 256, [] {
            return art::GradientPanel(8, 256, Color(1, 1, 1, 1), Color(0.55f, 0.55f, 0.6f, 1),
                                      art::GradientAxis::Vertical);
        });
    a.arrow = sprite("arrow", art::Numbers({64, 48}), 64, 48, Chevron);
    // One style object feeds both the recipe and the drawing, so the two cannot drift apart.
    const art::HexStyle hexagon = art::HexStyle::Cell(64);
    a.hexagon = sprite("hexagon", art::Numbers({64, 74}) + " " + art::Describe(hexagon), 64, 74,
                       [hexagon] { return art::Hexagon(64, 74, hexagon); });
    a.games = sprite("games", art::Numbers({kIconPixels}), kIconPixels, kIconPixels, FourTiles);
    // The push order is the index that Art::Icon looks up, which needs the enum's values to run
    // from 0 to kIconCount - 1 without gaps.
    for (int i = 0; i < art::kIconCount; ++i) {
        auto icon = static_cast<art::Icon>(i);
        a.icons.push_back(sprite(std::string(art::IconName(icon)), art::Numbers({kIconPixels}),
                                 kIconPixels, kIconPixels,
                                 [icon] { return art::DrawIcon(icon, kIconPixels); }));
    }
    return a;
}

// World and back-end are kept as references and must outlive the kit.
Kit::Kit(engine::World& world, engine::RenderBackend& backend,
         std::shared_ptr<engine::SpriteCache> cache)
    : world_(world), backend_(backend), art_(MakeArt(std::move(cache))) {}

GameObject& Kit::Object(const std::string& name, GameObject* parent, Vec2 at, Vec2 size,
                        bool active) {
    GameObject& o = world_.CreateObject(name, parent);
    o.SetAnchoredPosition(at);
    // A size of {0, 0}, the default, leaves the object with the size it was created with; one
    // positive side is enough to set both.
    if (size.x > 0 || size.y > 0) o.SetSize(size);
    o.SetActive(active);
    return o;
}

// The base of the image builders here. Taps are off by default so that an icon lying over a button
// does not take the press meant for it; Panel, Blocker and MakeButton turn them on again
// afterwards.
engine::Image& Kit::Picture(const std::string& name, GameObject& parent, Vec2 at, Vec2 size,
                            std::shared_ptr<engine::Sprite> sprite, Color color) {
    auto& image = Object(name, &parent, at, size).AddComponent<engine::Image>();
    image.SetSprite(std::move(sprite));
    image.SetColor(color);
    image.SetRaycastTarget(false);
    return image;
}

engine::Image& Kit::IconImage(const std::string& name, GameObject& parent, Vec2 at, float size,
                              art::Icon icon, Color color) {
    return Picture(name, parent, at, {size, size}, art_.Icon(icon), color);
}

engine::Image& Kit::Panel(const std::string& name, GameObject& parent, Vec2 at, Vec2 size,
                          Color color) {
    engine::Image& image = Picture(name, parent, at, size, art_.panel, color);
    Slice(image);
    image.SetRaycastTarget(true);
    return image;
}

// The layer is centred on its parent, so it covers the screen only if the parent itself sits at or
// near the canvas centre.
engine::Image& Kit::Blocker(const std::string& name, GameObject& parent, Color color) {
    engine::Image& image = Picture(name, parent, {0, 0}, kFullScreen, art_.fill, color);
    image.SetRaycastTarget(true);
    return image;
}

engine::Text& Kit::Label(const std::string& name, GameObject& parent, Vec2 at, Vec2 size,
                         const std::string& text, int fontSize, Color color,
                         engine::Text::Align align) {
    GameObject& o = Object(name, &parent, at, size);
    auto& label = o.AddComponent<engine::Text>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    // TextWidth and TextSprite also ask for bold; a label made otherwise would no longer match the
    // widths that layouts are computed from.
    label.SetBold(true);
    label.SetColor(color);
    label.SetAlignment(align);
    auto& shadow = o.AddComponent<engine::Shadow>();
    shadow.SetEffectColor(kShadow);
    // Negative y is down. The offset is 6% of the font size but at least one unit: size 56 gives
    // 3.36, size 10 gives 1 rather than 0.6.
    shadow.SetEffectDistance({0, -std::max(1.0f, fontSize * 0.06f)});
    return label;
}

engine::Text& Kit::Title(GameObject& parent, Vec2 at, const std::string& text) {
    return Label("title", parent, at, {520, 80}, text, 56, palette::kText);
}

// The clip is taken from buttonSfx at this moment, so set that before building buttons; setting it
// later does not reach the ones already made.
engine::Button& Kit::MakeButton(GameObject& object, engine::Image& face) {
    face.SetRaycastTarget(true);
    auto& button = object.AddComponent<engine::Button>();
    object.AddComponent<SingleButtonSfx>().clip = buttonSfx;
    return button;
}

// The icon is looked up before anything is created, so an unknown one throws without leaving a
// half-built button behind.
engine::Button& Kit::RoundButton(const std::string& name, GameObject& parent, Vec2 at,
                                 float diameter, art::Icon icon, Color face,
                                 const std::string& caption) {
    return RoundButton(name, parent, at, diameter, art_.Icon(icon), face, caption);
}

// The disc image's own object becomes the button, with icon and caption as its children. The
// icon's lift of 0.02 diameters comes from Disc, whose face is centred 4 of 192 pixels above the
// picture's middle.
engine::Button& Kit::RoundButton(const std::string& name, GameObject& parent, Vec2 at,
                                 float diameter, std::shared_ptr<engine::Sprite> icon, Color face,
                                 const std::string& caption) {
    engine::Image& disc = Picture(name, parent, at, {diameter, diameter}, art_.disc, face);
    // The rect is a square around the disc; the ellipse keeps taps in its corners from pressing
    // the button.
    disc.SetHitShape(engine::Image::HitShape::Ellipse);
    GameObject& o = disc.gameObject();
    // Centred on the face, which sits a little above the middle of the picture.
    Picture("icon", o, {0, diameter * 0.02f}, {diameter * 0.56f, diameter * 0.56f}, std::move(icon),
            palette::kText);
    // The caption's centre is 24 units below the disc and its box 40 high, leaving a gap of 4. For
    // a diameter of 120 the disc ends at -60 and the caption box starts at -64.
    if (!caption.empty())
        Label("caption", o, {0, -diameter * 0.5f - 24}, {diameter + 70, 40}, caption, 26,
              palette::kText);
    engine::Button& button = MakeButton(o, disc);
    if (!caption.empty()) Name(button, caption);
    return button;
}

// The words take 40% of the height, capped at 44: a pill 100 high gets size 40, one of 110 or more
// gets 44. They sit 3 units up because the picture's lip takes some of the lower edge, and the box
// leaves 20 units free at each end.
engine::Button& Kit::WideButton(const std::string& name, GameObject& parent, Vec2 at, Vec2 size,
                                const std::string& text, Color face) {
    engine::Image& pill = Picture(name, parent, at, size, art_.button, face);
    Slice(pill);
    GameObject& o = pill.gameObject();
    Label("text", o, {0, 3}, {size.x - 40, size.y}, text,
          std::min(44, static_cast<int>(size.y * 0.4f)), palette::kText);
    engine::Button& button = MakeButton(o, pill);
    if (!text.empty()) Name(button, text);
    return button;
}

// Builds the plain pill first, then moves its label aside for the icon. With height 100, no font
// size given and words 200 wide: icon 50, gap 14, total 264, so left is -132, the icon's centre
// -107 and the label's centre 32.
engine::Button& Kit::WideButton(const std::string& name, GameObject& parent, Vec2 at, Vec2 size,
                                const std::string& text, Color face, art::Icon icon, int fontSize) {
    engine::Button& button = WideButton(name, parent, at, size, text, face);
    GameObject& o = button.gameObject();
    // Finds the label by the name the plain overload gives it; rename both together.
    GameObject* label = o.FindDescendant("text");
    if (label && fontSize > 0) label->RequireComponent<engine::Text>().SetFontSize(fontSize);
    // The icon and the words are centred together.
    const float iconSize = fontSize > 0 ? fontSize * 1.25f : size.y * 0.5f;
    const float gap = fontSize > 0 ? fontSize * 0.3f : size.y * 0.14f;
    // From here fontSize is the size really in use. The icon and gap must be computed before this,
    // as they test whether the caller gave a size.
    if (label) fontSize = label->RequireComponent<engine::Text>().fontSize();
    const float width = TextWidth(text, fontSize);
    const float left = -(iconSize + gap + width) * 0.5f;
    IconImage("icon", o, {left + iconSize * 0.5f, 3}, iconSize, icon, palette::kText);
    if (label) {
        label->SetAnchoredPosition({left + iconSize + gap + width * 0.5f, 3});
        label->SetSize({width + 4, size.y});
    }
    return button;
}

engine::Text& Kit::PriceTag(const std::string& name, GameObject& parent, Vec2 coinAt, int fontSize,
                            Color color) {
    // The coin mark is the label's last character: the label's right edge sits half its width
    // past the coin's centre, so that the coin covers it.
    float width = fontSize * 5.0f;
    // For a coin at x 100 and a mark 20 wide, the right edge is 110; at font size 40 the box is
    // 200 wide and centred at 10. The label starts empty, and the text the caller sets must end in
    // the mark for the coin to cover it.
    float right = coinAt.x + TextWidth("?", fontSize) * 0.5f;
    engine::Text& price =
        Label(name, parent, {right - width * 0.5f, coinAt.y}, {width, fontSize * 1.4f}, "",
              fontSize, color, engine::Text::Align::Right);
    IconImage(name + "Coin", parent, coinAt, fontSize * 1.05f, art::Icon::Coin, palette::kGold);
    return price;
}

// At font size 40 the coin is 44 wide around -28, ending at -6, and the label's left edge is at 4.
// The returned label is placed relative to the row, so move its parent to move both.
engine::Text& Kit::CoinCount(const std::string& name, GameObject& parent, Vec2 at, int fontSize) {
    // The row's origin sits between the coin and the number's first digit.
    GameObject& row = Object(name + "Row", &parent, at);
    const float em = static_cast<float>(fontSize);
    IconImage("coin", row, {-0.7f * em, 0}, 1.1f * em, art::Icon::Coin, palette::kGold);
    return Label(name, row, {0.1f * em + 2.5f * em, 0}, {5 * em, 1.4f * em}, "0", fontSize,
                 palette::kGold, engine::Text::Align::Left);
}

// Measures at the full fontSize, not at the label's current size, so a text that gets shorter
// grows back. A new rect width or fontSize alone is not noticed until the text changes.
void FitText::Update() {
    auto* label = gameObject().GetComponent<engine::Text>();
    if (!label || !backend || fontSize <= 0) return;
    // The flag tells "never measured" from "measured as empty", since measured_ starts out empty.
    if (hasMeasured_ && label->text() == measured_) return;
    measured_ = label->text();
    hasMeasured_ = true;
    const float room = gameObject().Size().x;
    const float width = static_cast<float>(backend->TextWidth(measured_, fontSize, label->bold()));
    int size = fontSize;
    // A text 200 wide at size 40 in a room of 150 becomes size 30. The cast rounds down, towards
    // fitting, and the size never drops below 1. A rect without width keeps the full size.
    if (width > room && room > 0) size = std::max(1, static_cast<int>(fontSize * room / width));
    label->SetFontSize(size);
}

// The conditions mirror the early returns of Update and must change with them: reporting work that
// Update then skips would keep the loop awake for good.
double FitText::IdleSeconds() const {
    const auto* label = gameObject().GetComponent<engine::Text>();
    const bool pending =
        label && backend && fontSize > 0 && !(hasMeasured_ && label->text() == measured_);
    return pending ? 0 : std::numeric_limits<double>::infinity();
}

// The label's present font size becomes the upper limit, so call this once per label, after its
// size is final.
engine::Text& Kit::Fitted(engine::Text& label) {
    auto& fit = label.gameObject().AddComponent<FitText>();
    fit.backend = &backend_;
    fit.fontSize = label.fontSize();
    return label;
}

float Kit::TextWidth(const std::string& text, int fontSize) const {
    if (text.empty() || fontSize <= 0) return 0;
    // Drawn at one pixel per unit; the renderer scales the same picture.
    return static_cast<float>(backend_.TextWidth(text, fontSize, true));
}

// If the back-end already knows the size, the sprite gets a texture that renders later; otherwise
// the words are rendered at once. Both paths must pass the same bold and alignment arguments, or
// the size would not match the picture.
std::shared_ptr<engine::Sprite> Kit::TextSprite(const std::string& text, int pixelSize) const {
    // Big words that show later (a combo, a new best) are drawn when first shown; layout
    // needs only their size.
    if (auto size = backend_.KnownTextSize(text, pixelSize, true, engine::TextAlign::Center);
        size && size->first > 0 && size->second > 0) {
        // Captured as a pointer of its own rather than through the kit, so the sprite may outlive
        // the kit, though not the back-end.
        engine::RenderBackend* backend = &backend_;
        auto texture = std::make_shared<engine::Texture>(
            size->first, size->second,
            [backend, text, pixelSize] {
                return backend->RenderText(text, pixelSize, true, engine::TextAlign::Center);
            },
            text);
        return engine::Sprite::FromTexture(std::move(texture), text);
    }
    engine::PixelBuffer pixels =
        backend_.RenderText(text, pixelSize, true, engine::TextAlign::Center);
    // Only the immediate path can report undrawable words here.
    if (pixels.width == 0 || pixels.height == 0)
        throw std::runtime_error("scene: the lettering '" + text + "' could not be drawn");
    return art::MakeSprite(std::move(pixels), text);
}

// The sprite is read straight away, so it must not be null. A picture of 300 by 100 shown at
// height 50 becomes 150 wide; the height is raised to at least 1 to avoid dividing by zero.
engine::Image& Kit::Lettering(const std::string& name, GameObject& parent, Vec2 at, float height,
                              std::shared_ptr<engine::Sprite> sprite, Color color) {
    float aspect = static_cast<float>(sprite->texture->Width()) /
                   static_cast<float>(std::max(1, sprite->texture->Height()));
    engine::Image& image = Picture(name, parent, at, {height * aspect, height}, sprite, color);
    image.SetPreserveAspect(true);
    auto& shadow = image.gameObject().AddComponent<engine::Shadow>();
    shadow.SetEffectColor(kShadow);
    shadow.SetEffectDistance({0, -4});
    return image;
}

}  // namespace scene
