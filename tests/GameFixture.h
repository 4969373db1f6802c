// Helpers of the progress and game-flow tests.
//
// GameFixture is the board fixture with the bonus handler, for the board's side of the saved
// game, the bonuses, the second chance and leaving a board. GameRun is one whole run of the
// program on a data folder, as the app builds it: the designers' field list, the shipped
// tutorial text, a preference file, a sound manager on the simulated device. Destroying a
// GameRun ends that run and leaves the statics as a new process finds them, so that a test can
// run the program twice on the same folder.
#pragma once

#include "BoardFixture.h"
#include "app/Assets.h"
#include "app/BoardTemplates.h"
#include "app/FieldList.h"
#include "board/Pool.h"
#include "engine/Audio.h"
#include "engine/Files.h"
#include "fx/CellExplosionAnimation.h"
#include "services/SoundManager.h"
#include "flow/CommandHandler.h"
#include "progress/SaveProgressManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace game_test {

using Coords = GameController::Coords;

// Each object at most once: a pool that holds an object twice hands it out to two owners.
inline bool EachOnce(const std::deque<engine::GameObject*>& pool) {
    std::set<engine::GameObject*> seen(pool.begin(), pool.end());
    return seen.size() == pool.size();
}

inline int CellsStanding(const GameController& board) {
    int n = 0;
    for (int i = 0; i < board.cells.Width(); ++i)
        for (int j = 0; j < board.cells.Height(); ++j)
            if (board.cells.At(i, j)) ++n;
    return n;
}

// The board as a picture: one row per i, `#` no slot, `.` a free slot, a number a cell.
inline std::string PictureOf(const GameController& board) {
    std::ostringstream out;
    for (int i = 0; i < board.width; ++i) {
        for (int j = 0; j < board.height; ++j) {
            if (j) out << ' ';
            if (!board.backField.At(i, j))
                out << '#';
            else if (HexagonController* cell = board.cells.At(i, j))
                out << cell->CellValue();
            else
                out << '.';
        }
        out << '\n';
    }
    return out.str();
}

inline std::vector<int> NextValuesOf(const GameController& board) {
    std::vector<int> out;
    for (HexagonController* cell : board.nextCells) out.push_back(cell->CellValue());
    return out;
}

inline float TileAlphaOf(const GameController& board, int i, int j) {
    return board.backField.At(i, j)
        ->gameObject()
        .GetComponentInChildren<engine::Image>(true)
        ->color()
        .a;
}

inline bool TakesTaps(engine::Component& onButton) {
    return onButton.gameObject().RequireComponent<engine::Button>().IsInteractable();
}

// Explosion copies alive, by the name of their template's root.
inline int Explosions(const engine::World& world, const std::string& name) {
    int n = 0;
    for (CellExplosionAnimation* e : world.FindObjectsOfType<CellExplosionAnimation>(true))
        if (e->gameObject().Name() == name) ++n;
    return n;
}

inline std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds = 0.2f) {
    auto frames = static_cast<std::size_t>(std::lround(seconds * engine::AudioClip::kSampleRate));
    return std::make_shared<engine::AudioClip>(name, 1, std::vector<float>(frames, 0.1f));
}

