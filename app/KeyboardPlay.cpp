// Keyboard play: the focus ring's walk over the slots and the buttons, and the keys that end
// in the clicks a tap makes.
#include "app/KeyboardPlay.h"

#include "app/ButtonNames.h"
#include "app/ScenarioRunner.h"
#include "board/ButtonController.h"
#include "board/GameController.h"
#include "board/HexagonController.h"
#include "engine/SpriteArt.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scene {

namespace {

// The screen heading of each arrow, in degrees counter-clockwise from the right: the six
// headings from a slot to its neighbours.
std::optional<float> HeadingDegrees(engine::Key key) {
    // Up and Down are 120° and 300°, not 90° and 270°, because no neighbour lies straight above or
    // below a slot. PageUp and PageDown take the other diagonal, 60° and 240°. A key outside the
    // six has no heading, which FocusStep turns into no move.
    switch (key) {
        case engine::Key::Right:
            return 0.0f;
        case engine::Key::PageUp:
            return 60.0f;
        case engine::Key::Up:
            return 120.0f;
        case engine::Key::Left:
            return 180.0f;
        case engine::Key::PageDown:
            return 240.0f;
        case engine::Key::Down:
            return 300.0f;
        default:
            return std::nullopt;
    }
}

// Slots on a heading's line lie within a degree of it; one 30° off is as much along the next
// heading and is not taken.
const float kConeCos = std::cos(15.0f * engine::kDegToRad);

engine::Vec2 WorldSize(const engine::GameObject& object) {
    // The lengths of the matrix's two axes carry the scale of the object and its parents but not
    // its rotation, so a scaled button gets a ring of the size it is drawn at.
    const engine::Affine m = object.WorldMatrix();
    const engine::Vec2 size = object.Size();
    return {size.x * engine::Vec2{m.a, m.b}.Length(), size.y * engine::Vec2{m.c, m.d}.Length()};
}

}  // namespace

// Returns the index of the nearest slot along the key's heading. It is empty for a key without a
// heading, a start outside the list, or when nothing lies that way, as at the board's edge. Gaps
// are simply not in the list, so the step passes over them to the next slot on the line.
std::optional<std::size_t> FocusStep(const std::vector<FocusSlot>& slots, std::size_t from,
                                     engine::Key key) {
    const std::optional<float> degrees = HeadingDegrees(key);
    if (!degrees || from >= slots.size()) return std::nullopt;
    const engine::Vec2 heading{std::cos(*degrees * engine::kDegToRad),
                               std::sin(*degrees * engine::kDegToRad)};
    std::optional<std::size_t> best;
    // Starting from infinity lets the first slot inside the cone win on distance, as it can never
    // count as equally near.
    float bestDistance = std::numeric_limits<float>::infinity();
    float bestAlong = 0;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const engine::Vec2 apart = slots[k].at - slots[from].at;
        const float distance = apart.Length();
        // Skipping a zero distance also keeps the division below from dividing by zero.
        if (k == from || distance <= 0) continue;
        // The cosine of the angle between the heading and the way to the slot. For Right, the
        // neighbour at 60° gives 0.5, under the cone's limit of about 0.966, while one straight to
        // the right gives 1.
        const float along = (apart.x * heading.x + apart.y * heading.y) / distance;
        if (along < kConeCos) continue;
        // Nearer first; of two as near, the one closer to the heading.
        const bool asNear = std::fabs(distance - bestDistance) <= 1e-3f;
        if ((!asNear && distance < bestDistance) || (asNear && along > bestAlong)) {
            best = k;
            bestDistance = distance;
            bestAlong = along;
        }
    }
    return best;
}

std::shared_ptr<engine::Sprite> SlotRingSprite() {
    namespace art = engine::SpriteArt;
    constexpr int kWidth = 64, kHeight = 74;
    art::Canvas canvas(kWidth, kHeight);
    // A margin of 4 on each side leaves a hexagon of 56 by 66 inside the 64 by 74 canvas, so the
    // outline is not drawn against the picture's edge.
    const art::Shape hexagon = art::Polygon(
        art::HexagonPoints(4, 4, kWidth - 8, kHeight - 8, art::HexOrientation::PointyTop));
    canvas.Fill(art::Outline(hexagon, 5), engine::Color(1, 1, 1, 1));
    return art::MakeSprite(canvas.Take(), "focusSlot");
}

