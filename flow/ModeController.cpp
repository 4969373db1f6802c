// Mode selection's registry and choice.
#include "flow/ModeController.h"

#include <stdexcept>

#include "flow/GameManager.h"

// Appends to the registry, so entries already there stay in front and are found first.
void ModeController::Start() {
    for (const FieldType& field : fields.fields) currentModefields.push_back(field);
}

const FieldType* ModeController::Ready(Shape shape) {
    for (const FieldType& field : currentModefields) {
        if (field.shape != shape) continue;
        GameManager* manager = GameManager::instance;
        if (!manager) throw std::logic_error("ModeController: no game manager");
        // The hammer clears as many cells as the field spawns per turn.
        manager->countToClear = field.cellsToSpawn;
        manager->countToSpawn = field.cellsToSpawn;
        // The address of the deque's own element, not of a copy: erasing entries would leave the
        // manager with a dangling pointer.
        return &field;
    }
    return nullptr;
}

void ModeController::GetCurrentShape(Shape shape) {
    // Ready has thrown by now if a layout matched without a manager, so `instance` is not null
    // here, and both counts are set before the game starts.
    if (const FieldType* field = Ready(shape)) GameManager::instance->SetUpField(*field);
}

void ModeController::PlayDaily(Shape shape, std::uint64_t seed, int day) {
    if (const FieldType* field = Ready(shape)) GameManager::instance->PlayDaily(*field, seed, day);
}
