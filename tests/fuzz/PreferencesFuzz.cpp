// Fuzz target: the preference file. The input is `prefs.json` as the game finds it at start-up
// (after a NUL byte, its backup `prefs.json.bak`),
// beside a saved game on the Hexagon field; the game starts on it (into the tutorial or the
// saved game, as the file says), plays, buys an undo and a hammer with the stored balance,
// leaves, and comes back.
#include "FuzzHarness.h"

namespace {

// A game of a few cells on the Hexagon field, as an earlier run would have left it.
constexpr std::string_view kSavedGame =
    R"({"Hexagon":{"score":12,"topScore":40,"undo":0,"hummer":0,)"
    R"("cells":[{"i":1,"j":1,"v":1},{"i":2,"j":2,"v":2},{"i":3,"j":3,"v":1},{"i":4,"j":2,"v":3}],)"
    R"("next":[1,2,1]}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    fuzz::ClearDataFolder();
    fuzz::WriteWithBackup("prefs.json", fuzz::Text(data, size));
    fuzz::WriteDataFile("jsonData.txt", kSavedGame);
    // No preference is written before start-up: the file alone decides, the tutorial included.
    fuzz::GameRun run(fuzz::GameRun::RunOn(fuzz::DataFolder()));
    const FieldType& field = run.FieldOf(Shape::Hexagon);
    // Bought with the stored balance; the field is then left and continued.
    fuzz::PlayField(run, field, 2);
    fuzz::PlayField(run, field, 1);
    return 0;
}
