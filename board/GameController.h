// The board controller: the grids of slot tiles and cells of the current game, the rule
// settings, and the board's operations. Its definition is split by topic: construction and
// the shared board operations (GameController.cpp), spawning (GameControllerSpawn.cpp),
// moving (GameControllerMove.cpp), merging and scoring (GameControllerMerge.cpp), the tutorial
// (GameControllerTutorial.cpp), the saved game (GameControllerSave.cpp), the hammer, the hint and
// the reset (GameControllerBonus.cpp), the second chance and leaving (GameControllerExit.cpp).
// The live rules::Game of the field in play decides every rule at once (path, group, merge,
// rise, points, coins, chains, spawn slots and values, game over, the hammer's and the second
// chance's picks, undo, restore); the controller plays the events of each action in order on
// the cell and tile objects, with their animations.
#pragma once

#include "board/GenerateField.h"
#include "rules/Grid.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Task.h"
#include "engine/World.h"
#include "board/Command.h"
#include "rules/Board.h"
#include "rules/Game.h"
#include "rules/Random.h"
#include "rules/Search.h"
#include "rules/Settings.h"
#include "rules/Turn.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stack>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class CanvasGroup;
class GameObject;
}  // namespace engine

class ButtonController;
class HexagonController;
class Pool;
struct RestoreRoom;

class GameController : public engine::Component {
public:
    // A pair of board indices; paths are lists of it.
    using Coords = rules::Coords;

    // The one board controller; set when it is created.
    static GameController* instance;

    GenerateField generator;

    // --- Scene ---
    engine::GameObject* nextFieldHolder = nullptr;
    engine::GameObject* cellHolder = nullptr;
    // Not interactable while cells spawn.
    engine::CanvasGroup* inGameButtons = nullptr;
    engine::GameObject* blockedCell = nullptr;
    engine::GameObject* blockedLine = nullptr;
    engine::GameObject* blockedImage = nullptr;
    engine::GameObject* tutorialCell = nullptr;
    engine::GameObject* lockedImage = nullptr;
    engine::Template explosion;
    engine::Template explosion_simple;
    // The pools the board takes its tiles and cells from and gives them back to.
    Pool* pool = nullptr;
    // The board's scaling transform; parent of effect copies.
    engine::GameObject* holder = nullptr;
    std::shared_ptr<engine::AudioClip> clearCells;
    std::shared_ptr<engine::AudioClip> undoTurn;
    // The value ladder, rising; a value's position indexes the colours and spawn weights.
    std::vector<int> values;
    std::vector<float> probabilities;
    float movingTime = 0.3f;    // seconds per path step
    float blockingTime = 0.4f;  // seconds the blocked-way markers stay
    float scoreTime = 0.2f;     // seconds of a score or coin counter
    int identicCells = 4;       // smallest group that merges
    int maxValue = 9;           // a group of this value explodes

