// The `state` line of the scenario runner, read straight from the singletons, the preference
// store and the scene tree.
#include "app/StateDump.h"
#include "app/KeyboardPlay.h"

#include "app/ScenarioRunner.h"
#include "board/ButtonController.h"
#include "progress/FieldType.h"
#include "board/GameController.h"
#include "board/HexagonController.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "ui/SingleButton.h"
#include "progress/GameData.h"

#include <algorithm>
#include <array>
#include <vector>

namespace scenario {

// Turns the running game into one ordered JSON object by reading live state and changing nothing.
// DumpState takes flow and score values from GameManager and GameData, lets DumpBoard add the
// grid's fields, then walks two fixed lists: the object names, filtered to those active, and the
// preference keys, each read with its default. StateLine serialises the result. Both lists are
// built on first call and shared afterwards, and their order is the order of the output, so
// reordering an entry changes the text of every dump that shows it.
const std::vector<PreferenceKey>& GamePreferenceKeys() {
    static const std::vector<PreferenceKey> keys = {
        {GameData::coinsKey, 0},
        {GameData::tutorialProgressKey, 0},
        {GameData::isBestSroreKey, 0},
        {GameData::undoBonusLevelKey, 0},
        {GameData::hummerBonusLevelKey, 0},
        {GameData::continueCounterKey, 0},
        {GameData::bonusTipShowedKey, 0},
        {GameData::bonusTipShowAfterUseKey, 0},
        // The sound manager's two switches start on.
        {"SfxOn", 1},
        {"MusicOn", 1},
        {GamesButton::lastGamesUpdateVersionKey, 0},
    };
    return keys;
}

const std::vector<std::string>& WatchedObjectNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {
            // The screen controller's objects.
            "mainScreen",     "buttonsGrid",    "inGame",       "inGameUI",    "inGameButtons",
            "gameOverScreen", "pauseMenu",      "settingsMenu", "shop",        "hammerBonus",
            "undoBonus",      "continueForAds", "adsButton",    "coinsButton", "quitRequest",
            "tutorial_menu",  "help",           "openNewField", "tutorial_1",  "tutorial_2",
            "bonusTip",       "lockedButton",   "comboText",    "blocked",     "lockImage"};
        // The tutorial's way out, and the notice of a data folder another copy holds.
        n.insert(n.end(), {"skipTutorialRequest", "notSaving"});
        // The daily game's card on the main screen.
        n.emplace_back("DailyButton");
        // The questions before a game is restarted or left.
        n.insert(n.end(), {"restartRequest", "homeRequest"});
        n.emplace_back("statistics");
        // The hint's popup and its two marks on the board.
        n.insert(n.end(), {"hintBonus", "hintCell", "hintSlot"});
        for (int s = 0; s < static_cast<int>(Shape::enumLength); ++s)
            n.push_back(std::string("Mode_") + ToString(static_cast<Shape>(s)));
        for (const char* button : {"PauseButton",        "ResumeButton",     "ResetButton",
                                   "HomeButton",         "RestartButton",    "UndoButton",
                                   "HammerButton",       "UndoConfirm",      "HammerConfirm",
                                   "PopupClose",         "ContinueForCoins", "ContinueForAds",
                                   "ShopButton",         "ShopClose",        "WatchVideo",
                                   "SettingsButton",     "SettingsClose",    "SfxSwitch",
                                   "MusicSwitch",        "MailButton",       "GamesButton",
                                   "StoreButton",        "ShareButton",      "HelpButton",
                                   "TutorialMenuButton", "QuitYes",          "QuitNo",
                                   "SkipTutorial",       "SkipYes",          "SkipNo"})
            n.emplace_back(button);
        // The questions before a game is restarted or left.
        for (const char* button : {"KeepPlaying", "RestartYes", "HomeYes"}) n.emplace_back(button);
        for (const char* button : {"HintButton", "HintConfirm"}) n.emplace_back(button);
        return n;
    }();
    return names;
}

