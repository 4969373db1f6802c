// The game's scene, one builder per screen. Reading order is drawing order: later objects lie
// on top. The canvas holds, bottom to top: the background, the in-game screen (the board's
// plate and the next-cell tray), the board's canvas, the HUD, the main screen, the game-over
// screen, and the overlays (the blocker and the sliding panel area with every panel and
// popup). The share canvas and the advert layer are roots of their own.
#include "app/GameScene.h"

#include "app/Assets.h"
#include "app/Balance.h"
#include "app/BoardTemplates.h"
#include "app/ButtonNames.h"
#include "app/FieldList.h"
#include "app/HintMarks.h"
#include "app/KeyboardPlay.h"
#include "app/Narration.h"
#include "app/SceneKit.h"
#include "app/StatisticsPanel.h"
#include "board/ButtonController.h"
#include "board/GameController.h"
#include "board/GenerateField.h"
#include "board/HexagonController.h"
#include "board/Pool.h"
#include "engine/Audio.h"
#include "engine/Curve.h"
#include "engine/Files.h"
#include "engine/Particles.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/RenderBackend.h"
#include "engine/SceneRenderer.h"
#include "engine/SpriteCache.h"
#include "engine/World.h"
#include "ui/CoinText.h"
#include "ui/ComboText.h"
#include "flow/GameManager.h"
#include "rules/Daily.h"
#include "rules/HexGeometry.h"
#include "ui/GameOverUI.h"
#include "ui/HudLabels.h"
#include "ui/ModeButton.h"
#include "flow/ModeController.h"
#include "ui/UIController.h"
#include "services/AdManager.h"
#include "services/DesktopJavaBridge.h"
#include "services/HouseAdNetwork.h"
#include "services/ScreenshotManager.h"
#include "ui/SingleButton.h"
#include "services/SoundManager.h"
#include "fx/UITweenColor.h"
#include "fx/UITweenPosition.h"
#include "fx/UITweenRectPosition.h"
#include "fx/UITweenScale.h"
#include "ui/WatchVideoButton.h"
#include "flow/CommandHandler.h"
#include "progress/Config.h"
#include "progress/GameConfig.h"
#include "progress/ProjectConfig.h"
#include "progress/GameData.h"

// Generated: the hash of the drawing code, which names the build's cached pictures.
#include "ArtCodeHash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using Icon = engine::SpriteArt::Icon;
using scene::Kit;
namespace palette = scene::palette;

// --- Layout (canvas units) ---

// The board's holders are left unturned: the pooled copies are turned −90° and their faces
// turned back, so each layout line stands as a column of the board, its first digit at the
// bottom, and every hexagon stands on a point.
constexpr float kBoardY = -10;
constexpr Vec2 kBoardPlate{704, 740};
// The fields' scales bring every board to about 340 x 390 board units and the board's own fit
// to the screen takes 0.69 of that on a 9:16 screen: this fills the space between the tray
// and the bonus buttons.
constexpr float kBoardScale = 2.5f;
constexpr float kTrayY = 420;
constexpr float kTrayX = 60;
constexpr Vec2 kTraySize{420, 100};
// Large enough for their labels to read on a small phone (11 px at 360 x 640, four digits
// too), four of them in the tray.
constexpr float kPreviewScale = 4.2f;
constexpr float kTopBarY = 562;
// Above the advert banner, which takes the bottom 112 units of a 9:16 screen.
constexpr float kBonusRowY = -447;
constexpr Vec2 kPanelsOffScreen{0, -1500};
// The bars around the canvas in a window of another shape.
constexpr Color kLetterbox = palette::kNightDeep;

// --- Timings (seconds) ---

constexpr float kPanelSeconds = 0.3f;
constexpr float kComboSeconds = 0.9f;
constexpr float kCoinFlightSeconds = 0.8f;

// --- The designers' numbers ---

constexpr float kCountSeconds = 1.0f;
constexpr float kMusicVolume = 0.8f;

// Fast off the mark, settling gently.
engine::AnimationCurve EaseOut() { return engine::AnimationCurve({{0, 0, 0, 2.6f}, {1, 1, 0, 0}}); }
// A little past the end and back: things that pop up.
engine::AnimationCurve Pop() {
    return engine::AnimationCurve({{0, 0, 0, 4}, {0.6f, 1.12f, 0, 0}, {1, 1, 0, 0}});
}

// Keeps the desktop stand-ins the app did not bring, for as long as the scene lives.
class DesktopServices : public engine::Component {
public:
    std::unique_ptr<DesktopJavaBridge> bridge;
};

// Writes the pictures made since the last write to the sprite cache whenever the game may be
// stopped: they are made as they are first drawn, long after the scene is built.
class PictureKeeper : public engine::Component {
public:
    std::shared_ptr<engine::SpriteCache> pictures;

protected:
    void OnApplicationPause(bool paused) override {
        if (paused) Keep();
    }
    void OnApplicationFocus(bool focused) override {
        if (!focused) Keep();
    }
    void OnApplicationQuit() override { Keep(); }

private:
    void Keep() {
        if (pictures) pictures->Save(world().Files());
    }
};

// Undo puts the board back by slot, at once: the cell of the undone move is pooled at its
// target and a fresh one placed on its start. So that the player sees the move go back, each
// cell the undo brings glides in from where its value stood just before (the moved cell from
// its target, cells merged away out of the cell they had merged into); the others grow in.
class UndoGlide : public engine::Component {
public:
    GameController* board = nullptr;
    float seconds = 0.2f;

    struct Standing {
        const HexagonController* cell;
        int value;
    };
    using Snapshot = std::vector<std::vector<Standing>>;