    // --- Board state ---
    // The move the last undo took back; none before the first undo of a game.
    std::optional<rules::Move> lastUndoneMove;
    // The cell a tap selected to move and where it stood then: a tap on a slot can tell
    // whether the cell standing there is still that one. i, j are -1 while nothing is selected.
    struct Selection {
        engine::WeakRef<HexagonController> cell;
        int i = -1;
        int j = -1;
    };
    Selection selection;
    // The undo commands, one per move, newest on top; a move's command takes back the model's
    // own snapshot.
    std::stack<std::unique_ptr<Command>> commands;
    // Slots of the current board (kept after leaving, until the next build).
    int fieldCells() const { return RulesBoard().FieldCells(); }
    engine::Vec3 nextCellScale{0.5f, 0.5f, 0.5f};
    // Taken out of the queue and not yet placed; the first is placed next.
    std::vector<HexagonController*> cellsToSpawn;
    // The group being merged; entry 0 is the survivor.
    std::vector<HexagonController*> sameCells;
    // The next-cell previews, front first.
    std::deque<HexagonController*> nextCells;
    Grid<HexagonController*> cells;
    Grid<ButtonController*> backField;
    std::vector<int> availableValues;
    std::vector<float> availableProbabilities;
    // One timer shared by the travel and the blocked-way display.
    float currentTime = 0;
    bool isCombining = false;
    bool isSpawning = false;
    int width = 0;
    int height = 0;
    // Cells spawned per turn.
    int currentCellCount = 0;
    // Occupied slots, as the model has them: ahead of `cells` while the scene still plays.
    int cellsOnField() const { return RulesBoard().CellsOnField(); }
    // The live game of the field in play; built with the field and kept after leaving (its
    // slots still counted) until the next build.
    std::optional<rules::Game> game;
    // The model's board: ahead of `cells` while an action's events play, equal to it at rest.
    // An empty board before the first build.
    const rules::Board& RulesBoard() const;
    rules::Board& RulesBoard();
    // The gameplay stream between games (spawn slots and values, the hammer, the second
    // chance), seeded with the world's seed when the controller is created; each game draws on
    // from where the last one ended. Cosmetic effects use the world's own.
    rules::Random gameplayRandom;
    // Raised once right after every action the model finished: a move with its merges and
    // spawns, an undo, the hammer, a second chance, a new or restored game.
    engine::Event<> onActionFinished;
    // A cell tapped to move: where it stands.
    engine::Event<rules::Coords> onCellChosen;
    // A tapped move the model found no way of free slots for: from, to.
    engine::Event<rules::Coords, rules::Coords> onMoveRefused;

    // --- Board (GameController.cpp) ---
    void SetUpField();
    // Active, its button not interactable; the caller parents, places and values it.
    HexagonController& PasteFromPool();
    // The caller empties the grid entry.
    void PasteToPool(HexagonController& haxCell);
    // aState is written as the alpha unchanged: the callers pass 0 (hide) or 255 (show).
    void TransparentBackCell(int i, int j, int aState);
    // The one way a cell stands on the free slot (i, j): in both grids with its indices, under
    // the cell holder at the slot's place, tappable, its tile hidden under it.
    void PutOnSlot(HexagonController& cell, int i, int j);
    // The slot (i, j) empty in both grids, its tile shown; the caller pools or animates the
    // cell that stood there.
    void TakeOffSlot(int i, int j);
    // Takes a cell from the pool and stands it on the free slot (i, j) with value v, as a
    // restore or an undo does (no appear animation).
    HexagonController& StandCell(int i, int j, int v);
    void UnlockField();

    // --- Spawning (GameControllerSpawn.cpp) ---
    // The spawnable lists shown for the count `val`; the model follows a count set from outside.
    void ChoiceMaxValue(int val);
    HexagonController& SetUpNextCell(int xPos);
    // Previews of the model's queue values, front first.
    std::deque<HexagonController*> GenerateNextField(const std::vector<int>& values);
    void InNewGame();
    void SpawnCells();
    engine::Task SpawningCells();
    // Places the first cell waiting to spawn on the free slot (i, j).
    HexagonController& PlaceNextSpawn(int i, int j);
    // The end of a spawn: the bonus tip, the next queue, the buttons back.
    void EndSpawn();

    // --- Moving (GameControllerMove.cpp) ---
    // Works on instance; started by the slot tile.
    static engine::Task ChangePos(int iFrom, int jFrom, int iTo, int jTo);
    // From the first step to the target, the start excluded; empty when unreachable.
    std::vector<Coords> FindShortcut(int iStart, int jStart, int iTarget, int jTarget) const;
    engine::Task MovingCell(engine::GameObject* tran, std::vector<Coords> way,
                            HexagonController* cell);
    engine::Task BlockedWay(ButtonController* cellTo, HexagonController* cellFrom);
    void DrawLockedLine(ButtonController* cellTo, HexagonController* cellFrom);

