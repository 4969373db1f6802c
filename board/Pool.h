// The two object pools: every slot tile and every numbered cell of the program, made once at
// start-up. Play takes from and gives back to these queues and never creates an object.
#pragma once

#include <deque>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "progress/GameConfig.h"

class Pool : public engine::Component {
public:
    // Scene inputs: the numbered cell and the slot tile to copy, and their parents.
    engine::Template cell;
    engine::Template ground;
    engine::GameObject* fielHolder = nullptr;
    engine::GameObject* cellsHolder = nullptr;

    // Free tiles and free cells, first in first out; empty until CreatePool runs. They point
    // into this pool's scene and go with it.
    std::deque<engine::GameObject*> field;
    std::deque<engine::GameObject*> cells;

    static constexpr int poolCount() { return GameConfig::maxWidth * GameConfig::maxHeight; }

    // Fills both queues with poolCount() inactive copies each.
    void CreatePool();
    // count new inactive copies of tmpl under holder, each turned to −90° about z in the world.
    std::deque<engine::GameObject*> Generate(const engine::Template& tmpl,
                                             engine::GameObject* holder, int count);

    // The front of a queue, taken off it; an empty queue throws rather than handing out nothing.
    engine::GameObject& TakeField();
    engine::GameObject& TakeCell();

protected:
    void Awake() override;
};