    Snapshot Take() const {
        Snapshot shot(static_cast<std::size_t>(board->width),
                      std::vector<Standing>(static_cast<std::size_t>(board->height)));
        for (int i = 0; i < board->width; ++i)
            for (int j = 0; j < board->height; ++j)
                if (const HexagonController* c = board->cells.At(i, j))
                    shot[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = {
                        c, c->CellValue()};
        return shot;
    }

    // Plays what changed between the two pictures of the board.
    void Play(const Snapshot& before) {
        const Snapshot after = Take();
        if (after.size() != before.size()) return;
        struct Slot {
            int i, j, value;
        };
        std::vector<Slot> left, changed;  // a cell's value gone from there, or another value
        std::vector<Slot> arrived;
        for (int i = 0; i < board->width; ++i)
            for (int j = 0; j < board->height; ++j) {
                const Standing& b =
                    before[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                const Standing& a = after[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                if (b.cell && a.cell != b.cell) left.push_back({i, j, b.value});
                if (b.cell && a.cell == b.cell && a.value != b.value)
                    changed.push_back({i, j, b.value});
                if (a.cell && a.cell != b.cell) arrived.push_back({i, j, a.value});
            }
        // The undone move's cell comes back from its target; the board knows which it was.
        const std::optional<rules::Move> undone = board->lastUndoneMove;
        for (const Slot& to : arrived) {
            HexagonController* cell = board->cells.At(to.i, to.j);
            Slot target{};
            const Slot* from = nullptr;
            if (undone && undone->from == rules::Coords(to.i, to.j)) {
                target = {undone->to.i, undone->to.j, to.value};
                from = &target;
            }
            if (!from) from = Nearest(left, to, true);
            if (!from) from = Nearest(changed, to, false);
            if (!from) {
                if (cell->onSpawnTweenScale) cell->onSpawnTweenScale->PlayForward();
                continue;
            }
            const Vec2 start = board->generator.CellPosition(from->i, from->j).xy();
            const Vec2 end = board->generator.CellPosition(to.i, to.j).xy();
            cell->gameObject().SetAnchoredPosition(start);
            glides_.push_back({&cell->gameObject(), start, end, Time()});
        }
    }

    // Asleep with no glide under way.
    double IdleSeconds() const override {
        return glides_.empty() ? std::numeric_limits<double>::infinity() : 0;
    }

protected:
    void Update() override {
        for (auto& g : glides_) {
            GameObject* o = g.cell.Get();
            // Another move took the cell meanwhile: it is its own again.
            if (!o || !o->ActiveInHierarchy() || o->AnchoredPosition() != g.last) {
                g.cell = {};
                continue;
            }
            const float t = std::min(1.0f, (Time() - g.startedAt) / seconds);
            const float eased = 1 - (1 - t) * (1 - t);
            g.last = g.from + (g.to - g.from) * eased;
            o->SetAnchoredPosition(g.last);
            if (t >= 1) g.cell = {};
        }
        std::erase_if(glides_, [](const Glide& g) { return !g.cell; });
    }

private:
    struct Glide {
        engine::WeakRef<GameObject> cell;
        Vec2 from, to;
        float startedAt;
        Vec2 last = from;
    };
    template <class S>
    static const S* Nearest(const std::vector<S>& slots, const S& to, bool sameValue) {
        const S* best = nullptr;
        int bestDistance = 0;
        for (const S& s : slots) {
            if (sameValue && s.value != to.value) continue;
            const int d = std::abs(s.i - to.i) + std::abs(s.j - to.j);
            if (!best || d < bestDistance) best = &s, bestDistance = d;
        }
        return best;
    }

    std::vector<Glide> glides_;
};

// The scene's components that the screens wire to, filled in as they are built.
struct Scene {
    Kit& kit;
    engine::SceneRenderer& renderer;
    engine::RenderBackend& backend;
    const SoundDesign::Sounds& sounds;
    std::shared_ptr<engine::SpriteCache> pictures;  // the shared pictures kept between starts
    GameObject* game = nullptr;                     // the managers' root
    GameObject* canvas = nullptr;                   // the screens' root
    GameObject* gameOverLayer = nullptr;            // always up; holds the game-over screen
    GameObject* overlays = nullptr;                 // the blocker and the panel area
    GameObject* panels = nullptr;                   // the sliding panel area
    GameObject* boardHolder = nullptr;              // the slots' and cells' frame
    engine::Button* undoButton = nullptr;
    engine::Button* hammerButton = nullptr;
    engine::Button* hintButton = nullptr;
    GameManager* manager = nullptr;
    GameController* board = nullptr;
    UIController* ui = nullptr;
    Pool* pool = nullptr;
    ModeController* modes = nullptr;
    CommandHandler* commands = nullptr;
    ScreenshotManager* screenshots = nullptr;
    UndoGlide* undoGlide = nullptr;
    // Made with the managers so that the buttons can be given it; its network comes last.
    AdManager* ads = nullptr;
    std::function<void()> keepCopy;
    std::function<void()> bringBack;
    // The daily game's date; never empty once the scene is being built.
    std::function<rules::Date()> today;
    std::function<void(const std::vector<scene::ButtonName>&)> listButtons;
};

template <class C>
void On(engine::Button& button, C* target, void (C::*action)()) {
    button.onClick.Add(target, action);
}

void Tween(UITweenBase& tween, float seconds, engine::AnimationCurve curve,
           UITweenBase::PlayMode mode = UITweenBase::PlayMode::ONCE,
           UITweenBase::BeginPlay begin = UITweenBase::BeginPlay::ON_ENABLE_FORWARD) {
    tween.duration = seconds;
    tween.curve = std::move(curve);
    tween.playMode = mode;
    tween.beginPlay = begin;
}

// A gentle endless pulse between two scales.
void Pulse(GameObject& object, float to, float seconds) {
    auto& pulse = object.AddComponent<UITweenScale>();
    pulse.from = Vec3::One();
    pulse.to = {to, to, to};
    Tween(pulse, seconds, engine::AnimationCurve(), UITweenBase::PlayMode::PING_PONG);
}

// --- The managers ---

void BuildSound(Scene& s) {
    GameObject& object = s.kit.Object("Sound", s.game);
    // First on the object: the sound manager's sources route through its groups.
    auto& mixer = object.AddComponent<engine::AudioMixer>();
    mixer.AddGroup("Sfx", 0);
    mixer.AddGroup("Music", 0);
    auto& sound = object.AddComponent<SoundManager>();
    sound.sfxOutput = mixer.FindGroup("Sfx");
    sound.sfxDefault = mixer.AddSnapshot("SfxDefault", {{"Sfx", 1}});
    sound.sfxMuted = mixer.AddSnapshot("SfxMuted", {{"Sfx", 0}});
    sound.musicDefault = mixer.AddSnapshot("MusicDefault", {{"Music", kMusicVolume}});
    sound.musicMuted = mixer.AddSnapshot("MusicMuted", {{"Music", 0}});
    auto& music = s.kit.Object("music", &object).AddComponent<engine::AudioSource>();
    music.loop = true;
    music.outputAudioMixerGroup = mixer.FindGroup("Music");
    sound.musicSource = &music;
    sound.music = s.sounds.music;
}

void BuildManagers(Scene& s) {
    Kit& kit = s.kit;
    s.game = &kit.Object("Game", nullptr);

    s.manager = &kit.Object("GameManager", s.game).AddComponent<GameManager>();
    s.manager->gameOver = s.sounds.gameOver;
    auto tutorial = AssetText("tutorial.json");
    if (!tutorial) throw std::runtime_error("scene: the tutorial board asset is missing");
    s.manager->tutorial = std::string(*tutorial);

    BoardTemplates::Art boardArt = BoardTemplates::MakeArt(s.pictures);
    BoardTemplates::CellPalette cellPalette = BoardTemplates::DefaultPalette();
    s.board = &kit.Object("GameController", s.game).AddComponent<GameController>();
    kit.Object("Narrator", s.game).AddComponent<Narrator>();
    // The ladder, its weights and the merge numbers (FieldList.cpp); cells per turn are the
    // field's.
    const rules::Settings designed = DesignedRules(FieldType{});
    s.board->values = designed.values;
    s.board->probabilities = designed.probabilities;
    s.board->identicCells = designed.identicCells;
    s.board->maxValue = designed.maxValue;
    s.board->clearCells = s.sounds.clear;
    s.board->undoTurn = s.sounds.undo;
    s.board->explosion = BoardTemplates::Explosion(boardArt);
    s.board->explosion_simple = BoardTemplates::ExplosionSimple(boardArt);

    s.pool = &kit.Object("Pool", s.game).AddComponent<Pool>();
    s.board->pool = s.pool;
    BoardTemplates::CellSounds cellSounds{s.sounds.appear, s.sounds.merge, s.sounds.move,
                                          s.sounds.tap, s.sounds.blocked};
    s.pool->cell = BoardTemplates::Cell(boardArt, cellPalette, cellSounds);
    s.pool->ground = BoardTemplates::Ground(boardArt);
    s.pool->cellsHolder = &kit.Object("pooledCells", s.game);

    s.modes = &kit.Object("ModeController", s.game).AddComponent<ModeController>();
    s.modes->fields = BuildFieldList();
    s.commands = &kit.Object("CommandHandler", s.game).AddComponent<CommandHandler>();
    s.commands->hintStartPrice = balance::kHintStartPrice;
    s.commands->hintDeltaPrice = balance::kHintDeltaPrice;
    s.ui = &kit.Object("UIController", s.game).AddComponent<UIController>();

    s.screenshots = &kit.Object("ScreenshotManager", s.game).AddComponent<ScreenshotManager>();
    s.screenshots->renderer = &s.renderer;
    s.screenshots->backend = &s.backend;
    s.screenshots->screenshotBackground = palette::kNight;
    BuildSound(s);
}

// --- Screens ---

void BuildBackground(Scene& s) {
    s.kit.Picture("background", *s.canvas, {0, 0}, scene::kFullScreen, s.kit.Pictures().ground,
                  palette::kNight);
}

// The in-game screen under the board: its plate and the tray of the next cells.
void BuildInGameScreen(Scene& s) {
    Kit& kit = s.kit;
    GameObject& screen = kit.Object("inGame", s.canvas, {0, 0}, {720, 1280}, false);
    s.ui->inGame = &screen;
    kit.Picture("boardPlate", screen, {0, kBoardY}, kBoardPlate, kit.Pictures().panel,
                palette::kInset.WithAlpha(0.75f))
        .SetType(engine::Image::Type::Sliced);
    kit.Picture("nextTray", screen, {kTrayX, kTrayY}, kTraySize, kit.Pictures().panel,
                palette::kInset)
        .SetType(engine::Image::Type::Sliced);
    kit.Label("nextLabel", screen, {kTrayX - kTraySize.x * 0.5f - 62, kTrayY}, {110, 40}, "NEXT",
              28, palette::kMuted);
}

// The blocked-way markers: a ring on the slot that cannot be reached and a line towards it.
// Both live in board units under the holder, as the board measures and turns them there.
void BuildBlockedMarkers(Scene& s, GameObject& holder) {
    Kit& kit = s.kit;
    // Drawn along its own vertical axis from its pivot: the board stretches it to the distance
    // and turns it to the slot.
    engine::Image& line = kit.Picture("blockedLine", holder, {0, 0}, {4, 10}, kit.Pictures().fill,
                                      palette::kDanger.WithAlpha(0.85f));
    line.gameObject().SetPivot({0.5f, 0});
    line.gameObject().SetActive(false);
    s.board->blockedLine = &line.gameObject();

    engine::Image& ring =
        kit.Picture("blockedCell", holder, {0, 0}, {46, 46}, kit.Pictures().ring, palette::kDanger);
    ring.gameObject().SetActive(false);
    s.board->blockedCell = &ring.gameObject();
}

// One tutorial hint in board units: a pulsing ring around its target, an arrow bobbing above
// it and the instruction.
GameObject& BuildHint(Scene& s, GameObject& holder, const char* name, const std::string& text,
                      Color color) {
    Kit& kit = s.kit;
    GameObject& hint = kit.Object(name, &holder, {0, 0}, {40, 40}, false);
    GameObject& ring =
        kit.Picture("ring", hint, {0, 0}, {50, 50}, kit.Pictures().ring, color).gameObject();
    Pulse(ring, 1.18f, 0.55f);
    engine::Image& arrow =
        kit.Picture("arrow", hint, {0, 38}, {20, 15}, kit.Pictures().arrow, color);
    auto& bob = arrow.gameObject().AddComponent<UITweenRectPosition>();
    bob.local = false;
    bob.from = {0, 36, 0};
    bob.to = {0, 44, 0};
    Tween(bob, 0.45f, engine::AnimationCurve(), UITweenBase::PlayMode::PING_PONG);
    kit.Label("text", hint, {0, 62}, {150, 20}, text, 14, palette::kText);
    return hint;
}

// A short notice in the bonus row under the board, where it covers no slot of any field;
// hidden until something shows it.
GameObject& Toast(Scene& s, const char* name, GameObject& parent, Icon icon,
                  const std::string& text, Color color = palette::kDanger.WithAlpha(0.92f)) {
    Kit& kit = s.kit;
    constexpr int kFont = 30;
    constexpr float kIcon = 40, kGap = 12;
    const float width = kit.TextWidth(text, kFont);
    engine::Image& toast =
        kit.Panel(name, parent, {0, kBonusRowY}, {width + kIcon + kGap + 64, 66}, color);
    toast.SetRaycastTarget(false);
    const float left = -(kIcon + kGap + width) * 0.5f;
    // Over the bonus buttons, it lets their taps through.
    kit.IconImage("icon", toast.gameObject(), {left + kIcon * 0.5f, 0}, kIcon, icon)
        .SetRaycastTarget(false);
    kit.Label("text", toast.gameObject(), {left + kIcon + kGap + width * 0.5f, 0}, {width + 4, 50},
              text, kFont)
        .SetRaycastTarget(false);
    toast.gameObject().SetActive(false);
    return toast.gameObject();
}

// A ring around the selected cell, from its tap until its move starts or another cell is
// tapped; the tap's own pulse is over in a moment.
class SelectionMark : public engine::Component {
public:
    GameController* board = nullptr;
    GameObject* mark = nullptr;

    // Asleep while the mark shows where it should; a tap or a move wakes the loop first.
    double IdleSeconds() const override {
        if (!board || !mark) return std::numeric_limits<double>::infinity();
        const HexagonController* selected = Standing();
        const bool placed = mark->ActiveSelf() == (selected != nullptr) &&
                            (!selected || placedAt_ == selected->gameObject().Position());
        return placed ? std::numeric_limits<double>::infinity() : 0;
    }

protected:
    void Update() override {
        if (!board || !mark) return;
        const HexagonController* selected = Standing();
        if (selected) {
            placedAt_ = selected->gameObject().Position();
            mark->SetPosition(placedAt_);
        }
        if (mark->ActiveSelf() != (selected != nullptr)) mark->SetActive(selected != nullptr);
    }

private:
    Vec3 placedAt_{};  // where the mark was put, as the cell stood then

    // The selected cell while it stands on its slot, or null.
    const HexagonController* Standing() const {
        const HexagonController* selected = board->selection.cell.Get();
        const int i = board->selection.i, j = board->selection.j;
        const bool stands = selected && board->cells.InBounds(i, j) &&
                            board->cells.At(i, j) == selected &&
                            selected->gameObject().ActiveInHierarchy();
        return stands ? selected : nullptr;
    }
};

// The hammer's strike, seen: a burst on every cell it takes. Awake only while the board's
// hammer flash is up (the hammer picks its cells the moment the flash shows), it finds the
// cells that have begun to shrink away and bursts each once.
class HammerBursts : public engine::Component {
public:
    GameController* board = nullptr;

protected:
    void OnEnable() override { burst_.clear(); }
    void Update() override {
        if (!board || !board->explosion_simple || !board->cellHolder || !board->holder) return;
        GameObject& cells = *board->cellHolder;
        for (std::size_t k = 0; k < cells.ChildCount(); ++k) {
            auto* cell = cells.Child(k).GetComponent<HexagonController>();
            if (!cell || !cell->isClear || !cell->gameObject().ActiveInHierarchy()) continue;
            if (std::find(burst_.begin(), burst_.end(), cell) != burst_.end()) continue;
            burst_.push_back(cell);
            GameObject& copy = world().Instantiate(board->explosion_simple, board->holder);
            copy.SetLocalPosition(Vec3{});
            copy.SetLocalEulerAngles(Vec3{});
            copy.SetPosition(cell->gameObject().Position());
        }
    }

private:
    std::vector<const HexagonController*> burst_;
};

void BuildSelectionMark(Scene& s, GameObject& holder) {
    Kit& kit = s.kit;
    // Under the cells: a light rim shows around the selected one, unlike the tutorial's gold.
    engine::Image& rim = kit.Picture("selectionMark", holder, {0, 0}, {42, 48},
                                     kit.Pictures().hexagon, palette::kText);
    Pulse(rim.gameObject(), 1.08f, 0.45f);
    rim.gameObject().SetActive(false);
    auto& mark = holder.AddComponent<SelectionMark>();
    mark.board = s.board;
    mark.mark = &rim.gameObject();
}

void BuildBoard(Scene& s) {
    Kit& kit = s.kit;
    GameObject& canvas = kit.Object("BoardCanvas", s.canvas, {0, 0}, {720, 1280}, false);
    s.ui->gameCanvas = &canvas.AddComponent<engine::CanvasGroup>();

    GameObject& board = kit.Object("Board", &canvas, {0, kBoardY});
    board.SetLocalScale({kBoardScale, kBoardScale, kBoardScale});
    GameObject& fieldHolders = kit.Object("OnFieldHolders", &board);
    s.manager->OnFieldHolders = &fieldHolders;
    GameObject& holder = kit.Object("holder", &fieldHolders);
    s.board->holder = &holder;

    s.pool->fielHolder = &kit.Object("fielHolder", &holder);
    // Under the cells: the glow on the tutorial's target slot.
    engine::Image& target = kit.Picture("tutorialCell", holder, {0, 0}, {64, 64},
                                        kit.Pictures().glow, palette::kGold.WithAlpha(0.9f));
    Pulse(target.gameObject(), 1.15f, 0.55f);
    target.gameObject().SetActive(false);
    s.board->tutorialCell = &target.gameObject();
    BuildSelectionMark(s, holder);
    s.undoGlide = &holder.AddComponent<UndoGlide>();
    s.undoGlide->board = s.board;
    s.board->cellHolder = &kit.Object("cellHolder", &holder);
    s.boardHolder = &holder;
    BuildBlockedMarkers(s, holder);
    // Placed at the local positions of the tutorial's cell and slot, so they share the
    // holder's frame.
    s.ui->tutorial_1 = &BuildHint(s, holder, "tutorial_1", "Tap this cell", palette::kGold);
    s.ui->tutorial_2 = &BuildHint(s, holder, "tutorial_2", "Now tap here", palette::kHelp);

    GameObject& next = kit.Object("nextFieldHolder", &canvas, {kTrayX, kTrayY});
    next.SetLocalScale({kPreviewScale, kPreviewScale, kPreviewScale});
    s.board->nextFieldHolder = &next;

    // A flash over the board while the hammer strikes: a soft glow within the board's plate,
    // clear of the tray and the buttons. The plate-sized lock under it takes the taps meanwhile.
    engine::Image& flash = kit.Picture("lockedImage", canvas, {0, kBoardY}, kBoardPlate,
                                       kit.Pictures().fill, Color(1, 1, 1, 0));
    flash.SetRaycastTarget(true);
    kit.Picture("glow", flash.gameObject(), {0, 0}, kBoardPlate, kit.Pictures().glow,
                Color(1, 1, 1, 0.4f))
        .SetRaycastTarget(false);
    flash.gameObject().AddComponent<HammerBursts>().board = s.board;
    flash.gameObject().SetActive(false);
    s.board->lockedImage = &flash.gameObject();

    s.board->blockedImage = &Toast(s, "blockedImage", canvas, Icon::Lock, "No way through");
}

// A rounded pill with an icon at its left and a label filling the rest.
engine::Text& StatPill(Scene& s, const char* name, GameObject& parent, Vec2 at, Vec2 size,
                       Icon icon, Color iconColor, int fontSize) {
    engine::Image& pill = s.kit.Panel(name, parent, at, size, palette::kInset);
    pill.SetRaycastTarget(false);
    s.kit.IconImage("icon", pill.gameObject(), {-size.x * 0.5f + size.y * 0.55f, 0}, size.y * 0.66f,
                    icon, iconColor);
    return s.kit.Fitted(s.kit.Label("value", pill.gameObject(), {size.y * 0.3f, 0},
                                    {size.x - size.y * 1.2f, size.y}, "0", fontSize,
                                    palette::kText));
}

void BuildTopBar(Scene& s, GameObject& hud) {
    Kit& kit = s.kit;
    engine::Image& card = kit.Panel("scoreCard", hud, {0, kTopBarY - 4}, {300, 132});
    card.SetRaycastTarget(false);
    kit.Label("caption", card.gameObject(), {0, 38}, {260, 36}, "SCORE", 26, palette::kMuted);
    kit.Fitted(kit.Label("score", card.gameObject(), {0, -14}, {280, 80}, "0", 64))
        .gameObject()
        .AddComponent<Score>();
    // Clear of the score card, as far in from the right edge as the pause button's place is
    // from the left.
    StatPill(s, "coins", hud, {252, kTopBarY + 28}, {186, 64}, Icon::Coin, palette::kGold, 34)
        .gameObject()
        .AddComponent<Coins>();
    StatPill(s, "best", hud, {252, kTopBarY - 46}, {186, 58}, Icon::Crown, palette::kGold, 30)
        .gameObject()
        .AddComponent<TopScore>();
}

// The bonus hint: a bubble above the board, off it, with a dimmed board behind it that
// dismisses it when tapped, and a glow behind each of the two bonus buttons it speaks of.
void BuildBonusTip(Scene& s, GameObject& hud) {
    Kit& kit = s.kit;
    engine::Image& blocker = kit.Blocker("lockedButton", hud, palette::kDim.WithAlpha(0.45f));
    GameObject& dismiss = blocker.gameObject();
    engine::Button& button = kit.MakeButton(dismiss, blocker);
    scene::Name(button, "Close the tip");
    // Drawn over the dimming and under the buttons, which come later.
    for (float x : {-172.0f, 172.0f}) {
        GameObject& glow = kit.Picture("glow", dismiss, {x, kBonusRowY}, {330, 170},
                                       kit.Pictures().glow, palette::kAccent.WithAlpha(0.85f))
                               .gameObject();
        Pulse(glow, 1.1f, 0.4f);
    }
    dismiss.SetActive(false);
    s.ui->lockedButton = &dismiss;

    engine::Image& bubble =
        kit.Panel("bonusTip", hud, {0, kTrayY - 6}, {600, 118}, palette::kAccent);
    bubble.SetRaycastTarget(false);
    GameObject& tip = bubble.gameObject();
    kit.Label("text", tip, {0, 2}, {560, 100},
              "Stuck? Take back a move or\nsmash a few cells below!", 30);
    tip.SetActive(false);
    s.ui->bonusTip = &tip;
    button.onClick.Add([&tip, &dismiss] {
        tip.SetActive(false);
        dismiss.SetActive(false);
    });
}

// Greys a bonus button while its bonus can do nothing (no move to undo, one cell left for the
// hammer); it still takes its taps, which open nothing or are refused without charge.
class IdleLook : public engine::Component {
public:
    std::function<bool()> isIdle;
    engine::CanvasGroup* group = nullptr;

    // Asleep while the button looks as it should.
    double IdleSeconds() const override {
        if (!group || !isIdle || group->alpha() == Alpha())
            return std::numeric_limits<double>::infinity();
        return 0;
    }

protected:
    void Update() override {
        if (!group || !isIdle) return;
        const float alpha = Alpha();
        if (group->alpha() != alpha) group->SetAlpha(alpha);
    }

private:
    float Alpha() const { return isIdle() ? 0.4f : 1.0f; }
};

void IdleWhen(engine::Button& button, std::function<bool()> isIdle) {
    GameObject& o = button.gameObject();
    auto& look = o.AddComponent<IdleLook>();
    look.group = &o.AddComponent<engine::CanvasGroup>();
    look.isIdle = std::move(isIdle);
}

void BuildInGameButtons(Scene& s, GameObject& hud) {
    Kit& kit = s.kit;
    GameObject& buttons = kit.Object("inGameButtons", &hud, {0, 0}, {720, 1280});
    s.ui->inGameButtons = &buttons;
    s.board->inGameButtons = &buttons.AddComponent<engine::CanvasGroup>();

    engine::Button& pause = kit.RoundButton("PauseButton", buttons, {-292, kTopBarY + 4}, 92,
                                            Icon::Pause, palette::kRaised);
    scene::Name(pause, "Pause");
    On(pause, s.ui, &UIController::Pause);
    // The tutorial's way out, where the pause button stands in a game; the screens show it in
    // the tutorial alone.
    engine::Button& skip = kit.WideButton("SkipTutorial", hud, {-276, kTopBarY + 4}, {132, 64},
                                          "Skip", palette::kRaised);
    scene::Name(skip, "Skip the lesson");
    On(skip, s.ui, &UIController::ShowSkipTutorial);
    skip.gameObject().SetActive(false);
    s.ui->skipTutorialButton = &skip.gameObject();
    // Three to a row, the short word's in the middle narrower: the words are set small enough
    // that "Hammer" keeps clear of the rounded ends.
    constexpr Vec2 kBonusSize{242, 102}, kHintSize{176, 102};
    constexpr int kBonusFont = 28;
    engine::Button& undo = kit.WideButton("UndoButton", buttons, {-221, kBonusRowY}, kBonusSize,
                                          "Undo", palette::kRaised, Icon::Undo, kBonusFont);
    On(undo, s.ui, &UIController::ShowUndoBonus);
    engine::Button& hint = kit.WideButton("HintButton", buttons, {0, kBonusRowY}, kHintSize, "Hint",
                                          palette::kRaised, Icon::Star, kBonusFont);
    On(hint, s.ui, &UIController::ShowHintBonus);
    engine::Button& hammer = kit.WideButton("HammerButton", buttons, {221, kBonusRowY}, kBonusSize,
                                            "Hammer", palette::kRaised, Icon::Hammer, kBonusFont);
    On(hammer, s.ui, &UIController::ShowHammerBonus);
    s.undoButton = &undo;
    s.hammerButton = &hammer;
    s.hintButton = &hint;
    scene::Name(undo,
                [] { return scene::ButtonName{"Undo, " + scene::Coins(GameData::UndoPrice())}; });
    scene::Name(hint, [commands = s.commands] {
        return scene::ButtonName{"Hint, " + scene::Coins(commands->HintPrice())};
    });
    scene::Name(hammer, [] {
        return scene::ButtonName{"Hammer, " + scene::Coins(GameData::HummerPrice())};
    });
    IdleWhen(undo, [board = s.board] { return board->commands.empty(); });
    IdleWhen(hammer, [commands = s.commands] { return !commands->CanUseHammer(); });
    // A hint already on the board: a second would show the same move.
    IdleWhen(hint, [board = s.board] { return board->hint.has_value(); });
    // Reaching for a bonus answers the hint that points at them.
    for (engine::Button* bonus : {&undo, &hint, &hammer})
        bonus->onClick.Add([ui = s.ui] {
            ui->bonusTip->SetActive(false);
            ui->lockedButton->SetActive(false);
        });
}

// The combo banner: one of a few words, popping up and rising over the board.
void BuildCombo(Scene& s, GameObject& hud) {
    Kit& kit = s.kit;
    GameObject& banner = kit.Object("comboText", &hud, {0, 250}, {460, 110}, false);
    auto& image = banner.AddComponent<engine::Image>();
    image.SetColor(palette::kGold);
    image.SetPreserveAspect(true);
    image.SetRaycastTarget(false);
    auto& shadow = banner.AddComponent<engine::Shadow>();
    shadow.SetEffectColor(Color(0.55f, 0.2f, 0, 0.8f));
    shadow.SetEffectDistance({0, -6});
    auto& rise = banner.AddComponent<UITweenRectPosition>();
    rise.local = false;
    rise.from = {0, 210, 0};
    rise.to = {0, 300, 0};
    Tween(rise, kComboSeconds, EaseOut());
    auto& pop = banner.AddComponent<UITweenScale>();
    pop.from = {0.5f, 0.5f, 0.5f};
    pop.to = Vec3::One();
    Tween(pop, 0.3f, Pop());
    auto& combo = banner.AddComponent<ComboText>();
    for (const char* word : {"COMBO!", "GREAT!", "SUPER!", "AWESOME!"})
        combo.sprites.push_back(kit.TextSprite(word, 120));
    combo.textImage = &image;
    combo.tweenPosition = &rise;
    s.ui->comboText = &banner;
}

// The coin-gain notice the screen controller copies three times: it flies up off the merged
// cell and fades.
engine::Template CoinGainText() {
    return [](engine::World& world) -> GameObject& {
        GameObject& o = world.CreateObject("coinsUpText");
        o.SetSize({200, 60});
        auto& text = o.AddComponent<engine::Text>();
        text.SetFontSize(44);
        text.SetBold(true);
        text.SetColor(palette::kGold);
        auto& shadow = o.AddComponent<engine::Shadow>();
        shadow.SetEffectColor(Color(0, 0, 0, 0.6f));
        shadow.SetEffectDistance({0, -3});
        auto& flight = o.AddComponent<UITweenPosition>();
        flight.local = true;
        flight.from = {0, 0, 0};
        flight.to = {0, 110, 0};
        Tween(flight, kCoinFlightSeconds, EaseOut());
        auto& fade = o.AddComponent<UITweenColor>();
        fade.from = palette::kGold;
        fade.to = palette::kGold.WithAlpha(0);
        fade.delay = kCoinFlightSeconds * 0.4f;
        // A delay leaves the colour as it is; back in the pool the text must be opaque again,
        // or the next gain stays faded out through the delay.
        fade.onDisableAction = UITweenBase::OnDisableAction::RESET_TO_BEGINNING;
        Tween(fade, kCoinFlightSeconds * 0.6f, engine::AnimationCurve());
        auto& coin = o.AddComponent<CoinText>();
        coin.coinsText = &text;
        coin.positionTween = &flight;
        return o;
    };
}

void BuildHud(Scene& s) {
    Kit& kit = s.kit;
    GameObject& hud = kit.Object("inGameUI", s.canvas, {0, 0}, {720, 1280}, false);
    s.ui->inGameUI = &hud;
    BuildTopBar(s, hud);
    BuildBonusTip(s, hud);
    // Above the bonus hint's dimming, so the buttons it points at stay in reach.
    BuildInGameButtons(s, hud);
    s.ui->bonusTip->SetAsLastSibling();
    BuildCombo(s, hud);

    s.ui->blocked = &Toast(s, "blocked", hud, Icon::Lock, "Path blocked");
    s.ui->coinsUpText = CoinGainText();
}

// Where a field's picture puts its slots: a tiny hexagon at each slot of its layout, placed as
// the board places its slots, fitted into `box` pixels.
struct FieldLayout {
    std::vector<Vec2> slots;
    float minX = 0, maxY = 0, scale = 1;
    Vec2 half;
    int width = 0, height = 0;  // of the picture
};

FieldLayout LayOutField(const FieldType& field, Vec2 box) {
    FieldLayout l;
    Grid<int> layout = GenerateField::Parse(field.field);
    for (int i = 0; i < layout.Width(); ++i)
        for (int j = 0; j < layout.Height(); ++j)
            if (layout.At(i, j) != 0) {
                const hex::Place place = hex::SlotPlace(i, j);
                l.slots.push_back({place.x, place.y});
            }
    if (l.slots.empty())
        throw std::runtime_error("scene: the field " + field.name + " has no slot");
    l.half = BoardTemplates::kSlotSize * 0.5f;
    float minX = l.slots[0].x, maxX = minX, minY = l.slots[0].y, maxY = minY;
    for (Vec2 p : l.slots) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    l.minX = minX;
    l.maxY = maxY;
    l.scale = std::min(box.x / (maxX - minX + 2 * l.half.x), box.y / (maxY - minY + 2 * l.half.y));
    l.width = static_cast<int>(std::ceil((maxX - minX + 2 * l.half.x) * l.scale)) + 2;
    l.height = static_cast<int>(std::ceil((maxY - minY + 2 * l.half.y) * l.scale)) + 2;
    return l;
}

// One hexagon is drawn and stamped at every slot.
engine::PixelBuffer FieldPixels(const FieldLayout& l) {
    namespace art = engine::SpriteArt;
    const Vec2 face = BoardTemplates::kCellSize * l.scale;
    art::Canvas stamp(static_cast<int>(std::ceil(face.x)), static_cast<int>(std::ceil(face.y)));
    stamp.Fill(art::RoundedPolygon(
                   art::HexagonPoints(0, 0, face.x, face.y, art::HexOrientation::PointyTop),
                   face.x * 0.12f),
               Color(1, 1, 1, 1));
    const engine::PixelBuffer hexagon = stamp.Take();

    engine::PixelBuffer picture(l.width, l.height);
    for (Vec2 p : l.slots) {
        // Texture rows run downwards, the board's y upwards.
        int left =
            static_cast<int>(std::lround((p.x - l.minX + l.half.x) * l.scale - face.x * 0.5f));
        int top =
            static_cast<int>(std::lround((l.maxY - p.y + l.half.y) * l.scale - face.y * 0.5f));
        // Clipped to the picture once, not per pixel.
        const int x0 = std::max(0, -left), x1 = std::min(hexagon.width, picture.width - left);
        const int y0 = std::max(0, -top), y1 = std::min(hexagon.height, picture.height - top);
        for (int y = y0; y < y1 && x0 < x1; ++y) {
            const std::uint8_t* from = hexagon.At(x0, y);
            std::uint8_t* to = picture.At(left + x0, top + y);
            for (int x = x0; x < x1; ++x, from += 4, to += 4)
                // Neighbours do not overlap; only their soft edges meet.
                if (from[3] > to[3]) std::memcpy(to, from, 4);
        }
    }
    return picture;
}

// Kept in the cache by its layout: the recipe holds the slots themselves. Made when first
// drawn; its size is known at once.
std::shared_ptr<engine::Sprite> FieldPicture(const std::shared_ptr<engine::SpriteCache>& cache,
                                             const FieldType& field, Vec2 box) {
    FieldLayout layout = LayOutField(field, box);
    const int width = layout.width, height = layout.height;
    return engine::Sprite::FromTexture(
        engine::SpriteCache::Lazy(
            cache, "field " + engine::SpriteArt::Numbers({box.x, box.y}) + " " + field.field, width,
            height, [layout = std::move(layout)] { return FieldPixels(layout); }, field.name),
        field.name);
}

// The best score of one field, read from its saved record each time the main screen shows;
// hidden while the field has none.
class FieldBest : public engine::Component {
public:
    std::string key;
    GameObject* badge = nullptr;
    engine::Text* score = nullptr;

protected:
    void OnEnable() override {
        auto it = GameData::gameProperties.find(key);
        const int best = it == GameData::gameProperties.end() ? 0 : it->second.topScore;
        if (score) score->SetText(std::to_string(best));
        if (badge) badge->SetActive(best > 0);
    }
};

// A mode card: the picture of its field over the field's name.
void BuildModeButton(Scene& s, GameObject& grid, const FieldType& field, Vec2 at, Color tint) {
    Kit& kit = s.kit;
    constexpr Vec2 kCard{212, 164};
    engine::Image& card = kit.Picture(std::string("Mode_") + ToString(field.shape), grid, at, kCard,
                                      kit.Pictures().card, palette::kRaised);
    card.SetType(engine::Image::Type::Sliced);
    GameObject& o = card.gameObject();
    // Drawn at two pixels per unit, so it stays sharp on large windows; between the name and
    // the best-score badge, touching neither.
    auto picture = FieldPicture(s.pictures, field, {2 * 176, 2 * 70});
    Vec2 size{picture->texture->Width() * 0.5f, picture->texture->Height() * 0.5f};
    kit.Picture("picture", o, {0, 5}, size, std::move(picture), tint);
    kit.Label("name", o, {0, -58}, {200, 36}, field.name, 28, palette::kText);
    // The field's best score from its saved record, in the card's top corner.
    engine::Image& backing = kit.Panel("best", o, {50, 57}, {92, 28}, palette::kInset);
    backing.SetRaycastTarget(false);
    GameObject& best = backing.gameObject();
    kit.IconImage("crown", best, {-30, 1}, 18, Icon::Crown, palette::kGold);
    engine::Text& bestScore = kit.Fitted(kit.Label("score", best, {11, 0}, {60, 26}, "", 21,
                                                   palette::kGold, engine::Text::Align::Left));
    auto& shows = o.AddComponent<FieldBest>();
    shows.key = ToString(field.shape);
    shows.badge = &best;
    shows.score = &bestScore;
    scene::Name(kit.MakeButton(o, card), [key = shows.key, name = field.name] {
        auto it = GameData::gameProperties.find(key);
        const int best = it == GameData::gameProperties.end() ? 0 : it->second.topScore;
        return scene::ButtonName{"Play " + name +
                                 (best > 0 ? ", best " + rules::GroupedNumber(best) : "")};
    });
    auto& button = o.AddComponent<ModeButton>();
    button.thisShape = field.shape;
    button.modes = s.modes;
}

// The daily game's card: today's field, and whether today's game was played (its score)
// with the streak. Read again each time the main screen shows and when the record changes,
// so a day that turned while the app slept shows its own field.
class DailyCard : public engine::Component {
public:
    std::function<rules::Date()> today;
    engine::WeakRef<ModeController> modes;
    // The picture of a field; the card swaps it as the days turn.
    std::function<std::shared_ptr<engine::Sprite>(const FieldType&)> pictureOf;
    engine::Image* picture = nullptr;
    engine::Text* name = nullptr;
    engine::Text* status = nullptr;
    engine::Image* statusBacking = nullptr;
    GameObject* streakBadge = nullptr;
    engine::Text* streak = nullptr;

    void Play() {
        const FieldType* field = TodaysField();
        ModeController* registry = modes.Get();
        if (!field || !registry) return;
        const rules::Date date = Today();
        registry->PlayDaily(field->shape, rules::DailySeed(date), rules::DayNumber(date));
    }

    // "Daily game, Spiral, played, 1,234, streak 5 days"
    scene::ButtonName Spoken() const {
        const FieldType* field = TodaysField();
        std::string text = "Daily game";
        if (!field) return {text};
        text += ", " + field->name;
        const int day = rules::DayNumber(Today());
        const rules::DailyRecord record = GameData::Daily();
        if (rules::PlayedDaily(record, day))
            text += ", played, " + rules::GroupedNumber(record.score);
        if (const int days = rules::StreakOn(record, day); days > 0)
            text += ", streak " + std::to_string(days) + (days == 1 ? " day" : " days");
        return {text};
    }

protected:
    void Start() override {
        gameObject().RequireComponent<engine::Button>().onClick.Add(this, &DailyCard::Play);
        GameData::onDailyChanged.Add(this, &DailyCard::Show);
        Show();
    }
    void OnDestroy() override { GameData::onDailyChanged.Remove(this, &DailyCard::Show); }
    void OnEnable() override { Show(); }

private:
    rules::Date Today() const { return today ? today() : LocalDate(); }

    // The registry's entry, which outlives the game that plays it; none before start-up.
    const FieldType* TodaysField() const {
        ModeController* registry = modes.Get();
        if (!registry || registry->fields.fields.empty()) return nullptr;
        const auto& list = registry->fields.fields;
        const Shape shape = list[static_cast<std::size_t>(
                                     rules::DailyField(Today(), static_cast<int>(list.size())))]
                                .shape;
        for (const FieldType& field : registry->currentModefields)
            if (field.shape == shape) return &field;
        return nullptr;
    }

    void Show() {
        const FieldType* field = TodaysField();
        if (!field) return;
        const int day = rules::DayNumber(Today());
        if (picture && pictureOf && shown_ != field->shape) {
            auto sprite = pictureOf(*field);
            picture->gameObject().SetSize(
                {sprite->texture->Width() * 0.5f, sprite->texture->Height() * 0.5f});
            picture->SetSprite(std::move(sprite));
            shown_ = field->shape;
        }
        const rules::DailyRecord record = GameData::Daily();
        const bool played = rules::PlayedDaily(record, day);
        if (name)
            name->SetText(played ? field->name + " \u00b7 " + rules::GroupedNumber(record.score)
                                 : field->name);
        if (status) status->SetText(played ? "Played" : "Daily");
        if (statusBacking) statusBacking->SetColor(played ? palette::kHelp : palette::kAccent);
        const int days = rules::StreakOn(record, day);
        if (streak) streak->SetText(std::to_string(days));
        if (streakBadge) streakBadge->SetActive(days > 0);
    }

    std::optional<Shape> shown_;
};

void BuildDailyCard(Scene& s, GameObject& grid, Vec2 at) {
    Kit& kit = s.kit;
    constexpr Vec2 kCard{212, 164};
    engine::Image& card =
        kit.Picture("DailyButton", grid, at, kCard, kit.Pictures().card, palette::kRaised);
    card.SetType(engine::Image::Type::Sliced);
    GameObject& o = card.gameObject();
    // Laid out as a field's card: the picture in the same box, the name under it, the pills in
    // the top row where a field's card has its best score.
    engine::Image& picture =
        kit.Picture("picture", o, {0, 5}, {176, 70}, nullptr, palette::kGold.WithAlpha(0.85f));
    engine::Text& name =
        kit.Fitted(kit.Label("name", o, {0, -58}, {200, 36}, "", 28, palette::kText));
    // "Daily", or "Played" once today's game counts.
    engine::Image& backing = kit.Panel("status", o, {-44, 58}, {100, 30}, palette::kAccent);
    backing.SetRaycastTarget(false);
    engine::Text& status =
        kit.Fitted(kit.Label("text", backing.gameObject(), {0, 0}, {90, 28}, "", 22));
    // The streak in days, hidden while there is none.
    engine::Image& streakBacking = kit.Panel("streak", o, {60, 58}, {76, 30}, palette::kInset);
    streakBacking.SetRaycastTarget(false);
    GameObject& badge = streakBacking.gameObject();
    kit.IconImage("star", badge, {-20, 1}, 18, Icon::Star, palette::kGold);
    engine::Text& streak = kit.Fitted(kit.Label("days", badge, {12, 0}, {44, 28}, "", 22,
                                                palette::kGold, engine::Text::Align::Left));
    engine::Button& button = kit.MakeButton(o, card);
    auto& daily = o.AddComponent<DailyCard>();
    scene::Name(button, [&daily] { return daily.Spoken(); });
    daily.today = s.today;
    daily.modes = s.modes;
    daily.pictureOf = [cache = s.pictures](const FieldType& field) {
        return FieldPicture(cache, field, {2 * 176, 2 * 70});
    };
    daily.picture = &picture;
    daily.name = &name;
    daily.status = &status;
    daily.statusBacking = &backing;
    daily.streakBadge = &badge;
    daily.streak = &streak;
}

void BuildModeGrid(Scene& s, GameObject& screen) {
    GameObject& grid = s.kit.Object("buttonsGrid", &screen);
    s.ui->buttonsGrid = &grid;
    // Where the grid is moved at start: under the title, clear of the banner.
    s.ui->buttonsGridPositionOnline =
        &s.kit.Object("buttonsGridPositionOnline", &screen, {0, -132});

    const std::vector<FieldType>& fields = s.modes->fields.fields;
    const auto& tints = BoardTemplates::DefaultPalette().colors;
    constexpr int kColumns = 3;
    constexpr Vec2 kPitch{226, 178};
    // The daily game's card comes after the fields.
    const int cards = static_cast<int>(fields.size()) + 1;
    const int rows = (cards + kColumns - 1) / kColumns;
    for (int k = 0; k < cards; ++k) {
        int row = k / kColumns, column = k % kColumns;
        // A short last row is centred.
        int inRow = std::min(kColumns, cards - row * kColumns);
        Vec2 at{(column - (inRow - 1) * 0.5f) * kPitch.x, ((rows - 1) * 0.5f - row) * kPitch.y};
        if (k == cards - 1)
            BuildDailyCard(s, grid, at);
        else
            BuildModeButton(s, grid, fields[static_cast<std::size_t>(k)], at,
                            tints[static_cast<std::size_t>(k) % tints.size()]);
    }
}

void BuildMainScreen(Scene& s) {
    Kit& kit = s.kit;
    GameObject& screen = kit.Object("mainScreen", s.canvas, {0, 0}, {720, 1280}, false);
    s.ui->mainScreen = &screen;
    // Opaque, so a board left behind after a game does not show through.
    kit.Picture("background", screen, {0, 0}, scene::kFullScreen, kit.Pictures().ground,
                palette::kNight)
        .SetRaycastTarget(true);
    kit.Picture("rays", screen, {0, 400}, {1100, 1100}, kit.Pictures().rays,
                palette::kGold.WithAlpha(0.05f));

    On(kit.RoundButton("SettingsButton", screen, {-286, kTopBarY + 10}, 88, Icon::Gear,
                       palette::kRaised, "Settings"),
       s.ui, &UIController::ShowSettings);
    On(kit.RoundButton("ShopButton", screen, {286, kTopBarY + 10}, 88, Icon::Shop, palette::kAccent,
                       "Shop"),
       s.ui, &UIController::ShowShop);
    StatPill(s, "coins", screen, {0, kTopBarY + 10}, {220, 68}, Icon::Coin, palette::kGold, 36)
        .gameObject()
        .AddComponent<Coins>();

    // The title over a flower of the game's cells.
    const auto& cellColors = BoardTemplates::DefaultPalette().colors;
    const Vec2 flower[] = {{0, 0}, {-98, 0}, {98, 0}, {-49, 85}, {49, 85}, {-49, -85}, {49, -85}};
    for (std::size_t k = 0; k < std::size(flower); ++k)
        kit.Picture("titleCell", screen, flower[k] + Vec2{0, 392}, {94, 108},
                    kit.Pictures().hexagon, cellColors[k % cellColors.size()].WithAlpha(0.3f));
    kit.Label("title", screen, {0, 380}, {700, 150}, "Vexalon", 132, palette::kText);
    // The heading and the statistics' button beside it are centred together.
    kit.Label("subtitle", screen, {-100, 286}, {300, 44}, "Choose a field", 34, palette::kMuted);
    On(kit.WideButton("StatisticsButton", screen, {190, 286}, {200, 68}, "Statistics",
                      palette::kRaised, Icon::Crown),
       s.ui, &UIController::ShowStatistics);
    engine::Text& firstRun = kit.Label("firstRun", screen, {0, 245}, {640, 36},
                                       "Your first game starts with a lesson", 27, palette::kGold);
    s.ui->lockedInTutorial = {&firstRun.gameObject()};
    BuildModeGrid(s, screen);
}

// Buttons that sit in a row, centred on the parent.
std::vector<Vec2> Row(int count, float pitch, float y) {
    std::vector<Vec2> at;
    for (int k = 0; k < count; ++k) at.push_back({(k - (count - 1) * 0.5f) * pitch, y});
    return at;
}

// Falling confetti in one colour over the whole width.
void Confetti(Scene& s, GameObject& parent, Color color, float delay) {
    GameObject& o = s.kit.Object("confetti", &parent, {0, 680}, {720, 20});
    auto& p = o.AddComponent<engine::ParticleSystem>();
    p.startColor = color;
    p.looping = true;
    p.duration = 2 + delay;
    p.emissionRate = 9;
    p.startLifetime = 3.2f;
    p.startSpeed = 90;
    p.speedSpread = 0.6f;
    p.startSize = 16;
    p.sizeSpread = 0.5f;
    p.gravity = 60;
    p.coneDegrees = 50;
    p.directionDegrees = 270;
    p.emitterRadius = 360;
    p.fadeOut = true;
}

// "Continue" with its price: 500 and a coin.
engine::Button& ContinueButton(Scene& s, const char* name, GameObject& parent, Vec2 at) {
    Kit& kit = s.kit;
    constexpr Vec2 kSize{460, 112};
    engine::Button& button = kit.WideButton(name, parent, at, kSize, "Continue", palette::kHelp);
    GameObject& o = button.gameObject();
    if (GameObject* text = o.FindDescendant("text")) {
        text->SetAnchoredPosition({-70, 3});
        text->SetSize({240, kSize.y});
    }
    kit.Label("price", o, {88, 3}, {120, kSize.y},
              std::to_string(GameConfig::continueForCoinsPrice), 40, palette::kText,
              engine::Text::Align::Right);
    kit.IconImage("coin", o, {184, 3}, 48, Icon::Coin, palette::kGold);
    scene::Name(button, "Continue, " + scene::Coins(GameConfig::continueForCoinsPrice));
    return button;
}

// Greyed like an idle bonus while the coins cannot pay; a tap still opens the shop.
void GreyWhenCoinsShort(engine::Button& button) {
    IdleWhen(button, [] { return GameData::coins() < GameConfig::continueForCoinsPrice; });
}

// Continues a lost game once a rewarded video has been watched to its end.
void ContinueForVideo(engine::Button& button, engine::WeakRef<AdManager> ads, UIController* ui,
                      bool popup) {
    button.onClick.Add([ads, ui, popup] {
        AdManager* manager = ads.Get();
        if (!manager) return;
        manager->showAutoAd(
            [ui, popup] {
                if (popup) ui->Hide();
                if (GameManager::instance) GameManager::instance->SecondChance();
            },
            {});
    });
}

void BuildGameOverButtons(Scene& s, GameObject& screen, GameOverUI& widget) {
    Kit& kit = s.kit;
    // The offer; the widget shows it while continues are left and moves the buttons below it.
    GameObject& offer = kit.Object("continueOffer", &screen, {0, -128}, {460, 112}, false);
    widget.continueForAds = &offer;
    engine::Button& coins = ContinueButton(s, "ContinueForCoins", offer, {0, 0});
    On(coins, s.ui, &UIController::ContunueForCoins);
    GreyWhenCoinsShort(coins);
    widget.coinsButton = &coins.gameObject();
    engine::Button& video = kit.WideButton("ContinueForAds", offer, {0, 0}, {460, 112},
                                           "Watch a video", palette::kAccent, Icon::Play);
    scene::Name(video, "Watch a video to continue");
    ContinueForVideo(video, s.ads, s.ui, false);
    video.gameObject().SetActive(false);
    widget.adsButton = &video.gameObject();

    widget.adsOn = &kit.Object("adsOn", &screen, {0, -318});
    // Without the offer the buttons take its place under the card.
    widget.adsOff = &kit.Object("adsOff", &screen, {0, -140});
    GameObject& group = kit.Object("movableGroup", &screen, {0, -318}, {720, 160}, false);
    widget.movableGroup = &group;
    const std::vector<Vec2> at = Row(4, 152, 0);
    On(kit.RoundButton("RestartButton", group, at[0], 104, Icon::Restart, palette::kAccent,
                       "Restart"),
       s.ui, &UIController::Restart);
    On(kit.RoundButton("HomeButton", group, at[1], 104, Icon::Home, palette::kRaised, "Home"), s.ui,
       &UIController::Home);
    On(kit.RoundButton("ShopButton", group, at[2], 104, Icon::Shop, palette::kRaised, "Shop"), s.ui,
       &UIController::ShowShop);
    engine::Button& share =
        kit.RoundButton("ShareButton", group, at[3], 104, Icon::Share, palette::kRaised, "Share");
    share.gameObject().AddComponent<ShareButton>();
    On(share, s.screenshots, &ScreenshotManager::SetScreen);
}

void BuildGameOver(Scene& s) {
    Kit& kit = s.kit;
    // The layer lets the share hide the screen without knowing whether it is up.
    s.gameOverLayer = &kit.Object("gameOverLayer", s.canvas);
    GameObject& screen = kit.Object("gameOverScreen", s.gameOverLayer, {0, 0}, {720, 1280}, false);
    s.ui->gameOverScreen = &screen;
    auto& widget = screen.AddComponent<GameOverUI>();
    widget.animTime = kCountSeconds;
    // Dark enough that neither the HUD nor the board's digits compete with the screen.
    kit.Blocker("shade", screen, palette::kNightDeep.WithAlpha(1.0f));

    GameObject& celebration = kit.Object("particles", &screen, {0, 0}, {720, 1280}, false);
    kit.Picture("rays", celebration, {0, 424}, {900, 900}, kit.Pictures().rays,
                palette::kGold.WithAlpha(0.08f));
    Confetti(s, celebration, palette::kGold, 0);
    Confetti(s, celebration, palette::kAccent, 0.4f);
    Confetti(s, celebration, palette::kHelp, 0.8f);
    widget.particles = &celebration;

    kit.Label("title", screen, {0, 512}, {680, 100}, "Game Over", 76, palette::kText);
    GameObject& crown =
        kit.IconImage("crown", screen, {0, 424}, 110, Icon::Crown, palette::kGold).gameObject();
    auto& crownPop = crown.AddComponent<UITweenScale>();
    crownPop.from = {0.3f, 0.3f, 0.3f};
    Tween(crownPop, 0.5f, Pop());
    crown.SetActive(false);
    widget.crown = &crown;

    GameObject& card = kit.Panel("card", screen, {0, 150}, {560, 400}).gameObject();
    kit.Label("caption", card, {0, 146}, {400, 40}, "SCORE", 30, palette::kMuted);
    widget.scoreText = &kit.Fitted(kit.Label("scoreText", card, {0, 76}, {520, 120}, "0", 104));
    widget.topText = &kit.Picture("topText", card, {0, -24}, {360, 46}, nullptr, palette::kGold);
    widget.topText->SetPreserveAspect(true);
    widget.bestScoreText = kit.TextSprite("NEW BEST!", 92);
    widget.simpleText = kit.TextSprite("BEST", 92);
    widget.topScoreText =
        &kit.Fitted(kit.Label("topScoreText", card, {0, -78}, {400, 60}, "0", 48));
    // The coins the player holds now, not those of this game.
    kit.Label("balanceCaption", card, {-112, -150}, {150, 40}, "BALANCE", 24, palette::kMuted,
              engine::Text::Align::Right);
    widget.coinsText = &kit.Fitted(kit.CoinCount("coinsText", card, {30, -150}, 40));
    BuildGameOverButtons(s, screen, widget);
}

// --- The panels: everything that slides in on the shared panel tween ---

// A panel in the sliding area with its frame and title, hidden until the screen controller
// opens it. Centred a little high, clear of the advert banner.
GameObject& PanelFrame(Scene& s, const char* name, Vec2 size, const std::string& title) {
    GameObject& panel = s.kit.Object(name, s.panels, {0, 30}, size, false);
    s.kit.Panel("frame", panel, {0, 0}, size);
    s.kit.Title(panel, {0, size.y * 0.5f - 72}, title);
    return panel;
}

engine::Button& CloseButton(Scene& s, const char* name, GameObject& panel) {
    Vec2 size = panel.Size();
    return s.kit.RoundButton(name, panel, {size.x * 0.5f - 54, size.y * 0.5f - 54}, 72, Icon::Close,
                             palette::kDanger);
}

void BuildPauseMenu(Scene& s) {
    Kit& kit = s.kit;
    GameObject& menu = PanelFrame(s, "pauseMenu", {560, 580}, "Paused");
    s.ui->pauseMenu = &menu;
    On(kit.WideButton("ResumeButton", menu, {0, 84}, {400, 112}, "Resume", palette::kAccent,
                      Icon::Play),
       s.ui, &UIController::ExitPauseMenu);
    const std::vector<Vec2> at = Row(3, 160, -104);
    On(kit.RoundButton("ResetButton", menu, at[0], 104, Icon::Restart, palette::kRaised, "Restart"),
       s.ui, &UIController::AskReset);
    On(kit.RoundButton("HomeButton", menu, at[1], 104, Icon::Home, palette::kRaised, "Home"), s.ui,
       &UIController::AskHome);
    On(kit.RoundButton("SettingsButton", menu, at[2], 104, Icon::Gear, palette::kRaised,
                       "Settings"),
       s.ui, &UIController::ShowSettings);
}

// A mute switch: its face tints and its icon changes with the switch.
void MuteSwitch(Scene& s, const char* name, GameObject& menu, Vec2 at, AudioType type, Icon on,
                Icon off, const std::string& caption, const std::string& spoken) {
    engine::Button& button = s.kit.RoundButton(name, menu, at, 104, on, palette::kAccent, caption);
    scene::Name(button, [type, spoken] {
        const SoundManager* sound = SoundManager::Instance();
        const bool playing =
            sound && (type == AudioType::MUSIC ? sound->MusicOn() : sound->SfxOn());
        return scene::ButtonName{spoken, playing};
    });
    GameObject& o = button.gameObject();
    auto& mute = o.AddComponent<MuteButton>();
    mute.type = type;
    mute.colorTarget = o.GetComponent<engine::Image>();
    mute.onColor = palette::kAccent;
    mute.offColor = palette::kLine;
    mute.imageTarget = o.FindDescendant("icon")->GetComponent<engine::Image>();
    mute.onSprite = s.kit.Pictures().Icon(on);
    mute.offSprite = s.kit.Pictures().Icon(off);
}

// The vibration switch: tinted like a mute switch, on one icon.
void VibrateSwitch(Scene& s, GameObject& menu, Vec2 at) {
    engine::Button& button = s.kit.RoundButton("VibrateSwitch", menu, at, 104, Icon::Vibrate,
                                               palette::kAccent, "Vibrate");
    scene::Name(button, [] {
        const SoundManager* sound = SoundManager::Instance();
        return scene::ButtonName{"Vibration", sound && sound->VibrateOn()};
    });
    auto& vibrate = button.gameObject().AddComponent<VibrateButton>();
    vibrate.colorTarget = button.gameObject().GetComponent<engine::Image>();
    vibrate.onColor = palette::kAccent;
    vibrate.offColor = palette::kLine;
}

// A project page given at build time stands in for the games and store pages a release has
// not filled in.
void UseProjectPage() {
    const std::string page = VEXALON_PROJECT_PAGE;
    if (page.empty()) return;
    if (Config::websiteLink.empty()) Config::websiteLink = page;
    if (ProjectConfig::googlePlayLink.empty()) ProjectConfig::googlePlayLink = page;
}

// The cells' look for every eye: the colour-safe palette and the marks beside the numbers, two
// switches of the settings kept in the preferences. Unset, both follow the system's wish for
// more contrast.
class CellLook : public engine::Component {
public:
    static constexpr const char* kColourSafeKey = "colourSafeCells";
    static constexpr const char* kMarksKey = "cellMarks";
    BoardTemplates::CellPalette normal;
    BoardTemplates::CellPalette safe;
    engine::Image* coloursFace = nullptr;
    engine::Image* marksFace = nullptr;

    // Awake for one frame after start, once every pooled cell has been made.
    double IdleSeconds() const override {
        return applied_ ? std::numeric_limits<double>::infinity() : 0;
    }
    void ToggleColours() { Flip(kColourSafeKey); }
    void ToggleMarks() { Flip(kMarksKey); }
    bool IsOn(const char* key) const {
        return world().Prefs().GetInt(key, world().GetPlatform().PrefersMoreContrast() ? 1 : 0) !=
               0;
    }

protected:
    void Update() override {
        if (!applied_) Apply();
    }

private:
    bool applied_ = false;

    void Flip(const char* key) {
        world().Prefs().SetInt(key, IsOn(key) ? 0 : 1);
        Apply();
    }
    // Every cell, pooled or in play, the queue's previews too.
    void Apply() {
        applied_ = true;
        const bool colourSafe = IsOn(kColourSafeKey), marks = IsOn(kMarksKey);
        const BoardTemplates::CellPalette& palette = colourSafe ? safe : normal;
        std::vector<GameObject*> open;
        for (std::size_t r = 0; r < world().RootCount(); ++r) open.push_back(&world().Root(r));
        while (!open.empty()) {
            GameObject* o = open.back();
            open.pop_back();
            for (std::size_t k = 0; k < o->ChildCount(); ++k) open.push_back(&o->Child(k));
            auto* cell = o->GetComponent<HexagonController>();
            if (!cell) continue;
            cell->colors = palette.colors;
            cell->textColors = palette.textColors;
            if (cell->markImage) cell->markImage->gameObject().SetActive(marks);
            cell->Recolour();
        }
        if (coloursFace) coloursFace->SetColor(colourSafe ? palette::kAccent : palette::kLine);
        if (marksFace) marksFace->SetColor(marks ? palette::kAccent : palette::kLine);
    }
};

void BuildSettings(Scene& s) {
    Kit& kit = s.kit;
    // With a page that keeps copies of the saves, a row of two more buttons below the rest.
    const bool copies = s.keepCopy && s.bringBack;
    const float lift = copies ? 100 : 0;
    GameObject& menu = PanelFrame(s, "settingsMenu", {640, copies ? 1000.0f : 800.0f}, "Settings");
    s.ui->settingsMenu = &menu;
    engine::Button& close = CloseButton(s, "SettingsClose", menu);
    scene::Name(close, "Close the settings");
    On(close, s.ui, &UIController::HideSettings);

    // One row of two groups, each under its heading: the sound (with the vibration where the
    // device can vibrate; elsewhere it is left out) on the left, the cells' look on the right.
    const bool buzz = s.kit.World().GetPlatform().CanVibrate();
    // Five switches close up to keep within the panel.
    const int sounds = buzz ? 3 : 2;
    const float pitch = buzz ? 116.0f : 136.0f, gap = buzz ? 140.0f : 176.0f;
    const float rowY = 165 + lift, headingY = 248 + lift;
    const float soundLeft = -(sounds * pitch + gap) * 0.5f;
    const float lookLeft = soundLeft + (sounds - 1) * pitch + gap;
    auto soundAt = [&](int k) { return Vec2{soundLeft + k * pitch, rowY}; };
    auto lookAt = [&](int k) { return Vec2{lookLeft + k * pitch, rowY}; };
    kit.Label("sound", menu, {soundLeft + (sounds - 1) * pitch * 0.5f, headingY},
              {sounds * pitch, 34}, "SOUND", 24, palette::kMuted);
    kit.Label("look", menu, {lookLeft + pitch * 0.5f, headingY}, {2 * pitch, 34}, "LOOK", 24,
              palette::kMuted);
    MuteSwitch(s, "SfxSwitch", menu, soundAt(0), AudioType::SOUNDS, Icon::SpeakerOn,
               Icon::SpeakerOff, "Effects", "Sound effects");
    MuteSwitch(s, "MusicSwitch", menu, soundAt(1), AudioType::MUSIC, Icon::MusicOn, Icon::MusicOff,
               "Music", "Music");
    if (buzz) VibrateSwitch(s, menu, soundAt(2));
    auto& look = s.game->AddComponent<CellLook>();
    look.normal = BoardTemplates::DefaultPalette();
    look.safe = BoardTemplates::ColourSafePalette();
    engine::Button& colours = kit.RoundButton("ColourSwitch", menu, lookAt(0), 104,
                                              kit.Pictures().hexagon, palette::kLine, "Colours");
    colours.onClick.Add([&look] { look.ToggleColours(); });
    scene::Name(colours, [&look] {
        return scene::ButtonName{"Colour-safe cells", look.IsOn(CellLook::kColourSafeKey)};
    });
    look.coloursFace = colours.gameObject().GetComponent<engine::Image>();
    engine::Button& marks =
        kit.RoundButton("MarkSwitch", menu, lookAt(1), 104, Icon::Star, palette::kLine, "Marks");
    marks.onClick.Add([&look] { look.ToggleMarks(); });
    scene::Name(marks, [&look] {
        return scene::ButtonName{"Marks on the cells", look.IsOn(CellLook::kMarksKey)};
    });
    look.marksFace = marks.gameObject().GetComponent<engine::Image>();

    kit.Label("learn", menu, {0, 30 + lift}, {500, 34}, "LEARN", 24, palette::kMuted);
    On(kit.RoundButton("TutorialMenuButton", menu, {-110, -52 + lift}, 104, Icon::Play,
                       palette::kHelp, "How to play"),
       s.ui, &UIController::ShowTutorialMenu);
    On(kit.RoundButton("HelpButton", menu, {110, -52 + lift}, 104, Icon::Help, palette::kHelp,
                       "Help"),
       s.ui, &UIController::ShowHelp);

    kit.Label("more", menu, {0, -178 + lift}, {500, 34}, "MORE", 24, palette::kMuted);
    // A link without an address would be a button that does nothing: it is left out, and the
    // row closes up.
    UseProjectPage();
    const bool mail = LinkHasAddress(Config::regularEmail());
    const bool games = LinkHasAddress(Config::websiteLink);
    const bool store = LinkHasAddress(ProjectConfig::googlePlayLink);
    const std::vector<Vec2> at = Row(1 + mail + games + store, 150, -256 + lift);
    std::size_t next = 0;
    if (mail)
        kit.RoundButton("MailButton", menu, at[next++], 100, Icon::Mail, palette::kRaised,
                        "Feedback")
            .gameObject()
            .AddComponent<MailButton>();
    if (games) {
        engine::Button& button = kit.RoundButton("GamesButton", menu, at[next++], 100,
                                                 kit.Pictures().games, palette::kRaised, "Games");
        engine::Image& badge = kit.Picture("notification", button.gameObject(), {36, 36}, {34, 34},
                                           kit.Pictures().circle, palette::kDanger);
        kit.Label("mark", badge.gameObject(), {0, 0}, {34, 34}, "!", 24);
        badge.gameObject().SetActive(false);
        button.gameObject().AddComponent<GamesButton>().notification = &badge.gameObject();
    }
    if (store)
        kit.RoundButton("StoreButton", menu, at[next++], 100, Icon::Star, palette::kRaised,
                        "Rate us")
            .gameObject()
            .AddComponent<AppLinkButton>();
    engine::Button& share =
        kit.RoundButton("ShareButton", menu, at[next], 100, Icon::Share, palette::kRaised, "Share");
    share.gameObject().AddComponent<ShareButton>();
    On(share, s.screenshots, &ScreenshotManager::SetScreen);

    if (!copies) return;
    kit.Label("saves", menu, {0, -385 + lift}, {500, 34}, "SAVES", 24, palette::kMuted);
    kit.RoundButton("KeepCopyButton", menu, {-110, -463 + lift}, 100, Icon::Share, palette::kRaised,
                    "Keep a copy")
        .onClick.Add([keep = s.keepCopy] { keep(); });
    engine::Button& bring = kit.RoundButton("BringBackButton", menu, {110, -463 + lift}, 100,
                                            Icon::Restart, palette::kRaised, "Bring one back");
    bring.onClick.Add([bring = s.bringBack] { bring(); });
    scene::Name(bring, "Bring a copy back");
}

void BuildShop(Scene& s) {
    Kit& kit = s.kit;
    GameObject& shop = PanelFrame(s, "shop", {600, 700}, "Shop");
    s.ui->shop = &shop;
    engine::Button& close = CloseButton(s, "ShopClose", shop);
    scene::Name(close, "Close the shop");
    On(close, s.ui, &UIController::HideShop);
    StatPill(s, "balance", shop, {0, 172}, {260, 76}, Icon::Coin, palette::kGold, 40)
        .gameObject()
        .AddComponent<Coins>();

    engine::Image& offer = kit.Panel("offer", shop, {0, -22}, {520, 244}, palette::kRaised);
    offer.SetRaycastTarget(false);
    GameObject& card = offer.gameObject();
    kit.Picture("glow", card, {-160, 6}, {210, 210}, kit.Pictures().glow,
                palette::kGold.WithAlpha(0.55f));
    kit.IconImage("coin", card, {-160, 6}, 124, Icon::Coin, palette::kGold);
    auto& video = kit.WideButton("WatchVideo", shop, {0, -246}, {420, 112}, "Watch video",
                                 palette::kHelp, Icon::Play)
                      .gameObject()
                      .AddComponent<WatchVideoButton>();
    video.ads = s.ads;
    scene::Name(video.gameObject().RequireComponent<engine::Button>(),
                "Watch a video for " + scene::Coins(video.reward));
    kit.Label("reward", card, {70, 44}, {300, 80}, "+" + std::to_string(video.reward), 66,
              palette::kGold);
    kit.Label("line", card, {70, -46}, {320, 80}, "Watch a short video\nfor free coins", 28,
              palette::kMuted);
}

// A popup with its close button (unless it has buttons of its own to close it).
GameObject& Popup(Scene& s, const char* name, Vec2 size, const std::string& title,
                  void (UIController::*close)()) {
    GameObject& popup = PanelFrame(s, name, size, title);
    if (close) {
        engine::Button& button = CloseButton(s, "PopupClose", popup);
        scene::Name(button, "Close");
        On(button, s.ui, close);
    }
    return popup;
}

template <class PriceLabel>
GameObject& BonusPopup(Scene& s, const char* name, const std::string& title, Icon icon,
                       const std::string& text, const char* confirmName,
                       void (CommandHandler::*buy)()) {
    Kit& kit = s.kit;
    GameObject& popup = Popup(s, name, {560, 600}, title, &UIController::Hide);
    kit.Picture("badge", popup, {0, 112}, {150, 150}, kit.Pictures().circle, palette::kRaised);
    kit.IconImage("icon", popup, {0, 112}, 96, icon, palette::kText);
    kit.Label("text", popup, {0, -26}, {500, 90}, text, 30, palette::kMuted);
    engine::Button& confirm =
        kit.WideButton(confirmName, popup, {0, -178}, {320, 112}, "", palette::kHelp);
    scene::Name(confirm, [title, buy, commands = s.commands] {
        const int price = buy == &CommandHandler::UndoTurn ? GameData::UndoPrice()
                          : buy == &CommandHandler::Hint   ? commands->HintPrice()
                                                           : GameData::HummerPrice();
        return scene::ButtonName{title + " for " + scene::Coins(price)};
    });
    kit.Fitted(kit.PriceTag("price", confirm.gameObject(), {56, 3}, 44, palette::kText))
        .gameObject()
        .AddComponent<PriceLabel>();
    // Paid first: too few coins open the shop, and the popup comes back when it closes.
    confirm.onClick.Add([commands = s.commands, ui = s.ui, buy, glide = s.undoGlide] {
        const bool undoes = buy == &CommandHandler::UndoTurn && glide && glide->board;
        const UndoGlide::Snapshot before = undoes ? glide->Take() : UndoGlide::Snapshot{};
        (commands->*buy)();
        if (undoes) glide->Play(before);
        ui->Hide();
    });
    return popup;
}

// One line of an explanation: a picture on the left, the words on the right.
void ExplainRow(Scene& s, GameObject& popup, float y,
                const std::shared_ptr<engine::Sprite>& picture, Color tint,
                const std::string& text) {
    s.kit.Picture("badge", popup, {-215, y}, {112, 112}, s.kit.Pictures().circle, palette::kRaised);
    s.kit.Picture("picture", popup, {-215, y}, {72, 72}, picture, tint);
    s.kit.Label("text", popup, {75, y}, {440, 120}, text, 28, palette::kText,
                engine::Text::Align::Left);
}

void BuildTutorialMenu(Scene& s) {
    GameObject& popup = Popup(s, "tutorial_menu", {640, 820}, "How to play", &UIController::Hide);
    s.ui->tutorial_menu = &popup;
    const auto& colors = BoardTemplates::DefaultPalette().colors;
    const auto& hexagon = s.kit.Pictures().hexagon;
    ExplainRow(s, popup, 200, s.kit.Pictures().Icon(Icon::Play), palette::kText,
               "Tap a cell, then a free slot:\nit travels there along\na free path.");
    ExplainRow(s, popup, 20, hexagon, colors[2],
               "Four or more equal cells\nin a group merge into\none of double value.");
    ExplainRow(s, popup, -160, hexagon, colors[5],
               "New cells arrive after a\nmove that merges nothing.\nA full board ends the game.");
    s.kit.Label("goal", popup, {0, -312}, {560, 40}, "Merge big, earn coins, beat your best!", 26,
                palette::kGold);
}

void BuildHelp(Scene& s) {
    GameObject& popup = Popup(s, "help", {640, 820}, "Help", &UIController::Hide);
    s.ui->help = &popup;
    const scene::Art& art = s.kit.Pictures();
    ExplainRow(s, popup, 200, art.Icon(Icon::Coin), palette::kGold,
               "Every merge earns coins;\nbigger groups earn more.");
    ExplainRow(s, popup, 40, art.Icon(Icon::Undo), palette::kText,
               "Undo takes back your\nlast move.");
    ExplainRow(s, popup, -120, art.Icon(Icon::Hammer), palette::kText,
               "The hammer smashes a\nfew random cells.");
    ExplainRow(s, popup, -280, art.Icon(Icon::Restart), palette::kText,
               "A full board? 500 coins buy\na second chance, twice\na game.");
}

// The screen controller's own continue offer.
void BuildContinuePopup(Scene& s) {
    Kit& kit = s.kit;
    GameObject& popup =
        Popup(s, "continueForAds", {560, 600}, "Second chance?", &UIController::HideContinueForAds);
    s.ui->continueForAds = &popup;
    kit.Label("text", popup, {0, 120}, {500, 90}, "Clear some room on the board\nand keep playing.",
              30, palette::kMuted);
    s.ui->coinsButton = &ContinueButton(s, "coinsButton", popup, {0, -20}).gameObject();
    On(*s.ui->coinsButton->GetComponent<engine::Button>(), s.ui, &UIController::ContunueForCoins);
    GreyWhenCoinsShort(*s.ui->coinsButton->GetComponent<engine::Button>());
    engine::Button& video = kit.WideButton("adsButton", popup, {0, -170}, {460, 112},
                                           "Watch a video", palette::kAccent, Icon::Play);
    scene::Name(video, "Watch a video to continue");
    ContinueForVideo(video, s.ads, s.ui, true);
    s.ui->adsButton = &video.gameObject();
}

void BuildQuitDialog(Scene& s) {
    Kit& kit = s.kit;
    GameObject& popup = Popup(s, "quitRequest", {560, 460}, "Quit Vexalon?", nullptr);
    s.ui->quitRequest = &popup;
    kit.Label("text", popup, {0, 40}, {500, 50}, "Your games are saved.", 30, palette::kMuted);
    On(kit.WideButton("QuitNo", popup, {-124, -110}, {224, 104}, "Stay", palette::kAccent), s.ui,
       &UIController::Hide);
    On(kit.WideButton("QuitYes", popup, {124, -110}, {224, 104}, "Quit", palette::kRaised), s.ui,
       &UIController::QuitGame);
}

void BuildStatistics(Scene& s) {
    GameObject& panel = Popup(s, "statistics", {640, 960}, "Statistics", &UIController::Hide);
    s.ui->statistics = &panel;
    std::vector<scene::StatisticsPanel::Entry> fields;
    for (const FieldType& field : s.modes->fields.fields)
        fields.push_back({ToString(field.shape), field.name});
    scene::BuildStatisticsPanel(s.kit, panel, std::move(fields), [] {
        const GameManager* manager = GameManager::instance;
        return manager && manager->currentField
                   ? std::string(ToString(manager->currentField->shape))
                   : std::string();
    });
}

void BuildSkipTutorialDialog(Scene& s) {
    Kit& kit = s.kit;
    GameObject& popup = Popup(s, "skipTutorialRequest", {560, 460}, "Skip the tutorial?", nullptr);
    s.ui->skipTutorialRequest = &popup;
    kit.Label("text", popup, {0, 40}, {500, 50}, "You can read it again in Settings.", 28,
              palette::kMuted);
    On(kit.WideButton("SkipNo", popup, {-124, -110}, {224, 104}, "Stay", palette::kAccent), s.ui,
       &UIController::Hide);
    On(kit.WideButton("SkipYes", popup, {124, -110}, {224, 104}, "Skip", palette::kRaised), s.ui,
       &UIController::SkipTutorial);
}

// A question in the pause menu's place before a game with moves is thrown away or left; the
// safe answer comes first and is the warm one.
GameObject& LeaveRequest(Scene& s, const char* name, const std::string& title,
                         const std::string& text, const char* yesName, const std::string& yes,
                         void (UIController::*confirm)()) {
    Kit& kit = s.kit;
    GameObject& popup = Popup(s, name, {560, 460}, title, nullptr);
    kit.Label("text", popup, {0, 40}, {500, 90}, text, 30, palette::kMuted);
    On(kit.WideButton("KeepPlaying", popup, {-124, -110}, {224, 104}, "Stay", palette::kAccent),
       s.ui, &UIController::KeepPlaying);
    On(kit.WideButton(yesName, popup, {124, -110}, {224, 104}, yes, palette::kRaised), s.ui,
       confirm);
    return popup;
}

void BuildPopups(Scene& s) {
    s.ui->hammerBonus = &BonusPopup<HummerPriceText>(s, "hammerBonus", "Hammer", Icon::Hammer,
                                                     "Smash a few random cells\noff the board.",
                                                     "HammerConfirm", &CommandHandler::Clear);
    s.ui->undoBonus =
        &BonusPopup<UndoPriceText>(s, "undoBonus", "Undo", Icon::Undo, "Take back your last move.",
                                   "UndoConfirm", &CommandHandler::UndoTurn);
    s.ui->hintBonus = &BonusPopup<HintPriceText>(s, "hintBonus", "Hint", Icon::Star,
                                                 "See the move the bot\nwould make here.",
                                                 "HintConfirm", &CommandHandler::Hint);
    for (HintPriceText* price : s.ui->hintBonus->GetComponentsInChildren<HintPriceText>(true))
        price->commands = s.commands;
    BuildTutorialMenu(s);
    BuildHelp(s);
    BuildContinuePopup(s);
    BuildQuitDialog(s);
    BuildSkipTutorialDialog(s);
    BuildStatistics(s);
    s.ui->restartRequest =
        &LeaveRequest(s, "restartRequest", "Start over?", "This game and its score\nwill be lost.",
                      "RestartYes", "Restart", &UIController::ConfirmReset);
    s.ui->homeRequest = &LeaveRequest(s, "homeRequest", "Leave the game?",
                                      "It is kept: choose its field\nto go on.", "HomeYes", "Home",
                                      &UIController::ConfirmHome);
}

// The blocker and the sliding panel area, over every screen.
void BuildOverlays(Scene& s) {
    Kit& kit = s.kit;
    GameObject& overlays = kit.Object("overlays", s.canvas);
    s.overlays = &overlays;
    GameObject& lock = kit.Blocker("lockImage", overlays).gameObject();
    lock.SetActive(false);
    s.ui->lockImage = &lock;

    GameObject& panels = kit.Object("panels", &overlays, kPanelsOffScreen);
    auto& slide = panels.AddComponent<UITweenRectPosition>();
    slide.local = false;
    slide.from = Vec3(kPanelsOffScreen);
    slide.to = {0, 0, 0};
    Tween(slide, kPanelSeconds, EaseOut(), UITweenBase::PlayMode::ONCE,
          UITweenBase::BeginPlay::ON_CALL);
    s.ui->tweenPos = &slide;
    s.panels = &panels;
    BuildPauseMenu(s);
    BuildSettings(s);
    BuildShop(s);
    BuildPopups(s);
}

// Plain bars over whatever lies outside the canvas, so that a window of another shape shows
// the portrait layout alone, framed: a wide window left and right of it, a tall one above and
// below. They take the taps there, as nothing outside the layout is meant to be reached.
// Sized to what the window shows beyond the canvas, as the software renderer pays for a
// picture's whole extent in pixels.
class Letterbox : public engine::Component {
public:
    std::array<GameObject*, 4> bars{};  // left, right, top, bottom

    // Asleep while the bars fit the screen; a new screen size comes with an event.
    double IdleSeconds() const override {
        return Fitted() ? std::numeric_limits<double>::infinity() : 0;
    }

protected:
    void Update() override {
        const Places p = Wanted();
        for (std::size_t k = 0; k < bars.size(); ++k) {
            if (!bars[k]) continue;
            if (bars[k]->AnchoredPosition() != p.at[k]) bars[k]->SetAnchoredPosition(p.at[k]);
            if (bars[k]->Size() != p.size[k]) bars[k]->SetSize(p.size[k]);
        }
    }

private:
    struct Places {
        std::array<Vec2, 4> at, size;
    };
    Places Wanted() const {
        const engine::Platform& platform = world().GetPlatform();
        const float scale = world().CanvasScale();
        const Vec2 half = world().ReferenceSize() * 0.5f;
        // The margins in canvas units, a unit more so no seam shows. A tall screen has none
        // above and below: its layout moves out to the edges (ScreenFit).
        const float side = std::max(0.0f, platform.ScreenWidth() / scale / 2 - half.x) + 1;
        const float end = 0;
        return {{Vec2{-half.x - side / 2, 0}, Vec2{half.x + side / 2, 0}, Vec2{0, half.y + end / 2},
                 Vec2{0, -half.y - end / 2}},
                {Vec2{side, 2 * (half.y + end)}, Vec2{side, 2 * (half.y + end)},
                 Vec2{2 * half.x, end}, Vec2{2 * half.x, end}}};
    }
    bool Fitted() const {
        const Places p = Wanted();
        for (std::size_t k = 0; k < bars.size(); ++k)
            if (bars[k] && (bars[k]->AnchoredPosition() != p.at[k] || bars[k]->Size() != p.size[k]))
                return false;
        return true;
    }
};

void BuildLetterbox(Scene& s) {
    Kit& kit = s.kit;
    GameObject& object = kit.Object("letterbox", s.canvas);
    auto& letterbox = object.AddComponent<Letterbox>();
    const char* names[] = {"left", "right", "top", "bottom"};
    for (std::size_t k = 0; k < letterbox.bars.size(); ++k) {
        engine::Image& bar =
            kit.Picture(names[k], object, {0, 0}, {1, 1}, kit.Pictures().fill, kLetterbox);
        bar.SetRaycastTarget(true);
        letterbox.bars[k] = &bar.gameObject();
    }
}

// Screens taller than the canvas's 9:16 use their whole height: the top bar and the tray go up
// to the top edge (below the notch), the bonus row and the banner down to the bottom edge
// (above the home bar), and the board's plate takes the height between, the board growing
// with it as far as the plate's width lets it. Wider screens stay letterboxed.
class ScreenFit : public engine::Component {
public:
    enum class Edge { Top, Bottom };
    GameController* controller = nullptr;
    GameObject* board = nullptr;      // scaled and moved
    std::vector<GameObject*> plates;  // sized and moved with the board: its plate, the flash
    HouseAdNetwork* house = nullptr;  // its banner goes to the bottom edge

    void Keep(GameObject& object, Edge edge) {
        kept_.push_back({&object, object.AnchoredPosition(), edge});
    }
    void Begin() {
        if (board) boardBase_ = {board->AnchoredPosition(), board->LocalScale().x};
        for (GameObject* p : plates) plateBase_.push_back({p->AnchoredPosition(), p->Size()});
    }

    // Asleep while everything stands where this screen wants it.
    double IdleSeconds() const override {
        return Placed(Wanted()) ? std::numeric_limits<double>::infinity() : 0;
    }

    // How far the top and the bottom move out, in canvas units, and the board's growth.
    struct Fit {
        float top = 0, bottom = 0, grow = 1;
    };
    Fit Wanted() const {
        const engine::Platform& platform = world().GetPlatform();
        const float scale = world().CanvasScale();
        if (scale <= 0) return {};
        const float extra =
            std::max(0.0f, platform.ScreenHeight() / scale - world().ReferenceSize().y) / 2;
        const engine::Platform::Insets insets = platform.SafeArea();
        Fit fit;
        fit.top = extra - insets.top / scale;
        fit.bottom = extra - insets.bottom / scale;
        const float plateHeight = kBoardPlate.y + fit.top + fit.bottom;
        if (const auto extent = BoardExtent(); extent && extent->x > 0 && extent->y > 0) {
            const float byWidth = (kBoardPlate.x - 2 * kPlateMargin) / extent->x;
            const float byHeight = (plateHeight - 2 * kPlateMargin) / extent->y;
            fit.grow = std::max(1.0f, std::min(byWidth, byHeight));
        }
        return fit;
    }

protected:
    void Update() override {
        const Fit fit = Wanted();
        if (Placed(fit)) return;
        for (const Kept& k : kept_)
            if (GameObject* o = k.object.Get()) o->SetAnchoredPosition(Target(k, fit));
        const float y = (fit.top - fit.bottom) / 2;
        if (board) {
            const float scaled = boardBase_.scale * fit.grow;
            board->SetAnchoredPosition(boardBase_.at + Vec2{0, y});
            board->SetLocalScale({scaled, scaled, scaled});
        }
        for (std::size_t k = 0; k < plates.size() && k < plateBase_.size(); ++k) {
            plates[k]->SetAnchoredPosition(plateBase_[k].at + Vec2{0, y});
            plates[k]->SetSize(plateBase_[k].size + Vec2{0, fit.top + fit.bottom});
        }
        if (GameObject* banner = Banner()) banner->SetPosition(Vec3(BannerAt(*banner, fit)));
    }

private:
    // A margin the board keeps inside its plate when it grows.
    static constexpr float kPlateMargin = 24;

    struct Kept {
        engine::WeakRef<GameObject> object;
        Vec2 base;
        Edge edge;
    };
    struct Base {
        Vec2 at;
        float scale = 1;
    };
    struct PlateBase {
        Vec2 at, size;
    };

    static Vec2 Target(const Kept& k, const Fit& fit) {
        return k.base + Vec2{0, k.edge == Edge::Top ? fit.top : -fit.bottom};
    }
    GameObject* Banner() const {
        GameObject* banner = house ? house->Banner() : nullptr;
        return banner && banner->ActiveSelf() ? banner : nullptr;
    }
    Vec2 BannerAt(const GameObject& banner, const Fit& fit) const {
        const float edge = world().ReferenceSize().y / 2;
        const float y = banner.Position().y;
        // The banner stands at the top or the bottom edge of the canvas; only the bottom one
        // moves.
        if (y > 0) return banner.Position().xy();
        return {banner.Position().x, -edge + banner.Size().y / 2 - fit.bottom};
    }
    bool Placed(const Fit& fit) const {
        for (const Kept& k : kept_)
            if (const GameObject* o = k.object.Get(); o && o->AnchoredPosition() != Target(k, fit))
                return false;
        const float y = (fit.top - fit.bottom) / 2;
        if (board && (board->AnchoredPosition() != boardBase_.at + Vec2{0, y} ||
                      board->LocalScale().x != boardBase_.scale * fit.grow))
            return false;
        for (std::size_t k = 0; k < plates.size() && k < plateBase_.size(); ++k)
            if (plates[k]->Size() != plateBase_[k].size + Vec2{0, fit.top + fit.bottom})
                return false;
        if (const GameObject* banner = Banner();
            banner && banner->Position().xy() != BannerAt(*banner, fit))
            return false;
        return true;
    }
    // The field's slots in canvas units at the board's designed scale, or none without a field.
    // Measured again only when a slot, its place, size, scale or turn changes: walking every
    // slot's world matrix each frame was most of a frame's work, and a measure that follows the
    // board's own scale moves with its rounding, so the board never settled.
    std::optional<Vec2> BoardExtent() const {
        if (!controller || !board) return std::nullopt;
        // Read into buffers kept between frames, so a frame allocates nothing.
        std::vector<const ButtonController*>& slots = slotsRead_;
        std::vector<float>& shape = shapeRead_;
        slots.clear();
        shape.clear();
        for (int i = 0; i < controller->width; ++i)
            for (int j = 0; j < controller->height; ++j) {
                const ButtonController* tile =
                    controller->backField.InBounds(i, j) ? controller->backField.At(i, j) : nullptr;
                if (!tile) continue;
                const GameObject& o = tile->gameObject();
                slots.push_back(tile);
                const Vec2 at = o.AnchoredPosition();
                shape.insert(shape.end(), {at.x, at.y, o.LocalScale().x, o.LocalScale().y,
                                           o.LocalEulerAngles().z, o.Size().x, o.Size().y});
            }
        if (slots != extentSlots_ || shape != extentShape_) {
            extentSlots_.swap(slots);
            extentShape_.swap(shape);
            extent_ = MeasureExtent();
        }
        return extent_;
    }
    std::optional<Vec2> MeasureExtent() const {
        const engine::Affine toBoard = board->WorldMatrix().Inverse();
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        bool any = false;
        for (const ButtonController* tile : extentSlots_) {
            const GameObject& o = tile->gameObject();
            const engine::Affine toLocal = toBoard * o.WorldMatrix();
            for (Vec2 c :
                 {Vec2{-0.5f, -0.5f}, Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}, Vec2{0.5f, -0.5f}}) {
                const Vec2 p = toLocal.Apply({c.x * o.Size().x, c.y * o.Size().y});
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
                any = true;
            }
        }
        if (!any) return std::nullopt;
        return Vec2{maxX - minX, maxY - minY} * boardBase_.scale;
    }

    std::vector<Kept> kept_;
    Base boardBase_;
    std::vector<PlateBase> plateBase_;
    mutable std::vector<const ButtonController*> extentSlots_;
    mutable std::vector<float> extentShape_;
    mutable std::optional<Vec2> extent_;
    mutable std::vector<const ButtonController*> slotsRead_;
    mutable std::vector<float> shapeRead_;
};

// Notices that say what just happened: why the shop opened by itself, the tutorial's rule
// while it runs, a word of praise when it hands over to the game, and at start that another
// copy holds the data folder. Each shows for a moment and hides again.
class Notices : public engine::Component {
public:
    GameObject* coinsShort = nullptr;    // over the shop
    GameObject* rule = nullptr;          // while the tutorial runs
    GameObject* wellDone = nullptr;      // at the tutorial's end
    GameObject* notSaving = nullptr;     // at start, while another copy holds the data folder
    GameObject* pictureSaved = nullptr;  // where a desktop saved the share picture
    float pictureSeconds = 4;

    void ShowPictureSaved() {
        if (!pictureSaved) return;
        pictureSaved->SetActive(true);
        pictureUntil_ = Time() + pictureSeconds;
    }
    float seconds = 2;
    float notSavingSeconds = 8;

    // Asleep until a shown notice is due to hide or the tutorial starts or ends: the loop may
    // sleep meanwhile.
    double IdleSeconds() const override {
        const bool tutorial = InTutorial();
        if (tutorial != wasTutorial_ || (rule && rule->ActiveSelf() != tutorial)) return 0;
        double wait = std::numeric_limits<double>::infinity();
        for (auto [notice, until] : {std::pair{coinsShort, coinsUntil_},
                                     {wellDone, wellDoneUntil_},
                                     {notSaving, notSavingUntil_},
                                     {pictureSaved, pictureUntil_}})
            if (notice && notice->ActiveSelf()) wait = std::min(wait, double{until} - Time());
        return std::max(wait, 0.0);
    }

protected:
    void Start() override {
        coinsKey_ = GameData::OnCoinsNotEnough.Add([this] { Show(coinsShort, coinsUntil_); });
        if (notSaving && world().Files().DropsWrites()) {
            notSaving->SetActive(true);
            notSavingUntil_ = Time() + notSavingSeconds;
        }
    }
    void OnDestroy() override { GameData::OnCoinsNotEnough.Remove(coinsKey_); }
    void Update() override {
        const bool tutorial = InTutorial();
        if (rule && rule->ActiveSelf() != tutorial) rule->SetActive(tutorial);
        if (wasTutorial_ && !tutorial && GameManager::instance &&
            GameManager::instance->stateMachine.CurrentState() == State::IN_GAME)
            Show(wellDone, wellDoneUntil_);
        wasTutorial_ = tutorial;
        HideAfter(coinsShort, coinsUntil_);
        HideAfter(wellDone, wellDoneUntil_);
        HideAfter(notSaving, notSavingUntil_);
        HideAfter(pictureSaved, pictureUntil_);
    }

private:
    static bool InTutorial() {
        return GameManager::instance &&
               GameManager::instance->stateMachine.CurrentState() == State::TUTORIAL;
    }
    void Show(GameObject* notice, float& until) {
        if (!notice) return;
        notice->SetActive(true);
        until = Time() + seconds;
    }
    void HideAfter(GameObject* notice, float until) const {
        if (notice && notice->ActiveSelf() && Time() >= until) notice->SetActive(false);
    }

    engine::HandlerKey coinsKey_;
    float coinsUntil_ = 0, wellDoneUntil_ = 0, notSavingUntil_ = 0, pictureUntil_ = 0;
    bool wasTutorial_ = false;
};

void BuildNotices(Scene& s, GameObject& hud, DesktopJavaBridge* desktop) {
    Kit& kit = s.kit;
    auto& notices = s.overlays->AddComponent<Notices>();
    // Above the panels, over the shop's title.
    notices.coinsShort = &Toast(s, "notEnoughCoins", *s.overlays, Icon::Coin, "Not enough coins");
    notices.coinsShort->SetAnchoredPosition({0, 470});
    // In the place of the bonus buttons, which the tutorial keeps hidden.
    GameObject& rule = kit.Object("tutorialRule", &hud, {0, kBonusRowY}, {680, 100}, false);
    kit.Label("text", rule, {0, 0}, {680, 90}, "Four alike in a group merge into one!", 30,
              palette::kGold);
    notices.rule = &rule;
    notices.wellDone =
        &Toast(s, "wellDone", hud, Icon::Crown, "Well done! Now play on.", palette::kHelp);
    // Where a desktop saved the share picture, over everything, the path also on the
    // clipboard.
    engine::Image& saved = kit.Panel("pictureSaved", *s.overlays, {0, 470}, {680, 130},
                                     palette::kHelp.WithAlpha(0.95f));
    saved.SetRaycastTarget(false);
    kit.Fitted(kit.Label("title", saved.gameObject(), {0, 28}, {620, 44},
                         "Picture saved; its path is on the clipboard", 26))
        .SetRaycastTarget(false);
    engine::Text& where = kit.Fitted(
        kit.Label("path", saved.gameObject(), {0, -26}, {620, 44}, "", 24, palette::kText));
    where.SetRaycastTarget(false);
    saved.gameObject().SetActive(false);
    notices.pictureSaved = &saved.gameObject();
    if (desktop)
        desktop->onPictureSaved = [&notices, &where](const std::string& path) {
            where.SetText(path);
            notices.ShowPictureSaved();
        };
    // Where the rule stood, as every notice does.
    notices.notSaving =
        &Toast(s, "notSaving", *s.overlays, Icon::Home, "Open elsewhere: not saving here");
    notices.notSaving->SetAnchoredPosition({0, 400});
}

// --- Off the screen ---

// What the share picture shows: a clean card with the game's name and the field's, the board
// as it was (its plate alone), the game's score and the best, and a record's caption only for a
// record.
void BuildShareCanvas(Scene& s) {
    Kit& kit = s.kit;
    // The 720 x 720 picture shows 1280 x 1280 canvas units.
    GameObject& canvas = kit.Object("ShareCanvas", nullptr, {0, 0}, {1280, 1280}, false);
    s.renderer.KeepOffScreen(canvas);
    kit.Picture("background", canvas, {0, 0}, {1400, 1400}, kit.Pictures().ground, palette::kNight);

    GameObject& head = kit.Panel("head", canvas, {0, 520}, {1200, 200}).gameObject();
    kit.Label("name", head, {-330, 28}, {500, 100}, "Vexalon", 84, palette::kGold);
    engine::Text& field =
        kit.Fitted(kit.Label("field", head, {-330, -52}, {500, 60}, "", 44, palette::kMuted));
    engine::Text& caption =
        kit.Label("shareText", head, {290, 0}, {560, 170}, "", 60, palette::kText);

    GameObject& board = kit.Object("fieldTexture", &canvas, {0, -30}, {1180, 780});
    auto& frozen = board.AddComponent<engine::RawImage>();
    frozen.SetColor(Color(1, 1, 1, 1));
    frozen.SetRaycastTarget(false);

    GameObject& foot = kit.Panel("foot", canvas, {0, -530}, {1200, 180}).gameObject();
    kit.Label("scoreCaption", foot, {-300, 48}, {500, 50}, "SCORE", 36, palette::kMuted);
    engine::Text& gameScore =
        kit.Fitted(kit.Label("gameScore", foot, {-300, -22}, {520, 100}, "", 80, palette::kText));
    kit.Label("bestCaption", foot, {300, 48}, {500, 50}, "BEST", 36, palette::kMuted);
    kit.IconImage("crown", foot, {150, -22}, 64, Icon::Crown, palette::kGold);
    engine::Text& score =
        kit.Fitted(kit.Label("scoreText", foot, {330, -22}, {360, 100}, "", 80, palette::kGold));

    ScreenshotManager& shots = *s.screenshots;
    shots.canvas = &canvas;
    shots.shareText = &caption;
    shots.scoreText = &score;
    shots.fieldTexture = &frozen;
    shots.fieldArea = s.ui->inGame->FindDescendant("boardPlate");
    shots.gameScoreText = &gameScore;
    shots.fieldNameText = &field;
    shots.fieldName = [] {
        const GameManager* manager = GameManager::instance;
        return manager && manager->currentField ? manager->currentField->name : std::string();
    };
    // Layers that are always up, so showing them again afterwards restores what they hold;
    // the picture shows the board and the HUD.
    shots.inactive = {s.overlays, s.gameOverLayer};
    // A daily game shares its day, its first score and the streak.
    shots.content = [manager =
                         engine::WeakRef<GameManager>(s.manager)]() -> std::optional<ShareContent> {
        GameManager* m = manager.Get();
        if (!m || !m->DailyDay() || !m->currentField) return std::nullopt;
        const int day = *m->DailyDay();
        const rules::Date date = rules::FromDayNumber(day);
        const rules::DailyRecord record = GameData::Daily();
        const int score = rules::PlayedDaily(record, day) ? record.score : GameData::score;
        const int streak = rules::StreakOn(record, day);
        return ShareContent{"Daily " + rules::ToString(date) + "\n" + m->currentField->name, score,
                            rules::DailyShareText(date, m->currentField->name, score, streak)};
    };
}

// What moves out to the edges of a tall screen, and what grows between.
void BuildScreenFit(Scene& s, AdvertisingSdk* network) {
    auto& fit = s.canvas->AddComponent<ScreenFit>();
    using Edge = ScreenFit::Edge;
    auto keep = [&fit](GameObject* parent, std::initializer_list<const char*> names, Edge edge) {
        for (const char* name : names) {
            GameObject* o = parent ? parent->FindDescendant(name) : nullptr;
            if (!o) throw std::logic_error(std::string("scene: no '") + name + "' to fit");
            fit.Keep(*o, edge);
        }
    };
    keep(s.ui->inGameUI, {"scoreCard", "coins", "best", "bonusTip", "SkipTutorial"}, Edge::Top);
    keep(s.ui->inGameUI, {"tutorialRule", "wellDone", "blocked"}, Edge::Bottom);
    fit.Keep(*s.board->blockedImage, Edge::Bottom);
    keep(s.ui->inGameButtons, {"PauseButton"}, Edge::Top);
    keep(s.ui->inGameButtons, {"UndoButton", "HintButton", "HammerButton"}, Edge::Bottom);
    for (std::size_t k = 0; k < s.ui->lockedButton->ChildCount(); ++k)
        fit.Keep(s.ui->lockedButton->Child(k), Edge::Bottom);
    keep(s.ui->inGame, {"nextTray", "nextLabel"}, Edge::Top);
    fit.Keep(*s.board->nextFieldHolder, Edge::Top);
    keep(s.ui->mainScreen, {"SettingsButton", "ShopButton", "coins"}, Edge::Top);
    fit.controller = s.board;
    fit.board = s.ui->gameCanvas->gameObject().FindDescendant("Board");
    fit.plates = {s.ui->inGame->FindDescendant("boardPlate"), s.board->lockedImage};
    for (GameObject* o : fit.plates)
        if (!o || !fit.board) throw std::logic_error("scene: no board to fit");
    fit.house = dynamic_cast<HouseAdNetwork*>(network);
    fit.Begin();
}

void BuildAdverts(Scene& s, AdvertisingSdk* network) {
    Kit& kit = s.kit;
    if (!network) {
        // Drawn over everything else, at the canvas origin and unscaled.
        GameObject& layer = kit.Object("AdvertLayer", nullptr, {0, 0}, {720, 1280});
        auto& house = layer.AddComponent<HouseAdNetwork>();
        house.root = &layer;
        network = &house;
        s.screenshots->inactive.push_back(&layer);
    }
    BuildScreenFit(s, network);
    AdManager& ads = *s.ads;
    ads.sdk = network;
    s.manager->OnInterstitialWanted.Add([&ads] { ads.ShowInterstitialAutoAd(); });
}

// For a player who asks for less motion: no sun rays behind the title and the celebration, and
// panels that stand in place at once instead of sliding (the particles stay still on their own).
void ReduceMotion(Scene& s) {
    for (engine::Image* image : s.canvas->GetComponentsInChildren<engine::Image>(true))
        if (image->gameObject().Name() == "rays") image->gameObject().SetActive(false);
    if (s.ui->tweenPos) s.ui->tweenPos->duration = 0;
}

}  // namespace

void InstallServices(engine::World& world) {
    GameData::UsePreferences(&world.Prefs());
    GameConfig::SetDataFolder(world.GetPlatform().PersistentDataPath());
}

// The hint's marks over the cells: a ring round the cell to move, a glow in a thinner ring on
// its slot.
void BuildHintMarks(Scene& s) {
    Kit& kit = s.kit;
    engine::Image& glow = kit.Picture("hintSlot", *s.boardHolder, {0, 0}, {44, 50},
                                      kit.Pictures().hexagon, palette::kGold.WithAlpha(0.3f));
    glow.SetRaycastTarget(false);
    kit.Picture("ring", glow.gameObject(), {0, 0}, {46, 53}, scene::SlotRingSprite(),
                palette::kGold.WithAlpha(0.8f))
        .SetRaycastTarget(false);
    engine::Image& ring = kit.Picture("hintCell", *s.boardHolder, {0, 0}, {50, 57},
                                      scene::SlotRingSprite(), palette::kGold);
    ring.SetRaycastTarget(false);
    auto& marks = s.boardHolder->AddComponent<HintMarks>();
    marks.board = s.board;
    marks.cellRing = &ring.gameObject();
    marks.slotGlow = &glow.gameObject();
    for (engine::GameObject* mark : {marks.cellRing, marks.slotGlow}) mark->SetActive(false);
}

// The focus rings of keyboard play: the slot's over the cells, the button's over every screen.
void BuildKeyboardPlay(Scene& s) {
    Kit& kit = s.kit;
    engine::Image& slot = kit.Picture("focusSlot", *s.boardHolder, {0, 0}, {46, 53},
                                      scene::SlotRingSprite(), palette::kHelp);
    slot.gameObject().SetActive(false);
    GameObject& top = kit.Object("KeyboardFocus", nullptr, {0, 0}, s.kit.World().ReferenceSize());
    engine::Image& button = kit.Picture("focusButton", top, {0, 0}, {80, 80},
                                        scene::ButtonRingSprite(), palette::kHelp);
    button.SetType(engine::Image::Type::Sliced);
    button.gameObject().SetActive(false);
    auto& keys = top.AddComponent<scene::KeyboardPlay>();
    keys.board = s.board;
    keys.undo = s.undoButton;
    keys.hammer = s.hammerButton;
    keys.hint = s.hintButton;
    keys.slotRing = &slot.gameObject();
    keys.buttonRing = &button.gameObject();
    if (s.listButtons) {
        auto& list = top.AddComponent<scene::ButtonList>();
        list.publish = s.listButtons;
        list.keys = &keys;
    }
}

// What a build holds from its first part to its last: the scene's parts refer to the sounds,
// the kit and one another, and the components wait for the scope to close before they wake.
struct GameSceneBuild::Parts {
    Parts(engine::World& world, engine::SceneRenderer& renderer, const SceneServices& services)
        : world(world),
          services(services),
          sounds(services.sounds ? *services.sounds : SoundDesign::MakeAll()),
          pictures(std::make_shared<engine::SpriteCache>(services.spriteCache, kArtCodeHash,
                                                         services.shippedSprites)),
          kit(world, *services.backend, pictures),
          s{kit, renderer, *services.backend, sounds, pictures} {
        scope.emplace(world);
    }

