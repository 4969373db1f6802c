// Filling the pools, and taking from them with a check.
#include "board/Pool.h"

#include <stdexcept>
#include <string>

namespace {

// The entry leaves the queue before its null check, so a missing object is gone even though the
// call throws, and the next take moves on to the one behind it. The object comes out still
// inactive; whoever takes it must activate it.
engine::GameObject& TakeFront(std::deque<engine::GameObject*>& queue, const char* name) {
    if (queue.empty()) throw std::runtime_error(std::string("Pool::") + name + " is empty");
    engine::GameObject* object = queue.front();
    queue.pop_front();
    if (!object) throw std::runtime_error(std::string("Pool::") + name + " held a missing object");
    return *object;
}

}  // namespace

void Pool::Awake() { CreatePool(); }

// Meant to run once: assignment replaces both queues, so a second run would lose track of the free
// objects of the first.
void Pool::CreatePool() {
    field = Generate(ground, fielHolder, poolCount());
    cells = Generate(cell, cellsHolder, poolCount());
}

std::deque<engine::GameObject*> Pool::Generate(const engine::Template& tmpl,
                                               engine::GameObject* holder, int count) {
    // All three checks come before the first copy, so a bad argument leaves nothing half made
    // under the holder.
    if (!tmpl) throw std::invalid_argument("Pool::Generate: no template");
    if (!holder) throw std::invalid_argument("Pool::Generate: no holder");
    if (count < 0)
        throw std::invalid_argument("Pool::Generate: negative count " + std::to_string(count));
    std::deque<engine::GameObject*> queue;
    for (int k = 0; k < count; ++k) {
        engine::GameObject& copy = world().Instantiate(tmpl, holder);
        copy.SetActive(false);
        copy.SetEulerAngles({0, 0, -90});
        queue.push_back(&copy);
    }
    return queue;
}

engine::GameObject& Pool::TakeField() { return TakeFront(field, "field"); }

engine::GameObject& Pool::TakeCell() { return TakeFront(cells, "cells"); }