    // --- Undo (GameControllerMove.cpp) ---
    // The model takes back its last move; the cells and the queue follow it.
    void UndoTurn();
    // Puts the cells back to a snapshot of values, matched by slot; the model takes the same
    // position. Throws std::invalid_argument, before anything changes, for a snapshot that
    // does not fit the board.
    void UndoField(const Grid<int>& cellsValues);
    // The previews and the model's queue set to these values.
    void UndoNextField(const std::vector<int>& cellValues);
    // A cell put by hand on a free slot, in the model and on the board, as a restore puts one.
    HexagonController& PlaceCell(int i, int j, int v);

    // --- Merging and scoring (GameControllerMerge.cpp) ---
    // Starts the merge task for a cell set by hand, the model deciding it first; true when a
    // merge was decided.
    bool CombineCells(int i, int j);
    // Starts showing the model's merge at (i, j) when it is the next event; true when it is.
    bool PlayMerge(int i, int j);
    engine::Task CombiningCells(int i, int j);
    // A cell of the group in progress is still seen on its way to its slot.
    bool GroupTravelling() const;
    // Sets the merge animations' links along which the decided group flows into its survivor.
    void LinkCells(const rules::MergeDecision& merge);
    void CombiningAnim(int iCentral, int jCentral);
    void OnMergeAnimationFinished();
    // Counts from valueFrom to valueTo over animTime seconds, one call a frame; the last call
    // passes exactly valueTo, and none is made when animTime <= 0.
    engine::Task NumberAnim(int valueFrom, int valueTo, float animTime,
                            std::function<void(int)> onValueChanged);
    void CoinsUpAnim(engine::GameObject* coin);
    bool CheckIfGameOver() const;

    // --- Set by the game manager ---
    // The field the next build lays out and the cells it spawns per turn. Not owned: the mode
    // registry holds the field for as long as the scene lives.
    void UseField(const FieldType& field, int cellsPerTurn);
    // True while the game is in its tutorial (the game manager's TUTORIAL state).
    bool inTutorial = false;

    // --- Events, for the layers above ---
    // The board is full: the game is lost.
    engine::Event<> OnFull;
    // A cell was tapped during the tutorial.
    engine::Event<> OnTutorialCellTapped;
    // The board is locked to the tutorial's move: the local positions of its cell and its slot.
    engine::Event<engine::Vec3, engine::Vec3> OnTutorialMove;
    // The tutorial's move has merged and the board is released; the game manager plays on.
    engine::Event<> OnTutorialPassed;

    // --- Tutorial (GameControllerTutorial.cpp) ---
    // Locks the board to the one scripted move and points at it.
    void Tutorial(int iFrom, int jFrom, int iTo, int jTo);
    // Releases the board and hands over to normal play.
    void PassedTutorial();

    // --- Saved game (GameControllerSave.cpp) ---
    // Copies the board, the queue, the scores and the bonus levels into the field's record,
    // which must exist. Only the record changes; the file is written by the saved-game manager.
    void SaveGameProgress(const std::string& key);
    // Builds the current field and restores the record's game, or starts a new one when the
    // record holds none. The record must exist.
    void InGameContinue(const std::string& key);

    // --- Bonuses (GameControllerBonus.cpp) ---
    // The hammer: removes up to count random cells, never the last one.
    void ClearCell(int count);
    // Empties the record of the game in play and leaves the board.
    void ResetCells();
    // The move a bought hint shows, marked on the board until the next action (a move, an
    // undo, the hammer, a second chance, a new game) or leaving; none otherwise.
    std::optional<rules::Move> hint;
    // Marks a paid hint's move; raises onHintChanged.
    void ShowHint(const rules::Move& move);
    // Raised when the hint is shown or cleared.
    engine::Event<> onHintChanged;
    // The saved-game key of the game in play, set with the field by the game manager; empty
    // names the field's shape. A daily game has its own, so the field's saved game stays.
    std::string recordKey;

