// Mode selection: the registry of layouts, the choice by shape and the mode buttons.
#include <gtest/gtest.h>

#include <string>

#include "RigTest.h"

namespace {

// Adds nothing to ScreenTest; TEST_F needs a class of this name, and the world, registry, manager,
// board and screens all come from the base.
class ModeSelection : public ScreenTest {};

TEST_F(ModeSelection, TheFirstLayoutOfAShapeWinsAndSetsTheCountsFromItsSpawns) {
    modes->fields.fields = {SquareField(2, "first"), SquareField(4, "second")};
    // The click is checked against this list, so it has to be refilled after the layouts are
    // replaced. It must not change after the click, because the next check compares addresses
    // inside it.
    modes->currentModefields.assign(modes->fields.fields.begin(), modes->fields.fields.end());

    modeButton->Click();
    Frames(1);
    ASSERT_EQ(manager->currentField, &modes->currentModefields.front());
    EXPECT_EQ(manager->currentField->name, "first");
    // The first layout has 2 spawns and the second 4, so a 2 here also proves which one was taken.
    EXPECT_EQ(manager->countToClear, 2);
    EXPECT_EQ(manager->countToSpawn, 2);
    EXPECT_EQ(manager->key, "Square");
    EXPECT_EQ(Now(), State::IN_GAME);
    EXPECT_EQ(board->currentCellCount, 2);
}

TEST_F(ModeSelection, TheRegistryHoldsTheLayoutsOfItsScene) {
    ASSERT_EQ(modes->currentModefields.size(), 1u);
    EXPECT_EQ(modes->currentModefields.front().name, modes->fields.fields.front().name);
}

TEST_F(ModeSelection, AShapeWithoutALayoutOrAButtonWithoutARegistryDoesNothing) {
    // 7 fits neither layout count used in this suite, so a stray write to either counter shows.
    manager->countToClear = manager->countToSpawn = 7;
    engine::Button* triangle = nullptr;
    engine::Button* orphan = nullptr;
    {
        // The fields are set before the scope closes, so the new buttons come to life already
        // configured.
        engine::World::BuildScope scope(world);
        engine::GameObject& o = world.CreateObject("modeTriangle", ui->buttonsGrid);
        triangle = &o.AddComponent<engine::Button>();
        auto& mode = o.AddComponent<ModeButton>();
        mode.thisShape = Shape::Triangle;
        mode.modes = modes;
        // A square button that was never given the registry.
        engine::GameObject& p = world.CreateObject("modeOrphan", ui->buttonsGrid);
        orphan = &p.AddComponent<engine::Button>();
        p.AddComponent<ModeButton>().thisShape = Shape::Square;
    }
    Frames(1);
    triangle->Click();
    orphan->Click();
    // Asks the registry directly, with no button between, for a shape that has no layout.
    modes->GetCurrentShape(Shape::Cross);
    Frames(1);
    EXPECT_EQ(Now(), State::MAIN_MENU);
    EXPECT_EQ(manager->currentField, nullptr);
    EXPECT_EQ(manager->countToClear, 7);
    EXPECT_EQ(manager->countToSpawn, 7);
    EXPECT_TRUE(Shown(ui->mainScreen));
}

}  // namespace
