// The designers' balance numbers that the game and the balance simulator share: the value
// ladder's spawn weights and, per field, its layout asset and how many cells a turn brings.
// Plain data, so a tool can read it without the scene.
#pragma once

#include <array>

namespace balance {

// Ladder positions that have been reached spawn with these weights; the high ones rarely.
inline constexpr std::array<float, 12> kSpawnWeights = {
    1.0f, 0.9f, 0.6f, 0.4f, 0.25f, 0.15f, 0.08f, 0.04f, 0.02f, 0.01f, 0.005f, 0.0025f};
// The ladder runs 1 .. kLadderLength; its top explodes.
inline constexpr int kLadderLength = static_cast<int>(kSpawnWeights.size());
// Smallest group that merges.
inline constexpr int kIdenticCells = 4;
// The hint's price: the first one in a game, and its rise for each one bought since. It only
// shows a move, so it starts below the undo's 50.
inline constexpr int kHintStartPrice = 30;
inline constexpr int kHintDeltaPrice = 30;

struct FieldDesign {
    // The shape's name: the layout asset fields/<shape>.txt and the saved-game key.
    const char* shape;
    // What the player reads on the field's button.
    const char* name;
    // One number centres both axes, so it sits between the columns' and the rows' ideal.
    float length;
    // Every board fills about the same 340 × 400 holder units, whatever its size.
    float scale;
    int cellsToSpawn;
};

// In the order of the Shape enum.
inline constexpr FieldDesign kFields[] = {
    {"Hexagon", "Hexagon", 6.0f, 1.4f, 3},
    {"Rectangle", "Rectangle", 7.0f, 1.25f, 3},
    {"Square", "Square", 5.5f, 1.5f, 3},
    {"Triangle", "Triangle", 9.0f, 1.1f, 3},
    {"Cross", "Cross", 9.5f, 1.05f, 3},
    {"CustomField_1", "Ring", 9.5f, 1.05f, 4},
    // The smallest board: two cells a turn keep it playable.
    {"CustomField_2", "Diamond", 7.5f, 1.15f, 2},
    {"CustomField_3", "Twins", 9.0f, 1.05f, 3},
    {"CustomField_4", "Hourglass", 9.5f, 1.05f, 4},
    {"CustomField_5", "Flower", 7.5f, 1.15f, 3},
    {"CustomField_6", "Spiral", 9.5f, 1.05f, 3},
};

}  // namespace balance
