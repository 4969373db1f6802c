// A design-time tool, run while a scene is being made and never by the game: restyles the
// shadows of every text in a subtree.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

class ComponentSetup : public engine::Component {
public:
    engine::Color shadowColor{0, 0, 0, 1};
    engine::Vec2 shadowDistance{0, 0};

    // "Add shadows": every text at or below root, inactive ones included, that already carries
    // a shadow gets shadowColor and shadowDistance; texts without one are left alone. Logs the
    // number of texts examined, at error level so it stands out in the editor's console.
    void AddShadows(engine::GameObject& root) const;
};
