// Moving a cell: the move task, the path search over free slots, the travel animation, the
// blocked-way display, and putting the board back to an undo snapshot.
#include "board/GameController.h"

#include "board/ButtonController.h"
#include "board/HexagonController.h"
#include "rules/Search.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "services/SoundManager.h"

#include <algorithm>
#include <stdexcept>
#include <string>

engine::Task GameController::ChangePos(int iFrom, int jFrom, int iTo, int jTo) {
    GameController* self = instance;
    if (!self) throw std::logic_error("ChangePos: no board");
    // The scene still plays the last action: its cells are not yet where the model has them.
    if (self->IsPlaying() || !self->game) co_return;
    if (!self->cells.InBounds(iFrom, jFrom) || !self->cells.At(iFrom, jFrom))
        throw std::logic_error("ChangePos: no cell at " + rules::Where({iFrom, jFrom}));
    if (!self->backField.InBounds(iTo, jTo) || !self->backField.At(iTo, jTo) ||
        self->cells.At(iTo, jTo))
        throw std::logic_error("ChangePos: " + rules::Where({iTo, jTo}) + " is not a free slot");
    HexagonController* cell = self->cells.At(iFrom, jFrom);

    // Taken before anything changes: the board and queue as they were before the tap.
    auto snapshot = std::make_unique<UndoTurnCommand>(self->cells, self->nextCells);
    // A lost game waiting for its screen takes no move; nor does a way the model finds none for.
    if (self->game->IsOver() || !self->game->Move({iFrom, jFrom}, {iTo, jTo})) {
        self->StartCoroutine(self->BlockedWay(self->backField.At(iTo, jTo), cell), "BlockedWay");
        cell->OnBlockedPathSound();
        self->onMoveRefused.Invoke(rules::Coords{iFrom, jFrom}, rules::Coords{iTo, jTo});
        co_return;
    }
    snapshot->move = rules::Move{{iFrom, jFrom}, {iTo, jTo}};
    self->commands.push(std::move(snapshot));
    self->TakeEvents();
    std::optional<rules::Event> travel = self->NextEvent(rules::Event::Kind::Travel);
    if (!travel) throw std::logic_error("ChangePos: the model's move did not travel");

    self->TransparentBackCell(iFrom, jFrom, 255);
    // Run on the cell: a cell that merges away before it arrives (a spawned cell completes its
    // group) goes back to the pool, and its travel must end there rather than carry the cell,
    // reused elsewhere, on to the old target.
    cell->travel = cell->StartCoroutine(self->MovingCell(&cell->gameObject(), travel->cells, cell),
                                        "MovingCell");
    // The board changes at once, while the cell is still seen travelling; the target's tile
    // stays until the cell covers it (the end of the travel).
    self->cells.At(iFrom, jFrom) = nullptr;
    self->EnterSlot(*cell, iTo, jTo);

    if (!self->PlayMerge(iTo, jTo)) {
        self->spawnDue = true;
        co_await engine::WaitForSeconds(0.1f);
        // The board was left meanwhile: nothing is left to show.
        if (!self->spawnDue) co_return;
        self->spawnDue = false;
        self->SpawnCells();
    }
    co_await engine::WaitWhile([self] { return self->isSpawning; });
}

std::vector<GameController::Coords> GameController::FindShortcut(int iStart, int jStart,
                                                                 int iTarget, int jTarget) const {
    if (!cells.InBounds(iStart, jStart) || !cells.InBounds(iTarget, jTarget))
        throw std::out_of_range("FindShortcut: " + rules::Where({iStart, jStart}) + " to " +
                                rules::Where({iTarget, jTarget}) + " leaves the board");
    return rules::FindPath(RulesBoard(), {iStart, jStart}, {iTarget, jTarget});
}

engine::Task GameController::MovingCell(engine::GameObject* tran, std::vector<Coords> way,
                                        HexagonController* cell) {
    if (!tran || !cell) throw std::logic_error("MovingCell: nothing to move");
    cell->TransparentState(0, true);
    if (cell->skin) cell->skin->SetEnabled(false);
    cell->OnMovementSound();
    for (const Coords& step : way) {
        // A timer of this travel's own: with the board's one timer, a second cell set off while
        // this one travels (or a blocked way shown meanwhile) advanced or reset it, and a cell
        // ended its last step short of its slot, where it stayed.
        float stepTime = 0;
        engine::Vec2 start = tran->AnchoredPosition();
        while (stepTime < movingTime) {
            stepTime += DeltaTime();
            currentTime = stepTime;
            engine::Vec2 target = generator.CellPosition(step.i, step.j).xy();
            float t = engine::Clamp01(stepTime / movingTime);
            tran->SetAnchoredPosition(start + (target - start) * t);
            co_await engine::NextFrame{};
        }
    }
    if (cell->skin) cell->skin->SetEnabled(true);
    cell->TransparentState(255, false);
    // Now the cell covers its slot. One that arrives only to flow on into a merge decided
    // meanwhile leaves the tile showing, as the cells of a group do.
    const Coords at = way.empty() ? Coords{cell->i, cell->j} : way.back();
    const bool flowsAway = isCombining && std::find(sameCells.begin() + (sameCells.empty() ? 0 : 1),
                                                    sameCells.end(), cell) != sameCells.end();
    if (cells.InBounds(at.i, at.j) && cells.At(at.i, at.j) == cell && !flowsAway &&
        backField.At(at.i, at.j))
        TransparentBackCell(at.i, at.j, 0);
}

