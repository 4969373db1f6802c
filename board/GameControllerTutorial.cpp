// The tutorial board: locking the board down to the one scripted move with its hint, and
// releasing it when the move has merged.
#include "board/GameController.h"

#include "board/ButtonController.h"
#include "board/HexagonController.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"

#include <stdexcept>
#include <string>

namespace {

void SetTakesTaps(engine::Component& onButton, bool takes) {
    onButton.gameObject().RequireComponent<engine::Button>().SetInteractable(takes);
}

}  // namespace

void GameController::Tutorial(int iFrom, int jFrom, int iTo, int jTo) {
    // Checked first: a tutorial board without its move would lock the player out for good.
    if (!cells.InBounds(iFrom, jFrom) || !cells.At(iFrom, jFrom))
        throw std::logic_error("Tutorial: no cell at " + rules::Where({iFrom, jFrom}) + " to move");
    if (!backField.InBounds(iTo, jTo) || !backField.At(iTo, jTo) || cells.At(iTo, jTo))
        throw std::logic_error("Tutorial: " + rules::Where({iTo, jTo}) + " is not a free slot");
    engine::GameObject& marker = Require(tutorialCell, "tutorialCell");

    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            if (ButtonController* tile = backField.At(i, j); tile && !(i == iTo && j == jTo))
                SetTakesTaps(*tile, false);
            if (HexagonController* cell = cells.At(i, j); cell && !(i == iFrom && j == jFrom))
                SetTakesTaps(*cell, false);
        }
    }
    marker.SetActive(true);
    engine::GameObject& from = cells.At(iFrom, jFrom)->gameObject();
    engine::GameObject& to = backField.At(iTo, jTo)->gameObject();
    // The hints are the screens' part; a board without screens (a test) still locks.
    OnTutorialMove.Invoke(from.LocalPosition(), to.LocalPosition());
    marker.SetPosition(to.Position());
}

void GameController::PassedTutorial() {
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            if (ButtonController* tile = backField.At(i, j)) SetTakesTaps(*tile, true);
            if (HexagonController* cell = cells.At(i, j)) SetTakesTaps(*cell, true);
        }
    }
    Require(tutorialCell, "tutorialCell").SetActive(false);
    OnTutorialPassed.Invoke();
}
