// The buttons' names for a screen reader, and the list of the buttons a tap reaches that the
// browser page mirrors.
#include "app/ButtonNames.h"

#include "app/KeyboardPlay.h"
#include "app/ScenarioRunner.h"
#include "engine/GameObject.h"
#include "engine/World.h"

#include <limits>
#include <string_view>
#include <utility>

namespace scene {

namespace {

// Buttons made outside the scene's builders, which cannot name them: the house adverts'.
ButtonName NameByObject(std::string_view object) {
    if (object == "Close" || object == "HouseAdCard") return {"Close the advert", std::nullopt};
    return {};
}

}  // namespace

void Name(engine::Button& button, std::string name) {
    Name(button, [name = std::move(name)] { return ButtonName{name, std::nullopt}; });
}

void Name(engine::Button& button, std::function<ButtonName()> read) {
    engine::GameObject& o = button.gameObject();
    auto* spoken = o.GetComponent<SpokenName>();
    if (!spoken) spoken = &o.AddComponent<SpokenName>();
    spoken->read = std::move(read);
}

ButtonName NameOf(const engine::Button& button) {
    const auto* spoken = button.gameObject().GetComponent<SpokenName>();
    if (spoken && spoken->read) return spoken->read();
    return NameByObject(button.gameObject().Name());
}

std::string Spoken(const ButtonName& name) {
    if (!name.on) return name.name;
    return name.name + (*name.on ? ", on" : ", off");
}

std::string Coins(int count) { return std::to_string(count) + (count == 1 ? " coin" : " coins"); }

bool ButtonList::Press(std::size_t index) {
    engine::Button* button = Listed(index);
    if (!button) return false;
    world().QueueTap(world().CanvasToScreen(scenario::CanvasCentre(button->gameObject())));
    return true;
}

bool ButtonList::Focus(std::size_t index) {
    engine::Button* button = Listed(index);
    return button && keys && keys->FocusButton(button);
}

void ButtonList::Update() { Refresh(); }

void ButtonList::Refresh() {
    std::vector<engine::WeakRef<engine::Button>> buttons;
    std::vector<ButtonName> names;
    for (engine::Button* button : ReachableButtons(world())) {
        ButtonName name = NameOf(*button);
        // A button without a name would be read as a bare "button": it is left out of the
        // list, and the test of the panels' names finds it.
        if (name.name.empty()) continue;
        buttons.emplace_back(button);
        names.push_back(std::move(name));
    }
    buttons_ = std::move(buttons);
    if (hasPublished_ && names == published_) return;
    published_ = std::move(names);
    hasPublished_ = true;
    if (publish) publish(published_);
}

engine::Button* ButtonList::Listed(std::size_t index) const {
    if (index >= buttons_.size()) return nullptr;
    engine::Button* button = buttons_[index].Get();
    return button && Reaches(world(), *button) ? button : nullptr;
}

}  // namespace scene