    // --- Second chance and leaving (GameControllerExit.cpp) ---
    // Blows a patch of seven slots free and draws a fresh queue.
    void SecondChance();
    // Gives every cell and tile back to the pools. A second run before the next build finds
    // nothing to give back.
    void Exit();
    // From SetUpField until Exit: the board holds the slots of a field.
    bool IsBuilt() const;
    // A move's spawn is due (the 0.1 s after a move that merged nothing).
    bool spawnDue = false;

    // Of the model's score and coins (the player data's at once), what the scene has not yet
    // counted up on the labels; the labels show the player data less these.
    int HeldPoints() const { return heldPoints_; }
    int HeldCoins() const { return heldCoins_; }
    // Raised on every frame a counter shows more, and when leaving shows the rest at once.
    static inline engine::Event<> onNumbersShown;

    // The scene still shows the last action (its travel aside): a new action would be decided
    // on a board the scene has not caught up with.
    bool IsPlaying() const { return isSpawning || isCombining || spawnDue || !pending_.empty(); }

    // The designers' numbers as the rules take them, with the current field's cells per turn.
    rules::Settings RuleSettings() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The last action's events, queued for the scene to play, and the model's numbers handed
    // to the player data at once; raises onActionFinished.
    void TakeEvents();
    // The front event when it is of `kind`, taken off the queue.
    std::optional<rules::Event> NextEvent(rules::Event::Kind kind);
    // Leaving the board cuts the scene short: the counters run to their ends, what is held
    // shows at once, a tutorial merge still owed passes it.
    void CutShort();
    // The cells put back slot by slot as an undo changed the model, with no animation.
    void ShowChanges(const std::vector<rules::SlotChange>& changes);
    // The hint forgotten (raising onHintChanged) when one was shown.
    void ClearHint();
    // The bonus hint's counts advanced on the model's board, as a spawn's end does.
    void CountBonusTip();
    // The cells and previews rebuilt from the model, with no animation.
    void BuildViewFromModel();
    // The model's max cell value handed to the player data and the spawnable lists.
    void SyncMaxCellValue();
    std::deque<rules::Event> pending_;
    int heldPoints_ = 0;
    int heldCoins_ = 0;
    // The events' points and coins handed to the player data at once, held from the labels.
    void Hold(const std::vector<rules::Event>& events);
    // A counter's frame: `amount` more of the held number shows.
    void Show(int& held, int amount);
    // An empty board for the time before the first build.
    rules::Board noBoard_;
    // What the built field offers a saved record: its slots, the pool, the ladder.
    RestoreRoom RoomForRestore() const;
    // Scales holder to the reference canvas's aspect, whatever the window's shape.
    void FitBoard();
    // The second chance's patch as the model cleared it, logged when it was not drawn.
    static void LogPatch(rules::Patch::Found found, const std::vector<Coords>& slots);
    // The board's record of the cell on (i, j), both grids and the cell's indices; a move
    // enters its target at once while the cell is still seen travelling.
    void EnterSlot(HexagonController& cell, int i, int j);
    // Gives the previews and the cells waiting to spawn back to the pool and forgets the undo
    // history: what a second chance and leaving the board share.
    void ReturnQueuedCells();
    // Counts with NumberAnim and remembers the end, for leaving the board.
    void StartCounter(int valueFrom, int valueTo, float animTime,
                      std::function<void(int)> onValueChanged);
    // Stops the running counters at their ends.
    void FinishCounters();
    struct Counter {
        engine::TaskHandle task;
        int valueTo = 0;
        std::shared_ptr<std::function<void(int)>> onValueChanged;
    };
    std::vector<Counter> counters_;
    // The merge decided last, until its animation ends.
    rules::MergeDecision merge_;
    const FieldType* field_ = nullptr;
    int cellsPerTurn_ = 0;
    // Throws when a scene reference is missing.
    template <class T>
    T& Require(T* ref, const char* what) const {
        if (!ref) throw std::logic_error(std::string("GameController: ") + what + " is not set");
        return *ref;
    }
};
