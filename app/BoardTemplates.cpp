// The board's prefabs, built the way a designer would assemble them in an editor.
#include "app/BoardTemplates.h"

#include "board/ButtonController.h"
#include "board/HexagonController.h"
#include "engine/Curve.h"
#include "engine/GameObject.h"
#include "engine/Particles.h"
#include "engine/SpriteArt.h"
#include "engine/SpriteCache.h"
#include "engine/Ui.h"
#include "fx/CellExplosionAnimation.h"
#include "fx/CellMergeAnimation.h"
#include "fx/UITweenRectPosition.h"
#include "fx/UITweenScale.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace BoardTemplates {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
namespace art = engine::SpriteArt;

// Pictures are drawn at twice the board units, so they stay sharp on a scaled-up board.
constexpr int kPixelsPerUnit = 2;

// Turns the face back against the pool's −90°.
constexpr Vec3 kUpright{0, 0, 90};

// Seconds.
constexpr float kSpawnSeconds = 0.18f;
constexpr float kClickSeconds = 0.15f;
// Also the emitting time of the merge sparks in Cell, so a change here keeps both in step.
constexpr float kSlideSeconds = 0.16f;
constexpr float kTrembleSeconds = 0.3f;

// Cell labels in cell units: 11 px tall on the smallest board of a small phone. Four digits
// and more keep that height and are narrowed instead, to the width of about three, so they
// keep a margin inside the hexagon.
constexpr int kLabelFont = 13;
constexpr float kLongLabelDigits = 3.0f;

// Sizes the cell's label for the value it shows.
class CellLabelSize : public engine::Component {
public:
    // Set by the Cell template after the component is added. Without it Awake subscribes to
    // nothing and the label keeps its full width.
    HexagonController* cell = nullptr;
    engine::Text* text = nullptr;

protected:
    void Awake() override {
        // Nothing is resized here: the width changes only when the cell reports a new value, so a
        // change that raises no OnValueChange leaves the old width.
        if (cell) cell->OnValueChange.Add(this, &CellLabelSize::Resize);
    }

private:
    void Resize() {
        if (!cell || !text) return;
        // Counts the characters of the label as the cell writes it, not the digits of the raw
        // value. Three or fewer give a factor of 1, four give 3/4 = 0.75 and five give 3/5 = 0.6.
        const std::size_t digits = HexagonController::LabelOf(cell->CellValue()).size();
        const float narrow = digits >= 4 ? kLongLabelDigits / static_cast<float>(digits) : 1.0f;
        // Only x shrinks, so the text keeps its height. Short labels set x back to 1, which
        // matters when a cell that showed a long number is reused for a small one.
        text->gameObject().SetLocalScale({narrow, 1, 1});
    }
};

GameObject& Child(engine::World& world, const std::string& name, GameObject& parent,
                  Vec2 size = {0, 0}) {
    GameObject& o = world.CreateObject(name, &parent);
    // Only the width is tested: the default {0, 0} leaves the new object's size as the world made
    // it, while a positive width sets both sides.
    if (size.x > 0) o.SetSize(size);
    return o;
}

// Taps are off unless asked for. In these templates only a cell's main face and a slot's image ask
// for them, so glows, highlights and marks do not catch a tap meant for the face.
engine::Image& AddImage(GameObject& o, std::shared_ptr<engine::Sprite> sprite, Color color,
                        bool takesTaps = false) {
    auto& image = o.AddComponent<engine::Image>();
    image.SetSprite(std::move(sprite));
    image.SetColor(color);
    image.SetRaycastTarget(takesTaps);
    return image;
}

// A shake about the start place: left, right, left, right, and back to the middle.
engine::AnimationCurve Tremble() {
    // The values run between the tween's two ends: 0 is `from`, 1 is `to` and 0.5 the middle. With
    // x from -2.5 to 2.5, the start and the end at 0.5 are an offset of 0, so the shake neither
    // jumps in nor leaves the body displaced.
    return engine::AnimationCurve(
        {{0, 0.5f}, {0.15f, 0}, {0.35f, 1}, {0.55f, 0}, {0.75f, 1}, {1, 0.5f}});
}

