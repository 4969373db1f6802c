// The generic state machine: configuration, transition look-up, the refusal, the order of
// exit, change and entry, and triggers fired from inside callbacks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "flow/StateMachine.h"

namespace machine_test {

// Drives a StateMachine over a small map of rooms and doors and checks the state, the errors and
// the order of callbacks. The fixture configures three rooms before each test and hooks an entry
// and an exit callback to each; tests then fire triggers and compare the shared journal. Each
// watched line holds the state read while the callback runs, so it shows both who was called and
// whether the change had already happened. What a test adds to a room comes after the fixture's
// own transitions and callbacks, and several tests rest on that order.
enum class Room { Hall, Kitchen, Cellar, Attic, Garden };
enum class Door { Open, Down, Up, Stay, Locked };

// These words end up in the machine's refusal, so the test that expects "No Down trigger!" depends
// on them.
const char* ToString(Door door) {
    switch (door) {
        case Door::Open:
            return "Open";
        case Door::Down:
            return "Down";
        case Door::Up:
            return "Up";
        case Door::Stay:
            return "Stay";
        case Door::Locked:
            return "Locked";
    }
    // Reached only by a value that is none of the enumerators, such as one made by a cast.
    return "?";
}

// Used for both halves of a journal line, and looked for in the error about the unconfigured
// Garden.
const char* ToString(Room room) {
    switch (room) {
        case Room::Hall:
            return "Hall";
        case Room::Kitchen:
            return "Kitchen";
        case Room::Cellar:
            return "Cellar";
        case Room::Attic:
            return "Attic";
        case Room::Garden:
            return "Garden";
    }
    return "?";
}

using Machine = StateMachine<Room, Door>;

// Hall --Open--> Kitchen --Down--> Cellar, Hall --Stay--> Hall, Hall --Up--> Garden (never
// configured); every callback writes what it saw into `journal`.
class StateMachineTest : public ::testing::Test {
protected:
    // Built before SetUp runs, so the machine stands in Hall while Hall has no configuration yet.
    Machine machine{Room::Hall};
    std::vector<std::string> journal;

    void SetUp() override {
        // Garden is a target here but must stay out of every Configure call in SetUp, or the
        // refusal of an unconfigured target could no longer be tested.
        machine.Configure(Room::Hall)
            .AddTransition(Door::Open, Room::Kitchen)
            .AddTransition(Door::Stay, Room::Hall)
            .AddTransition(Door::Up, Room::Garden);
        machine.Configure(Room::Kitchen).AddTransition(Door::Down, Room::Cellar);
        // A room without a way out must still be configured, because a transition into an
        // unconfigured one is refused.
        machine.Configure(Room::Cellar);
        for (Room room : {Room::Hall, Room::Kitchen, Room::Cellar}) {
            Watch(room, "enter", machine.Configure(room).onEnter);
            Watch(room, "exit", machine.Configure(room).onExit);
        }
    }
    // The callback outlives this call, so room and what are captured by value. The current state
    // is asked for only when the event fires: opening the door from Hall writes "exit Hall in
    // Hall", then "enter Kitchen in Kitchen".
    void Watch(Room room, const std::string& what, engine::Event<>& event) {
        event.Add([this, room, what] {
            journal.push_back(what + " " + ToString(room) + " in " +
                              ToString(machine.CurrentState()));
        });
    }
};

// Hall already has a watched entry callback here; neither configuring it nor standing in it may
// run that callback.
TEST_F(StateMachineTest, StartsInTheConstructionStateWithoutEntering) {
    EXPECT_EQ(machine.CurrentState(), Room::Hall);
    EXPECT_TRUE(journal.empty());
}

TEST_F(StateMachineTest, ConfigureReturnsTheSameConfigurationEveryTime) {
    Machine::StateConfig& first = machine.Configure(Room::Kitchen);
    Machine::StateConfig& second = machine.Configure(Room::Kitchen);
    // Comparing addresses rules out an equal copy. The first reference is used again after Attic
    // is configured, so adding a state must not move the ones already there.
    EXPECT_EQ(&first, &second);
    second.AddTransition(Door::Up, Room::Attic);
    machine.Configure(Room::Attic).onEnter.Add([this] { journal.push_back("attic"); });
    machine.SetTrigger(Door::Open);
    machine.SetTrigger(Door::Up);  // added through the second call
    EXPECT_EQ(machine.CurrentState(), Room::Attic);
    // The fixture does not watch Attic, so the callback added above is the only one that can write
    // last.
    EXPECT_EQ(journal.back(), "attic");
    // Down from SetUp and Up added through the second reference make two.
    EXPECT_EQ(first.transitions().size(), 2u);
}

// Kitchen has a transition on Down, but look-up goes by the current state alone, and Hall has
// none. Locked is used by no room at all.
TEST_F(StateMachineTest, RefusedTriggerNamesItselfAndChangesNothing) {
    try {
        machine.SetTrigger(Door::Down);
        FAIL() << "no transition on Down from Hall";
    } catch (const StateMachineError& e) {
        EXPECT_STREQ(e.what(), "No Down trigger!");
    }
    EXPECT_THROW(machine.SetTrigger(Door::Locked), std::exception);
    EXPECT_EQ(machine.CurrentState(), Room::Hall);
    EXPECT_TRUE(journal.empty());
}

// Asking is what lets a caller refuse a tap quietly: it must say no exactly where firing would
// throw, and change nothing.
TEST_F(StateMachineTest, AcceptsAnswersAsFiringWouldWithoutFiring) {
    EXPECT_TRUE(machine.Accepts(Door::Open));
    // Stay is accepted although firing it runs no callback: a transition exists, and that is what
    // counts.
    EXPECT_TRUE(machine.Accepts(Door::Stay));
    EXPECT_FALSE(machine.Accepts(Door::Down));
    EXPECT_FALSE(machine.Accepts(Door::Locked));
    EXPECT_EQ(machine.CurrentState(), Room::Hall);
    EXPECT_TRUE(journal.empty());
    // After the move the answers turn round: Down is now taken and Open, which only Hall has, is
    // not.
    machine.SetTrigger(Door::Open);
    EXPECT_TRUE(machine.Accepts(Door::Down));
    EXPECT_FALSE(machine.Accepts(Door::Open));
    // A state never configured takes nothing.
    Machine lost{Room::Attic};
    EXPECT_FALSE(lost.Accepts(Door::Open));
}

TEST_F(StateMachineTest, FirstOfTwoTransitionsOnOneTriggerWins) {
    machine.Configure(Room::Hall).AddTransition(Door::Open, Room::Cellar);
    // Asking the configuration only looks up the target and leaves the machine in Hall. Had it
    // moved to Kitchen, the next Open would throw, since Kitchen has no such transition.
    EXPECT_EQ(machine.Configure(Room::Hall).SetTrigger(Door::Open), Room::Kitchen);
    machine.SetTrigger(Door::Open);
    EXPECT_EQ(machine.CurrentState(), Room::Kitchen);
}

// Hall to Hall counts as no change, so neither the exit nor the entry callback of Hall is called.
TEST_F(StateMachineTest, TransitionIntoTheCurrentStateRunsNothing) {
    machine.SetTrigger(Door::Stay);
    EXPECT_EQ(machine.CurrentState(), Room::Hall);
    EXPECT_TRUE(journal.empty());
}

// Callbacks of one event run in the order they were added, and the state changes between the last
// exit and the first entry.
TEST_F(StateMachineTest, ExitCallbacksSeeTheOldStateAndEntryCallbacksTheNew) {
    Watch(Room::Hall, "exit2", machine.Configure(Room::Hall).onExit);
    Watch(Room::Kitchen, "enter2", machine.Configure(Room::Kitchen).onEnter);
    machine.SetTrigger(Door::Open);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"exit Hall in Hall", "exit2 Hall in Hall",
                                        "enter Kitchen in Kitchen", "enter2 Kitchen in Kitchen"}));
}

