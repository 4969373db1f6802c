// The scenario runner: the script parser, and the commands played on the headless app through
// the same taps, back key and app events a player's device delivers.
#include "app/ScenarioRunner.h"

#include "app/KeyboardPlay.h"
#include "app/StateDump.h"
#include "board/ButtonController.h"
#include "progress/FieldType.h"
#include "board/GameController.h"
#include "board/HexagonController.h"
#include "engine/CharConv.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Ui.h"
#include "engine/SceneRenderer.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderBackend.h"
#include "flow/GameManager.h"
#include "rules/Search.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>

namespace scenario {

ScriptError::ScriptError(int line, const std::string& message)
    : std::runtime_error("script line " + std::to_string(line) + ": " + message), line_(line) {}

// Rounds up, so a wait is not cut short, but first takes off a thousandth of a frame: a quotient
// of 12.0004 that is 12 but for float error stays 12, while 12.4 becomes 13.
int FramesFor(float seconds) {
    return static_cast<int>(std::ceil(seconds / kFrameSeconds - 1e-3f));
}

// --- Parsing ---

namespace {

// The words of a line up to its comment.
std::vector<std::string_view> Words(std::string_view line) {
    // A # starts a comment where a word would begin; inside a word it is an ordinary character, so
    // "a#b" stays one word. The words are views into the script's text and must not outlive it.
    std::vector<std::string_view> words;
    std::size_t k = 0;
    while (k < line.size()) {
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
        if (k >= line.size() || line[k] == '#') break;
        std::size_t start = k;
        while (k < line.size() && line[k] != ' ' && line[k] != '\t') ++k;
        words.push_back(line.substr(start, k - start));
    }
    return words;
}

// Runs of blanks shrink to one space, which gives the tidy form of the line that error messages
// quote.
std::string Joined(const std::vector<std::string_view>& words) {
    std::string text;
    for (std::string_view w : words) {
        if (!text.empty()) text += ' ';
        text += w;
    }
    return text;
}

// Reads the arguments of one script line and turns each mistake into a ScriptError with that
// line's number. Word 0 is the command's name, so arguments count from 1, and the list must not be
// empty because Name takes its front; ParseScript skips lines without words for that reason.
class LineParser {
public:
    LineParser(int line, std::vector<std::string_view> words)
        : line_(line), words_(std::move(words)) {}

    std::string_view Name() const { return words_.front(); }

    // Called before any argument is read, so that a missing one is reported in the script's own
    // terms and not as an out-of-range index. "move 1 2" fails with "'move' takes four board
    // indices I J K L, got 2 (move 1 2)".
    void Arguments(std::size_t count, const char* what) const {
        if (words_.size() - 1 == count) return;
        std::string expected = count == 0 ? "no argument" : what;
        throw ScriptError(line_, "'" + std::string(Name()) + "' takes " + expected + ", got " +
                                     std::to_string(words_.size() - 1) + " (" + Joined(words_) +
                                     ")");
    }

    std::string_view Word(std::size_t k) const { return words_.at(k); }

    int Int(std::size_t k, int min, const char* what) const {
        std::string_view text = words_.at(k);
        int value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The number must use up the whole word: "3x" parses as 3 but stops before the x and is
        // refused. A number too large for an int comes back as an error code.
        if (ec != std::errc{} || end != text.data() + text.size() || value < min)
            throw ScriptError(line_, "'" + std::string(Name()) + "' needs " + what +
                                         " (a whole number of at least " + std::to_string(min) +
                                         "), not '" + std::string(text) + "'");
        return value;
    }

