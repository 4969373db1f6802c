// Mode selection: the registry of layouts, the choice by shape and the mode buttons.
#include <gtest/gtest.h>

#include <string>

#include "ScreenFixture.h"

namespace {

class ModeSelection : public ScreenFixture {
public:
    // A second controller, as a designer's scene with its own list would start one.
    ModeController& AddController(std::vector<FieldType> layouts) {
        ModeController* added = nullptr;
        {
            engine::World::BuildScope scope(world);
            added = &world.CreateObject("Modes").AddComponent<ModeController>();
            added->fields.fields = std::move(layouts);
        }
        Frames(1);
        return *added;
    }
};

TEST_F(ModeSelection, TheFirstLayoutOfAShapeWinsAndSetsTheCountsFromItsSpawns) {
    ModeController::currentModefields.clear();
    AddController({SquareField(2, "first"), SquareField(4, "second")});
    // Started again, a controller appends its layouts once more; the earlier copies still win.
    AddController({SquareField(5, "third")});
    ASSERT_EQ(ModeController::currentModefields.size(), 3u);

    modeButton->Click();
    Frames(1);
    ASSERT_EQ(manager->currentField, &ModeController::currentModefields.front());
    EXPECT_EQ(manager->currentField->name, "first");
    EXPECT_EQ(manager->countToClear, 2);
    EXPECT_EQ(manager->countToSpawn, 2);
    EXPECT_EQ(manager->key, "Square");
    EXPECT_EQ(CurrentState(), State::IN_GAME);
    EXPECT_EQ(board->currentCellCount, 2);
}

TEST_F(ModeSelection, AShapeWithoutALayoutDoesNothing) {
    manager->countToClear = manager->countToSpawn = 7;
    engine::Button* triangle = nullptr;
    {
        engine::World::BuildScope scope(world);
        engine::GameObject& o = world.CreateObject("modeTriangle", ui->buttonsGrid);
        triangle = &o.AddComponent<engine::Button>();
        o.AddComponent<ModeButton>().thisShape = Shape::Triangle;
    }
    Frames(1);
    triangle->Click();
    ModeController::GetCurrentShape(Shape::Cross);
    Frames(1);
    EXPECT_EQ(CurrentState(), State::MAIN_MENU);
    EXPECT_EQ(manager->currentField, nullptr);
    EXPECT_EQ(manager->countToClear, 7);
    EXPECT_EQ(manager->countToSpawn, 7);
    EXPECT_TRUE(Shown(ui->mainScreen));
}

}  // namespace
