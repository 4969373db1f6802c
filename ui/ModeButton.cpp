// A mode button.
#include "ui/ModeButton.h"

#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "flow/ModeController.h"

void ModeButton::Start() {
    // The button sits on the same object and goes with it, so the listener is never left over.
    gameObject().RequireComponent<engine::Button>().onClick.Add(this, &ModeButton::ChooseField);
}

void ModeButton::ChooseField() {
    if (ModeController* registry = modes.Get()) registry->GetCurrentShape(thisShape);
}