    float Float(std::size_t k, float min, const char* what) const {
        std::string_view text = words_.at(k);
        float value = 0;
        auto [end, ec] = engine::FromChars(text.data(), text.data() + text.size(), value);
        // Infinity and NaN can be parsed without an error, and NaN would also slip past the
        // comparison with the minimum, hence the explicit finite check.
        if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
            value < min)
            throw ScriptError(line_, "'" + std::string(Name()) + "' needs " + what +
                                         " (a number of at least " + Trimmed(min) + "), not '" +
                                         std::string(text) + "'");
        return value;
    }

private:
    // std::to_string writes six decimals; this drops the idle ones, so 0 goes from "0.000000" over
    // "0." to "0", and 0.5 is shown as "0.5".
    static std::string Trimmed(float v) {
        std::string s = std::to_string(v);
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }

    int line_;
    std::vector<std::string_view> words_;
};

// Walks the enumerators from 0 up to enumLength, so a shape added before enumLength is accepted
// here and listed by ShapeNames without further changes.
bool IsShapeName(std::string_view name) {
    for (int s = 0; s < static_cast<int>(Shape::enumLength); ++s)
        if (name == ToString(static_cast<Shape>(s))) return true;
    return false;
}

std::string ShapeNames() {
    std::string names;
    for (int s = 0; s < static_cast<int>(Shape::enumLength); ++s) {
        if (!names.empty()) names += ", ";
        names += ToString(static_cast<Shape>(s));
    }
    return names;
}

// Turns one line into a Command, checking all that can be checked without a running game: the
// argument count, number formats, lower limits, shape names and keys. Whether a board index, an
// object name or a pixel exists is found out when the command is played.
Command ParseLine(int line, const std::vector<std::string_view>& words) {
    LineParser p(line, words);
    Command c;
    c.line = line;
    c.text = Joined(words);
    std::string_view name = p.Name();
    if (name == "wait") {
        p.Arguments(1, "a number of seconds");
        c.op = Op::Wait;
        float seconds = p.Float(1, 0, "a number of seconds");
        // A day of frames is the most a script may wait in one go.
        if (seconds > 86400) throw ScriptError(line, "'wait' of more than a day");
        // The limit above also bounds the number that FramesFor casts to an int.
        c.frames = FramesFor(seconds);
    } else if (name == "frames") {
        p.Arguments(1, "a frame count");
        c.op = Op::Frames;
        c.frames = p.Int(1, 0, "a frame count");
    } else if (name == "choose") {
        p.Arguments(1, "a field shape");
        c.op = Op::Choose;
        c.name = p.Word(1);
        if (!IsShapeName(c.name))
            throw ScriptError(
                line, "'choose' needs a field shape (" + ShapeNames() + "), not '" + c.name + "'");
    } else if (name == "tap-cell" || name == "tap-slot") {
        p.Arguments(2, "two board indices I J");
        c.op = name == "tap-cell" ? Op::TapCell : Op::TapSlot;
        // Commands that take indices share one array of four, with unused places set to 0. The
        // upper bounds depend on the field being played, so TapCell and TapSlot check them.
        c.index = {p.Int(1, 0, "a board index I"), p.Int(2, 0, "a board index J"), 0, 0};
    } else if (name == "move") {
        p.Arguments(4, "four board indices I J K L");
        c.op = Op::Move;
        c.index = {p.Int(1, 0, "a board index I"), p.Int(2, 0, "a board index J"),
                   p.Int(3, 0, "a board index K"), p.Int(4, 0, "a board index L")};
    } else if (name == "press") {
        p.Arguments(1, "an object name");
        c.op = Op::Press;
        c.name = p.Word(1);
    } else if (name == "tap") {
        p.Arguments(2, "a pixel X Y");
        c.op = Op::Tap;
        // Negative pixels are refused here; the far edges need the screen's size and are checked
        // in Execute.
        c.pixel = {p.Float(1, 0, "a pixel X"), p.Float(2, 0, "a pixel Y")};
    } else if (name == "back") {
        p.Arguments(0, "");
        c.op = Op::Back;
    } else if (name == "key") {
        p.Arguments(1,
                    "an SDL key name (Left, Right, Up, Down, PageUp, PageDown, Return, Space, "
                    "Tab, U, H, Escape)");
        c.op = Op::Key;
        c.name = p.Word(1);
        // The name is resolved while parsing, so a misspelt key stops the script before its first
        // command is played.
        const std::optional<engine::sdl::KeyAction> action = engine::sdl::KeyActionForName(c.name);
        if (!action)
            throw ScriptError(line,
                              "'key' needs a key the game answers (Left, Right, Up, Down, "
                              "PageUp, PageDown, Return, Space, Tab, U, H, Escape), not '" +
                                  c.name + "'");
        // Both halves of the action are kept, since Execute rebuilds it from them for PressKey.
        c.keyIsBack = action->back;
        c.key = action->key;
    } else if (name == "app") {
        p.Arguments(1, "an event (pause, resume, focus-lost, focus, quit)");
        std::string_view event = p.Word(1);
        if (event == "pause")
            c.op = Op::AppPause;
        else if (event == "resume")
            c.op = Op::AppResume;
        else if (event == "focus-lost")
            c.op = Op::AppFocusLost;
        else if (event == "focus")
            c.op = Op::AppFocus;
        else if (event == "quit")
            c.op = Op::AppQuit;
        else
            throw ScriptError(line, "unknown app event '" + std::string(event) +
                                        "' (pause, resume, focus-lost, focus, quit)");
    } else if (name == "state") {
        p.Arguments(0, "");
        c.op = Op::State;
    } else if (name == "screenshot") {
        p.Arguments(1, "a file name");
        c.op = Op::Screenshot;
        c.name = p.Word(1);
    } else if (name == "settle") {
        p.Arguments(0, "");
        c.op = Op::Settle;
    } else if (name == "storm") {
        p.Arguments(2, "a seed and a number of steps");
        c.op = Op::Storm;
        // The seed is at least 0, so the cast to unsigned in Execute keeps its value.
        c.index = {p.Int(1, 0, "a seed"), 0, 0, 0};
        c.count = p.Int(2, 1, "a number of steps");
    } else if (name == "autoplay" || name == "autoplay-keys") {
        p.Arguments(1, "a number of moves");
        c.op = name == "autoplay" ? Op::Autoplay : Op::AutoplayKeys;
        c.count = p.Int(1, 1, "a number of moves");
    } else {
        throw ScriptError(line, "unknown command '" + std::string(name) + "'");
    }
    return c;
}

}  // namespace

