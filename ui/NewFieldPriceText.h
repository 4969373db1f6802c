// The price label of the new-field popup.
// The scene builds no new-field popup; the label stays for whoever wires one.
#pragma once

#include "engine/Component.h"
#include "progress/GameConfig.h"

namespace engine {
class Text;
}

class NewFieldPriceText : public engine::Component {
public:
    int _price() const { return GameConfig::openNewFieldPrice; }

protected:
    void OnEnable() override;

private:
    engine::Text* price = nullptr;
};
