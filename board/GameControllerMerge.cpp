// Merging and scoring: the group search around an arriving cell, the merge task and its
// links for the merge animation, the end of a merge (upgrade or explosion, chains, combos),
// the counter animation of scores and coins, and the game-over test.
#include "board/GameController.h"

#include "board/HexagonController.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "fx/CellMergeAnimation.h"
#include "services/SoundManager.h"
#include "progress/GameData.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

bool GameController::CombineCells(int i, int j) {
    // A cell set by hand (a tool's, a test's): the model resolves its arrival, and that merge is
    // shown before whatever the scene still has to show.
    if (game && !isCombining && cells.InBounds(i, j) && cells.At(i, j)) {
        game->Arrive({i, j});
        const std::vector<rules::Event>& events = game->Events();
        Hold(events);
        pending_.insert(pending_.begin(), events.begin(), events.end());
        SyncMaxCellValue();
    }
    return PlayMerge(i, j);
}

bool GameController::PlayMerge(int i, int j) {
    StartCoroutine(CombiningCells(i, j), "CombiningCells");
    return isCombining;
}

engine::Task GameController::CombiningCells(int i, int j) {
    if (!cells.InBounds(i, j) || !cells.At(i, j))
        throw std::logic_error("CombiningCells: no cell at " + rules::Where({i, j}));
    sameCells.clear();
    std::optional<rules::Event> merge = NextEvent(rules::Event::Kind::Merge);
    if (!merge) {
        isCombining = false;
        co_return;
    }
    if (merge->at != Coords{i, j})
        throw std::logic_error("CombiningCells: the model merged at " + rules::Where(merge->at) +
                               ", not at " + rules::Where({i, j}));
    for (const Coords& at : merge->cells) {
        HexagonController* cell = cells.At(at.i, at.j);
        if (!cell)
            throw std::logic_error("CombiningCells: the group's cell at " + rules::Where(at) +
                                   " is not on the board");
        sameCells.push_back(cell);
    }
    isCombining = true;
    // Every cell but the survivor is gone in the model; its tile shows while it flows.
    for (std::size_t k = 1; k < merge->cells.size(); ++k)
        TransparentBackCell(merge->cells[k].i, merge->cells[k].j, 255);
    merge_.group = merge->cells;
    merge_.links = merge->links;
    merge_.value = merge->value;
    merge_.coins = merge->coins;

    // Seen in the order of the board: the group flows, and its coins show, once every cell of
    // it stands on its slot (the moving cell has arrived), into the survivor where it stands.
    co_await engine::WaitWhile([this] { return GroupTravelling(); });
    co_await engine::WaitForEndOfFrame{};

    CombiningAnim(sameCells[0]->i, sameCells[0]->j);
    GameData::SetCoinsUp(merge_.coins);
    StartCounter(0, merge_.coins, scoreTime, [this, last = 0](int shown) mutable {
        Show(heldCoins_, shown - last);
        last = shown;
    });
}

bool GameController::GroupTravelling() const {
    return std::any_of(sameCells.begin(), sameCells.end(),
                       [](const HexagonController* cell) { return cell && cell->IsTravelling(); });
}

void GameController::LinkCells(const rules::MergeDecision& merge) {
    if (merge.group.size() != sameCells.size())
        throw std::logic_error("LinkCells: the group and its cells differ");
    for (const rules::Link& link : merge.links) {
        CellMergeAnimation& into =
            sameCells.at(static_cast<std::size_t>(link.into))->mergeAnimation();
        CellMergeAnimation& from =
            sameCells.at(static_cast<std::size_t>(link.from))->mergeAnimation();
        into.prevCells.push_back(&from);
        from.mergeToCell = &into;
    }
}

void GameController::CombiningAnim(int iCentral, int jCentral) {
    if (!cells.InBounds(iCentral, jCentral) || !cells.At(iCentral, jCentral))
        throw std::logic_error("CombiningAnim: no cell at " + rules::Where({iCentral, jCentral}));
    HexagonController& survivor = *cells.At(iCentral, jCentral);
    CellMergeAnimation& anim = survivor.mergeAnimation();
    anim.OnMergeFinished.Add(this, &GameController::OnMergeAnimationFinished);
    survivor.OnMergeSound();
    if (SoundManager* sound = SoundManager::Instance())
        sound->Vibrate(SoundManager::mergeVibrateMs);
    LinkCells(merge_);
    anim.InitMerge();
}

