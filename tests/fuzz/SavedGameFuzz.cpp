// Fuzz target: the saved-game file. The input is `jsonData.txt` as the game finds it at start-up;
// every field it names is continued on a real board, played a little, and left, which writes
// the file again.
#include "FuzzHarness.h"

#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    fuzz::ClearDataFolder();
    fuzz::WriteWithBackup("jsonData.txt", fuzz::Text(data, size));
    fuzz::GameRun run(fuzz::GameRun::RunOn(fuzz::DataFolder(), 1));
    // Enough coins for the bonuses, whose prices come from the levels the file holds.
    run.prefs.SetInt(GameData::coinsKey, 5000);
    // The fields the file names, in the order of the field list; the others would only start
    // new games.
    std::set<std::string> named;
    for (const auto& [key, record] : GameData::gameProperties) named.insert(key);
    for (const FieldType& field : fuzz::GameRun::ShippedFields().fields)
        if (named.count(ToString(field.shape))) fuzz::PlayField(run, field, 3);
    return 0;
}
