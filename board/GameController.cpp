// The board controller's construction and registration, and the board operations every
// topic shares: building the grids, the pool of cells, showing and hiding slot tiles, and
// fitting the board to the screen.
#include "board/GameController.h"

#include "board/ButtonController.h"
#include "board/HexagonController.h"
#include "board/Pool.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "progress/GameData.h"

#include <algorithm>
#include <stdexcept>
#include <string>

GameController* GameController::instance = nullptr;

void GameController::Awake() {
    instance = this;
    // The same seed as the world's, in a stream of its own: a particle drawn in between never
    // shifts a spawn.
    gameplayRandom.Seed(world().Rng().SeedValue());
}

void GameController::Start() {
    GameData::onMaxValueChanged.Add(this, &GameController::ChoiceMaxValue);
}

void GameController::OnDestroy() {
    GameData::onMaxValueChanged.Remove(this, &GameController::ChoiceMaxValue);
    if (instance == this) instance = nullptr;
}

void GameController::UseField(const FieldType& field, int cellsPerTurn) {
    field_ = &field;
    cellsPerTurn_ = cellsPerTurn;
}

void GameController::SetUpField() {
    const FieldType& field = Require(field_, "the field (UseField)");
    int slots = 0;
    Grid<engine::GameObject*> tiles = generator.SetUpField(field, slots, Require(pool, "pool"));
    backField = Grid<ButtonController*>(tiles.Width(), tiles.Height(), nullptr);
    for (int i = 0; i < tiles.Width(); ++i) {
        for (int j = 0; j < tiles.Height(); ++j) {
            engine::GameObject* tile = tiles.At(i, j);
            if (!tile) continue;
            auto& controller = tile->RequireComponent<ButtonController>();
            controller.i = i;
            controller.j = j;
            backField.At(i, j) = &controller;
        }
    }
    width = backField.Width();
    height = backField.Height();
    currentCellCount = cellsPerTurn_;
    cells = Grid<HexagonController*>(width, height, nullptr);
    Grid<int> slotMask(width, height, 0);
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j) slotMask.At(i, j) = backField.At(i, j) ? 1 : 0;
    // The model takes the slots the tiles were laid on: the layout is parsed once.
    game.emplace(RuleSettings(), rules::Board(slotMask), gameplayRandom.SeedValue());
    game->GetRandom() = gameplayRandom;
    game->SetMaxCellValue(GameData::MaxCellValue());
    pending_.clear();
    heldPoints_ = 0;
    heldCoins_ = 0;
    onNumbersShown.Invoke();
}

const rules::Board& GameController::RulesBoard() const {
    return game ? game->GetBoard() : noBoard_;
}

rules::Board& GameController::RulesBoard() { return game ? game->EditBoard() : noBoard_; }

HexagonController& GameController::PasteFromPool() {
    engine::GameObject& object = Require(pool, "pool").TakeCell();
    object.SetActive(true);
    object.RequireComponent<engine::Button>().SetInteractable(false);
    return object.RequireComponent<HexagonController>();
}

void GameController::PasteToPool(HexagonController& haxCell) {
    // A pooled cell can no longer be the one to move.
    if (selection.cell.Get() == &haxCell) {
        selection = {};
    }
    // A cell pooled on its way (merged away before it arrived) would keep the travelling look:
    // its travel, which restores the look at the end, ends with the cell.
    if (haxCell.cellImage) {
        if (haxCell.skin) haxCell.skin->SetEnabled(true);
        haxCell.TransparentState(255, false);
    }
    haxCell.gameObject().SetActive(false);
    Require(pool, "pool").cells.push_back(&haxCell.gameObject());
}

void GameController::TransparentBackCell(int i, int j, int aState) {
    if (!backField.InBounds(i, j))
        throw std::out_of_range("TransparentBackCell: " + rules::Where({i, j}) +
                                " lies outside the board");
    ButtonController* tile = backField.At(i, j);
    if (!tile) throw std::logic_error("TransparentBackCell: no slot at " + rules::Where({i, j}));
    // The tile's image may sit on a child that keeps it upright.
    auto* image = tile->gameObject().GetComponentInChildren<engine::Image>(true);
    if (!image) throw std::logic_error("TransparentBackCell: the slot tile has no image");
    // Colour channels run 0..1, so 255 draws the tile fully opaque.
    image->SetColor(image->color().WithAlpha(static_cast<float>(aState)));
}

void GameController::EnterSlot(HexagonController& cell, int i, int j) {
    cells.At(i, j) = &cell;
    cell.i = i;
    cell.j = j;
}

void GameController::PutOnSlot(HexagonController& cell, int i, int j) {
    EnterSlot(cell, i, j);
    engine::GameObject& object = cell.gameObject();
    object.SetParent(&Require(cellHolder, "cellHolder"), false);
    object.RequireComponent<engine::Button>().SetInteractable(true);
    object.SetActive(true);
    object.SetAnchoredPosition(generator.CellPosition(i, j).xy());
    TransparentBackCell(i, j, 0);
}

