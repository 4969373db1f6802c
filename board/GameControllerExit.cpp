// Rescuing and ending a game: the second chance that blows a patch of seven slots free, and
// leaving the board, which gives every cell and tile back to the pools.
#include "board/GameController.h"

#include "board/ButtonController.h"
#include "board/HexagonController.h"
#include "board/Pool.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "services/SoundManager.h"

#include <optional>
#include <stdexcept>
#include <string>

void GameController::SecondChance() {
    if (!game) throw std::logic_error("SecondChance: no game");
    if (clearCells && SoundManager::Instance()) SoundManager::Instance()->PlaySfx(clearCells, 1);
    if (SoundManager* sound = SoundManager::Instance())
        sound->Vibrate(SoundManager::explosionVibrateMs);
    const rules::Patch::Found found = game->SecondChance();
    pending_.clear();
    TakeEvents();
    std::optional<rules::Event> cleared = NextEvent(rules::Event::Kind::Cleared);
    const std::vector<Coords> patch = cleared ? cleared->cells : std::vector<Coords>{};
    LogPatch(found, patch);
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
            TakeOffSlot(i, j);
        }
    }

    ReturnQueuedCells();
    std::optional<rules::Event> queue = NextEvent(rules::Event::Kind::Queue);
    nextCells = GenerateNextField(queue ? queue->values : game->Next());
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
    // What the scene still owed is in the model already: only the showing is cut short. A
    // merge, spawn or move still running would later give the same cells back again or place
    // cells on the emptied board: the board's tasks end with the board.
    CutShort();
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
                Require(pool, "pool").field.push_back(&tile->gameObject());
                backField.At(i, j) = nullptr;
            }
        }
    }
    ReturnQueuedCells();
    ClearHint();
    // The slots stay counted until the next build.
    if (game) game->EditBoard().ClearAll();
}

bool GameController::IsBuilt() const {
    for (int i = 0; i < backField.Width(); ++i)
        for (int j = 0; j < backField.Height(); ++j)
            if (backField.At(i, j)) return true;
    return false;
}

void GameController::LogPatch(rules::Patch::Found found, const std::vector<Coords>& slots) {
    switch (found) {
        case rules::Patch::Found::Drawn:
            break;
        case rules::Patch::Found::FirstInOrder:
            engine::Log("SecondChance: no centre drawn in " + std::to_string(rules::kPatchDraws) +
                        " draws; took " + rules::Where(slots.front()));
            break;
        case rules::Patch::Found::AroundMiddle:
            engine::LogWarning(
                "SecondChance: the layout has no slot with six neighbouring slots; cleared " +
                std::to_string(slots.size()) + " slots around " + rules::Where(slots.front()));
            break;
        case rules::Patch::Found::Nothing:
            engine::LogWarning("SecondChance: no cell on the board; nothing to clear");
            break;
    }
}
