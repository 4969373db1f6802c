// Names of the field shapes, as progress is keyed by them.
#include "progress/FieldType.h"

#include <stdexcept>
#include <string>

// Turns a shape into its progress key and recognises such a key by running the same switch over
// the shapes, so both directions share one list of names.
const char* ToString(Shape shape) {
    switch (shape) {
        case Shape::Hexagon:
            return "Hexagon";
        case Shape::Rectangle:
            return "Rectangle";
        case Shape::Square:
            return "Square";
        case Shape::Triangle:
            return "Triangle";
        case Shape::Cross:
            return "Cross";
        case Shape::CustomField_1:
            return "CustomField_1";
        case Shape::CustomField_2:
            return "CustomField_2";
        case Shape::CustomField_3:
            return "CustomField_3";
        case Shape::CustomField_4:
            return "CustomField_4";
        case Shape::CustomField_5:
            return "CustomField_5";
        case Shape::CustomField_6:
            return "CustomField_6";
        case Shape::enumLength:
            return "enumLength";
    }
    // Reached only by a number cast to Shape that matches no enumerator, such as 12.
    throw std::invalid_argument("ToString: no Shape with value " +
                                std::to_string(static_cast<int>(shape)));
}

bool IsShapeName(const std::string& key) {
    // Needs the enumerators to run from 0 without gaps, since ToString would throw on a hole; a
    // shape added before enumLength is covered by itself.
    for (int s = 0; s < static_cast<int>(Shape::enumLength); ++s)
        if (key == ToString(static_cast<Shape>(s))) return true;
    return false;
}