    engine::World& world;
    const SceneServices services;
    const SoundDesign::Sounds sounds;
    std::shared_ptr<engine::SpriteCache> pictures;
    Kit kit;
    Scene s;
    std::optional<engine::World::BuildScope> scope;
    DesktopJavaBridge* desktopBridge = nullptr;
    int next = 0;
};

GameSceneBuild::GameSceneBuild(engine::World& world, engine::SceneRenderer& renderer,
                               const SceneServices& services) {
    if (!services.backend) throw std::invalid_argument("BuildGameScene: no render back-end");
    renderer.SetBackgroundColor(palette::kNight);
    parts_ = std::make_unique<Parts>(world, renderer, services);
}

GameSceneBuild::~GameSceneBuild() = default;

bool GameSceneBuild::Next() {
    if (!parts_) return true;
    Parts& p = *parts_;
    Scene& s = p.s;
    engine::World& world = p.world;
    switch (p.next++) {
        case 0: {
            p.kit.buttonSfx = p.sounds.button;
            s.keepCopy = p.services.keepCopy;
            s.bringBack = p.services.bringBack;
            s.today = p.services.today ? p.services.today : LocalDate;
            s.listButtons = p.services.listButtons;
            BuildManagers(s);
            s.ads = &p.kit.Object("AdManager", nullptr).AddComponent<AdManager>();
            // The desktop's bridge is kept on the screenshot manager's parent, so it lasts as
            // long as any share that uses it.
            s.screenshots->javaBridge = p.services.javaBridge;
            if (!p.services.javaBridge) {
                auto& desktop = s.game->AddComponent<DesktopServices>();
                desktop.bridge = std::make_unique<DesktopJavaBridge>(world.GetPlatform());
                s.screenshots->javaBridge = p.desktopBridge = desktop.bridge.get();
            }
            InstallServices(world);
            s.canvas = &p.kit.Object("Canvas", nullptr, {0, 0}, world.ReferenceSize());
            BuildBackground(s);
            BuildInGameScreen(s);
            BuildBoard(s);
            return false;
        }
        case 1:
            BuildHud(s);
            BuildMainScreen(s);
            return false;
        case 2:
            BuildGameOver(s);
            BuildOverlays(s);
            BuildNotices(s, *s.ui->inGameUI, p.desktopBridge);
            BuildLetterbox(s);
            BuildShareCanvas(s);
            BuildHintMarks(s);
            BuildKeyboardPlay(s);
            BuildAdverts(s, p.services.adverts);
            if (world.GetPlatform().PrefersReducedMotion()) ReduceMotion(s);
            // Nothing is drawn yet: what is made from the first frame on is written when the
            // game may stop.
            s.game->AddComponent<PictureKeeper>().pictures = std::move(s.pictures);
            return false;
        default:
            // The components wake, wired, as the scene arrives whole.
            p.scope.reset();
            parts_.reset();
            return true;
    }
}

void BuildGameScene(engine::World& world, engine::SceneRenderer& renderer,
                    const SceneServices& services) {
    GameSceneBuild build(world, renderer, services);
    while (!build.Next()) {
    }
}

rules::Date LocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) throw std::runtime_error("LocalDate: no local time");
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

engine::Vec2 TileScreenPosition(const engine::World& world, int i, int j) {
    const GameController* board = GameController::instance;
    if (!board || &board->world() != &world)
        throw std::out_of_range("TileScreenPosition: no board in this world");
    if (!board->backField.InBounds(i, j) || !board->backField.At(i, j))
        throw std::out_of_range("TileScreenPosition: no slot at " + rules::Where({i, j}));
    return world.CanvasToScreen(board->backField.At(i, j)->gameObject().Position().xy());
}
