// The hint's marks follow the board's hint: placed on the tiles of its two slots when it is
// shown, hidden when it is cleared.
#include "app/HintMarks.h"

#include "board/ButtonController.h"
#include "board/GameController.h"

void HintMarks::Start() {
    if (!board) return;
    board_ = board;
    board->onHintChanged.Add(this, &HintMarks::Place);
    Place();
}

void HintMarks::OnDestroy() {
    if (GameController* live = board_.Get()) live->onHintChanged.Remove(this, &HintMarks::Place);
}

void HintMarks::Place() {
    GameController* live = board_.Get();
    // A mark stands on its slot's tile; a hint whose slots have no tile shows nothing.
    auto tileAt = [live](rules::Coords at) -> engine::GameObject* {
        if (!live || !live->backField.InBounds(at.i, at.j)) return nullptr;
        ButtonController* tile = live->backField.At(at.i, at.j);
        return tile ? &tile->gameObject() : nullptr;
    };
    engine::GameObject* from = live && live->hint ? tileAt(live->hint->from) : nullptr;
    engine::GameObject* to = live && live->hint ? tileAt(live->hint->to) : nullptr;
    const bool shown = from && to;
    for (auto [mark, tile] : {std::pair{cellRing, from}, std::pair{slotGlow, to}}) {
        if (!mark) continue;
        if (shown) mark->SetPosition(tile->Position());
        mark->SetActive(shown);
    }
}
