// The price label of a mode button; every mode is free.
// The scene's mode buttons carry none; the label stays for designers to attach.
#pragma once

#include "engine/Component.h"

namespace engine {
class Text;
}

class ModePriceText : public engine::Component {
public:
    int _price() const { return 0; }

protected:
    void OnEnable() override;

private:
    engine::Text* price = nullptr;
};
