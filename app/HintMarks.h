// The hint's marks on the board: a ring round the cell the hint would move and a glow on the
// slot it would go to, shown while the board holds a hint.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"

class GameController;

class HintMarks : public engine::Component {
public:
    GameController* board = nullptr;
    // Both in the board's frame, over the cells.
    engine::GameObject* cellRing = nullptr;
    engine::GameObject* slotGlow = nullptr;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Place();
    engine::WeakRef<GameController> board_;
};