// Parses the whole text before anything is played, so a mistake on the last line is reported
// without half the script having run. Empty and comment lines yield no command but are counted,
// which keeps the numbers in messages equal to those in an editor.
std::vector<Command> ParseScript(std::string_view text) {
    std::vector<Command> script;
    int line = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view content = text.substr(start, end - start);
        // Files with CRLF line ends leave a carriage return here. It has to go before the check
        // below, which would refuse it as a control character.
        if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
        ++line;
        // A control character would end up in a name (a NUL cuts a file name short where it
        // is opened) or read back differently from the line kept for messages.
        for (std::size_t k = 0; k < content.size(); ++k) {
            // Through unsigned char, because the bytes of non-ASCII UTF-8 text are negative where
            // char is signed and would pass for control characters. The check covers comments as
            // well.
            const auto byte = static_cast<unsigned char>(content[k]);
            if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
                throw ScriptError(line, "a control character (code " + std::to_string(byte) +
                                            ") at column " + std::to_string(k + 1));
        }
        std::vector<std::string_view> words = Words(content);
        if (!words.empty()) script.push_back(ParseLine(line, words));
        // The last line has no line break after it. Text that ends in a break gives one more,
        // empty line, which adds no command.
        if (end == text.size()) break;
        start = end + 1;
    }
    return script;
}

// --- Finding objects ---

namespace {

// Searches depth first, an object before its children. An inactive object ends the search of its
// branch, since nothing below it is active in the hierarchy either.
engine::GameObject* FindActiveIn(engine::GameObject& object, std::string_view name) {
    if (!object.ActiveInHierarchy()) return nullptr;
    if (object.Name() == name) return &object;
    for (std::size_t k = 0; k < object.ChildCount(); ++k)
        if (engine::GameObject* found = FindActiveIn(object.Child(k), name)) return found;
    return nullptr;
}

}  // namespace

