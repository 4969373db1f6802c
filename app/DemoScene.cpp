// The stand-in scene: a dark background, a rounded panel, the title and seven hexagons in a
// flower; tapping a hexagon doubles its number.
#include "DemoScene.h"

#include "engine/SceneRenderer.h"
#include "engine/SpriteArt.h"
#include "engine/Ui.h"
#include "engine/World.h"

#include <array>
#include <memory>
#include <string>

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// The back key ends the program, as on the game's main menu.
class QuitOnBack : public engine::Component {
protected:
    void Update() override {
        // Asked anew on each update, so the component only works while its object, the canvas, is
        // active.
        if (world().BackPressed()) world().GetPlatform().Quit();
    }
};

constexpr Color kBackground = Color::Hex(0x141824);
constexpr Color kPanel = Color::Hex(0x232a3d);
constexpr Color kTitle = Color::Hex(0xf4f1e8);
// One colour per doubling, from 2 upward.
constexpr std::array<Color, 7> kCellColors{
    Color::Hex(0x5aa9e6), Color::Hex(0x7fc8a9), Color::Hex(0xf9c74f), Color::Hex(0xf8961e),
    Color::Hex(0xf3722c), Color::Hex(0xe5505e), Color::Hex(0xa76fd6)};

// Without a sprite, as for the background, the image has nothing but its colour.
GameObject& MakeImage(engine::World& world, const std::string& name, GameObject* parent, Vec2 at,
                      Vec2 size, Color color, std::shared_ptr<engine::Sprite> sprite = nullptr) {
    GameObject& o = world.CreateObject(name, parent);
    o.SetAnchoredPosition(at);
    o.SetSize(size);
    auto& image = o.AddComponent<engine::Image>();
    image.SetColor(color);
    image.SetSprite(std::move(sprite));
    return o;
}

// Text is made bold; the hint switches that off on the returned component, which also leads to its
// object through gameObject().
engine::Text& MakeText(engine::World& world, const std::string& name, GameObject* parent, Vec2 at,
                       Vec2 size, const std::string& text, int fontSize, Color color) {
    GameObject& o = world.CreateObject(name, parent);
    o.SetAnchoredPosition(at);
    o.SetSize(size);
    auto& label = o.AddComponent<engine::Text>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetBold(true);
    label.SetColor(color);
    return label;
}

// A cell showing 2 to the power `value`; a tap raises it by one.
void MakeCell(engine::World& world, GameObject& parent, Vec2 at, int value,
              const std::shared_ptr<engine::Sprite>& hexagon) {
    // The first colour and the empty label are placeholders: show(value) below sets both before
    // the function returns.
    GameObject& cell = MakeImage(world, "Cell", &parent, at, {150, 172}, kCellColors[0], hexagon);
    auto& image = cell.RequireComponent<engine::Image>();
    image.SetHitShape(engine::Image::HitShape::Hexagon);
    auto& label = MakeText(world, "Label", &cell, {0, 6}, {150, 80}, "", 56, Color::Hex(0xffffff));
    label.gameObject().AddComponent<engine::Shadow>().SetEffectDistance({2, -3});
    // The references bind to the components, not to locals of this function, so the copy of show
    // kept by the button stays valid while the cell and its label exist.
    auto show = [&image, &label](int v) {
        label.SetText(std::to_string(1 << v));
        // The exponent must be at least 1. The seven colours repeat: exponent 8, shown as 256, has
        // index 7 % 7 = 0 and looks like 2 again.
        image.SetColor(kCellColors[static_cast<std::size_t>(v - 1) % kCellColors.size()]);
    };
    show(value);
    // The count outlives this call and must be one and the same for every copy of the handler,
    // hence the shared pointer.
    auto current = std::make_shared<int>(value);
    // The exponent runs from 1 to 16 and wraps: 15 becomes 16 (65536), and 16 % 16 + 1 gives 1, so
    // the next tap shows 2.
    cell.AddComponent<engine::Button>().onClick.Add([current, show] {
        *current = *current % 16 + 1;
        show(*current);
    });
}

}  // namespace

void BuildDemoScene(engine::World& world, engine::SceneRenderer& renderer) {
    namespace art = engine::SpriteArt;
    renderer.SetBackgroundColor(kBackground);
    // Open until the function returns, so the whole scene is built inside it.
    engine::World::BuildScope scope(world);

    GameObject& canvas = world.CreateObject("Canvas");
    canvas.SetSize(world.ReferenceSize());
    canvas.AddComponent<QuitOnBack>();
    // Created first, so it lies behind the rest; it has the renderer's background colour, so its
    // edge does not show.
    MakeImage(world, "Background", &canvas, {0, 0}, world.ReferenceSize(), kBackground);

    art::PanelStyle panelStyle;
    panelStyle.cornerRadius = 36;
    panelStyle.faceTop = 1.0f;
    panelStyle.faceBottom = 0.9f;
    GameObject& panel = MakeImage(world, "Panel", &canvas, {0, -90}, {640, 760}, kPanel,
                                  art::RoundedPanel(panelStyle, "demo panel"));
    // Sliced, so the rounded corners keep their shape when the picture is stretched to 640 × 760.
    panel.RequireComponent<engine::Image>().SetType(engine::Image::Type::Sliced);

    auto& title = MakeText(world, "Title", &canvas, {0, 440}, {640, 160}, "Vexalon", 120, kTitle);
    auto& titleShadow = title.gameObject().AddComponent<engine::Shadow>();
    titleShadow.SetEffectColor({0, 0, 0, 0.6f});
    titleShadow.SetEffectDistance({4, -6});
    MakeText(world, "Hint", &canvas, {0, -560}, {640, 60}, "Tap a cell. Esc quits.", 30,
             kTitle.WithAlpha(0.6f))
        .SetBold(false);

    // One picture shared by the seven cells, drawn at the 150 × 172 that MakeCell gives them.
    auto hexagon =
        art::MakeSprite(art::Hexagon(150, 172, art::HexStyle::Cell(150)), "demo hexagon");
    // A flower of seven: the centre and its six neighbours on a pointy-top grid.
    GameObject& board = world.CreateObject("Board", &panel);
    // Each neighbour is about 160 from the centre, as √(80² + 138²) ≈ 159.5, which leaves a gap of
    // about 10 between cells 150 wide.
    const Vec2 offsets[7] = {{0, 0},     {160, 0},   {-160, 0},  {80, 138},
                             {-80, 138}, {80, -138}, {-80, -138}};
    // The exponents go 1, 2, 3, 1, 2, 3, 1, so the board opens with 2, 4, 8, 2, 4, 8, 2.
    for (int i = 0; i < 7; ++i) MakeCell(world, board, offsets[i], 1 + i % 3, hexagon);
}