// Builds the tree both explosions share; `size` scales the body, the flash and the spark area
// together, and `burst` is the number of sparks. The flash hangs under the trembling body and
// shakes with it, while the sparks hang under the root and do not.
GameObject& BuildExplosion(engine::World& world, const Art& look, const char* name, float size,
                           int burst) {
    GameObject& root = world.CreateObject(name);
    auto& explosion = root.AddComponent<CellExplosionAnimation>();

    GameObject& body = Child(world, "body", root, {size, size});
    auto& trembling = body.AddComponent<UITweenRectPosition>();
    trembling.playMode = UITweenBase::PlayMode::ONCE;
    trembling.beginPlay = UITweenBase::BeginPlay::ON_ENABLE_FORWARD;
    trembling.local = true;
    trembling.from = {-2.5f, -1, 0};
    trembling.to = {2.5f, 1, 0};
    trembling.duration = kTrembleSeconds;
    trembling.curve = Tremble();

    // Larger than the cell so that it shows around it: a size of 32 gives a flash of 51.2.
    GameObject& fx = Child(world, "FX", body, {size * 1.6f, size * 1.6f});
    AddImage(fx, look.glow, Color::Hex(0xfff3c4, 0.9f));

    GameObject& sparks = Child(world, "particles", root, {size, size});
    auto& particles = sparks.AddComponent<engine::ParticleSystem>();
    particles.burstCount = burst;
    particles.duration = 0.1f;
    particles.startLifetime = 0.55f;
    particles.lifetimeSpread = 0.4f;
    particles.startSpeed = 90;
    particles.speedSpread = 0.6f;
    particles.startSize = 7;
    particles.sizeSpread = 0.5f;
    particles.startColor = Color::Hex(0xffd166);
    particles.fadeOut = true;
    particles.shrink = true;
    particles.SetSortingOrder(0);

    explosion.particles = &particles;
    explosion.trembling = &trembling;
    explosion.FX = &fx;
    return root;
}

}  // namespace

Art MakeArt(std::shared_ptr<engine::SpriteCache> cache) {
    // Sizes in pixels: a cell of 32 x 37 units becomes 64 x 74, a slot of 34 x 39 becomes 68 x 78.
    const int cw = static_cast<int>(kCellSize.x) * kPixelsPerUnit;
    const int ch = static_cast<int>(kCellSize.y) * kPixelsPerUnit;
    const int sw = static_cast<int>(kSlotSize.x) * kPixelsPerUnit;
    const int sh = static_cast<int>(kSlotSize.y) * kPixelsPerUnit;
    // Made the first time each is drawn; the size is given, so that laying out needs no pixels.
    auto sprite = [&cache](const std::string& name, const std::string& numbers, int width,
                           int height, std::function<engine::PixelBuffer()> draw) {
        return engine::LazySprite(cache, name, numbers, width, height, std::move(draw));
    };
    // The drawing runs after MakeArt has returned, so it must hold the size and style by value; a
    // captured reference would dangle. The same values go into the describing text, so hexagons of
    // another size or style get another description. Keep the two in step when a drawing gains a
    // parameter.
    auto hexagon = [&](const std::string& name, int w, int h, const art::HexStyle& style) {
        return sprite(name,
                      art::Numbers({static_cast<float>(w), static_cast<float>(h)}) + " " +
                          art::Describe(style),
                      w, h, [w, h, style] { return art::Hexagon(w, h, style); });
    };

    Art look;
    look.cellHexagon = hexagon("cell", cw, ch, art::HexStyle::Cell(static_cast<float>(cw)));
    look.slotHexagon = hexagon("slot", sw, sh, art::HexStyle::Slot(static_cast<float>(sw)));
    // One small picture stretched to each use: the explosion's flash, the glow of a starting merge
    // and the slide's trail.
    look.glow =
        sprite("glow", art::Numbers({64, 2.5f}), 64, 64, [] { return art::RadialGlow(64, 2.5f); });

    // The merge effect points where a TOP_RIGHT target lies (60° up from +x); the board turns
    // it by 60° per direction.
    look.arrow = sprite("merge arrow", art::Numbers({48, 60}), 48, 48, [] {
        art::Canvas arrow(48, 48);
        // Drawn pointing along +x, with its tip at (44, 24) and a notch cut into its back at (16,
        // 24), then turned 60° about the picture's centre. It is white so that the image's colour
        // can tint it.
        art::Shape wedge = art::Polygon({{6, 12}, {44, 24}, {6, 36}, {16, 24}});
        arrow.Fill(art::Rotate(wedge, {24, 24}, 60), Color(1, 1, 1, 1));
        return arrow.Take();
    });

    // Nine shapes, filled and then as outlines: 18 marks, one more than the longest ladder.
    const auto markShape = [](int k) {
        constexpr float kSide = 48, kMid = kSide / 2, kR = 19;
        const Vec2 c{kMid, kMid};
        switch (k % 9) {
            case 0:
                return art::Circle(c, kR);
            case 1:
                return art::Polygon(art::RegularPolygon(c, kR + 2, 3, 90));
            case 2:
                // This case and the next are the same square with a turn of 45° between them, one
                // on its side and one on its corner. Cases 1 and 7 are likewise one triangle, half
                // a turn apart. Changing one of those angles can make two marks look alike.
                return art::Polygon(art::RegularPolygon(c, kR + 1, 4, 45));
            case 3:
                return art::Polygon(art::RegularPolygon(c, kR + 1, 4, 90));
            case 4:
                return art::Polygon(art::RegularPolygon(c, kR + 1, 5, 90));
            case 5:
                return art::Polygon(art::StarPoints(c, kR + 3, kR * 0.45f, 5));
            case 6:
                return art::Union(art::Segment({kMid - kR, kMid}, {kMid + kR, kMid}, 10),
                                  art::Segment({kMid, kMid - kR}, {kMid, kMid + kR}, 10));
            case 7:
                return art::Polygon(art::RegularPolygon(c, kR + 2, 3, 270));
            default:
                return art::Polygon(art::StarPoints(c, kR + 3, kR * 0.4f, 4));
        }
    };
    // The index picks both shape and style: mark 2 is the filled square, and mark 11 has 11 % 9 =
    // 2, the same square as an outline. Each drawing copies k, as the loop has ended by the time
    // it runs.
    for (int k = 0; k < 18; ++k)
        look.marks.push_back(sprite(
            "mark " + std::to_string(k), art::Numbers({48, float(k)}), 48, 48, [markShape, k] {
                art::Canvas mark(48, 48);
                const art::Shape shape = markShape(k);
                mark.Fill(k < 9 ? shape : art::Outline(shape, 6), Color(1, 1, 1, 1));
                return mark.Take();
            }));

    // A soft highlight on the upper face.
    look.pattern =
        sprite("cell highlight", art::Numbers({32}), 32, 32, [] { return art::SoftDot(32); });
    return look;
}

