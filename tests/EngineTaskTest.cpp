// Frame-task semantics the board and the tweens rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Tasks write their progress into this list through references, so it has to outlive each task
// that holds one.
struct Recorder : Component {
    std::vector<std::string> events;
};

// Swaps in a sink that collects log lines and puts the previous one back on destruction. The sink
// holds this object's address, so the capture must stay where it was built, and it has to be
// created before the code whose log is checked.
struct LogCapture {
    std::vector<std::string> lines;
    LogSink previous;
    LogCapture() {
        previous = SetLogSink([this](LogLevel, const std::string& line) { lines.push_back(line); });
    }
    // Without this, a line logged after the test would be written into a destroyed object.
    ~LogCapture() { SetLogSink(std::move(previous)); }
    bool Contains(const std::string& part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// The members are initialised in declaration order: the object comes from the world and the
// recorder from the object, so the three must not be reordered.
class TaskTest : public ::testing::Test {
protected:
    World world;
    GameObject& obj = world.CreateObject("holder");
    Recorder& rec = obj.AddComponent<Recorder>();
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
};

// Three steps split by two waits: "first" comes on starting, "second" and "third" need one frame
// each. The list is held by reference across those waits.
Task Steps(std::vector<std::string>& out) {
    out.push_back("first");
    co_await NextFrame{};
    out.push_back("second");
    co_await NextFrame{};
    out.push_back("third");
}

TEST_F(TaskTest, FirstStepRunsInsideStartThenOneStepPerFrame) {
    auto handle = rec.StartCoroutine(Steps(rec.events), "steps");
    EXPECT_EQ(rec.events, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(handle.IsRunning());
    Frames(1);
    EXPECT_EQ(rec.events.back(), "second");
    Frames(1);
    EXPECT_EQ(rec.events.back(), "third");
    EXPECT_FALSE(handle.IsRunning());
}

Task WaitSeconds(World& w, float s, float& resumedAt) {
    co_await WaitForSeconds(s);
    resumedAt = w.Time();
}

TEST_F(TaskTest, WaitForSecondsResumesOnFirstFrameAtOrPastTheTime) {
    // The clock must not start at zero here. A wait wrongly measured from zero would end at 0.3,
    // past 0.25, and the check for -1 below would catch it.
    Frames(1, 0.1f);  // time 0.1
    float resumedAt = -1;
    rec.StartCoroutine(WaitSeconds(world, 0.25f, resumedAt));
    Frames(2, 0.1f);  // 0.3
    EXPECT_EQ(resumedAt, -1);
    Frames(1, 0.1f);  // 0.4 >= 0.35
    EXPECT_FLOAT_EQ(resumedAt, 0.4f);
}

// The handle reports the end as soon as the object is deactivated. Activating it again does not
// revive the task, so three more frames add nothing after "first".
TEST_F(TaskTest, DeactivatingTheObjectEndsItsTasksSilently) {
    auto handle = rec.StartCoroutine(Steps(rec.events));
    obj.SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
    obj.SetActive(true);
    Frames(3);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"first"}));
}

// Only the parent is switched off; the child's task must end although nothing was called on the
// child itself.
TEST_F(TaskTest, DeactivatingAParentEndsTasksOfChildren) {
    auto& child = world.CreateObject("child", &obj);
    auto& childRec = child.AddComponent<Recorder>();
    auto handle = childRec.StartCoroutine(Steps(childRec.events));
    obj.SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(TaskTest, DisablingOnlyTheComponentKeepsItsTasksRunning) {
    rec.StartCoroutine(Steps(rec.events));
    rec.SetEnabled(false);
    Frames(2);
    EXPECT_EQ(rec.events.back(), "third");
}

TEST_F(TaskTest, StartingOnAnInactiveObjectIsRefused) {
    obj.SetActive(false);
    EXPECT_THROW(rec.StartCoroutine(Steps(rec.events)), std::logic_error);
}

// With atOnce the throw happens in the first step, while StartCoroutine is still running;
// otherwise it happens one frame later, inside World::Step.
Task Throws(std::vector<std::string>& out, bool atOnce) {
    if (!atOnce) co_await NextFrame{};
    out.push_back("before");
    throw std::runtime_error("boom");
}

// The faulty task throws in frame 1, and the healthy one still needs frame 2 to reach "third". The
// log has to name the task, the exception text and the object, so that a failure can be traced to
// its source.
TEST_F(TaskTest, AnExceptionEndsOneTaskAndTheOthersGoOn) {
    LogCapture log;
    auto& otherRec = world.CreateObject("other").AddComponent<Recorder>();
    auto bad = rec.StartCoroutine(Throws(rec.events, false), "faulty");
    otherRec.StartCoroutine(Steps(otherRec.events), "healthy");
    Frames(2);
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_EQ(otherRec.events.back(), "third");
    EXPECT_TRUE(log.Contains("faulty"));
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_TRUE(log.Contains("holder"));
}

TEST_F(TaskTest, AnExceptionInTheFirstStepIsLoggedNotThrownAtTheCaller) {
    LogCapture log;
    TaskHandle h;
    // The throw happens before StartCoroutine returns, yet the caller still gets a handle, one
    // whose task has already ended.
    EXPECT_NO_THROW(h = rec.StartCoroutine(Throws(rec.events, true), "eager"));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log.Contains("eager"));
}

