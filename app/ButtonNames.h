// What a screen reader calls each button, in plain words ("Undo, 30 coins", "Play Spiral"),
// and a switch's state. The name sits on the button itself, so the narration of the focus
// ring and the browser's list of buttons read the same words.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace scene {

class KeyboardPlay;

struct ButtonName {
    std::string name;
    // A switch's state; none for a button that is not a switch.
    std::optional<bool> on;

    bool operator==(const ButtonName&) const = default;
};

// The name a button is read by. The kit names its buttons by their caption or words; a
// button without words, or whose words are not enough (a price, a state), names itself.
class SpokenName : public engine::Component {
public:
    // Asked each time the name is read, so it follows prices, scores and switches.
    std::function<ButtonName()> read;
};

// Gives the button a fixed name, or one read each time it is asked.
void Name(engine::Button& button, std::string name);
void Name(engine::Button& button, std::function<ButtonName()> read);

// The button's name; empty when it has none (a button made elsewhere: the advert's close
// buttons are named here by their object's name).
ButtonName NameOf(const engine::Button& button);

// "Music, on": the name as one sentence, for the narration.
std::string Spoken(const ButtonName& name);

// "30 coins", "1 coin".
std::string Coins(int count);

// The buttons a tap reaches now (those of the panel on top), in the focus ring's order, with
// their names, handed to `publish` whenever the list or a name changes (the browser page
// keeps them as real buttons for a screen reader). The page presses one through Press, and
// moves the focus ring to one through Focus, by its place in the last list.
class ButtonList : public engine::Component {
public:
    std::function<void(const std::vector<ButtonName>&)> publish;
    KeyboardPlay* keys = nullptr;

    // A tap at the listed button's centre, as a finger's; refused (false) when the index is
    // out of the list or the button is no longer reached.
    bool Press(std::size_t index);
    bool Focus(std::size_t index);
    const std::vector<ButtonName>& Published() const { return published_; }

    // Read in every frame that runs (about 10 us), never in a frame of its own: a reading put
    // off to a later frame woke the loop, whose settling frames put off the next reading, and
    // a still screen kept drawing several frames a second.
    double IdleSeconds() const override { return std::numeric_limits<double>::infinity(); }

protected:
    void Update() override;

private:
    void Refresh();
    engine::Button* Listed(std::size_t index) const;

    std::vector<engine::WeakRef<engine::Button>> buttons_;
    std::vector<ButtonName> published_;
    bool hasPublished_ = false;
};

}  // namespace scene