// The two lists are parallel, 17 entries each: a text colour belongs to the face at the same
// index, so add or move them in pairs. The scene also takes colours from here for the title's
// flower, the field cards and the tutorial's rows, which read indices 2 and 5 directly.
CellPalette DefaultPalette() {
    CellPalette palette;
    palette.colors = {
        Color::Hex(0x5aa9e6), Color::Hex(0x7fc8a9), Color::Hex(0xf9c74f), Color::Hex(0xf8961e),
        Color::Hex(0xf3722c), Color::Hex(0xe5505e), Color::Hex(0xa76fd6), Color::Hex(0x4d5fd1),
        Color::Hex(0x2ec4b6), Color::Hex(0x90be6d), Color::Hex(0xffb5a7), Color::Hex(0xd62828),
        Color::Hex(0x6a4c93), Color::Hex(0x1982c4), Color::Hex(0x8ac926), Color::Hex(0xff595e),
        Color::Hex(0xffca3a),
    };
    const Color light = Color::Hex(0xffffff), dark = Color::Hex(0x2b2d42);
    palette.textColors = {light, dark, dark,  light, light, light, light, light, dark,
                          dark,  dark, light, light, light, dark,  light, dark};
    return palette;
}

// CellLook puts these lists in place of the default ones on every cell and recolours it, so here
// too the entries must line up index by index with the ladder.
CellPalette ColourSafePalette() {
    CellPalette palette;
    palette.colors = {
        Color::Hex(0x56b4e9), Color::Hex(0x0072b2), Color::Hex(0xf0e442), Color::Hex(0xb34700),
        Color::Hex(0xe69f00), Color::Hex(0x5b3a8e), Color::Hex(0xcc79a7), Color::Hex(0x00694d),
        Color::Hex(0xffd9a0), Color::Hex(0x882255), Color::Hex(0x88ccee), Color::Hex(0x332288),
        Color::Hex(0xddcc77), Color::Hex(0x117733), Color::Hex(0xf4a6c8), Color::Hex(0x1f4e79),
        Color::Hex(0xfff3b0),
    };
    // Dark words on the light faces, light ones on the dark.
    const Color light = Color::Hex(0xffffff), dark = Color::Hex(0x1b1d2a);
    // Strictly alternating, like the faces above. Inserting or removing a single face shifts every
    // later pair, and dark words would land on dark faces.
    palette.textColors = {dark,  light, dark,  light, dark,  light, dark,  light, dark,
                          light, dark,  light, dark,  light, dark,  light, dark};
    return palette;
}