namespace {

void DumpBoard(nlohmann::ordered_json& dump) {
    GameController* board = GameController::instance;
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    nlohmann::ordered_json slots = nlohmann::ordered_json::array();
    nlohmann::ordered_json next = nlohmann::ordered_json::array();
    nlohmann::ordered_json standing = nlohmann::ordered_json::array();
    if (board) {
        // Rows by i, then j: the order the board's own scans use.
        for (int i = 0; i < board->backField.Width(); ++i)
            for (int j = 0; j < board->backField.Height(); ++j)
                if (board->backField.At(i, j)) slots.push_back({i, j});
        for (int i = 0; i < board->cells.Width(); ++i)
            for (int j = 0; j < board->cells.Height(); ++j)
                if (const HexagonController* cell = board->cells.At(i, j))
                    cells.push_back({i, j, cell->CellValue()});
        for (const HexagonController* preview : board->nextCells)
            if (preview) next.push_back(preview->CellValue());
        // Every cell shown on the board, with the slot it takes itself to stand on, in the
        // order of "cells": a cell missing from the grid, or a second one on a slot, shows
        // here and not there.
        std::vector<std::array<int, 3>> shown;
        if (board->cellHolder)
            for (std::size_t k = 0; k < board->cellHolder->ChildCount(); ++k) {
                const engine::GameObject& child = board->cellHolder->Child(k);
                const auto* cell = child.GetComponent<HexagonController>();
                if (cell && child.ActiveSelf())
                    shown.push_back({cell->i, cell->j, cell->CellValue()});
            }
        std::sort(shown.begin(), shown.end());
        for (const auto& c : shown) standing.push_back(c);
    }
    dump["cells"] = std::move(cells);
    dump["next"] = std::move(next);
    dump["slots"] = std::move(slots);
    dump["standing"] = std::move(standing);
    dump["cellsOnField"] =
        board ? nlohmann::ordered_json(board->cellsOnField()) : nlohmann::ordered_json();
    dump["fieldCells"] =
        board ? nlohmann::ordered_json(board->fieldCells()) : nlohmann::ordered_json();
    dump["isSpawning"] =
        board ? nlohmann::ordered_json(board->isSpawning) : nlohmann::ordered_json();
    dump["isCombining"] =
        board ? nlohmann::ordered_json(board->isCombining) : nlohmann::ordered_json();
    dump["undo"] =
        board ? nlohmann::ordered_json(board->commands.size()) : nlohmann::ordered_json();
    // The move a bought hint shows, [i, j, k, l], or null; and the hints this game bought.
    dump["hint"] = board && board->hint
                       ? nlohmann::ordered_json({board->hint->from.i, board->hint->from.j,
                                                 board->hint->to.i, board->hint->to.j})
                       : nlohmann::ordered_json();
    dump["hintLevel"] = board && board->game ? nlohmann::ordered_json(board->game->HintLevel())
                                             : nlohmann::ordered_json();
}

}  // namespace

nlohmann::ordered_json DumpState(const engine::World& world) {
    const engine::PreferenceStore& prefs = world.Prefs();
    nlohmann::ordered_json dump = nlohmann::ordered_json::object();
    const GameManager* manager = GameManager::instance;
    dump["state"] = manager ? nlohmann::ordered_json(ToString(manager->stateMachine.CurrentState()))
                            : nlohmann::ordered_json();
    dump["key"] = manager ? manager->key : std::string();
    dump["countToClear"] =
        manager ? nlohmann::ordered_json(manager->countToClear) : nlohmann::ordered_json();
    dump["score"] = GameData::score;
    dump["topScore"] = GameData::topScore;
    dump["coins"] = prefs.GetInt(GameData::coinsKey, 0);
    DumpBoard(dump);

    nlohmann::ordered_json active = nlohmann::ordered_json::array();
    for (const std::string& name : WatchedObjectNames())
        if (FindActiveObject(world, name)) active.push_back(name);
    dump["active"] = std::move(active);

    nlohmann::ordered_json prefsDump = nlohmann::ordered_json::object();
    for (const PreferenceKey& k : GamePreferenceKeys())
        prefsDump[k.name] = prefs.GetInt(k.name, k.defaultValue);
    dump["prefs"] = std::move(prefsDump);
    // Only once there is a daily game, so states from before look as they always did. Read
    // as GameData reads it: the day is stored plus one, 0 meaning never.
    const int dailyDay = prefs.GetInt(GameData::dailyDayKey, 0);
    const bool playingDaily = manager && manager->DailyDay();
    if (dailyDay > 0 || playingDaily) {
        nlohmann::ordered_json record = nlohmann::ordered_json::object();
        if (playingDaily) record["playing"] = *manager->DailyDay();
        if (dailyDay > 0) record["day"] = dailyDay - 1;
        record["streak"] = prefs.GetInt(GameData::dailyStreakKey, 0);
        record["score"] = prefs.GetInt(GameData::dailyScoreKey, 0);
        dump["daily"] = std::move(record);
    }
    dump["frame"] = world.FrameCount();
    // Only once a key has shown the focus ring, so that lines of pointer play stay as they were.
    if (engine::GameObject* holder = FindActiveObject(world, "KeyboardFocus"))
        if (const auto* keys = holder->GetComponent<scene::KeyboardPlay>()) {
            if (const auto slot = keys->FocusedSlot())
                dump["focus"] = {slot->first, slot->second};
            else if (const engine::Button* button = keys->FocusedButton())
                dump["focus"] = button->gameObject().Name();
        }
    return dump;
}

// Called without an indent, dump() writes compact JSON, and a line break inside a string value is
// escaped, so the result stays on one line.
std::string StateLine(const engine::World& world) { return DumpState(world).dump(); }

}  // namespace scenario
