/*
 * Turns what happens on the board into English sentences and has the platform announce them. The
 * functions in the namespace build text from the values they are given and touch no game state.
 * The Narrator subscribes to four of the board's signals in Start, and its handlers read what they
 * need from the board or from the signal's arguments, then pass one finished sentence or run of
 * sentences to Announce. The board has to exist by the time Start runs, since without it nothing
 * is subscribed.
 */
#include "app/Narration.h"

#include "engine/World.h"

namespace narration {

namespace {

std::string Points(int points) {
    return std::to_string(points) + (points == 1 ? " point" : " points");
}

}  // namespace

std::string Place(rules::Coords at) {
    return "row " + std::to_string(at.i + 1) + ", column " + std::to_string(at.j + 1);
}

std::string Chosen(rules::Coords at, int value) {
    return "Chose " + std::to_string(value) + " at " + Place(at) + ".";
}

std::string Refused(rules::Coords from, rules::Coords to) {
    return "No free way from " + Place(from) + " to " + Place(to) + "; the cell stays.";
}

std::string Hint(rules::Coords from, int value, rules::Coords to) {
    return "Hint: move the " + std::to_string(value) + " at " + Place(from) + " to " + Place(to) +
           ".";
}

// Builds one announcement for a whole action, so the reader is not interrupted event by event. A
// travel to {1, 2}, a merge of 3 cells and a rise to 4 worth 30 points, with the score at 130,
// give "Moved to row 2, column 3. Merged 3 cells into 4 at row 2, column 3, 30 points. Score 130."
std::string Action(const std::vector<rules::Event>& events, int score, bool over) {
    using Kind = rules::Event::Kind;
    std::string text;
    auto say = [&text](const std::string& sentence) {
        if (!text.empty()) text += ' ';
        text += sentence;
    };
    // Carries the size from a Merge to the Rise after it, so the events must be read in order.
    int merged = 0;
    for (const rules::Event& event : events) {
        switch (event.kind) {
            case Kind::Travel:
                say("Moved to " + Place(event.at) + ".");
                break;
            // The group's size waits for the rise that names the new value.
            case Kind::Merge:
                merged = static_cast<int>(event.cells.size());
                break;
            case Kind::Rise:
                say("Merged " + std::to_string(merged) + " cells into " +
                    std::to_string(event.value) + " at " + Place(event.at) + ", " +
                    Points(event.points) + ".");
                break;
            case Kind::Explode:
                say("The top cell at " + Place(event.at) + " burst, " + Points(event.points) + ".");
                break;
            case Kind::Combo:
                say("Combo.");
                break;
            case Kind::Spawn:
                say("New " + std::to_string(event.value) + " at " + Place(event.at) + ".");
                break;
            case Kind::Cleared:
                say(std::to_string(event.cells.size()) +
                    (event.cells.size() == 1 ? " cell cleared." : " cells cleared."));
                break;
            // Neither adds a sentence here: the end of the game is told after the score, from
            // `over`.
            case Kind::Queue:
            case Kind::GameOver:
                break;
        }
    }
    say("Score " + std::to_string(score) + ".");
    if (over) say("Game over. Final score " + std::to_string(score) + ".");
    return text;
}

}  // namespace narration

void Narrator::Start() {
    if (GameController* board = GameController::instance) {
        board_ = board;
        board->onActionFinished.Add(this, &Narrator::ActionFinished);
        board->onMoveRefused.Add(this, &Narrator::MoveRefused);
        board->onCellChosen.Add(this, &Narrator::CellChosen);
        board->onHintChanged.Add(this, &Narrator::HintChanged);
    }
}

// The board may have been destroyed first; the weak reference then yields null and there is
// nothing left to unsubscribe from.
void Narrator::OnDestroy() {
    if (GameController* board = board_.Get()) {
        board->onActionFinished.Remove(this, &Narrator::ActionFinished);
        board->onMoveRefused.Remove(this, &Narrator::MoveRefused);
        board->onCellChosen.Remove(this, &Narrator::CellChosen);
        board->onHintChanged.Remove(this, &Narrator::HintChanged);
    }
}

void Narrator::CellChosen(rules::Coords at) {
    GameController* board = board_.Get();
    if (!board || !board->game) return;
    // The value is read from the rules' board, so the cell is looked up there before its value is
    // asked for.
    const rules::Board& cells = board->game->GetBoard();
    if (cells.HasCell(at.i, at.j))
        world().GetPlatform().Announce(narration::Chosen(at, cells.Value(at)));
}

void Narrator::HintChanged() {
    GameController* board = board_.Get();
    // A hint going away is said by the action that cleared it.
    if (!board || !board->game || !board->hint) return;
    const rules::Board& cells = board->game->GetBoard();
    const rules::Move move = *board->hint;
    if (cells.HasCell(move.from.i, move.from.j))
        world().GetPlatform().Announce(narration::Hint(move.from, cells.Value(move.from), move.to));
}

void Narrator::ActionFinished() {
    GameController* board = board_.Get();
    if (!board || !board->game) return;
    const rules::Game& game = *board->game;
    world().GetPlatform().Announce(narration::Action(game.Events(), game.Score(), game.IsOver()));
}

void Narrator::MoveRefused(rules::Coords from, rules::Coords to) {
    world().GetPlatform().Announce(narration::Refused(from, to));
}
