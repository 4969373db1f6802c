// The scenario runner: a script of player actions (taps, the back key, app events) and state
// dumps, played on the real game headless at fixed 1/60 s frames, for tests, QA and balancing.
// Parsing is separate from running, so a script is checked whole before the game starts.
//
// The runner's types live in namespace `scenario`: the game already has a global `Command`
// (the undoable bonus actions).
#pragma once

#include "engine/Keys.h"
#include "engine/Math.h"

#include <chrono>
#include <array>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class World;
namespace sdl {
class SdlApp;
}
}  // namespace engine

class GameController;

namespace scenario {

enum class Op {
    Wait,    // frames: the seconds as whole frames, rounded up
    Frames,  // frames
    Choose,  // name: the shape
    TapCell,
    TapSlot,  // index[0..1]
    Move,     // index[0..3]: from the cell (I, J) to the slot (K, L)
    Press,    // name: the object
    Tap,      // pixel
    Back,
    Key,  // key: an SDL key name, checked when parsed; Escape is the back key
    AppPause,
    AppResume,
    AppFocusLost,
    AppFocus,
    AppQuit,
    State,
    Screenshot,    // name: the file
    Autoplay,      // count
    AutoplayKeys,  // count: as autoplay, by the keyboard alone
    Settle,
    Storm,  // index[0]: the seed; count: the steps
};

struct Command {
    Op op = Op::State;
    // 1-based line in the script, and the line as written (without its comment), for messages.
    int line = 0;
    std::string text;
    int frames = 0;
    int count = 0;
    std::array<int, 4> index{};
    engine::Vec2 pixel;
    std::string name;
    bool keyIsBack = false;
    engine::Key key = engine::Key::Return;
};

// A script that cannot run, or a command that failed; what() reads
// "script line N: ...".
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& message);
    int Line() const { return line_; }

private:
    int line_;
};

inline constexpr float kFrameSeconds = 1.0f / 60;
// A wait of that many seconds in whole frames, rounded up (a float's last bit forgiven).
int FramesFor(float seconds);

// One command per line; blank lines and comments (from a `#` that starts a word to the end of
// the line) are skipped. Throws ScriptError at the first line that is not a valid command.
std::vector<Command> ParseScript(std::string_view text);

// Runs a parsed script on an app whose scene is built. Frames are not drawn, except by
// `screenshot`, which draws the current one. `state` lines go to `out`, one JSON object a line.
class ScenarioRunner {
public:
    ScenarioRunner(engine::sdl::SdlApp& app, std::ostream& out);

    // Runs the commands in order until the last one, `app quit`, or the game quitting itself.
    // Throws ScriptError naming the line of the command that failed. The app is left running
    // (unless it ended): the caller ends it.
    void Run(const std::vector<Command>& script);
    // Frames at the wall clock's pace, 60 a second, as a player's game runs: the disk then
    // keeps up with the moves as it does in play (the reliability bench's kills in play).
    void PaceToWallClock(bool paced) { paced_ = paced; }

    // Longest the autoplay waits for the board to finish a move.
    static constexpr float kSettleLimitSeconds = 30;
    // A cell this close to its slot (canvas units) has arrived.
    static constexpr float kRestingDistance = 0.5f;
    // Longest the autoplay waits for a slot it means to tap to come out from under the
    // selected cell's tap pulse.
    static constexpr float kCoveredLimitSeconds = 1;

private:
    bool paced_ = false;
    std::chrono::steady_clock::time_point nextFrame_{};
    void Execute(const Command& command);
    // Runs frames without drawing; stops early when the app ends.
    void Advance(int frames);
    void TapCanvas(engine::Vec2 canvasPoint);
    void TapCell(int i, int j);
    void TapSlot(int i, int j);
    void Press(const std::string& name);
    void Screenshot(const std::string& file);
    // The number of moves made; by the keys, each move walks the focus ring to the cell and
    // to its slot and checks every step of the ring on the way.
    int Autoplay(int moves, bool byKeys = false);
    void PlayByTaps(int fromI, int fromJ, int toI, int toJ, int made);
    void KeyMove(int fromI, int fromJ, int toI, int toJ);
    void WalkFocusTo(int i, int j);
    // Bursts of random taps on the buttons shown, back presses, app pauses and focus losses and
    // moves, each followed by checks at rest: the screens agree with the state, the buttons a
    // screen must offer take a tap, every tap on a shown button reaches it, no handler throws,
    // and the coins change only by a purchase, a merge or a watched advert. Prints one JSON
    // line with its counts and what it found. In ScenarioStorm.cpp.
    void Storm(unsigned seed, int steps);
    // Whether a tap at the centre of the object reaches its own button now.
    bool ButtonTakesTap(const engine::GameObject& object) const;
    // Runs frames until no panel slides, no advert is up and the board is idle, at most
    // `limitSeconds`.
    void SettleScreens(float limitSeconds);
    // Spawning, merging, or a cell not yet standing on its slot.
    bool BoardBusy() const;
    // Whether a tap on the centre of that slot reaches the slot's own tile now.
    bool SlotTakesTap(int i, int j) const;
    // Runs frames until the board is idle (and at least `minFrames`); throws after the limit.
    void Settle(int minFrames);

    engine::World& World() const;
    GameController& Board() const;

    engine::sdl::SdlApp& app_;
    std::ostream& out_;
};

// The first object of that name that is active in the hierarchy, depth first over the roots;
// inactive subtrees are not searched. Null when there is none.
engine::GameObject* FindActiveObject(const engine::World& world, std::string_view name);
// The centre of the object's rect on the reference canvas.
engine::Vec2 CanvasCentre(const engine::GameObject& object);

}  // namespace scenario