// With several active objects of one name, the first in root and child order is taken, so a script
// can depend on the scene's order.
engine::GameObject* FindActiveObject(const engine::World& world, std::string_view name) {
    for (std::size_t r = 0; r < world.RootCount(); ++r)
        if (engine::GameObject* found = FindActiveIn(world.Root(r), name)) return found;
    return nullptr;
}

// An object's local origin lies at its pivot, so the centre is offset by what the pivot lacks to
// one half. For a size of 200 x 100 and a pivot of (0, 1) the local centre is (100, -50). The
// matrix then carries it through the parents' positions and scales.
engine::Vec2 CanvasCentre(const engine::GameObject& object) {
    engine::Vec2 size = object.Size();
    engine::Vec2 pivot = object.Pivot();
    engine::Vec2 local{(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y};
    return object.WorldMatrix().Apply(local);
}

// --- Running ---

ScenarioRunner::ScenarioRunner(engine::sdl::SdlApp& app, std::ostream& out)
    : app_(app), out_(out) {}

engine::World& ScenarioRunner::World() const { return app_.GetWorld(); }

// Looked up afresh for each use instead of being stored, so the runner holds no pointer to a board
// that a scene may replace.
GameController& ScenarioRunner::Board() const {
    if (!GameController::instance) throw std::runtime_error("the scene has no board");
    return *GameController::instance;
}

// Plays the commands in order and stops at the first failure. A ScriptError passes through
// unchanged; any other exception is rethrown as one, with the command's line and text in front, so
// helpers can throw plain runtime errors without knowing the line. The output is flushed on every
// way out, so the state lines printed before a failure are not held back.
void ScenarioRunner::Run(const std::vector<Command>& script) {
    for (const Command& command : script) {
        // The game can end by itself, for instance on a quit request seen in Advance. The
        // remaining commands are then dropped with a log entry and not treated as an error.
        if (app_.Ended()) {
            engine::Log("scenario: the game quit before script line " +
                        std::to_string(command.line) + "; the rest is not run");
            break;
        }
        try {
            Execute(command);
        } catch (const ScriptError&) {
            out_.flush();
            throw;
        } catch (const std::exception& e) {
            out_.flush();
            throw ScriptError(command.line, "'" + command.text + "': " + e.what());
        }
        // A quit the script asked for ends the run without the message above.
        if (command.op == Op::AppQuit) break;
    }
    out_.flush();
}

void ScenarioRunner::Execute(const Command& c) {
    switch (c.op) {
        case Op::Wait:
        case Op::Frames:
            Advance(c.frames);
            break;
        case Op::Choose:
            Press("Mode_" + c.name);
            break;
        case Op::TapCell:
            TapCell(c.index[0], c.index[1]);
            break;
        case Op::TapSlot:
            TapSlot(c.index[0], c.index[1]);
            break;
        case Op::Move:
            TapCell(c.index[0], c.index[1]);
            // The frame in between lets the board act on the first tap before the slot is tapped.
            // Unlike Autoplay, this command does not check that the move was taken.
            Advance(1);
            TapSlot(c.index[2], c.index[3]);
            break;
        case Op::Press:
            Press(c.name);
            break;
        case Op::Tap: {
            auto& platform = World().GetPlatform();
            // The far edges are exclusive: on a screen 1080 wide, x may be 1079.5 but not 1080.
            if (c.pixel.x >= static_cast<float>(platform.ScreenWidth()) ||
                c.pixel.y >= static_cast<float>(platform.ScreenHeight()))
                throw std::runtime_error("the pixel is outside the " +
                                         std::to_string(platform.ScreenWidth()) + " x " +
                                         std::to_string(platform.ScreenHeight()) + " screen");
            app_.Tap(c.pixel);
            break;
        }
        case Op::Back:
            app_.Back();
            break;
        case Op::Key:
            app_.PressKey({c.keyIsBack, c.key});
            break;
        case Op::AppPause:
            app_.Pause(true);
            break;
        case Op::AppResume:
            app_.Pause(false);
            break;
        case Op::AppFocusLost:
            app_.Focus(false);
            break;
        case Op::AppFocus:
            app_.Focus(true);
            break;
        case Op::AppQuit:
            app_.Quit();
            break;
        case Op::State:
            // Flushed line by line, so a program reading the output sees each state as soon as it
            // is reached.
            out_ << StateLine(World()) << '\n' << std::flush;
            break;
        case Op::Screenshot:
            Screenshot(c.name);
            break;
        case Op::Settle:
            Settle(0);
            break;
        case Op::Storm:
            Storm(static_cast<unsigned>(c.index[0]), c.count);
            break;
        case Op::Autoplay:
        case Op::AutoplayKeys: {
            // Making fewer moves than asked is no failure, since a game may end first; the log
            // tells how many were made.
            int made = Autoplay(c.count, c.op == Op::AutoplayKeys);
            engine::Log("scenario: autoplay made " + std::to_string(made) + " of " +
                        std::to_string(c.count) + " moves");
            break;
        }
    }
}

void ScenarioRunner::Advance(int frames) {
    // The app's own StepFrames draws the last frame of each batch; a runner that steps one
    // frame at a time while it watches the board must not pay a software draw per frame.
    for (int k = 0; k < frames && !app_.Ended(); ++k) {
        // Each step is one fixed slice of game time, whatever the real time taken, so a script's
        // frame counts mean the same on a slow machine and a fast one.
        World().Step(engine::sdl::SdlApp::kFixedFrameSeconds);
        // Passing the request on makes Ended true, which stops this loop and the callers that
        // watch it.
        if (World().GetPlatform().QuitRequested()) app_.Quit();
        if (paced_) {
            using namespace std::chrono;
            const auto now = steady_clock::now();
            // Behind by more than a frame (a slow build): the pace starts again from now.
            if (nextFrame_ < now - milliseconds(17)) nextFrame_ = now;
            // The next time is counted from the planned one and not from now, so small delays do
            // not add up: a frame that comes 5 ms late is followed by a sleep 5 ms shorter.
            nextFrame_ += duration_cast<steady_clock::duration>(
                duration<double>(engine::sdl::SdlApp::kFixedFrameSeconds));
            std::this_thread::sleep_until(nextFrame_);
        }
    }
}

void ScenarioRunner::TapCanvas(engine::Vec2 canvasPoint) {
    app_.Tap(World().CanvasToScreen(canvasPoint));
}

// Aims at where the cell is drawn and not at its slot, so a cell still on its way is hit where it
// is seen. The bounds are tested before At, as the indices come straight from the script.
void ScenarioRunner::TapCell(int i, int j) {
    GameController& board = Board();
    if (!board.cells.InBounds(i, j) || !board.cells.At(i, j))
        throw std::runtime_error("no cell at " + rules::Where({i, j}));
    TapCanvas(board.cells.At(i, j)->gameObject().Position().xy());
}

// Taps the slot's place on the background field. A cell lying over that place may take the tap
// instead, which is why PlayByTaps asks SlotTakesTap first.
void ScenarioRunner::TapSlot(int i, int j) {
    GameController& board = Board();
    if (!board.backField.InBounds(i, j) || !board.backField.At(i, j))
        throw std::runtime_error("no slot at " + rules::Where({i, j}));
    TapCanvas(board.backField.At(i, j)->gameObject().Position().xy());
}

// Taps the centre of the object instead of clicking it directly, so a panel lying over a button
// gets in the way just as it would for a finger.
void ScenarioRunner::Press(const std::string& name) {
    engine::GameObject* object = FindActiveObject(World(), name);
    if (!object) throw std::runtime_error("no active object named '" + name + "'");
    TapCanvas(CanvasCentre(*object));
}

void ScenarioRunner::Screenshot(const std::string& file) {
    // Advance steps the world without drawing, so the current state has to be drawn and presented
    // before it can be saved.
    app_.Renderer().Draw();
    app_.Backend().Present();
    if (!app_.SaveFrame(file)) throw std::runtime_error("the picture could not be written");
}

// Tells whether the board is still changing, by its own flags or by a cell away from its slot.
// Without a board the answer is no, so Settle returns at once on a screen that has none.
bool ScenarioRunner::BoardBusy() const {
    const GameController* board = GameController::instance;
    if (!board) return false;
    if (board->isSpawning || board->isCombining) return true;
    // The board changes as a move starts while the cell is still seen travelling, and a
    // travelling cell takes the taps meant for the slots it passes over.
    for (int i = 0; i < board->cells.Width(); ++i)
        for (int j = 0; j < board->cells.Height(); ++j) {
            const HexagonController* cell = board->cells.At(i, j);
            const ButtonController* tile =
                board->backField.InBounds(i, j) ? board->backField.At(i, j) : nullptr;
            // An empty place, or a cell with no slot behind it, has no distance to measure and
            // does not count as busy.
            if (!cell || !tile) continue;
            engine::Vec2 apart =
                cell->gameObject().Position().xy() - tile->gameObject().Position().xy();
            if (apart.Length() > kRestingDistance) return true;
        }
    return false;
}

// Asks whether a tap at the slot's centre would end up at the slot's own button. It runs the same
// hit test a tap does, then climbs from the graphic that was hit, which may be a child of the
// button. When a swollen neighbour cell lies on top, the climb meets another button first and the
// answer is no. The indices must lie within the field.
bool ScenarioRunner::SlotTakesTap(int i, int j) const {
    const ButtonController* tile = Board().backField.At(i, j);
    if (!tile) return false;
    engine::Graphic* hit =
        World().HitTest(World().CanvasToScreen(tile->gameObject().Position().xy()));
    // As the world routes a tap: to the nearest enabled button at or above what was hit.
    for (engine::GameObject* o = hit ? &hit->gameObject() : nullptr; o; o = o->Parent()) {
        auto* button = o->GetComponent<engine::Button>();
        if (button && button->Enabled()) return o == &tile->gameObject();
    }
    return false;
}

// Steps until the board is still, but for at least `minFrames`, which covers a change that has not
// begun yet and so does not show as busy. It watches after every frame, and throws if the board is
// still busy once the limit is used up, so a stuck animation fails the script and does not hang
// it.
void ScenarioRunner::Settle(int minFrames) {
    const int limit = FramesFor(kSettleLimitSeconds);
    int k = 0;
    for (; (k < minFrames || BoardBusy()) && !app_.Ended(); ++k) {
        if (k >= limit)
            throw std::runtime_error("the board was still busy after " +
                                     std::to_string(static_cast<int>(kSettleLimitSeconds)) +
                                     " seconds");
        Advance(1);
    }
}

namespace {

// The search passes over inactive objects, so a switched-off focus holder counts as missing.
scene::KeyboardPlay& Keys(const engine::World& world) {
    engine::GameObject* holder = FindActiveObject(world, "KeyboardFocus");
    auto* keys = holder ? holder->GetComponent<scene::KeyboardPlay>() : nullptr;
    if (!keys) throw std::runtime_error("the scene has no keyboard play");
    return *keys;
}

// The position in this list is the index that FocusStep, ArrowsBetween and IndexOf exchange, so
// one walk must keep to one list. Inactive slots are left out.
std::vector<scene::FocusSlot> Slots(const GameController& board) {
    std::vector<scene::FocusSlot> slots;
    for (int i = 0; i < board.backField.Width(); ++i)
        for (int j = 0; j < board.backField.Height(); ++j)
            if (const ButtonController* tile = board.backField.At(i, j);
                tile && tile->gameObject().ActiveInHierarchy())
                slots.push_back({i, j, tile->gameObject().Position().xy()});
    return slots;
}

constexpr std::array kArrows = {engine::Key::Left, engine::Key::Right,  engine::Key::Up,
                                engine::Key::Down, engine::Key::PageUp, engine::Key::PageDown};

// The arrows that walk the focus from one slot to another, fewest first; empty when it
// stands there, none when the walk cannot get there.
std::optional<std::vector<engine::Key>> ArrowsBetween(const std::vector<scene::FocusSlot>& slots,
                                                      std::size_t from, std::size_t to) {
    // A breadth-first search with the real FocusStep as its edges, so the path is made of steps
    // the focus rule allows. For each slot reached, `came` holds the slot before it and the key
    // that led there; the start has no entry.
    std::vector<std::optional<std::pair<std::size_t, engine::Key>>> came(slots.size());
    std::vector<bool> seen(slots.size());
    std::vector<std::size_t> queue{from};
    seen.at(from) = true;
    // The queue grows while it is read, hence the index in place of iterators, which push_back
    // could invalidate. The search ends as soon as the target is seen; breadth first, that is
    // already by the fewest arrows.
    for (std::size_t q = 0; q < queue.size() && !seen.at(to); ++q)
        for (engine::Key key : kArrows)
            if (std::optional<std::size_t> next = scene::FocusStep(slots, queue[q], key);
                next && !seen[*next]) {
                seen[*next] = true;
                came[*next] = std::pair{queue[q], key};
                queue.push_back(*next);
            }
    if (!seen.at(to)) return std::nullopt;
    std::vector<engine::Key> keys;
    // Follows the entries back from the target, which lists the keys last to first. If 3 leads to
    // 5 by Up and 5 to 7 by Right, the walk to 7 collects Right, Up and is then reversed. With
    // `from` equal to `to` the loop does not run and the list stays empty.
    for (std::size_t k = to; k != from; k = came[k]->first) keys.push_back(came[k]->second);
    std::reverse(keys.begin(), keys.end());
    return keys;
}

std::size_t IndexOf(const std::vector<scene::FocusSlot>& slots, int i, int j) {
    for (std::size_t k = 0; k < slots.size(); ++k)
        if (slots[k].i == i && slots[k].j == j) return k;
    throw std::runtime_error("no slot at " + rules::Where({i, j}));
}

}  // namespace

// Brings the focus to a slot by key presses alone and checks it after each of them. The path is
// planned on a copy of the slots taken once, after the ring is shown, so the slots must stay where
// they are during the walk.
void ScenarioRunner::WalkFocusTo(int i, int j) {
    const scene::KeyboardPlay& keys = Keys(World());
    if (!keys.FocusedSlot()) {
        // The first arrow only shows the ring.
        app_.PressKey({false, engine::Key::Right});
        // A press takes effect as the world steps, so a frame has to pass before the focus is
        // read.
        Advance(1);
        if (!keys.FocusedSlot()) throw std::runtime_error("an arrow put no focus on the board");
    }
    const std::vector<scene::FocusSlot> slots = Slots(Board());
    const auto [fi, fj] = *keys.FocusedSlot();
    std::size_t at = IndexOf(slots, fi, fj);
    const std::size_t to = IndexOf(slots, i, j);
    const std::optional<std::vector<engine::Key>> walk = ArrowsBetween(slots, at, to);
    if (!walk)
        throw std::runtime_error("the arrows cannot walk the focus from " + rules::Where({fi, fj}) +
                                 " to " + rules::Where({i, j}));
    for (engine::Key key : *walk) {
        // Has a value for each key of the walk, because ArrowsBetween found these same steps on
        // the same list.
        const std::size_t expected = *scene::FocusStep(slots, at, key);
        app_.PressKey({false, key});
        Advance(1);
        const auto focused = keys.FocusedSlot();
        // Compares the game's own focus with the planned slot at every step, so a difference is
        // reported at the arrow where it arises and not as a lost move later.
        if (!focused || *focused != std::pair{slots[expected].i, slots[expected].j})
            throw std::runtime_error("an arrow took the focus elsewhere than to " +
                                     rules::Where({slots[expected].i, slots[expected].j}));
        at = expected;
    }
}

// Picks up the cell with one activating key and sets it down with the other, so each move tries
// both Return and Space. The second walk starts where the first ended, at the cell's slot.
void ScenarioRunner::KeyMove(int fromI, int fromJ, int toI, int toJ) {
    WalkFocusTo(fromI, fromJ);
    app_.PressKey({false, engine::Key::Return});
    Advance(1);
    WalkFocusTo(toI, toJ);
    app_.PressKey({false, engine::Key::Space});
    Advance(1);
}

// Plays up to `moves` moves and returns how many were made. Each round waits for a still board,
// clears the tip away, takes the first move the rules find, plays it by taps or keys and checks
// that it was taken. It stops early when the app ends, the game leaves play or no move is left.
int ScenarioRunner::Autoplay(int moves, bool byKeys) {
    GameController& board = Board();
    if (!GameManager::instance) throw std::runtime_error("the scene has no game manager");
    const GameManager& manager = *GameManager::instance;
    // A move without a merge spawns 0.1 s after it lands; waiting a little longer before
    // watching the flags makes sure the spawn has begun.
    const int afterMove = FramesFor(0.2f);
    int made = 0;
    while (made < moves && !app_.Ended()) {
        Settle(0);
        // The bonus tip covers the board; the back key is the player's way to put it away.
        if (FindActiveObject(World(), "bonusTip")) {
            app_.Back();
            Advance(1);
        }
        // Checked after the wait, since the last move's spawn may have ended the game in the
        // meantime.
        if (manager.stateMachine.CurrentState() != State::IN_GAME) break;

        // The board is still: the rules' board and the cells on it agree.
        std::optional<rules::Move> move = rules::FirstReachableMove(board.RulesBoard());
        // A board without a reachable move ends the play quietly; the caller sees it in the count.
        if (!move) break;
        const auto [fi, fj] = move->from;
        const auto [ti, tj] = move->to;

        // Read just before the move, so that the growth by exactly one can only come from the move
        // itself.
        std::size_t undoBefore = board.commands.size();
        if (byKeys) {
            KeyMove(fi, fj, ti, tj);
        } else {
            PlayByTaps(fi, fj, ti, tj, made);
        }
        // Every move that is taken pushes its undo snapshot.
        if (board.commands.size() != undoBefore + 1)
            throw std::runtime_error("autoplay move " + std::to_string(made + 1) + " from " +
                                     rules::Where({fi, fj}) + " to " + rules::Where({ti, tj}) +
                                     " was not taken (is something covering the board?)");
        ++made;
        // The minimum wait bridges the gap between landing and spawning, during which the board
        // looks still and the next round would plan on a board about to change.
        Settle(afterMove);
    }
    return made;
}

// Makes one move with two taps, waiting in between until the target slot is free to be hit. `made`
// is the number of moves already played and serves the message, which counts from one.
void ScenarioRunner::PlayByTaps(int fi, int fj, int ti, int tj, int made) {
    TapCell(fi, fj);
    Advance(1);
    // The selected cell swells for a moment (its tap pulse) and may then cover the centre
    // of a neighbouring slot, where a tap selects the cell again and the move is lost.
    for (int k = 0; !SlotTakesTap(ti, tj) && !app_.Ended(); ++k) {
        // A slot covered for good, say by a panel that opened, fails here with its name instead of
        // waiting forever.
        if (k >= FramesFor(kCoveredLimitSeconds))
            throw std::runtime_error("autoplay move " + std::to_string(made + 1) + ": the slot " +
                                     rules::Where({ti, tj}) + " stayed covered");
        Advance(1);
    }
    TapSlot(ti, tj);
    // Lets the board act on the tap before Autoplay looks at the undo list.
    Advance(1);
}

}  // namespace scenario
