// The merge of a group of equal cells, seen from one cell: the outermost cells slide first,
// a cell that receives others waits until all of them have arrived and then slides on, and
// the central cell reports the end of the whole merge once.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"

#include <vector>

namespace engine {
class GameObject;
class Image;
class ParticleSystem;
class Text;
}  // namespace engine

class UITweenRectPosition;

enum class MergeDirection {
    TOP_RIGHT = 0,
    TOP_LEFT = 1,
    RIGHT = 2,
    BOTTOM_LEFT = 3,
    BOTTOM_RIGHT = 4,
    LEFT = 5
};

class CellMergeAnimation : public engine::Component {
public:
    // Fired when the whole merge has arrived at this cell; set by the board on the central
    // cell only, and emptied after it fired.
    engine::Event<> OnMergeFinished;
    // The cell this one flows into; empty for the central cell.
    CellMergeAnimation* mergeToCell = nullptr;
    // The cells that flow into this one, in the order they were linked.
    std::vector<CellMergeAnimation*> prevCells;

    // --- Scene ---
    engine::Text* text = nullptr;
    engine::Image* main = nullptr;
    engine::Image* pattern = nullptr;
    engine::GameObject* FX = nullptr;
    engine::GameObject* smooth = nullptr;
    engine::GameObject* trail = nullptr;
    engine::ParticleSystem* particles = nullptr;
    // The board indices of this cell, by which Link turns the trail towards its target; the
    // cell writes them whenever the board looks this component up.
    int i = 0;
    int j = 0;

    // Starts the merge of the subtree rooted here; the board calls it on the central cell
    // once the links are built.
    void InitMerge();
    // One incoming cell has arrived, or, for a cell without incoming cells, the start.
    void Merge();
    // Ends the merge at this cell at once, without its slide: links, the awaited count and the
    // end handlers dropped, the face shown again (the board settling before it is captured).
    void Cancel();

    MergeDirection mergeDirection() const { return _mergeDirection; }
    int tailsAwaited() const { return tails; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The look-ups of the start-up; also run on first use, as a cell can merge before its
    // first frame.
    void EnsureStarted();
    void Link();
    void OnMergeEnd();
    void DisableSmooth();

    MergeDirection _mergeDirection = MergeDirection::TOP_RIGHT;
    engine::Image* _trailImage = nullptr;
    std::vector<engine::Image*> _smoothImages;
    engine::GameObject* _rectTransform = nullptr;
    UITweenRectPosition* _tweenPos = nullptr;
    // Incoming cells still awaited.
    int tails = 0;
    bool started_ = false;
};
