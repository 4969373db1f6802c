// Pins an object to the world position it started at, however its parents move.
// The scene attaches none; it stays for designers to attach.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

class LockPosition : public engine::Component {
public:
    engine::Vec3 startPos;  // world position, recorded at start-up

protected:
    void Start() override { startPos = gameObject().Position(); }
    void Update() override { gameObject().SetPosition(startPos); }
};
