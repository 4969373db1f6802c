// A numbered cell: its value (an exponent, labelled 2^value), the colours that go with its
// place on the value ladder, the selection by tap, and its spawn, clear and travel looks.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Task.h"
#include "engine/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class Image;
class ParticleSystem;
class Text;
}  // namespace engine

class CellMergeAnimation;
class UITweenScale;

class HexagonController : public engine::Component {
public:
    // --- Scene ---
    // Indexed by ladder position.
    std::vector<engine::Color> colors;
    std::vector<engine::Color> textColors;
    engine::Image* cellImage = nullptr;
    engine::Image* skin = nullptr;
    engine::Text* cellText = nullptr;
    // A shape per ladder position beside the number (may be absent), tinted as the number.
    engine::Image* markImage = nullptr;
    std::vector<std::shared_ptr<engine::Sprite>> marks;
    engine::ParticleSystem* particlesOnMove = nullptr;
    // Any clip may be empty: that sound is then left out.
    std::shared_ptr<engine::AudioClip> onAppearSfx;
    std::shared_ptr<engine::AudioClip> onConnectionSfx;
    std::shared_ptr<engine::AudioClip> movingSfx;
    std::shared_ptr<engine::AudioClip> onClickSfx;
    std::shared_ptr<engine::AudioClip> blockedPathSfx;
    UITweenScale* onClickTweenScale = nullptr;
    UITweenScale* onSpawnTweenScale = nullptr;

    // --- State ---
    int i = 0;
    int j = 0;
    // The label colour to restore after a move.
    engine::Color textColor;
    bool isClear = false;
    // The travel of the last move, running until the cell stands on its slot; it ends with
    // the cell when the cell goes back to the pool on its way.
    engine::TaskHandle travel;
    // Raised after every value change.
    engine::Event<> OnValueChange;

    int CellValue() const { return cellValue; }
    // The value rule: may raise the player's MaxCellValue by one step, then recolours.
    void SetCellValue(int v);
    // The colours and mark of the value shown, again: after the palette changed.
    void Recolour();
    int ValueCounter() const { return valueCounter; }
    void SetValueCounter(int v) { valueCounter = v; }

    void SetUpColor(int val);
    void SetUpText();
    // Shrinks the cell away; it goes back to the pool when the shrink ends.
    void OnClearCell();
    // End handler of onSpawnTweenScale, in either direction.
    void OnStopAnim();
    void OnSpawningAnim();

    // The cell's button handler: selects it.
    void MovingCell();
    void OnClickCell();
    void ClickOff();
    // The travelling look (hexagon faded, coloured label, particle trail) or the resting one.
    // aState is written as the alpha unchanged: the board passes 0 and 255.
    void TransparentState(float aState, bool txtcol);
    void OnMovementSound();
    void OnBlockedPathSound();
    void OnMergeSound();
    // Seen on its way to the slot it already holds on the board.
    bool IsTravelling() const { return travel.IsRunning(); }

    // Looked up on first use; throws when the cell has none.
    CellMergeAnimation& mergeAnimation();

    // The label of a value: 2^value in decimal digits, or the short kilo form above 8192.
    static std::string LabelOf(int value);

protected:
    void OnEnable() override;

private:
    void PlaySound(const std::shared_ptr<engine::AudioClip>& clip) const;
    void ShowColours(int k);
    UITweenScale& RequireTween(UITweenScale* tween, const char* what) const;

    int cellValue = 0;
    // Ladder position of the value: the colour index.
    int valueCounter = 0;
    CellMergeAnimation* mergeAnimation_ = nullptr;
};
