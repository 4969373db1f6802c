// Sorting layer helper.
#include "fx/LayerOrder.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Ui.h"

// Copies both designer fields onto the renderer a single time at start-up, so a later change to
// them does not reach it.
void LayerOrder::Start() {
    auto* renderer = gameObject().GetComponent<engine::Renderer>();
    if (!renderer) {
        engine::LogWarning("No renderer on " + gameObject().Name());
        return;
    }
    renderer->SetSortingOrder(sortingOrder);
    renderer->SetSortingLayerName(sortingLayerName);
}
