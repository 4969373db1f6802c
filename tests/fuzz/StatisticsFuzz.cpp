// Fuzz target: the statistics file. The input is `statistics.json` as the game finds it at
// start-up (after a NUL byte, its backup `statistics.json.bak`), beside a saved game on the
// Hexagon field whose board is full; the game starts on it, loses that game (which counts it
// and writes the file), plays a new one, throws it away and comes back. A table the file gives
// must also read back the same from the text the game writes for it.
#include "FuzzHarness.h"

#include "progress/Statistics.h"

#include <cstdlib>
#include <string>

namespace {

// Every slot of the Hexagon field taken, so its game is lost as soon as it is continued.
std::string FullHexagon(const fuzz::GameRun& run) {
    const SaveProgress record = run.FullRecord(Shape::Hexagon);
    std::string cells;
    for (const CellProperties& c : record.cells)
        cells += (cells.empty() ? "" : ",") + std::string("{\"i\":") + std::to_string(c.i) +
                 ",\"j\":" + std::to_string(c.j) + ",\"v\":" + std::to_string(c.value) + "}";
    return R"({"Hexagon":{"score":120,"topScore":300,"undo":0,"hummer":0,"cells":[)" + cells +
           R"(],"next":[1,2,1]}})";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    const std::string_view input = fuzz::Text(data, size);
    std::string why;
    if (const auto table =
            Statistics::Decode(std::string(input.substr(0, input.find('\0'))), why)) {
        const auto again = Statistics::Decode(Statistics::Encode(*table).dump(), why);
        if (!again || *again != *table) std::abort();
    }

    // Made once: a run of the game only to read the shipped field.
    static const std::string games = [] {
        fuzz::GameRun probe(fuzz::GameRun::RunOn(fuzz::DataFolder(), 1));
        return FullHexagon(probe);
    }();
    fuzz::ClearDataFolder();
    fuzz::WriteWithBackup("statistics.json", input);
    fuzz::WriteDataFile("jsonData.txt", games);
    {
        fuzz::GameRun run(fuzz::GameRun::RunOn(fuzz::DataFolder(), 1));
        const FieldType& field = run.FieldOf(Shape::Hexagon);
        fuzz::PlayField(run, field, 2);
        fuzz::PlayField(run, field, 2);
        fuzz::AsHandler([&] {
            run.manager->countToSpawn = run.manager->countToClear = field.cellsToSpawn;
            run.manager->SetUpField(field);
        });
        run.RunFor(1);
        fuzz::AsHandler([&] { run.MoveSomeCell(); });
        run.RunFor(0.7f);
        fuzz::AsHandler([&] {
            run.manager->Pause();
            run.manager->Reset();
        });
        run.RunFor(1);
    }
    // What the game wrote is read again by the next start.
    fuzz::GameRun again(fuzz::GameRun::RunOn(fuzz::DataFolder(), 1));
    return 0;
}
