// The merge tree's animation: linking, waiting for incoming cells, sliding, and the end.
#include "fx/CellMergeAnimation.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Ui.h"
#include "fx/UITweenRectPosition.h"
#include "rules/HexGeometry.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace {

template <class T>
T& Require(T* ref, const char* what, const engine::Component& owner) {
    if (!ref)
        throw std::logic_error("merge animation of '" + owner.gameObject().Name() + "' has no " +
                               what);
    return *ref;
}

}  // namespace

void CellMergeAnimation::Start() { EnsureStarted(); }

void CellMergeAnimation::OnEnable() {
    // Undoes what a previous merge hid.
    if (main) main->SetEnabled(true);
    if (text) text->SetEnabled(true);
    if (pattern) pattern->SetEnabled(true);
}

void CellMergeAnimation::OnDisable() {
    // A cell pooled in the middle of a merge (the board left) starts its next life unlinked.
    prevCells.clear();
    mergeToCell = nullptr;
    OnMergeFinished.Clear();
    tails = 0;
    // The slide switches these on and nothing else switches them off; a reused cell would
    // otherwise start its next life trailing sparks.
    if (particles) particles->gameObject().SetActive(false);
    if (trail) trail->SetActive(false);
}

void CellMergeAnimation::EnsureStarted() {
    if (started_) return;
    started_ = true;
    _trailImage = Require(trail, "trail", *this).GetComponent<engine::Image>();
    _smoothImages = Require(smooth, "smooth", *this).GetComponentsInChildren<engine::Image>(true);
    _rectTransform = &gameObject();
    _tweenPos = gameObject().GetComponent<UITweenRectPosition>();
    Require(FX, "FX", *this).SetActive(false);
}

void CellMergeAnimation::InitMerge() {
    Link();
    if (prevCells.empty()) {
        Merge();
        return;
    }
    // Every leaf of the tree starts sliding in this one call.
    auto incoming = prevCells;
    for (CellMergeAnimation* cell : incoming) Require(cell, "incoming cell", *this).InitMerge();
}

void CellMergeAnimation::Link() {
    EnsureStarted();
    tails = static_cast<int>(prevCells.size());
    engine::Color face = Require(main, "main", *this).color();
    if (_trailImage) _trailImage->SetColor(face);
    if (particles) particles->startColor = face;
    for (engine::Image* image : _smoothImages) image->SetColor(face);
    Require(text, "text", *this).SetEnabled(false);
    if (!mergeToCell) return;

    if (std::optional<hex::Heading> heading = hex::HeadingTo(i, j, mergeToCell->i, mergeToCell->j))
        _mergeDirection = static_cast<MergeDirection>(*heading);
    else
        engine::LogError("direction is undefined: (" + std::to_string(mergeToCell->i - i) + "; " +
                         std::to_string(mergeToCell->j - j) + ")");

    FX->SetLocalEulerAngles({0, 0, 60.0f * static_cast<float>(static_cast<int>(_mergeDirection))});
    FX->SetActive(true);
    smooth->SetActive(true);
    trail->SetActive(false);
}

void CellMergeAnimation::Merge() {
    EnsureStarted();
    if (tails >= 2) {
        --tails;
        return;
    }
    if (!mergeToCell) {
        Require(text, "text", *this).SetEnabled(true);
        OnMergeEnd();
        return;
    }
    UITweenRectPosition& slide = Require(_tweenPos, "slide tween", *this);
    // Absolute anchored positions: the cells share one parent.
    slide.from = engine::Vec3(_rectTransform->AnchoredPosition());
    slide.to = engine::Vec3(mergeToCell->gameObject().AnchoredPosition());
    Require(main, "main", *this).SetEnabled(false);
    Require(pattern, "pattern", *this).SetEnabled(false);
    Require(particles, "particles", *this).gameObject().SetActive(true);
    trail->SetActive(true);
    Invoke("DisableSmooth", slide.duration * 0.25f, [this] { DisableSmooth(); });
    slide.OnFinished.Add(this, &CellMergeAnimation::OnMergeEnd);
    slide.PlayForward(false);
}

void CellMergeAnimation::Cancel() {
    prevCells.clear();
    mergeToCell = nullptr;
    OnMergeFinished.Clear();
    tails = 0;
    CancelInvoke("DisableSmooth");
    for (engine::GameObject* part : {FX, smooth, trail})
        if (part) part->SetActive(false);
    if (particles) particles->gameObject().SetActive(false);
    if (main) main->SetEnabled(true);
    if (text) text->SetEnabled(true);
    if (pattern) pattern->SetEnabled(true);
}

void CellMergeAnimation::DisableSmooth() { smooth->SetActive(false); }

void CellMergeAnimation::OnMergeEnd() {
    prevCells.clear();
    FX->SetActive(false);
    if (mergeToCell) {
        // May finish the whole merge, and run the board's handler, before returning.
        mergeToCell->Merge();
        mergeToCell = nullptr;
    }
    if (!OnMergeFinished.Empty()) {
        OnMergeFinished.Invoke();
        OnMergeFinished.Clear();
    } else if (main) {
        // Seen only on a central cell that has no handler; every sliding cell has its face
        // hidden by now.
        main->SetColor({1, 0, 0, 1});
    }
}
