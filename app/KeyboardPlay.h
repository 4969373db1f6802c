// Play without a pointer: a focus ring walks the board's slots with the arrows (and a second
// pair for the other diagonal), Enter or Space taps what it shows, U, H and I the bonus buttons,
// and Tab walks the buttons of whatever screen or panel is on top. Each key ends in the same
// button click a tap makes, so mouse and touch keep working beside it.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Keys.h"
#include "engine/Math.h"
#include "engine/Texture.h"
#include "engine/Ui.h"

#include <memory>
#include <optional>
#include <vector>

class GameController;

namespace scene {

// A slot as the focus sees it: its board place and where it is drawn on the canvas.
struct FocusSlot {
    int i = 0;
    int j = 0;
    engine::Vec2 at;
};

// The slot an arrow moves the focus to from `slots[from]`: the nearest slot on the line of
// the key's heading on the screen (within 15°), so a hole in the field is stepped over; none
// for a key that moves nothing or when nothing lies that way.
std::optional<std::size_t> FocusStep(const std::vector<FocusSlot>& slots, std::size_t from,
                                     engine::Key key);

// The rings, drawn white to be tinted: a hexagon's outline for a slot, and a rounded
// rectangle's, sliced, for a button of any size.
std::shared_ptr<engine::Sprite> SlotRingSprite();
std::shared_ptr<engine::Sprite> ButtonRingSprite();

// Whether a tap at the button's centre reaches it now (shown, enabled, nothing over it).
bool Reaches(const engine::World& world, const engine::Button& button);
// The buttons a tap can reach now, top to bottom, then left to right; the board's own cells
// and slots are walked by the arrows instead.
std::vector<engine::Button*> ReachableButtons(const engine::World& world);

class KeyboardPlay : public engine::Component {
public:
    GameController* board = nullptr;
    engine::Button* undo = nullptr;
    engine::Button* hammer = nullptr;
    engine::Button* hint = nullptr;
    // The rings; the slot's lies in the board's frame, the button's on top of the screens.
    engine::GameObject* slotRing = nullptr;
    engine::GameObject* buttonRing = nullptr;

    // The slot the ring is on while the board has the focus.
    std::optional<std::pair<int, int>> FocusedSlot() const;
    // The button the ring is on while a screen's buttons have the focus.
    engine::Button* FocusedButton() const;

    // Puts the ring on the button (the page's list of buttons followed by a screen reader);
    // false when a tap would not reach it.
    bool FocusButton(engine::Button* button);

    // Asleep until a key comes or the ring no longer sits where its target is.
    double IdleSeconds() const override;

protected:
    void Update() override;

private:
    enum class Mode { None, Board, Buttons };

    void Handle(engine::Key key);
    void MoveOnBoard(engine::Key key);
    void StepButtons(int step);
    void Activate();
    // The board's slots while a tap on one of them would reach the board.
    std::vector<FocusSlot> ReachableSlots() const;
    // Clicks the button if a tap on it would reach it.
    void Press(engine::Button* button);
    void PlaceRings();

    Mode mode_ = Mode::None;
    std::optional<std::pair<int, int>> slot_;
    engine::WeakRef<engine::Button> button_;
};

}  // namespace scene
