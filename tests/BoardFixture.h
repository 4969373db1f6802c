// A small board for the board tests: a world with a pool, a game manager in IN_GAME (its
// start-up on a data folder of the fixture's own, for a player past the tutorial) and a
// board controller with the ladder 1..9, built from a picture of text.
//
// The picture has one text row per board index i (as the designers' layout text has one line
// per i); the tokens of a row are j = 0, 1, 2, ... A number is a cell of that value on a slot,
// `.` a free slot, `#` no slot:
//
//     R"(. 1 1 #
//        1 . . .
//        # . 2 .)"
//
// The picture is read by tests/BoardPicture.h, which the rules tests use on the core alone.
// Frames run with a fixed step; the world's and the gameplay random streams are seeded by Build.
#pragma once

#include "BoardPicture.h"
#include "app/BoardTemplates.h"
#include "board/ButtonController.h"
#include "progress/FieldType.h"
#include "board/GameController.h"
#include "board/HexagonController.h"
#include "board/Pool.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Prefs.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class BoardFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60;

    engine::PreferenceStore prefs;
    FieldType field;
    engine::World world{nullptr, &prefs};
    std::uint64_t seed = 1;

    engine::GameObject* holder = nullptr;
    engine::GameObject* cellHolder = nullptr;
    engine::GameObject* nextHolder = nullptr;
    engine::CanvasGroup* inGameButtons = nullptr;
    GameManager* manager = nullptr;
    GameController* board = nullptr;

    BoardFixture() {
        previousSink_ = engine::SetLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Error) errors_.push_back(line);
        });
        // The game manager's start-up writes the tutorial file and reads the saved game there.
        static int fixtures = 0;
        dataFolder_ =
            std::filesystem::temp_directory_path() /
            ("vexalon-board-" + std::to_string(::getpid()) + "-" + std::to_string(++fixtures));
        std::filesystem::create_directories(dataFolder_);
        GameConfig::SetDataFolder(dataFolder_.string());
        GameData::UsePreferences(&prefs);
        // A player past the tutorial: the start-up loads no tutorial board and pays no coins.
        prefs.SetInt(GameData::tutorialProgressKey, 1);
        GameData::score = GameData::topScore = GameData::maxCellValue = 0;
        GameData::coinsUp = GameData::comboCounter = 0;
        BuildScene();
        world.Step(kStep);  // Start: the board subscribes to MaxCellValue changes
        // Into IN_GAME without passing PLAY, whose entry would start a game on no field.
        manager->stateMachine.SetTrigger(Trigger::Shop);
        manager->stateMachine.SetTrigger(Trigger::InGame);
    }

    ~BoardFixture() override {
        GameData::UsePreferences(nullptr);
        engine::SetLogSink(std::move(previousSink_));
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder_, ignored);
    }

    void TearDown() override {
        for (const std::string& line : errors_) {
            bool allowed = false;
            for (const std::string& part : allowedErrors_)
                allowed = allowed || line.find(part) != std::string::npos;
            if (!allowed) ADD_FAILURE() << "unexpected error logged: " << line;
        }
    }

    // An error line containing `part` is expected in this test.
    void AllowError(std::string part) { allowedErrors_.push_back(std::move(part)); }
    bool Logged(std::string_view part) const {
        for (const std::string& line : errors_)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // A fresh game on the pictured board: per-game data reset (MaxCellValue 2), the cells
    // placed as a restored game places them, and MaxCellValue back at 2 afterwards.
    void Build(std::string_view picture, std::vector<int> next = {}, int cellsToSpawn = 3) {
        std::vector<std::vector<std::string>> rows = UseLayout(picture, cellsToSpawn);
        GameData::ResetOnStart();
        board->SetUpField();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            for (int j = 0; j < static_cast<int>(rows[static_cast<std::size_t>(i)].size()); ++j) {
                const std::string& token =
                    rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                if (token != "." && token != "#") Place(i, j, std::stoi(token));
            }
        GameData::SetMaxCellValue(2);
        board->UndoNextField(next);
        world.Step(kStep);
    }

    // Makes the picture's slots the current field, as choosing a field does; the numbers are
    // left to the caller. Seeds the random generator.
    std::vector<std::vector<std::string>> UseLayout(std::string_view picture,
                                                    int cellsToSpawn = 3) {
        world.Rng().Seed(seed);
        board->gameplayRandom.Seed(seed);
        std::vector<std::vector<std::string>> rows = picture::Tokens(picture);
        field.field = picture::Layout(rows);
        field.length = static_cast<float>(rows.size());
        field.nextCellStartPosition = {-30, 0, 0};
        field.cellsToSpawn = cellsToSpawn;
        manager->currentField = &field;
        manager->countToSpawn = manager->countToClear = cellsToSpawn;
        board->UseField(field, cellsToSpawn);
        return rows;
    }

    // Puts a cell on a free slot, as a restored game does.
    HexagonController& Place(int i, int j, int value) {
        HexagonController& cell = board->PasteFromPool();
        board->cells.At(i, j) = &cell;
        cell.SetCellValue(value);
        cell.gameObject().RequireComponent<engine::Button>().SetInteractable(true);
        cell.gameObject().SetParent(cellHolder, false);
        cell.i = i;
        cell.j = j;
        cell.gameObject().SetAnchoredPosition(board->generator.CellPosition(i, j).xy());
        cell.gameObject().SetLocalScale(engine::Vec3::One());
        board->TransparentBackCell(i, j, 0);
        board->rulesBoard.Set(i, j, value);
        return cell;
    }

    HexagonController* At(int i, int j) const { return board->cells.At(i, j); }
    int Value(int i, int j) const { return At(i, j) ? At(i, j)->CellValue() : 0; }
    float TileAlpha(int i, int j) const {
        return board->backField.At(i, j)
            ->gameObject()
            .GetComponentInChildren<engine::Image>(true)
            ->color()
            .a;
    }
    std::vector<int> NextValues() const {
        std::vector<int> out;
        for (HexagonController* cell : board->nextCells) out.push_back(cell->CellValue());
        return out;
    }

    // Taps through the buttons, as a player's taps arrive.
    void TapCell(int i, int j) {
        if (!At(i, j))
            throw std::logic_error("TapCell: no cell at (" + std::to_string(i) + ", " +
                                   std::to_string(j) + ")");
        At(i, j)->gameObject().RequireComponent<engine::Button>().Click();
    }
    void TapSlot(int i, int j) {
        board->backField.At(i, j)->gameObject().RequireComponent<engine::Button>().Click();
    }
    void Move(int iFrom, int jFrom, int iTo, int jTo) {
        TapCell(iFrom, jFrom);
        TapSlot(iTo, jTo);
    }

    void Frames(int n, float dt = kStep) {
        for (int k = 0; k < n; ++k) world.Step(dt);
    }
    void RunFor(float seconds, float dt = kStep) {
        float end = world.Time() + seconds;
        while (world.Time() < end) world.Step(dt);
    }
    // Steps until the condition holds; false when maxSeconds pass first.
    bool RunUntil(const std::function<bool()>& condition, float maxSeconds = 5, float dt = kStep) {
        float end = world.Time() + maxSeconds;
        while (!condition()) {
            if (world.Time() >= end) return false;
            world.Step(dt);
        }
        return true;
    }
    // Long enough for any move, merge chain and spawn of these small boards to end.
    void Settle() { RunFor(4); }

    // The board as a picture, for failure messages.
    std::string Picture() const {
        std::ostringstream out;
        for (int i = 0; i < board->width; ++i) {
            for (int j = 0; j < board->height; ++j) {
                if (j) out << ' ';
                if (!board->backField.At(i, j))
                    out << '#';
                else if (!At(i, j))
                    out << '.';
                else
                    out << At(i, j)->CellValue();
            }
            out << '\n';
        }
        return out.str();
    }
    std::string SeedNote() const {
        return "seed " + std::to_string(seed) + ", board:\n" + Picture();
    }

private:
    engine::GameObject& Marker(const char* name, engine::GameObject& parent) {
        engine::GameObject& o = world.CreateObject(name, &parent);
        o.AddComponent<engine::Image>();
        o.SetActive(false);
        return o;
    }

    void BuildScene() {
        BoardTemplates::Art art = BoardTemplates::MakeArt();
        engine::World::BuildScope scope(world);
        engine::GameObject& scene = world.CreateObject("Scene");
        holder = &world.CreateObject("holder", &scene);
        engine::GameObject& fieldHolder = world.CreateObject("fieldHolder", holder);
        cellHolder = &world.CreateObject("cellHolder", holder);
        nextHolder = &world.CreateObject("nextFieldHolder", &scene);
        engine::GameObject& poolHolder = world.CreateObject("poolHolder", &scene);
        inGameButtons =
            &world.CreateObject("inGameButtons", &scene).AddComponent<engine::CanvasGroup>();

        manager = &world.CreateObject("GameManager", &scene).AddComponent<GameManager>();

        auto& pool = world.CreateObject("Pool", &scene).AddComponent<Pool>();
        pool.cell = BoardTemplates::Cell(art, BoardTemplates::DefaultPalette());
        pool.ground = BoardTemplates::Ground(art);
        pool.fielHolder = &fieldHolder;
        pool.cellsHolder = &poolHolder;

        board = &world.CreateObject("GameController", &scene).AddComponent<GameController>();
        board->pool = &pool;
        board->nextFieldHolder = nextHolder;
        board->cellHolder = cellHolder;
        board->inGameButtons = inGameButtons;
        board->blockedCell = &Marker("blockedCell", scene);
        board->blockedLine = &Marker("blockedLine", scene);
        board->blockedImage = &Marker("blockedImage", scene);
        board->tutorialCell = &Marker("tutorialCell", scene);
        board->lockedImage = &Marker("lockedImage", scene);
        board->explosion = BoardTemplates::Explosion(art);
        board->explosion_simple = BoardTemplates::ExplosionSimple(art);
        board->holder = holder;
        board->values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        board->probabilities = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    }

    std::filesystem::path dataFolder_;
    engine::LogSink previousSink_;
    std::vector<std::string> errors_;
    std::vector<std::string> allowedErrors_;
};
