// Short English sentences for a screen reader: what an action on the board did, a refused
// move, the chosen cell and a bought hint. The scene hands them to Platform::Announce.
#pragma once

#include "rules/Game.h"

#include <string>
#include <vector>

namespace narration {

// "row 2, column 3": counted from one, as a player reads the board.
std::string Place(rules::Coords at);
// The cell of `value` at `at` picked up.
std::string Chosen(rules::Coords at, int value);
// No way of free slots from `from` to `to`: the cell stays.
std::string Refused(rules::Coords from, rules::Coords to);
// A bought hint: the cell of `value` at `from` is best moved to `to`.
std::string Hint(rules::Coords from, int value, rules::Coords to);
// The last action's events in order, then the score, then the end when the game is over.
std::string Action(const std::vector<rules::Event>& events, int score, bool over);

}  // namespace narration

#include "board/GameController.h"
#include "engine/Component.h"

// Tells the platform's screen reader what the board does: the cell chosen, each finished
// action and each refused move.
class Narrator : public engine::Component {
protected:
    void Start() override;
    void OnDestroy() override;

private:
    void ActionFinished();
    void MoveRefused(rules::Coords from, rules::Coords to);
    void CellChosen(rules::Coords at);
    void HintChanged();
    engine::WeakRef<GameController> board_;
};