// Kitchen's entry event holds three callbacks: the fixture's, the one firing Down, and "late". The
// inner trigger runs its own exit, change and entry to the end before the outer event goes on, so
// "late" is still called for Kitchen but finds the machine in Cellar.
TEST_F(StateMachineTest, TriggerFromAnEntryCallbackCompletesBeforeTheRemainingCallbacks) {
    machine.Configure(Room::Kitchen).onEnter.Add([this] { machine.SetTrigger(Door::Down); });
    Watch(Room::Kitchen, "late", machine.Configure(Room::Kitchen).onEnter);
    machine.SetTrigger(Door::Open);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"exit Hall in Hall", "enter Kitchen in Kitchen",
                                        "exit Kitchen in Kitchen", "enter Cellar in Cellar",
                                        "late Kitchen in Cellar"}));
    EXPECT_EQ(machine.CurrentState(), Room::Cellar);
}

// The target is checked before the exit event; otherwise Hall's exit would be in the journal
// although the machine never left.
TEST_F(StateMachineTest, TransitionIntoAnUnconfiguredStateIsRefusedBeforeAnyExit) {
    try {
        machine.SetTrigger(Door::Up);
        FAIL() << "Garden was never configured";
    } catch (const StateMachineError& e) {
        EXPECT_NE(std::string(e.what()).find("Garden"), std::string::npos) << e.what();
    }
    EXPECT_EQ(machine.CurrentState(), Room::Hall);
    EXPECT_TRUE(journal.empty());
}

// The exception passes out through SetTrigger without undoing anything. Hall's exit and the
// fixture's Kitchen entry ran before the throw, so both are in the journal, while "after" was
// added later and is never reached.
TEST_F(StateMachineTest, FailingEntryCallbackLeavesTheChangeDoneAndStopsLaterCallbacks) {
    machine.Configure(Room::Kitchen).onEnter.Add([] { throw std::runtime_error("boom"); });
    Watch(Room::Kitchen, "after", machine.Configure(Room::Kitchen).onEnter);
    EXPECT_THROW(machine.SetTrigger(Door::Open), std::runtime_error);
    EXPECT_EQ(machine.CurrentState(), Room::Kitchen);
    EXPECT_EQ(journal, (std::vector<std::string>{"exit Hall in Hall", "enter Kitchen in Kitchen"}));
}

// A state type without a ToString is reported by its number.
enum class Step { First, Second };

// Step::Second has the value 1, the digit looked for in the message.
TEST(StateMachineNames, UnconfiguredStateWithoutANameIsReportedByNumber) {
    StateMachine<Step, Door> machine{Step::First};
    machine.Configure(Step::First).AddTransition(Door::Open, Step::Second);
    try {
        machine.SetTrigger(Door::Open);
        FAIL();
    } catch (const StateMachineError& e) {
        EXPECT_NE(std::string(e.what()).find('1'), std::string::npos) << e.what();
    }
}

}  // namespace machine_test
