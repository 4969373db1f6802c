// The scene of the tests that need a board: pools, the board controller with the ladder 1..9
// and the app's cell and slot templates, the game manager on a data folder, and what else a
// kind of test asks for in its Options (sound, the bonus handler, the screens). The same rig
// is one whole run of the program without a window: the designers' field list, the shipped
// tutorial board, a preference file. Destroying a rig ends that run and leaves the game's
// statics as a new process finds them, so a test can run the program twice on one folder.
//
// A board comes from a picture of text (tests/BoardPicture.h): one row per board index i,
// tokens j = 0, 1, 2, ...; a number is a cell of that value, `.` a free slot, `#` no slot.
// Frames run with a fixed step.
#pragma once

#include "BoardPicture.h"
#include "app/FieldList.h"
#include "board/ButtonController.h"
#include "board/GameController.h"
#include "board/HexagonController.h"
#include "board/Pool.h"
#include "engine/Audio.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "flow/CommandHandler.h"
#include "flow/GameManager.h"
#include "flow/ModeController.h"
#include "fx/UITweenRectPosition.h"
#include "progress/FieldType.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"
#include "rules/SaveProgress.h"
#include "services/SoundManager.h"
#include "ui/CoinText.h"
#include "ui/ComboText.h"
#include "ui/GameOverUI.h"
#include "ui/ModeButton.h"
#include "ui/UIController.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rig {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Every log line while it lives; the sink before it hears nothing meanwhile.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A line containing `part` (of that level, when given), from line `from` on.
    bool Has(std::string_view part, std::optional<engine::LogLevel> level = {},
             std::size_t from = 0) const;
    bool HasExactly(std::string_view line, std::size_t from = 0) const;
    // Where the next line will stand, for Has(part, level, from).
    std::size_t Mark() const { return lines_.size(); }
    std::vector<std::string> Errors() const;
    void Clear() { lines_.clear(); }

private:
    engine::LogSink previous_;
    std::vector<std::pair<engine::LogLevel, std::string>> lines_;
};

// A clip of `seconds` of quiet sound, told apart by its name.
std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds = 0.2f);

// Each object at most once: a pool that holds an object twice hands it out to two owners.
bool EachOnce(const std::deque<engine::GameObject*>& pool);
// The board drawn as its picture: `#` no slot, `.` a free slot, a number a cell.
std::string PictureOf(const GameController& board);
std::vector<int> NextValuesOf(const GameController& board);
bool TakesTaps(engine::Component& onButton);
// Explosion copies alive, by the name of their template's root.
int Explosions(const engine::World& world, const std::string& name);
// The saved-game file as a table, read back the way the program reads it.
std::map<std::string, SaveProgress> ReadSavedFile(const std::string& path);

class BoardRig {
public:
    struct Options {
        // Seconds a frame.
        float step = 1.0f / 60;
        // Long enough for any move, merge chain and spawn to end.
        float settleSeconds = 4;
        // Seeds the world's random stream before the scene is built; none keeps its default.
        std::optional<std::uint64_t> seed;
        // Stored before start-up, as an earlier run would have left it; none keeps what the
        // preferences hold.
        std::optional<int> tutorialProgress = 1;
        // The data folder; empty: a fresh one of the rig's own.
        std::string dataFolder;
        // The preferences in the data folder's prefs.json, written through the rig's file
        // writer as the app writes them; otherwise kept in memory only.
        bool preferenceFile = false;
        engine::FileWriter::Mode writes = engine::FileWriter::Mode::Now;
        // In place of the shipped tutorial board.
        std::optional<std::string> tutorialText;
        // A sound manager on the simulated device with looping music, and the clips of the
        // lose sequence, the hammer and the undo (each made once per process).
        bool sound = false;
        // The bonus handler (undo, hammer, second chance).
        bool commands = false;
        // The screen controller with every screen, panel and popup, the game-over widget,
        // the combo banner and mode selection offering one Square field.
        bool screens = false;
        // Into IN_GAME after start-up without passing PLAY, whose entry would start a game on
        // no field: the bare board, laid out by Build.
        bool inGame = false;
    };

    explicit BoardRig(Options options);
    ~BoardRig();
    // One whole run of the program on `dataFolder`: its preference file, sound, the bonus
    // handler. `tutorialText` replaces the shipped tutorial board (for the fuzz targets).
    static Options RunOn(std::string dataFolder, std::optional<int> tutorialProgress = {},
                         std::uint64_t seed = 7,
                         engine::FileWriter::Mode writes = engine::FileWriter::Mode::Now,
                         std::optional<std::string> tutorialText = {});
    BoardRig(const BoardRig&) = delete;
    BoardRig& operator=(const BoardRig&) = delete;

    // --- Running ---
    void Frames(int n) { Frames(n, options_.step); }
    // Frames of another length.
    void Frames(int n, float dt);
    void RunFor(float seconds);
    // Steps until the condition holds; false when maxSeconds pass first.
    bool RunUntil(const std::function<bool()>& condition, float maxSeconds = 5);
    void Settle() { RunFor(options_.settleSeconds); }
    void PressBack();