std::shared_ptr<engine::Sprite> ButtonRingSprite() {
    namespace art = engine::SpriteArt;
    constexpr int kSide = 80;
    constexpr float kCorner = 30;
    art::Canvas canvas(kSide, kSide);
    const art::Shape box =
        art::Box({kSide / 2.0f, kSide / 2.0f}, {kSide / 2.0f - 4, kSide / 2.0f - 4}, kCorner);
    canvas.Fill(art::Outline(box, 5), engine::Color(1, 1, 1, 1));
    std::shared_ptr<engine::Sprite> sprite = art::MakeSprite(canvas.Take(), "focusButton");
    // The rounded corners end 34 pixels in, the margin of 4 plus the radius of 30. Borders of 38
    // therefore hold them whole and leave a plain strip of 4 in the middle to stretch, so the
    // corners keep their shape on a wide button.
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = 38;
    return sprite;
}

// Asks the world which button a tap at this one's centre would hit. A button under a panel or
// popup fails even though it is active and interactable.
bool Reaches(const engine::World& world, const engine::Button& button) {
    if (!button.gameObject().ActiveInHierarchy() || !button.IsInteractable()) return false;
    return world.ButtonAt(world.CanvasToScreen(scenario::CanvasCentre(button.gameObject()))) ==
           &button;
}

