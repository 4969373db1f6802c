// UI components: graphics (images, raw images, texts), UI shadows, buttons, canvas groups,
// and the renderer base that sorting layers apply to.
#pragma once

#include <memory>
#include <string>

#include "Component.h"
#include "Event.h"
#include "Math.h"
#include "Texture.h"

namespace engine {

// Something drawn on the canvas that can also be the target of a tap.
class Graphic : public Component {
public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v);
    // Whether a point in the object's local space lies on this graphic.
    virtual bool Raycast(Vec2 localPoint) const;
    Graphic* AsGraphic() override { return this; }
    const Graphic* AsGraphic() const override { return this; }

protected:
    Color color_;
    bool raycastTarget_ = true;
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced };
    // The shape that takes taps: the rect, or the hexagon inscribed in it (pointy top), so that
    // neighbouring board tiles whose rects overlap each get only their own taps.
    enum class HitShape { Rect, Hexagon, Ellipse };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    Type type() const { return type_; }
    void SetType(Type t) { type_ = t; }
    HitShape hitShape() const { return hitShape_; }
    void SetHitShape(HitShape h) { hitShape_ = h; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v) { preserveAspect_ = v; }
    // Created on first use, as an instance of the image's own.
    Material& material();
    const Material* materialIfAny() const { return material_.get(); }

    bool Raycast(Vec2 localPoint) const override;

private:
    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Material> material_;
    Type type_ = Type::Simple;
    HitShape hitShape_ = HitShape::Rect;
    bool preserveAspect_ = false;
};

class RawImage : public Graphic {
public:
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
    UvRect uvRect() const { return uvRect_; }
    void SetUvRect(UvRect r) { uvRect_ = r; }

private:
    std::shared_ptr<Texture> texture_;
    UvRect uvRect_;
};

class Text : public Graphic {
public:
    enum class Align { Left, Center, Right };

    Text() { raycastTarget_ = false; }
    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    // Canvas units: the height of a line before any scaling.
    int fontSize() const { return fontSize_; }
    void SetFontSize(int s) { fontSize_ = s; }
    bool bold() const { return bold_; }
    void SetBold(bool b) { bold_ = b; }
    Align alignment() const { return align_; }
    void SetAlignment(Align a) { align_ = a; }

private:
    std::string text_;
    int fontSize_ = 32;
    bool bold_ = false;
    Align align_ = Align::Center;
};

// Draws the graphic on the same object once more, offset and tinted, underneath it.
class Shadow : public Component {
public:
    Color effectColor() const { return effectColor_; }
    void SetEffectColor(Color c) { effectColor_ = c; }
    Vec2 effectDistance() const { return effectDistance_; }
    void SetEffectDistance(Vec2 d) { effectDistance_ = d; }

private:
    Color effectColor_{0, 0, 0, 0.5f};
    Vec2 effectDistance_{1, -1};
};

// Alpha, interactability and tap blocking for a whole subtree; nested groups multiply alpha
// and combine the two flags.
class CanvasGroup : public Component {
public:
    CanvasGroup* AsCanvasGroup() override { return this; }
    const CanvasGroup* AsCanvasGroup() const override { return this; }
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a; }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

class Button : public Component {
public:
    Button* AsButton() override { return this; }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    // Interactable itself, enabled, and inside no group that is not interactable.
    bool IsInteractable() const;
    // Listeners run in the order added; one that throws is logged and the others still run.
    Event<> onClick;
    // Runs the listeners as a tap on the button does (when it is interactable).
    void Click();
    // Fires when pressed rather than when the finger is lifted over it: things played by
    // touch (a board's cells and slots) rather than buttons of the screens.
    bool fireOnPress = false;

private:
    bool interactable_ = true;
};

// A drawn thing outside the UI graphics (particles); the sorting fields order it among others.
class Renderer : public Component {
public:
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int o) { sortingOrder_ = o; }
    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string n) { sortingLayerName_ = std::move(n); }

private:
    int sortingOrder_ = 0;
    std::string sortingLayerName_ = "Default";
};

// Effective alpha, interactability and tap blocking of an object from its canvas groups.
float GroupAlpha(const GameObject& object);
bool GroupsInteractable(const GameObject& object);
bool GroupsBlockRaycasts(const GameObject& object);

}  // namespace engine
