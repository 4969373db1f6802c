// The field records: which layout each shape uses and how its board is centred, scaled and fed.
// Layouts live in assets/fields/; their rules (pool size, a patch for the second chance, the
// tutorial's slots) are checked by the shipped-data tests.
#include "app/FieldList.h"

#include <stdexcept>
#include <string>

#include "app/Assets.h"
#include "board/GenerateField.h"

namespace {

struct Design {
    Shape shape;
    const char* name;
    // One number centres both axes, so it sits between the columns' and the rows' ideal.
    float length;
    // Every board fills about the same 340 × 400 holder units, whatever its size.
    float scale;
    int cellsToSpawn;
};

constexpr Design kDesigns[] = {
    {Shape::Hexagon, "Hexagon", 6.0f, 1.4f, 3},
    {Shape::Rectangle, "Rectangle", 7.0f, 1.25f, 3},
    {Shape::Square, "Square", 5.5f, 1.5f, 3},
    {Shape::Triangle, "Triangle", 9.0f, 1.1f, 3},
    {Shape::Cross, "Cross", 9.5f, 1.05f, 3},
    {Shape::CustomField_1, "Ring", 9.5f, 1.05f, 4},
    // The smallest board: two cells a turn keep it playable.
    {Shape::CustomField_2, "Diamond", 7.5f, 1.15f, 2},
    {Shape::CustomField_3, "Twins", 9.0f, 1.05f, 3},
    {Shape::CustomField_4, "Hourglass", 9.5f, 1.05f, 4},
    {Shape::CustomField_5, "Flower", 7.5f, 1.15f, 3},
    {Shape::CustomField_6, "Spiral", 9.5f, 1.05f, 3},
};

// The previews of one queue centred on the preview holder.
engine::Vec3 PreviewRowStart(int count) {
    return {-static_cast<float>((count - 1) * GenerateField::sizeW) * 0.5f / 1.3f, 0, 0};
}

}  // namespace

Field BuildFieldList() {
    Field list;
    for (const Design& design : kDesigns) {
        const std::string asset = std::string("fields/") + ToString(design.shape) + ".txt";
        auto layout = AssetText(asset);
        if (!layout) throw std::runtime_error("field list: no layout asset " + asset);
        FieldType field;
        field.openState = OpenState::Open;
        field.name = design.name;
        field.shape = design.shape;
        field.field = std::string(*layout);
        field.nextCellStartPosition = PreviewRowStart(design.cellsToSpawn);
        field.length = design.length;
        field.scale = {design.scale, design.scale, design.scale};
        field.cellsToSpawn = design.cellsToSpawn;
        list.fields.push_back(std::move(field));
    }
    return list;
}

rules::Settings DesignedRules(const FieldType& field) {
    // Ladder positions that have been reached spawn with these weights; the high ones rarely.
    rules::Settings settings;
    settings.probabilities = {1.0f,  0.9f,  0.6f,  0.4f,  0.25f,  0.15f,
                              0.08f, 0.04f, 0.02f, 0.01f, 0.005f, 0.0025f};
    for (int v = 1; v <= static_cast<int>(settings.probabilities.size()); ++v)
        settings.values.push_back(v);
    settings.identicCells = 4;
    // The top of the ladder explodes.
    settings.maxValue = settings.values.back();
    settings.cellsToSpawn = field.cellsToSpawn;
    return settings;
}
