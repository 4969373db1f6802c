// Spawning: which values may spawn, the next-cell queue and its previews, the start of a new
// game, and the spawn task that places the queued cells on random free slots.
#include "board/GameController.h"

#include "board/ButtonController.h"
#include "board/HexagonController.h"
#include "rules/Probabilities.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "fx/UITweenScale.h"
#include "progress/GameData.h"

#include <algorithm>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

void GameController::ChoiceMaxValue(int val) {
    if (val < 0) return;
    // A ladder shorter than the count spawns from the whole ladder.
    const rules::Settings settings = RuleSettings();
    const std::span<const int> spawnable = rules::SpawnableValues(settings, val);
    const std::span<const float> weights = rules::SpawnableWeights(settings, val);
    availableValues.assign(spawnable.begin(), spawnable.end());
    availableProbabilities.assign(weights.begin(), weights.end());
}

void GameController::EnsureSpawnableValues() {
    // A continued game keeps MaxCellValue from before (0 right after start-up) and only the
    // value rule raises it while cells are restored; when none did, nothing has filled the
    // lists in this run. The two lowest values are what a new game spawns, so draw at least
    // from those. Raising MaxCellValue itself keeps the value rule in step with the lists.
    if (!availableValues.empty()) return;
    GameData::SetMaxCellValue(std::max(2, GameData::MaxCellValue()));
    if (availableValues.empty()) ChoiceMaxValue(GameData::MaxCellValue());
}

HexagonController& GameController::SetUpNextCell(int xPos) {
    HexagonController& cell = PasteFromPool();
    engine::GameObject& object = cell.gameObject();
    object.RequireComponent<engine::Button>().SetInteractable(false);
    object.SetParent(&Require(nextFieldHolder, "nextFieldHolder"), false);
    object.SetLocalScale(nextCellScale);
    object.SetAnchoredPosition(generator.NextCellPosition(xPos, 0).xy());
    return cell;
}

std::deque<HexagonController*> GameController::GenerateNextField(
    const std::vector<int>& availableVal, const std::vector<float>& availableProb) {
    if (availableVal.empty() || availableVal.size() != availableProb.size())
        throw std::logic_error("GenerateNextField: " + std::to_string(availableVal.size()) +
                               " spawnable values with " + std::to_string(availableProb.size()) +
                               " weights");
    std::vector<int> draws = Probabilities::GetRandomValues(gameplayRandom, availableVal,
                                                            availableProb, currentCellCount);
    std::deque<HexagonController*> queue;
    for (int k = 0; k < currentCellCount; ++k) {
        HexagonController& preview = SetUpNextCell(k);
        preview.SetCellValue(draws.at(static_cast<std::size_t>(k)));
        queue.push_back(&preview);
    }
    return queue;
}

void GameController::InNewGame() {
    GameData::ResetOnStart();
    SetUpField();
    EnsureSpawnableValues();
    nextCells = GenerateNextField(availableValues, availableProbabilities);
    // The first queue goes straight onto the board and is never shown.
    for (HexagonController* preview : nextCells) preview->gameObject().SetActive(false);
    SpawnCells();
}

void GameController::SpawnCells() { StartCoroutine(SpawningCells(), "SpawningCells"); }

engine::Task GameController::SpawningCells() {
    FitBoard();
    isSpawning = true;
    Require(inGameButtons, "inGameButtons").SetInteractable(false);
    GameData::SetComboCounter(0);
    int count = static_cast<int>(nextCells.size());
    while (count > 0) {
        // Only the first pass finds any previews.
        for (HexagonController* preview : nextCells) {
            if (preview->gameObject().ActiveSelf()) preview->gameObject().SetActive(false);
            cellsToSpawn.push_back(preview);
        }
        nextCells.clear();
        // None on a full board, where a pick would search forever.
        std::optional<Coords> slot = rules::PickSpawnSlot(rulesBoard, gameplayRandom);
        if (!slot) {
            OnFull.Invoke();
            break;
        }
        const auto [i, j] = *slot;
        if (cellsToSpawn.empty()) throw std::logic_error("SpawningCells: no cell left to place");

        HexagonController* cell = &PlaceNextSpawn(i, j);
        --count;

        co_await engine::WaitForSeconds(
            Require(cell->onSpawnTweenScale, "onSpawnTweenScale").duration);

        if (CombineCells(i, j)) {
            co_await engine::WaitWhile([this] { return isCombining; });
            co_await engine::WaitForFixedUpdate{};
        }
        if (rulesBoard.IsFull()) {
            OnFull.Invoke();
            break;
        }
    }

    EndSpawn();
}

HexagonController& GameController::PlaceNextSpawn(int i, int j) {
    HexagonController* cell = cellsToSpawn.front();
    PutOnSlot(*cell, i, j);
    cell->OnSpawningAnim();
    cellsToSpawn.erase(cellsToSpawn.begin());
    return *cell;
}

void GameController::EndSpawn() {
    // Two turns' worth of free slots or fewer: point the player at the bonuses.
    if (rules::BonusTipDue(rulesBoard, currentCellCount)) {
        if (GameData::bonusTipShowed() <= 0)
            GameData::SetBonusTipShowed(GameData::bonusTipShowed() + 1);
        else if (GameData::bonusTipShowAfterUse() == 1)
            GameData::SetBonusTipShowAfterUse(2);
    }

    EnsureSpawnableValues();
    nextCells = GenerateNextField(availableValues, availableProbabilities);
    Require(inGameButtons, "inGameButtons").SetInteractable(true);
    isSpawning = false;
}

void GameController::SpawnAtOnce() {
    for (HexagonController* preview : nextCells) {
        if (preview->gameObject().ActiveSelf()) preview->gameObject().SetActive(false);
        cellsToSpawn.push_back(preview);
    }
    nextCells.clear();
    // As the spawn task places them, without its waits, from the same stream; a full board
    // ends it.
    while (!cellsToSpawn.empty()) {
        std::optional<Coords> slot = rules::PickSpawnSlot(rulesBoard, gameplayRandom);
        if (!slot) break;
        PlaceNextSpawn(slot->i, slot->j);
        if (CombineCells(slot->i, slot->j)) SettleMerges();
        if (rulesBoard.IsFull()) break;
    }
    EndSpawn();
}
