// Tweens the alpha of the object's canvas group: the shared show and hide of panels and
// popups. A show leaves the group interactable at its end; a hide may deactivate the object.
// The scene's panels slide with UITweenRectPosition today; this variant of the tween family
// stays for designers to attach.
#pragma once

#include "engine/Ui.h"
#include "fx/UITweenBase.h"

class UITweenGroupAlpha : public UITweenBase {
public:
    float from = 0;
    float to = 1;
    // A reverse play (hide) deactivates the object at its end.
    bool disableOnHide = true;

    // Shows the start alpha of the new direction, activates the object, makes the group not
    // interactable and adds the end handler of this direction before the base play.
    void Play(bool playForward, bool immd) override;

    // The canvas group's interactable flag; false without a group.
    bool interactable() const;
    void SetInteractable(bool value);

protected:
    // An object without a canvas group switches this tween off.
    void Init() override;
    void ApplyValue() override;

private:
    engine::CanvasGroup* CachedGroup() const;

    // On the same object, so it lives as long as this component.
    mutable engine::CanvasGroup* _group = nullptr;
};