engine::Task GameController::BlockedWay(ButtonController* cellTo, HexagonController* cellFrom) {
    if (!cellTo || !cellFrom) throw std::logic_error("BlockedWay: missing slot or cell");
    Require(blockedCell, "blockedCell").SetActive(true);
    Require(blockedImage, "blockedImage").SetActive(true);
    blockedCell->SetPosition(cellTo->gameObject().Position());
    DrawLockedLine(cellTo, cellFrom);
    currentTime = 0;
    while (currentTime < blockingTime) {
        currentTime += DeltaTime();
        co_await engine::NextFrame{};
    }
    blockedCell->SetActive(false);
    blockedLine->SetActive(false);
    blockedImage->SetActive(false);
}

void GameController::DrawLockedLine(ButtonController* cellTo, HexagonController* cellFrom) {
    engine::GameObject& line = Require(blockedLine, "blockedLine");
    line.SetActive(true);
    // Local positions of a tile and a cell, x and y only.
    float d =
        (cellTo->gameObject().LocalPosition().xy() - cellFrom->gameObject().LocalPosition().xy())
            .Length();
    line.SetSize({line.Size().x, d});
    line.SetPosition(cellFrom->gameObject().Position());
    line.LookAt2D(cellTo->gameObject().Position());
}

void GameController::ShowChanges(const std::vector<rules::SlotChange>& changes) {
    for (const rules::SlotChange& change : changes) {
        const auto [i, j] = change.at;
        switch (change.kind) {
            case rules::SlotChange::Kind::Revalue:
                cells.At(i, j)->SetCellValue(change.value);
                break;
            case rules::SlotChange::Kind::Place:
                StandCell(i, j, change.value);
                break;
            case rules::SlotChange::Kind::Remove:
                // Matched by slot, not by identity: no animation, straight back to the pool.
                PasteToPool(*cells.At(i, j));
                TakeOffSlot(i, j);
                break;
        }
    }
}

void GameController::UndoTurn() {
    if (!game) throw std::logic_error("UndoTurn: no game");
    const rules::Board before = game->GetBoard();
    if (!game->Undo()) return;
    if (undoTurn && SoundManager::Instance()) SoundManager::Instance()->PlaySfx(undoTurn, 1);
    ShowChanges(rules::UndoChanges(before, game->GetBoard().Cells()));
    std::deque<HexagonController*> old = std::move(nextCells);
    for (HexagonController* preview : old)
        if (preview) PasteToPool(*preview);
    nextCells = GenerateNextField(game->Next());
    SyncMaxCellValue();
    ClearHint();
    onActionFinished.Invoke();
}

void GameController::UndoField(const Grid<int>& cellsValues) {
    if (!game) throw std::logic_error("UndoField: no game");
    // Checked whole before anything changes, so a bad snapshot never half-applies.
    const std::vector<rules::SlotChange> changes =
        rules::UndoChanges(game->GetBoard(), cellsValues);
    if (undoTurn && SoundManager::Instance()) SoundManager::Instance()->PlaySfx(undoTurn, 1);
    game->SetPosition(cellsValues, game->Next());
    ShowChanges(changes);
}

void GameController::UndoNextField(const std::vector<int>& cellValues) {
    while (!nextCells.empty()) {
        HexagonController* preview = nextCells.front();
        nextCells.pop_front();
        if (preview) PasteToPool(*preview);
    }
    nextCells = GenerateNextField(cellValues);
    if (game) game->SetPosition(game->GetBoard().Cells(), cellValues);
}

HexagonController& GameController::PlaceCell(int i, int j, int v) {
    if (!game) throw std::logic_error("PlaceCell: no game");
    game->Put({i, j}, v);
    SyncMaxCellValue();
    HexagonController& cell = StandCell(i, j, v);
    return cell;
}