std::vector<engine::Button*> ReachableButtons(const engine::World& world) {
    std::vector<engine::Button*> buttons;
    std::vector<engine::GameObject*> open;
    for (std::size_t r = 0; r < world.RootCount(); ++r) open.push_back(&world.Root(r));
    while (!open.empty()) {
        engine::GameObject* o = open.back();
        open.pop_back();
        // An inactive object drops its whole subtree, since its children are pushed only after
        // this test.
        if (!o->ActiveInHierarchy()) continue;
        for (std::size_t k = 0; k < o->ChildCount(); ++k) open.push_back(&o->Child(k));
        auto* button = o->GetComponent<engine::Button>();
        if (button && !button->fireOnPress && Reaches(world, *button)) buttons.push_back(button);
    }
    // The stack yields buttons in no useful order, so they are sorted into reading order: larger y
    // first, as y grows upwards, then left to right. Centres at y 500 and 495 share a row and go
    // by x.
    std::sort(buttons.begin(), buttons.end(), [](engine::Button* a, engine::Button* b) {
        const engine::Vec2 pa = scenario::CanvasCentre(a->gameObject());
        const engine::Vec2 pb = scenario::CanvasCentre(b->gameObject());
        // One row when within a few units of each other.
        if (std::fabs(pa.y - pb.y) > 8) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return buttons;
}

std::optional<std::pair<int, int>> KeyboardPlay::FocusedSlot() const {
    // slot_ keeps its value while the ring is on the buttons, so the mode decides whether it
    // counts as focused.
    return mode_ == Mode::Board ? slot_ : std::nullopt;
}

engine::Button* KeyboardPlay::FocusedButton() const {
    engine::Button* button = mode_ == Mode::Buttons ? button_.Get() : nullptr;
    return button && button->gameObject().ActiveInHierarchy() ? button : nullptr;
}

double KeyboardPlay::IdleSeconds() const {
    // The world wakes for a key by itself; a ring only has to follow a target that moves.
    if (mode_ == Mode::None) return std::numeric_limits<double>::infinity();
    // With a ring showing, a quarter of a second is the longest it lags behind a moving target
    // when nothing else wakes the world.
    return 0.25;
}

void KeyboardPlay::Update() {
    // Keys are handled before the rings are placed, so a move shows in the same update. The rings
    // are placed even without a key, to follow or hide with their target.
    for (engine::Key key : world().KeysDown()) Handle(key);
    PlaceRings();
}

void KeyboardPlay::Handle(engine::Key key) {
    switch (key) {
        case engine::Key::U:
            // The shortcuts go through Press, so they do nothing while a panel covers their
            // button, and they leave the ring where it is.
            Press(undo);
            break;
        case engine::Key::H:
            Press(hammer);
            break;
        case engine::Key::I:
            Press(hint);
            break;
        case engine::Key::Tab:
            StepButtons(1);
            break;
        case engine::Key::BackTab:
            StepButtons(-1);
            break;
        case engine::Key::Return:
        case engine::Key::Space:
            Activate();
            break;
        default:
            MoveOnBoard(key);
            break;
    }
}

void KeyboardPlay::MoveOnBoard(engine::Key key) {
    const std::vector<FocusSlot> slots = ReachableSlots();
    if (slots.empty()) {
        // No board to walk: the arrows walk the screen's buttons.
        const bool back =
            key == engine::Key::Left || key == engine::Key::Up || key == engine::Key::PageUp;
        StepButtons(back ? -1 : 1);
        return;
    }
    auto at = std::find_if(slots.begin(), slots.end(), [this](const FocusSlot& s) {
        return slot_ && s.i == slot_->first && s.j == slot_->second;
    });
    if (mode_ != Mode::Board || at == slots.end()) {
        // The first arrow shows the ring on the slot nearest the board's middle.
        engine::Vec2 middle;
        // The middle is the mean of the slots present, not the centre of the grid, so it suits a
        // board of any outline. The list is not empty here, so the division below has a count of
        // at least one.
        for (const FocusSlot& s : slots) middle = middle + s.at;
        middle = middle * (1.0f / static_cast<float>(slots.size()));
        at = std::min_element(slots.begin(), slots.end(),
                              [middle](const FocusSlot& a, const FocusSlot& b) {
                                  return (a.at - middle).Length() < (b.at - middle).Length();
                              });
    } else if (std::optional<std::size_t> next =
                   FocusStep(slots, static_cast<std::size_t>(at - slots.begin()), key)) {
        // Without a next slot this is skipped and the ring stays on its present slot.
        at = slots.begin() + static_cast<std::ptrdiff_t>(*next);
    }
    mode_ = Mode::Board;
    slot_ = std::pair{at->i, at->j};
}

void KeyboardPlay::StepButtons(int step) {
    const std::vector<engine::Button*> buttons = ReachableButtons(world());
    if (buttons.empty()) {
        // With nothing to focus the button ring is dropped, but a ring on the board keeps its
        // mode.
        if (mode_ == Mode::Buttons) mode_ = Mode::None;
        return;
    }
    const auto count = static_cast<std::ptrdiff_t>(buttons.size());
    auto at = std::find(buttons.begin(), buttons.end(), button_.Get());
    // From no focused button, a forward step starts at the first and a backward step at the last.
    // Otherwise the index wraps: of five buttons, back from 0 is (0 - 1 + 5) % 5 = 4. Adding the
    // count matters because % keeps a negative sign in C++.
    std::ptrdiff_t k = 0;
    if (mode_ == Mode::Buttons && at != buttons.end())
        k = ((at - buttons.begin()) + step + count) % count;
    else if (step < 0)
        k = count - 1;
    mode_ = Mode::Buttons;
    button_ = buttons[static_cast<std::size_t>(k)];
    // The ring alone says nothing to a player who cannot see it.
    if (const ButtonName name = NameOf(*button_.Get()); !name.name.empty())
        world().GetPlatform().Announce(Spoken(name));
}

bool KeyboardPlay::FocusButton(engine::Button* button) {
    // A refused button leaves the present focus untouched. An accepted one gets its ring at once,
    // without waiting for the next update.
    if (!button || !Reaches(world(), *button)) return false;
    mode_ = Mode::Buttons;
    button_ = button;
    PlaceRings();
    return true;
}

void KeyboardPlay::Activate() {
    if (mode_ == Mode::Buttons) {
        engine::Button* button = button_.Get();
        if (button && Reaches(world(), *button)) {
            Press(button);
        } else {
            // The panel it was on has gone: the ring starts again on what is on top now.
            mode_ = Mode::None;
            // With the mode cleared, the step lands on the first reachable button. This key press
            // only moves the ring and clicks nothing.
            StepButtons(1);
        }
        return;
    }
    if (mode_ != Mode::Board || !slot_ || !board) {
        // No ring is showing. On a screen without a reachable board the key brings up the button
        // ring; with a board it does nothing until an arrow has chosen a slot.
        if (ReachableSlots().empty()) StepButtons(1);
        return;
    }
    // Gathered afresh because a panel may have opened, or the tile gone, since the ring was
    // placed.
    const std::vector<FocusSlot> slots = ReachableSlots();
    const bool reachable = std::any_of(slots.begin(), slots.end(), [this](const FocusSlot& s) {
        return s.i == slot_->first && s.j == slot_->second;
    });
    if (!reachable) return;
    const auto [i, j] = *slot_;
    // The cell on the slot, else the slot: as a tap at its middle when nothing swells over it.
    engine::GameObject* target = nullptr;
    if (HexagonController* cell = board->cells.At(i, j);
        cell && cell->gameObject().ActiveInHierarchy())
        target = &cell->gameObject();
    else if (ButtonController* tile = board->backField.At(i, j))
        target = &tile->gameObject();
    if (!target) return;
    auto* button = target->GetComponent<engine::Button>();
    // Clicked directly rather than through Press, whose hit test at the centre would fail when a
    // neighbouring cell swells over this one. The board as a whole was already found reachable
    // above.
    if (button && button->IsInteractable()) button->Click();
}

std::vector<FocusSlot> KeyboardPlay::ReachableSlots() const {
    std::vector<FocusSlot> slots;
    if (!board || !board->gameObject().ActiveInHierarchy()) return slots;
    for (int i = 0; i < board->backField.Width(); ++i)
        for (int j = 0; j < board->backField.Height(); ++j) {
            ButtonController* tile = board->backField.At(i, j);
            // Places in the grid without an active tile are gaps in the board and cannot be
            // focused.
            if (!tile || !tile->gameObject().ActiveInHierarchy()) continue;
            slots.push_back({i, j, tile->gameObject().Position().xy()});
        }
    // The board takes keys only where a tap would reach it: not under a panel, a popup or
    // the hammer's flash.
    const bool reached = std::any_of(slots.begin(), slots.end(), [this](const FocusSlot& s) {
        // One slot whose centre hits a tile or a cell is enough, since single slots may be covered
        // for a moment. If none does, the whole list is emptied, so callers see either the full
        // board or no board.
        engine::Button* hit = world().ButtonAt(world().CanvasToScreen(s.at));
        return hit && (hit->gameObject().GetComponent<ButtonController>() ||
                       hit->gameObject().GetComponent<HexagonController>());
    });
    if (!reached) slots.clear();
    return slots;
}

void KeyboardPlay::Press(engine::Button* button) {
    // Accepts null, so a shortcut whose button was not set does nothing.
    if (button && Reaches(world(), *button)) button->Click();
}

void KeyboardPlay::PlaceRings() {
    // Both start hidden, and a ring shows only if each check on its target passes. As mode_ holds
    // one value, at most one ring is shown.
    bool onSlot = false, onButton = false;
    if (mode_ == Mode::Board && slot_ && board && slotRing &&
        board->backField.InBounds(slot_->first, slot_->second)) {
        if (ButtonController* tile = board->backField.At(slot_->first, slot_->second);
            tile && tile->gameObject().ActiveInHierarchy()) {
            slotRing->SetPosition(tile->gameObject().Position());
            onSlot = true;
        }
    }
    if (mode_ == Mode::Buttons && buttonRing) {
        if (engine::Button* button = button_.Get();
            button && button->gameObject().ActiveInHierarchy()) {
            const engine::Vec2 centre = scenario::CanvasCentre(button->gameObject());
            buttonRing->SetPosition({centre.x, centre.y, 0});
            const engine::Vec2 size = WorldSize(button->gameObject());
            // Ten units of room on each side: a button of 200 by 80 gets a ring of 220 by 100.
            buttonRing->SetSize({size.x + 20, size.y + 20});
            onButton = true;
        }
    }
    // SetActive is called only on a change, as this runs on every update.
    if (slotRing && slotRing->ActiveSelf() != onSlot) slotRing->SetActive(onSlot);
    if (buttonRing && buttonRing->ActiveSelf() != onButton) buttonRing->SetActive(onButton);
}

}  // namespace scene