void GameController::OnMergeAnimationFinished() {
    if (sameCells.empty()) throw std::logic_error("OnMergeAnimationFinished: no merge in progress");
    for (std::size_t k = 1; k < sameCells.size(); ++k) {
        HexagonController& gone = *sameCells[k];
        if (cells.At(gone.i, gone.j) == &gone) cells.At(gone.i, gone.j) = nullptr;
        PasteToPool(gone);
    }
    HexagonController& survivor = *sameCells[0];
    int points = 0;

    if (std::optional<rules::Event> explode = NextEvent(rules::Event::Kind::Explode)) {
        points = explode->points;
        TransparentBackCell(survivor.i, survivor.j, 255);
        cells.At(survivor.i, survivor.j) = nullptr;
        if (SoundManager* sound = SoundManager::Instance())
            sound->Vibrate(SoundManager::explosionVibrateMs);
        // The copy plays and removes itself. Without a template the merge still ends: a missing
        // effect must not leave the board locked in isCombining.
        if (explosion) {
            engine::GameObject& effect = world().Instantiate(explosion, &Require(holder, "holder"));
            effect.SetPosition(survivor.gameObject().Position());
        } else {
            engine::LogError("GameController: no explosion template");
        }
        PasteToPool(survivor);
        isCombining = false;
    } else if (std::optional<rules::Event> rise = NextEvent(rules::Event::Kind::Rise)) {
        points = rise->points;
        survivor.SetCellValue(rise->value);
        // The tutorial's merge passes it; the chained merge below still plays on its board.
        if (inTutorial) PassedTutorial();
        const bool chained = NextEvent(rules::Event::Kind::Combo).has_value();
        // The chained merge starts at once and sets isCombining again.
        PlayMerge(survivor.i, survivor.j);
        if (chained) GameData::SetComboCounter(GameData::ComboCounter() + 1);
    } else {
        throw std::logic_error("OnMergeAnimationFinished: the model's merge has no end");
    }

    StartCounter(0, points, scoreTime, [this, last = 0](int shown) mutable {
        Show(heldPoints_, shown - last);
        last = shown;
    });
}

void GameController::StartCounter(int valueFrom, int valueTo, float animTime,
                                  std::function<void(int)> onValueChanged) {
    std::erase_if(counters_, [](const Counter& c) { return !c.task.IsRunning(); });
    // Shared by the task and the record: a counter keeps state between its calls.
    auto shared = std::make_shared<std::function<void(int)>>(std::move(onValueChanged));
    engine::TaskHandle task = StartCoroutine(
        NumberAnim(valueFrom, valueTo, animTime, [shared](int v) { (*shared)(v); }), "NumberAnim");
    counters_.push_back({task, valueTo, shared});
}

void GameController::FinishCounters() {
    std::vector<Counter> running = std::move(counters_);
    counters_.clear();
    for (Counter& c : running) {
        if (!c.task.IsRunning()) continue;
        c.task.Stop();
        (*c.onValueChanged)(c.valueTo);
    }
}

engine::Task GameController::NumberAnim(int valueFrom, int valueTo, float animTime,
                                        std::function<void(int)> onValueChanged) {
    float t = 0;
    while (t < animTime) {
        t += DeltaTime();
        float k = std::min(t / animTime, 1.0f);
        int value = valueTo;
        if (k < 1) {
            // Single precision, truncated toward zero; held between the two ends (in double,
            // where both are exact) so that rounding a large count cannot leave the range of int.
            float step = static_cast<float>(valueFrom) +
                         static_cast<float>(static_cast<long long>(valueTo) - valueFrom) * k;
            double lo = std::min(valueFrom, valueTo), hi = std::max(valueFrom, valueTo);
            value = static_cast<int>(std::clamp(static_cast<double>(step), lo, hi));
        }
        onValueChanged(value);
        co_await engine::NextFrame{};
    }
}

void GameController::CoinsUpAnim(engine::GameObject* coin) {
    if (!coin) throw std::logic_error("CoinsUpAnim: no coin");
    if (sameCells.empty() || !sameCells[0])
        throw std::logic_error("CoinsUpAnim: no merge to fly from");
    coin->SetPosition(sameCells[0]->gameObject().Position());
}

bool GameController::CheckIfGameOver() const { return RulesBoard().IsFull(); }