// Every log line while it lives, passed on to the sink before it.
class LogCapture {
public:
    LogCapture() {
        previous_ = engine::SetLogSink([this](engine::LogLevel level, const std::string& line) {
            lines_.emplace_back(level, line);
            if (previous_) previous_(level, line);
        });
    }
    ~LogCapture() { engine::SetLogSink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Has(const std::string& part, std::optional<engine::LogLevel> level = {}) const {
        for (const auto& [l, line] : lines_)
            if ((!level || l == *level) && line.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& [l, line] : lines_)
            if (l == engine::LogLevel::Error) out.push_back(line);
        return out;
    }
    void Clear() { lines_.clear(); }

private:
    engine::LogSink previous_;
    std::vector<std::pair<engine::LogLevel, std::string>> lines_;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag) {
        static int made = 0;
        path_ =
            std::filesystem::temp_directory_path() /
            ("vexalon-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// The saved-game file as a table, read back the way the program reads it.
inline std::map<std::string, SaveProgress> ReadSavedFile(const std::string& path) {
    auto before = std::move(GameData::gameProperties);
    GameData::gameProperties.clear();
    SaveProgressManager().Decode(path);
    auto read = std::move(GameData::gameProperties);
    GameData::gameProperties = std::move(before);
    return read;
}

// The board fixture with the bonus handler; the saved progress starts empty.
class GameFixture : public BoardFixture {
protected:
    CommandHandler* handler = nullptr;
    LogCapture log;

    GameFixture() {
        GameData::gameProperties.clear();
        {
            engine::World::BuildScope scope(world);
            handler = &world.CreateObject("CommandHandler").AddComponent<CommandHandler>();
        }
        world.Step(kStep);  // the handler creates its commands
    }
    ~GameFixture() override { GameData::gameProperties.clear(); }

    // The pictured field under a shape's key, with an empty record, as a first game has.
    void UseKey(const std::string& key) {
        manager->key = key;
        GameData::gameProperties[key];
    }
    int Standing() const { return CellsStanding(*board); }
    std::string Board() const { return PictureOf(*board); }
};

// One run of the program on a data folder.
class GameRun {
public:
    static constexpr float kStep = 1.0f / 60;

    engine::NullPlatform platform;
    // One writer for the preferences and the saved games, as the app has.
    std::unique_ptr<engine::FileWriter> files;
    engine::PreferenceStore prefs;
    Field fields = BuildFieldList();
    std::unique_ptr<engine::World> world;
    std::uint64_t seed;

    GameManager* manager = nullptr;
    GameController* board = nullptr;
    CommandHandler* handler = nullptr;
    SoundManager* sound = nullptr;
    engine::AudioSource* musicSource = nullptr;
    engine::GameObject* fieldHolders = nullptr;
    // Raised interstitial requests.
    int interstitials = 0;

    // `tutorialProgress`, when given, is stored before the program starts, as an earlier run
    // would have left it in the preference file. `tutorialText` replaces the shipped tutorial
    // board (for the fuzz targets).
    explicit GameRun(const std::string& folder, std::optional<int> tutorialProgress = {},
                     std::uint64_t seed_ = 7,
                     engine::FileWriter::Mode writes = engine::FileWriter::Mode::Now,
                     std::optional<std::string> tutorialText = {})
        : files(std::make_unique<engine::FileWriter>(writes)),
          prefs(folder + "/prefs.json", files.get()),
          seed(seed_),
          tutorialText_(std::move(tutorialText)) {
        platform.dataPath = folder;
        GameConfig::SetDataFolder(folder);
        GameData::UsePreferences(&prefs);
        if (tutorialProgress) prefs.SetInt(GameData::tutorialProgressKey, *tutorialProgress);
        world = std::make_unique<engine::World>(&platform, &prefs, files.get());
        world->Rng().Seed(seed);
        BuildScene();
        manager->OnInterstitialWanted.Add([this] { ++interstitials; });
        world->Step(kStep);  // start-up
    }

    // Ends the run; the statics are left as a new process finds them.
    ~GameRun() {
        world.reset();
        GameData::UsePreferences(nullptr);
        GameData::gameProperties.clear();
        GameData::score = GameData::topScore = GameData::maxCellValue = 0;
        GameData::coinsUp = GameData::comboCounter = 0;
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    const FieldType& FieldOf(Shape shape) const {
        for (const FieldType& f : fields.fields)
            if (f.shape == shape) return f;
        throw std::invalid_argument("no field of that shape");
    }
    // As mode selection chooses a field.
    void Choose(Shape shape) {
        const FieldType& field = FieldOf(shape);
        manager->countToSpawn = manager->countToClear = field.cellsToSpawn;
        manager->SetUpField(field);
    }
    State Now() const { return manager->stateMachine.CurrentState(); }

    void Frames(int n) {
        for (int k = 0; k < n; ++k) world->Step(kStep);
    }
    void RunFor(float seconds) {
        float end = world->Time() + seconds;
        while (world->Time() < end) world->Step(kStep);
    }
    void Settle() { RunFor(4); }
    // Steps until the condition holds; false when maxSeconds pass first.
    bool RunUntil(const std::function<bool()>& condition, float maxSeconds) {
        float end = world->Time() + maxSeconds;
        while (!condition()) {
            if (world->Time() >= end) return false;
            world->Step(kStep);
        }
        return true;
    }

    void TapCell(int i, int j) {
        if (!board->cells.InBounds(i, j) || !board->cells.At(i, j))
            throw std::logic_error("TapCell: no cell there");
        board->cells.At(i, j)->gameObject().RequireComponent<engine::Button>().Click();
    }
    void TapSlot(int i, int j) {
        board->backField.At(i, j)->gameObject().RequireComponent<engine::Button>().Click();
    }
    // A move the player could make now: some cell to some free slot it can reach; false when
    // there is none.
    bool MoveSomeCell() {
        for (int i = 0; i < board->width; ++i)
            for (int j = 0; j < board->height; ++j) {
                if (!board->cells.At(i, j)) continue;
                for (int a = 0; a < board->width; ++a)
                    for (int b = 0; b < board->height; ++b) {
                        if (!board->backField.At(a, b) || board->cells.At(a, b)) continue;
                        if (board->FindShortcut(i, j, a, b).empty()) continue;
                        TapCell(i, j);
                        TapSlot(a, b);
                        return true;
                    }
            }
        return false;
    }

    // A record whose board fills every slot of the field; the values never form a group.
    SaveProgress FullRecord(Shape shape) const {
        Grid<int> layout = GenerateField::Parse(FieldOf(shape).field);
        SaveProgress record;
        for (int i = 0; i < layout.Width(); ++i)
            for (int j = 0; j < layout.Height(); ++j)
                if (layout.At(i, j) != 0) record.cells.emplace_back(i, j, 1 + (i + 3 * j) % 7);
        record.nextCells = {1, 2, 1};
        record.score = 120;
        record.topScore = 300;
        return record;
    }

    bool Sounding(const std::shared_ptr<engine::AudioClip>& clip) const {
        auto& device = static_cast<engine::NullAudioDevice&>(world->Audio());
        for (engine::VoiceId v : device.PlayingVoices())
            if (device.VoiceClip(v) == clip) return true;
        return false;
    }

private:
    std::optional<std::string> tutorialText_;

    engine::GameObject& Marker(const char* name, engine::GameObject& parent) {
        engine::GameObject& o = world->CreateObject(name, &parent);
        o.AddComponent<engine::Image>();
        o.SetActive(false);
        return o;
    }

    void BuildScene() {
        engine::World& w = *world;
        BoardTemplates::Art art = BoardTemplates::MakeArt();
        engine::World::BuildScope scope(w);
        engine::GameObject& scene = w.CreateObject("Scene");

        engine::GameObject& soundObject = w.CreateObject("SoundManager", &scene);
        auto& mixer = soundObject.AddComponent<engine::AudioMixer>();
        mixer.AddGroup("Sfx");
        mixer.AddGroup("Music");
        sound = &soundObject.AddComponent<SoundManager>();
        sound->sfxOutput = mixer.FindGroup("Sfx");
        sound->sfxDefault = mixer.AddSnapshot("SfxDefault", {{"Sfx", 1}});
        sound->sfxMuted = mixer.AddSnapshot("SfxMuted", {{"Sfx", 0}});
        sound->musicDefault = mixer.AddSnapshot("MusicDefault", {{"Music", 1}});
        sound->musicMuted = mixer.AddSnapshot("MusicMuted", {{"Music", 0}});
        musicSource = &w.CreateObject("Music", &soundObject).AddComponent<engine::AudioSource>();
        musicSource->loop = true;
        musicSource->outputAudioMixerGroup = mixer.FindGroup("Music");
        sound->musicSource = musicSource;
        sound->music = Clip("music", 5);

        fieldHolders = &w.CreateObject("OnFieldHolders", &scene);
        engine::GameObject& holder = w.CreateObject("holder", fieldHolders);
        engine::GameObject& tiles = w.CreateObject("fieldHolder", &holder);
        engine::GameObject& cellHolder = w.CreateObject("cellHolder", &holder);
        engine::GameObject& nextHolder = w.CreateObject("nextFieldHolder", &scene);
        engine::GameObject& poolHolder = w.CreateObject("poolHolder", &scene);
        auto& buttons = w.CreateObject("inGameButtons", &scene).AddComponent<engine::CanvasGroup>();

        manager = &w.CreateObject("GameManager", &scene).AddComponent<GameManager>();
        manager->OnFieldHolders = fieldHolders;
        manager->tutorial =
            tutorialText_ ? *tutorialText_ : std::string(AssetText("tutorial.json").value());
        manager->gameOver = Clip("game over");

        auto& pool = w.CreateObject("Pool", &scene).AddComponent<Pool>();
        pool.cell = BoardTemplates::Cell(art, BoardTemplates::DefaultPalette());
        pool.ground = BoardTemplates::Ground(art);
        pool.fielHolder = &tiles;
        pool.cellsHolder = &poolHolder;

        board = &w.CreateObject("GameController", &scene).AddComponent<GameController>();
        board->pool = &pool;
        board->nextFieldHolder = &nextHolder;
        board->cellHolder = &cellHolder;
        board->inGameButtons = &buttons;
        board->blockedCell = &Marker("blockedCell", scene);
        board->blockedLine = &Marker("blockedLine", scene);
        board->blockedImage = &Marker("blockedImage", scene);
        board->tutorialCell = &Marker("tutorialCell", scene);
        board->lockedImage = &Marker("lockedImage", scene);
        board->explosion = BoardTemplates::Explosion(art);
        board->explosion_simple = BoardTemplates::ExplosionSimple(art);
        board->holder = &holder;
        board->values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        board->probabilities = {1, 1, 1, 1, 1, 1, 1, 1, 1};
        board->clearCells = Clip("clear cells");
        board->undoTurn = Clip("undo");

        handler = &w.CreateObject("CommandHandler", &scene).AddComponent<CommandHandler>();
    }
};

// A test on whole runs of the program; fails on any error logged that it did not allow.
class GameRunTest : public ::testing::Test {
protected:
    TempFolder folder{"run"};
    LogCapture log;
    std::optional<GameRun> run;

    GameRun& Start(std::optional<int> tutorialProgress = 1, std::uint64_t seed = 7,
                   engine::FileWriter::Mode writes = engine::FileWriter::Mode::Now) {
        run.reset();
        run.emplace(folder.str(), tutorialProgress, seed, writes);
        return *run;
    }
    void AllowError(std::string part) { allowed_.push_back(std::move(part)); }

    void TearDown() override {
        run.reset();
        for (const std::string& line : log.Errors()) {
            bool ok = false;
            for (const std::string& part : allowed_)
                ok = ok || line.find(part) != std::string::npos;
            if (!ok) ADD_FAILURE() << "unexpected error logged: " << line;
        }
    }

private:
    std::vector<std::string> allowed_;
};

}  // namespace game_test
