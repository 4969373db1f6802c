// The numbered cell: value rule, colours and label, selection, spawn/clear/travel looks.
#include "board/HexagonController.h"

#include "board/GameController.h"
#include "engine/Particles.h"
#include "engine/Ui.h"
#include "fx/CellMergeAnimation.h"
#include "services/SoundManager.h"
#include "services/Tools.h"
#include "fx/UITweenScale.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

const std::vector<int>& Ladder() {
    static const std::vector<int> none;
    return GameController::instance ? GameController::instance->values : none;
}

// 2^exponent in decimal digits, exact for any exponent the label can show.
std::string PowerOfTwo(int exponent) {
    if (exponent < 64) return std::to_string(std::uint64_t{1} << exponent);
    std::vector<int> digits{1};  // least significant first
    for (int k = 0; k < exponent; ++k) {
        int carry = 0;
        for (int& d : digits) {
            int twice = d * 2 + carry;
            d = twice % 10;
            carry = twice / 10;
        }
        if (carry) digits.push_back(carry);
    }
    std::string text;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
        text.push_back(static_cast<char>('0' + *it));
    return text;
}

}  // namespace

void HexagonController::OnEnable() {
    if (cellText) textColor = cellText->color();
    // Pooled cells are enabled again and again; one subscription is enough.
    OnValueChange.Remove(this, &HexagonController::SetUpText);
    OnValueChange.Add(this, &HexagonController::SetUpText);
}

void HexagonController::SetCellValue(int v) {
    // Shows the value only: the value rule is the model's.
    cellValue = v;
    SetUpColor(v);
    OnValueChange.Invoke();
}

void HexagonController::SetUpColor(int val) {
    const std::vector<int>& values = Ladder();
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (skin) skin->gameObject().SetActive(false);
        if (values[k] == val) {
            valueCounter = static_cast<int>(k);
            break;
        }
    }
    // A value missing from the ladder keeps the colours of the value before.
    int k = valueCounter;
    if (k < 0 || k >= static_cast<int>(colors.size()) || k >= static_cast<int>(textColors.size()))
        throw std::out_of_range("cell '" + gameObject().Name() +
                                "' has no colour for ladder position " + std::to_string(k));
    ShowColours(k);
}

void HexagonController::Recolour() {
    const int k = valueCounter;
    if (k < 0 || k >= static_cast<int>(colors.size()) || k >= static_cast<int>(textColors.size()))
        return;  // a pooled cell that shows no value yet
    ShowColours(k);
}

void HexagonController::ShowColours(int k) {
    if (cellImage) cellImage->SetColor(colors.at(k));
    if (cellText) {
        cellText->SetColor(textColors.at(k));
        textColor = cellText->color();
    }
    if (markImage && !marks.empty()) {
        markImage->SetSprite(marks.at(std::min<std::size_t>(k, marks.size() - 1)));
        markImage->SetColor(textColors.at(k));
    }
}

std::string HexagonController::LabelOf(int value) {
    // The test is on the value itself, not on its power of two.
    if (value > 8192) return Tools::IntToKiloStringFormat(value, 0, RoundType::FLOOR, "k", true);
    if (value < 0)
        throw std::out_of_range("a cell value cannot be negative: " + std::to_string(value));
    return PowerOfTwo(value);
}

void HexagonController::SetUpText() {
    if (cellText) cellText->SetText(LabelOf(cellValue));
}

void HexagonController::OnClearCell() {
    UITweenScale& tween = RequireTween(onSpawnTweenScale, "onSpawnTweenScale");
    isClear = true;
    tween.OnFinished.Clear();
    tween.autoClearCallbacks = false;
    tween.OnFinished.Add(this, &HexagonController::OnStopAnim);
    tween.PlayReverse();
}

void HexagonController::OnStopAnim() {
    if (onSpawnTweenScale)
        onSpawnTweenScale->OnFinished.Remove(this, &HexagonController::OnStopAnim);
    if (!isClear) return;
    isClear = false;
    if (!GameController::instance)
        throw std::logic_error("a cleared cell has no board to go back to");
    GameController& board = *GameController::instance;
    board.PasteToPool(*this);
    // While the cell shrank the board may have been left (its tiles are back in the pool) or
    // built anew, or another cell may have taken the slot: only a free slot of the board shows.
    if (board.backField.InBounds(i, j) && board.backField.At(i, j) && !board.cells.At(i, j))
        board.TransparentBackCell(i, j, 255);
}

void HexagonController::OnSpawningAnim() {
    UITweenScale& tween = RequireTween(onSpawnTweenScale, "onSpawnTweenScale");
    tween.OnFinished.Clear();
    tween.autoClearCallbacks = false;
    tween.OnFinished.Add(this, &HexagonController::OnStopAnim);
    PlaySound(onAppearSfx);
    tween.PlayForward();
}

void HexagonController::MovingCell() {
    if (GameController* board = GameController::instance) {
        board->selection = {this, i, j};
        board->onCellChosen.Invoke(rules::Coords{i, j});
    }
    OnClickCell();
}

void HexagonController::OnClickCell() {
    PlaySound(onClickSfx);
    if (GameController* board = GameController::instance; board && board->inTutorial)
        board->OnTutorialCellTapped.Invoke();
    UITweenScale& tween = RequireTween(onClickTweenScale, "onClickTweenScale");
    tween.PlayForward();
    tween.OnFinished.Clear();
    tween.autoClearCallbacks = false;
    tween.OnFinished.Add(this, &HexagonController::ClickOff);
}

void HexagonController::ClickOff() {
    if (!onClickTweenScale) return;
    // Stop shows the start of the pulse: the resting scale.
    onClickTweenScale->Stop();
    onClickTweenScale->OnFinished.Remove(this, &HexagonController::ClickOff);
}

void HexagonController::TransparentState(float aState, bool txtcol) {
    if (!cellImage) throw std::logic_error("cell '" + gameObject().Name() + "' has no cellImage");
    engine::Color c = cellImage->color();
    cellImage->SetColor(c.WithAlpha(aState));
    if (txtcol) {
        if (cellText) cellText->SetColor(c);
        if (particlesOnMove) {
            particlesOnMove->gameObject().SetActive(true);
            particlesOnMove->startColor = c;
        }
    } else {
        if (particlesOnMove) particlesOnMove->gameObject().SetActive(false);
        if (cellText) cellText->SetColor(textColor);
    }
}

void HexagonController::OnMovementSound() { PlaySound(movingSfx); }

void HexagonController::OnBlockedPathSound() { PlaySound(blockedPathSfx); }

void HexagonController::OnMergeSound() { PlaySound(onConnectionSfx); }

CellMergeAnimation& HexagonController::mergeAnimation() {
    if (!mergeAnimation_) {
        mergeAnimation_ = gameObject().GetComponent<CellMergeAnimation>();
        if (!mergeAnimation_)
            throw std::logic_error("cell '" + gameObject().Name() + "' has no CellMergeAnimation");
    }
    // Current whenever the board links a merge: the cell may have moved since the last one.
    mergeAnimation_->i = i;
    mergeAnimation_->j = j;
    return *mergeAnimation_;
}

void HexagonController::PlaySound(const std::shared_ptr<engine::AudioClip>& clip) const {
    // Without a sound manager (a headless test) the cell stays silent.
    if (clip && SoundManager::Instance()) SoundManager::Instance()->PlaySfx(clip, 1);
}

UITweenScale& HexagonController::RequireTween(UITweenScale* tween, const char* what) const {
    if (!tween) throw std::logic_error("cell '" + gameObject().Name() + "' has no " + what);
    return *tween;
}
