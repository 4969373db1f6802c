// The field records: which layout each shape uses and how its board is centred, scaled and fed.
// Layouts live in assets/fields/; their rules (pool size, a patch for the second chance, the
// tutorial's slots) are checked by the shipped-data tests.
#include "app/FieldList.h"

#include <stdexcept>
#include <string>

#include "app/Assets.h"
#include "app/Balance.h"
#include "board/GenerateField.h"

namespace {

// The previews of one queue centred on the preview holder.
engine::Vec3 PreviewRowStart(int count) {
    return {-static_cast<float>((count - 1) * GenerateField::sizeW) * 0.5f / 1.3f, 0, 0};
}

}  // namespace

Field BuildFieldList() {
    Field list;
    int index = 0;
    for (const balance::FieldDesign& design : balance::kFields) {
        const auto shape = static_cast<Shape>(index++);
        if (design.shape != std::string(ToString(shape)))
            throw std::runtime_error(std::string("field list: ") + design.shape +
                                     " is out of the shapes' order");
        const std::string asset = std::string("fields/") + design.shape + ".txt";
        auto layout = AssetText(asset);
        if (!layout) throw std::runtime_error("field list: no layout asset " + asset);
        FieldType field;
        field.openState = OpenState::Open;
        field.name = design.name;
        field.shape = shape;
        field.field = std::string(*layout);
        field.nextCellStartPosition = PreviewRowStart(design.cellsToSpawn);
        field.length = design.length;
        field.scale = {design.scale, design.scale, design.scale};
        field.cellsToSpawn = design.cellsToSpawn;
        list.fields.push_back(std::move(field));
    }
    return list;
}

rules::Settings DesignedRules(const FieldType& field) { return BuildRules(field.cellsToSpawn); }
