// Fuzz target: the tutorial file. The input is the tutorial board the game writes at start-up
// and reads back on a first run; each field is chosen into the tutorial, the scripted move is
// tapped, and the game is played on from there.
#include "FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    fuzz::ClearDataFolder();
    fuzz::GameRun run(fuzz::GameRun::RunOn(fuzz::DataFolder(), 0, 7, engine::FileWriter::Mode::Now,
                                           std::string(fuzz::Text(data, size))));
    for (Shape shape : {Shape::Hexagon, Shape::Triangle, Shape::CustomField_6}) {
        const FieldType& field = run.FieldOf(shape);
        GameManager& manager = *run.manager;
        fuzz::AsHandler([&] {
            manager.countToSpawn = manager.countToClear = field.cellsToSpawn;
            manager.SetUpField(field);
        });
        run.Frames(2);
        // The scripted move from (1, 1) to (1, 4), tapped as the hint shows it.
        fuzz::AsHandler([&] {
            run.TapCell(1, 1);
            run.Frames(1);
            run.TapSlot(1, 4);
        });
        run.RunFor(2);
        fuzz::PlayField(run, field, 2);
    }
    return 0;
}