Task Child(std::vector<std::string>& out) {
    out.push_back("child-start");
    co_await NextFrame{};
    out.push_back("child-end");
}

// Awaiting a task costs no frame of its own: the child's first step runs inside the parent's, and
// the parent goes on in the same frame in which the child ends.
Task Parent(std::vector<std::string>& out) {
    out.push_back("parent-start");
    co_await Child(out);
    out.push_back("parent-end");
}

TEST_F(TaskTest, AwaitingATaskRunsItNestedAndResumesAfterIt) {
    rec.StartCoroutine(Parent(rec.events));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"parent-start", "child-start"}));
    Frames(1);
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-end"}));
}

Task ChildThrows() {
    co_await NextFrame{};
    throw std::runtime_error("inner");
}

Task ParentCatches(std::vector<std::string>& out) {
    try {
        // The exception leaves the child after its wait and comes out of this co_await, so an
        // ordinary catch block works across frames.
        co_await ChildThrows();
    } catch (const std::runtime_error& e) {
        out.push_back(e.what());
    }
}

TEST_F(TaskTest, ANestedTasksExceptionReachesTheAwaitingTask) {
    rec.StartCoroutine(ParentCatches(rec.events));
    Frames(1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"inner"}));
}

// The handle is taken by value, so the coroutine keeps its own copy while suspended; a reference
// parameter would still refer to the caller's variable.
Task WaitOn(TaskHandle other, std::vector<std::string>& out) {
    co_await other;
    out.push_back("other ended");
}

TEST_F(TaskTest, WaitingForAnotherTaskEndsWhenItEnds) {
    std::vector<std::string> steps;
    auto other = rec.StartCoroutine(Steps(steps));
    rec.StartCoroutine(WaitOn(other, rec.events));
    Frames(1);
    EXPECT_TRUE(rec.events.empty());
    // The other task ends in frame 2. The third frame lets the test pass whether the waiting task
    // resumes in that same frame or in the next.
    Frames(2);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"other ended"}));
}

Task WhileFlag(bool& flag, std::vector<std::string>& out) {
    co_await WaitWhile([&] { return flag; });
    out.push_back("released");
}

// The condition is tested before the task suspends, so "released" is there without a single frame
// having run.
TEST_F(TaskTest, WaitWhileGoesOnAtOnceWhenTheConditionIsAlreadyFalse) {
    bool flag = false;
    rec.StartCoroutine(WhileFlag(flag, rec.events));
    EXPECT_EQ(rec.events.size(), 1u);
}

TEST_F(TaskTest, WaitWhileHoldsUntilTheConditionFalls) {
    bool flag = true;
    rec.StartCoroutine(WhileFlag(flag, rec.events));
    Frames(3);
    EXPECT_TRUE(rec.events.empty());
    flag = false;
    Frames(1);
    EXPECT_EQ(rec.events.size(), 1u);
}

Task EndOfFrame(std::vector<std::string>& out) {
    co_await WaitForEndOfFrame{};
    out.push_back("end");
}

TEST_F(TaskTest, EndOfFrameResumesAfterDrawingInTheSameFrame) {
    std::vector<std::string>& ev = rec.events;
    // The task is started from within the drawing callback and records nothing before its wait.
    // "draw" is therefore first, and "end" must follow before this one Step returns.
    world.Step(1.0f / 60, [&] {
        if (ev.empty()) rec.StartCoroutine(EndOfFrame(ev));
        ev.push_back("draw");
    });
    EXPECT_EQ(ev, (std::vector<std::string>{"draw", "end"}));
}