    // --- A board from a picture ---
    // A fresh game on the pictured board: per-game data reset (MaxCellValue 2), the cells
    // placed as a restored game places them, and MaxCellValue back at 2 afterwards.
    void Build(std::string_view picture, std::vector<int> next = {}, int cellsToSpawn = 3);
    // Makes the picture's slots the current field, as choosing a field does; the numbers are
    // left to the caller. Seeds both random streams with `seed`.
    std::vector<std::vector<std::string>> UseLayout(std::string_view picture, int cellsToSpawn = 3);
    // Puts a cell on a free slot, as a restored game does.
    HexagonController& Place(int i, int j, int value);
    // The game's score, in the model and on the screen, as a game that has scored has it.
    void SetScore(int score);

    // --- Looking ---
    HexagonController* At(int i, int j) const;
    int Value(int i, int j) const { return At(i, j) ? At(i, j)->CellValue() : 0; }
    float TileAlpha(int i, int j) const;
    std::vector<int> NextValues() const { return NextValuesOf(*board); }
    int Standing() const;
    std::string Picture() const { return PictureOf(*board); }
    std::string SeedNote() const;
    State Now() const { return manager->stateMachine.CurrentState(); }
    bool Sounding(const std::shared_ptr<engine::AudioClip>& clip) const;
    static bool Shown(const engine::GameObject* object) {
        return object && object->ActiveInHierarchy();
    }

    // --- Playing, through the buttons as a player's taps arrive ---
    void TapCell(int i, int j);
    void TapSlot(int i, int j);
    void Move(int iFrom, int jFrom, int iTo, int jTo);
    // A move the player could make now: some cell to some free slot it can reach; false when
    // there is none.
    bool MoveSomeCell();

    // --- The designers' fields ---
    const FieldType& FieldOf(Shape shape) const;
    // As mode selection chooses a field.
    void Choose(Shape shape);
    // A record whose board fills every slot of the field; the values never form a group.
    SaveProgress FullRecord(Shape shape) const;
    // The designers' field list, built once per process.
    static const Field& ShippedFields();
    // The shipped Square field with other counts.
    static FieldType SquareField(int cellsToSpawn = 3, std::string name = "square");

private:
    // The game's statics set up for the rig's folder and preferences; put back on
    // destruction, after the world has gone.
    class Statics {
    public:
        Statics(const std::string& folder, engine::PreferenceStore& prefs,
                std::optional<int> tutorialProgress);
        ~Statics();
        Statics(const Statics&) = delete;
        Statics& operator=(const Statics&) = delete;
    };

    Options options_;
    std::optional<TempFolder> ownFolder_;

public:
    const std::string folder;
    engine::NullPlatform platform;
    // One writer for the preferences and the saved games, as the app has.
    std::unique_ptr<engine::FileWriter> files;
    engine::PreferenceStore prefs;
    // The pictured field of Build and UseLayout.
    FieldType field;

private:
    Statics statics_;

public:
    engine::World world;
    // The seed of UseLayout.
    std::uint64_t seed;

    engine::CanvasGroup* canvas = nullptr;
    engine::GameObject* fieldHolders = nullptr;
    engine::GameObject* holder = nullptr;
    engine::GameObject* cellHolder = nullptr;
    engine::GameObject* nextHolder = nullptr;
    engine::CanvasGroup* inGameButtons = nullptr;
    GameManager* manager = nullptr;
    GameController* board = nullptr;
    // Raised interstitial requests.
    int interstitials = 0;

    // With sound:
    SoundManager* sound = nullptr;
    engine::AudioSource* musicSource = nullptr;

    // With commands:
    CommandHandler* handler = nullptr;

    // With screens:
    UIController* ui = nullptr;
    GameOverUI* widget = nullptr;
    ModeController* modes = nullptr;
    engine::Button* modeButton = nullptr;
    // Panels and popups slide in on it.
    UITweenRectPosition* panelTween = nullptr;
    ComboText* combo = nullptr;
    std::shared_ptr<engine::Sprite> bestSprite = std::make_shared<engine::Sprite>();
    std::shared_ptr<engine::Sprite> plainSprite = std::make_shared<engine::Sprite>();
    std::vector<std::shared_ptr<engine::Sprite>> comboSprites = {
        std::make_shared<engine::Sprite>(), std::make_shared<engine::Sprite>()};
    // Where the button grid is moved at start.
    engine::GameObject* gridSpot = nullptr;
    // Panels and notices take this long.
    static constexpr float kTweenSeconds = 0.25f;

private:
    // What the screens are built into before the board is.
    struct ScreenParts {
        engine::GameObject* root = nullptr;
        engine::GameObject* mainScreen = nullptr;
        engine::GameObject* buttonsGrid = nullptr;
        engine::GameObject* inGame = nullptr;
        engine::GameObject* inGameUI = nullptr;
        engine::GameObject* inGameButtons = nullptr;
    };

    engine::GameObject& Make(const char* name, engine::GameObject* parent, bool active = true);
    void BuildScene();
    void BuildSound(engine::GameObject& scene);
    void BuildScreens(engine::GameObject& scene, const ScreenParts& made);
};

// One run of the program: a rig built with BoardRig::RunOn.
using GameRun = BoardRig;

}  // namespace rig
