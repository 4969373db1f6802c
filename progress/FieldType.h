// A field (a game mode): its shape, the layout text its board is built from, and the numbers
// that place and scale that board. The designers' list of all fields is a `Field`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"

// The enumerator's name is the field's key wherever progress is stored per field.
enum class Shape {
    Hexagon = 0,
    Rectangle = 1,
    Square = 2,
    Triangle = 3,
    Cross = 4,
    CustomField_1 = 5,
    CustomField_2 = 6,
    CustomField_3 = 7,
    CustomField_4 = 8,
    CustomField_5 = 9,
    CustomField_6 = 10,
    enumLength = 11,  // the count; names no field
};

// The enumerator's name exactly; throws std::invalid_argument for a value outside the enum.
const char* ToString(Shape shape);
// True for the name of a field's shape (enumLength aside): a key of the progress kept per field.
bool IsShapeName(const std::string& key);

// Carried in each record; nothing on the board acts on it.
enum class OpenState { Open = 0, Locked = 1, Tutorial = 2 };

struct FieldType {
    OpenState openState = OpenState::Open;
    std::string name = "field";
    Shape shape = Shape::Hexagon;
    // Lines of digits, one board column i per line, one character per j; 0 = no slot.
    std::string field;
    // Anchored position of the first next-cell preview inside the preview holder.
    engine::Vec3 nextCellStartPosition;
    engine::Vec3 startPosition;
    // Board extent in cells; half of it, in slot spacings, is taken off every position so that
    // the board sits around the holder's origin.
    float length = 0;
    // Local scale of the board's holder while this field is played.
    engine::Vec3 scale = engine::Vec3::One();
    std::shared_ptr<engine::Sprite> fieldView;
    // Cells spawned per turn, length of the next-cell queue, cells one hammer use clears; ≥ 1.
    int cellsToSpawn = 3;
};

// The designers' list of fields, in the order mode selection searches it.
struct Field {
    std::vector<FieldType> fields;
};