void GameController::TakeOffSlot(int i, int j) {
    cells.At(i, j) = nullptr;
    TransparentBackCell(i, j, 255);
}

HexagonController& GameController::StandCell(int i, int j, int v) {
    HexagonController& cell = PasteFromPool();
    cell.SetCellValue(v);
    PutOnSlot(cell, i, j);
    cell.gameObject().SetLocalScale(engine::Vec3::One());
    return cell;
}

void GameController::TakeEvents() {
    // The next game draws on from here, unless the stream is seeded anew meanwhile.
    gameplayRandom = game->GetRandom();
    Hold(game->Events());
    pending_.insert(pending_.end(), game->Events().begin(), game->Events().end());
    SyncMaxCellValue();
    ClearHint();
    onActionFinished.Invoke();
}

std::optional<rules::Event> GameController::NextEvent(rules::Event::Kind kind) {
    if (pending_.empty() || pending_.front().kind != kind) return std::nullopt;
    rules::Event event = std::move(pending_.front());
    pending_.pop_front();
    return event;
}

void GameController::Hold(const std::vector<rules::Event>& events) {
    int points = 0;
    int coins = 0;
    for (const rules::Event& event : events) {
        points += event.points;
        if (event.kind == rules::Event::Kind::Merge) coins += event.coins;
    }
    // Held first: the labels hear the player data's change and must not show it yet.
    heldPoints_ += points;
    heldCoins_ += coins;
    // The score first: a listener sees coins rise with what earned them.
    if (points > 0) GameData::SetScore(GameData::Score() + points);
    if (coins > 0) GameData::AddCoins(coins);
}

void GameController::Show(int& held, int amount) {
    held = std::max(0, held - amount);
    onNumbersShown.Invoke();
}

void GameController::CutShort() {
    FinishCounters();
    const auto has = [this](rules::Event::Kind kind) {
        return std::any_of(pending_.begin(), pending_.end(),
                           [kind](const rules::Event& e) { return e.kind == kind; });
    };
    const bool rose = has(rules::Event::Kind::Rise);
    // A spawn not shown to its end still points the player at the bonuses.
    if (has(rules::Event::Kind::Queue)) CountBonusTip();
    pending_.clear();
    heldPoints_ = 0;
    heldCoins_ = 0;
    onNumbersShown.Invoke();
    if (rose && inTutorial) PassedTutorial();
}

void GameController::CountBonusTip() {
    const rules::BonusTip was{GameData::bonusTipShowed(), GameData::bonusTipShowAfterUse()};
    const rules::BonusTip tip =
        rules::AdvanceBonusTip(was, rules::BonusTipDue(RulesBoard(), currentCellCount));
    if (tip.showed != was.showed) GameData::SetBonusTipShowed(tip.showed);
    if (tip.showAfterUse != was.showAfterUse) GameData::SetBonusTipShowAfterUse(tip.showAfterUse);
}

void GameController::BuildViewFromModel() {
    const rules::Board& board = game->GetBoard();
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            if (board.HasCell(i, j)) StandCell(i, j, board.Value(i, j));
    nextCells = GenerateNextField(game->Next());
}

rules::Settings GameController::RuleSettings() const {
    return {.values = values,
            .probabilities = probabilities,
            .identicCells = identicCells,
            .maxValue = maxValue,
            .cellsToSpawn = currentCellCount};
}

void GameController::UnlockField() { Require(lockedImage, "lockedImage").SetActive(false); }

void GameController::FitBoard() {
    // The phone's formula, taken in the portrait reference canvas the renderer letterboxes
    // into any window: with the window's own shape a wide window grew the board over the HUD,
    // and a board fitted there kept that size after the window turned portrait again.
    const engine::Vec2 canvas = world().ReferenceSize();
    float r = canvas.x / canvas.y * 0.98f * 10.0f * 0.125f;
    engine::GameObject& fitted = Require(holder, "holder");
    fitted.SetLocalScale({r, r, r});
    // The layouts place their slots around one length for both axes, which leaves most of
    // them off centre on one axis: the middle of the slots is moved onto the holder's origin.
    const engine::Affine toHolder = fitted.WorldMatrix().Inverse();
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (int i = 0; i < backField.Width(); ++i)
        for (int j = 0; j < backField.Height(); ++j) {
            const ButtonController* tile = backField.At(i, j);
            if (!tile) continue;
            const engine::Vec2 p = toHolder.Apply(tile->gameObject().Position().xy());
            minX = any ? std::min(minX, p.x) : p.x, maxX = any ? std::max(maxX, p.x) : p.x;
            minY = any ? std::min(minY, p.y) : p.y, maxY = any ? std::max(maxY, p.y) : p.y;
            any = true;
        }
    if (any) fitted.SetAnchoredPosition({-(minX + maxX) * 0.5f * r, -(minY + maxY) * 0.5f * r});
}
