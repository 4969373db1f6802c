// Puts a renderer outside the UI graphics (a particle system) into its sorting layer and
// order, once, when the object first becomes active.
// The scene sets its particles' order itself; this stays for designers to attach.
#pragma once

#include <string>

#include "engine/Component.h"

class LayerOrder : public engine::Component {
public:
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";

protected:
    // Without a renderer on the object it logs "No renderer on <object>" and goes on.
    void Start() override;
};
