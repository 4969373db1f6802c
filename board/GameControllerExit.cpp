// Rescuing and ending a game: the second chance that blows a patch of seven slots free, and
// leaving the board, which gives every cell and tile back to the pools.
#include "board/GameController.h"

#include "board/ButtonController.h"
#include "board/HexagonController.h"
#include "rules/Neighbours.h"
#include "board/Pool.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "presentation/SoundManager.h"

#include <limits>
#include <string>

namespace {

// Shipped layouts have many suitable centres; the bound only ends the search on a layout that
// has none.
constexpr int kPatchDraws = 1000;

std::string Where(int i, int j) { return "(" + std::to_string(i) + ", " + std::to_string(j) + ")"; }

}  // namespace

void GameController::SecondChance() {
    if (clearCells && SoundManager::Instance()) SoundManager::Instance()->PlaySfx(clearCells, 1);
    std::vector<Coords> patch = FindPatch();
    engine::GameObject& parent = Require(holder, "holder");

    for (std::size_t k = 0; k < patch.size(); ++k) {
        const auto [i, j] = patch[k];
        HexagonController* cell = cells.At(i, j);
        const engine::Template& effect = k == 0 ? explosion : explosion_simple;
        // Without a template the slots are still freed: the effect is only a look.
        if (effect) {
            engine::GameObject& copy = world().Instantiate(effect, &parent);
            copy.SetLocalPosition(engine::Vec3{});
            copy.SetLocalEulerAngles(engine::Vec3{});
            // A patch found on a board that is not full may have empty slots: the blast sits
            // on the tile.
            copy.SetPosition(cell ? cell->gameObject().Position()
                                  : backField.At(i, j)->gameObject().Position());
        } else {
            engine::LogError(std::string("GameController: no ") +
                             (k == 0 ? "explosion" : "explosion_simple") + " template");
        }
        if (cell) {
            cell->OnClearCell();
            TransparentBackCell(i, j, 255);
            cells.At(i, j) = nullptr;
            --cellsOnField;
        }
    }

    ReturnQueuedCells();
    EnsureSpawnableValues();
    nextCells = GenerateNextField(availableValues, availableProbabilities);
}

void GameController::ReturnQueuedCells() {
    for (HexagonController* preview : nextCells)
        if (preview) PasteToPool(*preview);
    for (HexagonController* waiting : cellsToSpawn)
        if (waiting) PasteToPool(*waiting);
    cellsToSpawn.clear();
    nextCells.clear();
    commands = {};
}

void GameController::Exit() {
    // A merge, spawn or move still running would later give the same cells back again or
    // place cells on the emptied board: the board's tasks end with the board.
    StopAllCoroutines();
    counters_.clear();
    isSpawning = false;
    isCombining = false;
    spawnDue = false;
    sameCells.clear();
    for (engine::GameObject* marker : {blockedCell, blockedLine, blockedImage})
        if (marker) marker->SetActive(false);
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            if (HexagonController* cell = cells.At(i, j)) {
                PasteToPool(*cell);
                TransparentBackCell(i, j, 255);
                cells.At(i, j) = nullptr;
            }
            // Forgotten once given back, so that a second run before the next build (a return
            // to the main screen after a reset) cannot put the same tile into the pool twice.
            if (ButtonController* tile = backField.At(i, j)) {
                tile->gameObject().SetActive(false);
                Pool::field.push_back(&tile->gameObject());
                backField.At(i, j) = nullptr;
            }
        }
    }
    ReturnQueuedCells();
    cellsOnField = 0;
}

void GameController::Settle() {
    if (!IsBuilt()) return;
    const bool spawnOwed = spawnDue || isSpawning;
    FinishCounters();
    // The spawn task, a merge task and a blocked-way display; the travels run on their cells
    // and only move what the board already holds where it arrives.
    StopAllCoroutines();
    for (engine::GameObject* marker : {blockedCell, blockedLine, blockedImage})
        if (marker) marker->SetActive(false);
    SettleMerges();
    spawnDue = false;
    if (spawnOwed) SpawnAtOnce();
    FinishCounters();
}

bool GameController::IsBuilt() const {
    for (int i = 0; i < backField.Width(); ++i)
        for (int j = 0; j < backField.Height(); ++j)
            if (backField.At(i, j)) return true;
    return false;
}

std::vector<GameController::Coords> GameController::FindPatch() {
    // The draw keeps a centre off the outer lines, so all six neighbours lie inside the grid.
    if (width >= 3 && height >= 3) {
        for (int draw = 0; draw < kPatchDraws; ++draw) {
            int i = Rng().Range(1, width - 1);
            int j = Rng().Range(1, height - 1);
            if (!cells.At(i, j) || !backField.At(i, j)) continue;
            std::vector<Coords> patch = PatchAround(i, j);
            if (!patch.empty()) return patch;
        }
        // Rare centres: take the first in board order, one with a cell on it if there is one.
        for (bool needsCell : {true, false})
            for (int i = 1; i < width - 1; ++i)
                for (int j = 1; j < height - 1; ++j) {
                    if (needsCell && !cells.At(i, j)) continue;
                    std::vector<Coords> patch = PatchAround(i, j);
                    if (!patch.empty()) {
                        engine::Log("SecondChance: no centre drawn in " +
                                    std::to_string(kPatchDraws) + " draws; took " + Where(i, j));
                        return patch;
                    }
                }
    }

    // No slot has six neighbouring slots: clear the occupied slot nearest the middle of the
    // layout and those of its neighbours that are slots.
    engine::Vec3 middle;
    int slots = 0;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            if (backField.At(i, j)) {
                middle = middle + generator.CellPosition(i, j);
                ++slots;
            }
    if (slots > 0) middle = middle * (1.0f / static_cast<float>(slots));
    float best = std::numeric_limits<float>::max();
    std::vector<Coords> patch;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j) {
            if (!cells.At(i, j)) continue;
            float d = (generator.CellPosition(i, j) - middle).xy().Length();
            if (d < best) {
                best = d;
                patch = {Coords(i, j)};
            }
        }
    if (patch.empty()) {
        engine::LogWarning("SecondChance: no cell on the board; nothing to clear");
        return patch;
    }
    const Coords centre = patch.front();
    for (auto [ni, nj] : HexNeighbours(centre.i, centre.j, width, height))
        if (backField.At(ni, nj)) patch.emplace_back(ni, nj);
    engine::LogWarning(
        "SecondChance: the layout has no slot with six neighbouring slots; cleared " +
        std::to_string(patch.size()) + " slots around " + Where(centre.i, centre.j));
    return patch;
}

std::vector<GameController::Coords> GameController::PatchAround(int i, int j) const {
    if (i < 1 || j < 1 || i > width - 2 || j > height - 2 || !backField.At(i, j)) return {};
    std::vector<Coords> patch{Coords(i, j)};
    for (auto [ni, nj] : HexNeighbours(i, j, width, height)) {
        if (!backField.At(ni, nj)) return {};
        patch.emplace_back(ni, nj);
    }
    return patch;
}