Task Fixed(World& w, std::vector<std::uint64_t>& steps) {
    for (int i = 0; i < 3; ++i) {
        co_await WaitForFixedUpdate{};
        steps.push_back(w.FixedStepCount());
    }
}

TEST_F(TaskTest, FixedStepsRunAtFiftyHertzWhateverTheFrameRate) {
    std::vector<std::uint64_t> steps;
    rec.StartCoroutine(Fixed(world, steps));
    Frames(1, 0.05f);  // 0.05 s: two fixed steps are due, the task takes one per step
    EXPECT_EQ(steps, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(world.FixedStepCount(), 2u);
}

// Stopping takes effect at the next suspension, not at the call, so "b" is recorded and nothing
// after the wait is.
Task StopsItself(Recorder& r, TaskHandle& self) {
    r.events.push_back("a");
    r.StopCoroutine(self);
    r.events.push_back("b");  // the current step still finishes
    co_await NextFrame{};
    r.events.push_back("never");
}

TEST_F(TaskTest, AStepThatStopsItsOwnTaskFinishesAndTheTaskEnds) {
    TaskHandle self;
    // The lambda needs a name because its captures live in the lambda object, not in the
    // coroutine, and must last as long as the task. Its first wait lets StartCoroutine return and
    // fill self before StopsItself uses it. Stopping the outer task also ends the nested one.
    auto wrapper = [&]() -> Task {
        co_await NextFrame{};
        co_await StopsItself(rec, self);
    };
    self = rec.StartCoroutine(wrapper());
    Frames(3);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"a", "b"}));
}

TEST_F(TaskTest, DelayedCallsRunByNameAndCanBeCancelled) {
    rec.Invoke("Keep", 0.5f, [&] { rec.events.push_back("keep"); });
    rec.Invoke("Drop", 0.5f, [&] { rec.events.push_back("drop"); });
    EXPECT_TRUE(rec.IsInvoking("Drop"));
    rec.CancelInvoke("Drop");
    EXPECT_FALSE(rec.IsInvoking("Drop"));
    // 29 frames make about 0.483 s and 31 make 0.517 s. Frame 30 falls on 0.5 itself, where float
    // rounding could decide either way, so it is not checked alone.
    Frames(29, 1.0f / 60);
    EXPECT_TRUE(rec.events.empty());
    Frames(2, 1.0f / 60);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"keep"}));
}

// Unlike tasks, delayed calls survive deactivation: ten frames make about 0.167 s, enough for the
// 0.1 s delay. Destroying the object does drop them.
TEST_F(TaskTest, DelayedCallsKeepRunningWhileTheObjectIsInactiveAndEndWithIt) {
    rec.Invoke("A", 0.1f, [&] { rec.events.push_back("a"); });
    obj.SetActive(false);
    Frames(10);
    EXPECT_EQ(rec.events.size(), 1u);
    auto& other = world.CreateObject("doomed");
    auto& otherRec = other.AddComponent<Recorder>();
    bool ran = false;
    otherRec.Invoke("B", 0.1f, [&] { ran = true; });
    world.Destroy(other);
    Frames(10);
    EXPECT_FALSE(ran);
}

// One call's exception must not keep the other from running in the same frame, and the log names
// the call that failed.
TEST_F(TaskTest, AThrowingDelayedCallIsLoggedAndOthersRun) {
    LogCapture log;
    rec.Invoke("Bad", 0.f, [] { throw std::runtime_error("bad call"); });
    rec.Invoke("Good", 0.f, [&] { rec.events.push_back("good"); });
    Frames(1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"good"}));
    EXPECT_TRUE(log.Contains("Bad"));
}

}  // namespace

namespace {

// The condition is a named variable with its own heap copy of the label. Destroying that copy
// twice would free the same memory twice, which a short string kept inside the object would not
// reveal.
Task WaitsOnANamedConditionOwningMemory(std::vector<std::string>& out) {
    std::string label = "a label long enough to live on the heap, not in the string itself";
    auto ready = [label] { return !label.empty(); };
    co_await WaitUntil(ready);
    out.push_back(label.substr(0, 7));
}

TEST_F(TaskTest, AConditionThatOwnsMemoryIsDestroyedOnce) {
    rec.StartCoroutine(WaitsOnANamedConditionOwningMemory(rec.events));
    Frames(1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"a label"}));
}

}  // namespace
