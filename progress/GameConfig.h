// Compiled-in game constants: board limits, bonus prices and the files in the app's data
// folder.
#pragma once

#include <string>

class GameConfig {
public:
    // The pools hold maxWidth × maxHeight tiles and cells; no layout may need more.
    static constexpr int maxWidth = 9;
    static constexpr int maxHeight = 12;

    static constexpr int clearCellsStartPrice = 100;
    static constexpr int clearCellsDeltaPrice = 100;
    static constexpr int undoTurnStartPrice = 50;
    static constexpr int undoTurnDeltaPrice = 50;
    static constexpr int continueForCoinsPrice = 500;
    static constexpr int continueForAdsCount = 2;
    static constexpr int openNewFieldPrice = 1000;
    static constexpr int showBonusTipAfter_turnsCount = 30;

    // Set once at start-up with the platform's persistent data folder (no trailing slash).
    static void SetDataFolder(std::string folder);
    // The saved-game file and the tutorial file; both throw until the data folder is set, so a
    // missing start-up step never writes into the file system's root.
    static std::string path();
    static std::string tutorial();
    // The statistics per field, apart from the saved games.
    static std::string statistics();

private:
    static const std::string& DataFolder();
};
