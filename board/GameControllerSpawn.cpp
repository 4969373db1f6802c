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
    // A count set from outside (a continued run, a tool) is the model's from now on.
    if (game && game->MaxCellValue() != val) game->SetMaxCellValue(val);
}

void GameController::SyncMaxCellValue() {
    if (!game) return;
    GameData::SetMaxCellValue(game->MaxCellValue());
    ChoiceMaxValue(game->MaxCellValue());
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

std::deque<HexagonController*> GameController::GenerateNextField(const std::vector<int>& values) {
    std::deque<HexagonController*> queue;
    for (std::size_t k = 0; k < values.size(); ++k) {
        HexagonController& preview = SetUpNextCell(static_cast<int>(k));
        preview.SetCellValue(values[k]);
        queue.push_back(&preview);
    }
    return queue;
}

void GameController::InNewGame() {
    GameData::ResetOnStart();
    SetUpField();
    game->NewGame();
    TakeEvents();
    // The first queue goes straight onto the board and is never shown.
    if (std::optional<rules::Event> first = NextEvent(rules::Event::Kind::Queue)) {
        nextCells = GenerateNextField(first->values);
        for (HexagonController* preview : nextCells) preview->gameObject().SetActive(false);
    }
    SpawnCells();
}

void GameController::SpawnCells() {
    // Outside any action the scene plays (a tool's, a test's): the model spawns its queue first.
    if (pending_.empty() && game) {
        game->Spawn();
        TakeEvents();
    }
    StartCoroutine(SpawningCells(), "SpawningCells");
}

engine::Task GameController::SpawningCells() {
    FitBoard();
    isSpawning = true;
    Require(inGameButtons, "inGameButtons").SetInteractable(false);
    GameData::SetComboCounter(0);
    for (HexagonController* preview : nextCells) {
        if (preview->gameObject().ActiveSelf()) preview->gameObject().SetActive(false);
        cellsToSpawn.push_back(preview);
    }
    nextCells.clear();
    while (std::optional<rules::Event> spawn = NextEvent(rules::Event::Kind::Spawn)) {
        if (cellsToSpawn.empty()) throw std::logic_error("SpawningCells: no cell left to place");
        const auto [i, j] = spawn->at;
        HexagonController* cell = &PlaceNextSpawn(i, j);
        if (cell->CellValue() != spawn->value) cell->SetCellValue(spawn->value);

        co_await engine::WaitForSeconds(
            Require(cell->onSpawnTweenScale, "onSpawnTweenScale").duration);

        if (PlayMerge(i, j)) {
            co_await engine::WaitWhile([this] { return isCombining; });
            co_await engine::WaitForFixedUpdate{};
        }
    }
    if (NextEvent(rules::Event::Kind::GameOver)) OnFull.Invoke();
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
    CountBonusTip();
    std::optional<rules::Event> queue = NextEvent(rules::Event::Kind::Queue);
    nextCells = GenerateNextField(queue ? queue->values : game->Next());
    Require(inGameButtons, "inGameButtons").SetInteractable(true);
    isSpawning = false;
}
