// The saved progress of one field: the occupied slots, the next-cell queue, the scores and the
// bonus levels. GameData::gameProperties holds one record per field shape; the saved-game file
// mirrors that table.
#pragma once

#include <vector>

// One saved cell: its slot's board indices and its value (0 never appears here; an empty slot
// has no entry).
struct CellProperties {
    int i = 0;
    int j = 0;
    int value = 0;

    CellProperties() = default;
    CellProperties(int i_, int j_, int value_) : i(i_), j(j_), value(value_) {}
    bool operator==(const CellProperties&) const = default;
};

class SaveProgress {
public:
    std::vector<CellProperties> cells;
    // Values of the next-cell queue, front first.
    std::vector<int> nextCells;
    int score = 0;
    int topScore = 0;
    int undoLevel = 0;
    int hummerLevel = 0;
    // Hints bought in this game; files written before the hint existed have none, read as 0.
    int hintLevel = 0;

    bool operator==(const SaveProgress&) const = default;
};
