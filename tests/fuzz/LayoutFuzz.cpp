// Fuzz target: a field's layout text. The first byte picks the cells spawned per turn, the
// rest is the layout; it is parsed, built into a real board in place of the Hexagon field,
// and played: spawns, moves along paths and merges on whatever shape it draws.
#include "FuzzHarness.h"

#include "board/GenerateField.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    if (size == 0) return 0;
    std::string_view layout = fuzz::Text(data + 1, size - 1);
    Grid<int> grid(0, 0, 0);
    try {
        grid = GenerateField::Parse(layout);
    } catch (const std::runtime_error&) {
        return 0;  // refused where it enters, as a layout should be
    }
    fuzz::ClearDataFolder();
    fuzz::GameRun run(fuzz::GameRun::RunOn(fuzz::DataFolder(), 1));
    FieldType field = run.FieldOf(Shape::Hexagon);
    field.field = std::string(layout);
    field.length = static_cast<float>(grid.Width());
    field.cellsToSpawn = 1 + data[0] % 4;
    fuzz::PlayField(run, field, 6);
    // Continued from the file the first game left.
    fuzz::PlayField(run, field, 2);
    return 0;
}
