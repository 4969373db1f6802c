// Text shadow restyling.
#include "fx/ComponentSetup.h"

#include <string>

#include "engine/Log.h"
#include "engine/Ui.h"

// Collects the texts at and below root and overwrites colour and distance on each Shadow found
// beside one; the final count includes texts that have no shadow.
void ComponentSetup::AddShadows(engine::GameObject& root) const {
    auto texts = root.GetComponentsInChildren<engine::Text>(true);
    for (engine::Text* text : texts) {
        if (auto* shadow = text->gameObject().GetComponent<engine::Shadow>()) {
            shadow->SetEffectColor(shadowColor);
            shadow->SetEffectDistance(shadowDistance);
        }
    }
    engine::LogError(std::to_string(texts.size()));
}