// The returned builder owns its art, palette and sounds, so it can run long after this call and as
// often as copies are needed. Each run builds a fresh tree, whose images share the same sprites.
// Children are created from back to front, since later ones are drawn on top.
engine::Template Cell(Art look, CellPalette palette, CellSounds sounds) {
    return [look = std::move(look), palette = std::move(palette),
            sounds = std::move(sounds)](engine::World& world) -> GameObject& {
        GameObject& root = world.CreateObject("Cell");
        root.SetSize(kCellSize);
        auto& cell = root.AddComponent<HexagonController>();
        auto& button = root.AddComponent<engine::Button>();
        // Played by touch: a cell answers the finger at once.
        button.fireOnPress = true;
        auto& merge = root.AddComponent<CellMergeAnimation>();

        // Absolute anchored positions: the cells of a merge share one parent.
        auto& slide = root.AddComponent<UITweenRectPosition>();
        slide.playMode = UITweenBase::PlayMode::ONCE;
        slide.local = false;
        slide.autoClearCallbacks = true;
        slide.duration = kSlideSeconds;

        // Scales the root, while the tap pulse scales the body below it. On one object the two
        // tweens would overwrite each other's scale when a cell is tapped while still growing in.
        auto& spawn = root.AddComponent<UITweenScale>();
        spawn.from = {0, 0, 0};
        spawn.to = Vec3::One();
        spawn.duration = kSpawnSeconds;

        GameObject& body = Child(world, "body", root, kCellSize);
        body.SetLocalEulerAngles(kUpright);
        auto& click = body.AddComponent<UITweenScale>();
        click.from = Vec3::One();
        click.to = {1.12f, 1.12f, 1.12f};
        click.duration = kClickSeconds;

        // Behind the face: the glow of a starting merge and the slide's trail.
        GameObject& smooth = Child(world, "smooth", body);
        GameObject& glow = Child(world, "glow", smooth, kCellSize * 1.5f);
        AddImage(glow, look.glow, Color(1, 1, 1, 0.8f));
        smooth.SetActive(false);
        GameObject& trail = Child(world, "trail", body, {kCellSize.x * 0.8f, kCellSize.y * 0.8f});
        AddImage(trail, look.glow, Color(1, 1, 1, 0.7f));
        trail.SetActive(false);

        GameObject& face = Child(world, "main", body, kCellSize);
        auto& main = AddImage(face, look.cellHexagon,
                              palette.colors.empty() ? Color() : palette.colors.front(), true);
        // Neighbouring hexagons interlock, so their bounding boxes overlap at the corners. Testing
        // the hexagon itself gives a tap there to the cell the player sees under the finger.
        main.SetHitShape(engine::Image::HitShape::Hexagon);

        GameObject& patternObject =
            Child(world, "pattern", body, {kCellSize.x * 0.6f, kCellSize.y * 0.35f});
        // Offsets under the body are in its upright frame, so +y is up on the screen. The centre
        // lies 0.22 x 37, about 8.1 units up, and the highlight is about 13 high, which keeps it
        // inside the face's upper half of 18.5.
        patternObject.SetAnchoredPosition({0, kCellSize.y * 0.22f});
        auto& pattern = AddImage(patternObject, look.pattern, Color(1, 1, 1, 0.22f));

        GameObject& skinObject = Child(world, "skin", body, kCellSize);
        // Over the face and its highlight but under the number and the mark, so this white veil
        // lightens the former and leaves the latter crisp.
        auto& skin = AddImage(skinObject, look.cellHexagon, Color(1, 1, 1, 0.35f));

        GameObject& label = Child(world, "text", body, {kCellSize.x, kCellSize.y * 0.6f});
        auto& text = label.AddComponent<engine::Text>();
        text.SetFontSize(kLabelFont);
        text.SetBold(true);
        // An empty palette falls back to a default colour, because front() on an empty vector is
        // undefined.
        text.SetColor(palette.textColors.empty() ? Color() : palette.textColors.front());

        // Over the number's top, where the face is widest; hidden until the switch shows it.
        GameObject& markObject = Child(world, "mark", body, {9, 9});
        markObject.SetAnchoredPosition({0, kCellSize.y * 0.3f});
        auto& mark = AddImage(markObject, look.marks.empty() ? nullptr : look.marks.front(),
                              palette.textColors.empty() ? Color() : palette.textColors.front());
        markObject.SetActive(false);

        GameObject& fx = Child(world, "FX", body, kCellSize * 1.3f);
        AddImage(fx, look.arrow, Color(1, 1, 1, 0.9f));
        fx.SetActive(false);

        GameObject& sparks = Child(world, "particles", body, kCellSize);
        auto& particles = sparks.AddComponent<engine::ParticleSystem>();
        // One slide's worth: the merge switches this object on and nothing switches it off,
        // so a looping system would go on emitting on every reused cell.
        particles.looping = false;
        // At 60 a second for 0.16 seconds this is about ten sparks.
        particles.duration = kSlideSeconds;
        particles.emissionRate = 60;
        particles.startLifetime = 0.3f;
        particles.startSpeed = 25;
        particles.startSize = 5;
        particles.fadeOut = true;
        particles.shrink = true;
        // Sparks already emitted stay where they were born while the cell moves on; simulated in
        // the cell's own space they would travel along with it and leave no trail.
        particles.simulateInWorld = true;
        particles.SetSortingOrder(0);
        sparks.SetActive(false);

        GameObject& moveTrail = Child(world, "particlesOnMove", body, kCellSize);
        auto& onMove = moveTrail.AddComponent<engine::ParticleSystem>();
        // Looping, unlike the merge sparks, so it emits for as long as its object is active. The
        // cell gets the handle below and must switch the object off when the move ends.
        onMove.looping = true;
        onMove.emissionRate = 45;
        onMove.startLifetime = 0.35f;
        onMove.startSpeed = 12;
        onMove.startSize = 6;
        onMove.sizeSpread = 0.4f;
        onMove.fadeOut = true;
        onMove.shrink = true;
        onMove.simulateInWorld = true;
        onMove.SetSortingOrder(0);  // in hierarchy order, under any panel
        moveTrail.SetActive(false);

        // Starting looks only: CellLook replaces both lists later when the player changes the
        // colour switch.
        cell.colors = palette.colors;
        cell.textColors = palette.textColors;
        cell.cellImage = &main;
        cell.skin = &skin;
        cell.cellText = &text;
        cell.markImage = &mark;
        cell.marks = look.marks;
        auto& labelSize = root.AddComponent<CellLabelSize>();
        // Both pointers must be set before the component wakes, as Awake subscribes to the cell's
        // value just once.
        labelSize.cell = &cell;
        labelSize.text = &text;
        cell.particlesOnMove = &onMove;
        cell.onAppearSfx = sounds.onAppearSfx;
        cell.onConnectionSfx = sounds.onConnectionSfx;
        cell.movingSfx = sounds.movingSfx;
        cell.onClickSfx = sounds.onClickSfx;
        cell.blockedPathSfx = sounds.blockedPathSfx;
        cell.onClickTweenScale = &click;
        cell.onSpawnTweenScale = &spawn;

        // The slide tween is not handed over here, so whoever plays it has to look it up on the
        // root. Keep it there, and keep it the only UITweenRectPosition on that object.
        merge.text = &text;
        merge.main = &main;
        merge.pattern = &pattern;
        merge.FX = &fx;
        merge.smooth = &smooth;
        merge.trail = &trail;
        merge.particles = &particles;

        // The tap path of a cell: the face catches the press, the root's button fires and the
        // controller acts. Button and controller sit on the same root, so neither outlives the
        // other for long.
        button.onClick.Add(&cell, &HexagonController::MovingCell);
        return root;
    };
}

engine::Template Ground(Art look) {
    return [look = std::move(look)](engine::World& world) -> GameObject& {
        GameObject& root = world.CreateObject("Ground");
        // More than a tap area: ScreenFit measures the board from the size of these roots to
        // decide how far it may grow, so a wrong size here would scale the whole board wrongly.
        root.SetSize(kSlotSize);
        auto& button = root.AddComponent<engine::Button>();
        button.fireOnPress = true;
        auto& slot = root.AddComponent<ButtonController>();
        GameObject& face = Child(world, "image", root, kSlotSize);
        face.SetLocalEulerAngles(kUpright);
        auto& image = AddImage(face, look.slotHexagon, Color::Hex(0x3a4560), true);
        image.SetHitShape(engine::Image::HitShape::Hexagon);
        // The same tap path as a cell's, ending at the slot's own controller, so a press on a free
        // slot and a press on a cell are told apart by which object caught them.
        button.onClick.Add(&slot, &ButtonController::MovingCell);
        return root;
    };
}

engine::Template Explosion(Art look) {
    return [look = std::move(look)](engine::World& world) -> GameObject& {
        // As wide as a cell, with 18 sparks.
        return BuildExplosion(world, look, "Explosion", kCellSize.x, 18);
    };
}

engine::Template ExplosionSimple(Art look) {
    return [look = std::move(look)](engine::World& world) -> GameObject& {
        // A body of 25.6 units, a flash of about 41 and 10 sparks. The hammer uses this one too:
        // HammerBursts makes a copy on each cell it sees being cleared.
        return BuildExplosion(world, look, "ExplosionSimple", kCellSize.x * 0.8f, 10);
    };
}

}  // namespace BoardTemplates
