// A small finite-state machine over two enumerations, the states T and the triggers U. Each
// configured state holds its transitions in the order they were added and two callback lists,
// run when the state is entered and when it is left.
//
// Trigger names: the refusal "No <trigger> trigger!" names the trigger through a free function
// `ToString(U)` returning something a std::string can be built from, found by argument-
// dependent lookup (declare it beside the enumeration). A state's name is taken the same way
// when a `ToString(T)` exists, and its number otherwise.
//
// A transition into a state that was never configured is refused when it fires, before any
// exit callback runs, so the machine never half-changes.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Event.h"

class StateMachineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T, class U>
class StateMachine {
public:
    struct Transition {
        U trigger;
        T state;
    };

    class StateConfig {
    public:
        engine::Event<> onEnter;
        engine::Event<> onExit;

        // Appends without a duplicate check: a second transition on a trigger is never taken.
        StateConfig& AddTransition(U trigger, T state) {
            transitions_.push_back({trigger, state});
            return *this;
        }
        // The target of the first transition on this trigger; StateMachineError without one.
        T SetTrigger(U trigger) const {
            for (const Transition& t : transitions_)
                if (t.trigger == trigger) return t.state;
            throw StateMachineError("No " + std::string(ToString(trigger)) + " trigger!");
        }
        // Whether a transition on this trigger exists: callers ask before they fire one the
        // state may not take.
        bool Accepts(U trigger) const {
            for (const Transition& t : transitions_)
                if (t.trigger == trigger) return true;
            return false;
        }
        void Enter() const { onEnter.Invoke(); }
        void Exit() const { onExit.Invoke(); }

        const std::vector<Transition>& transitions() const { return transitions_; }

    private:
        std::vector<Transition> transitions_;
    };

    // No entry callback runs for the initial state.
    explicit StateMachine(T state) : currentState_(state) {}

    T CurrentState() const { return currentState_; }

    // Whether the current state has a transition on the trigger (false when it is not
    // configured).
    bool Accepts(U trigger) const {
        auto it = statesConfig_.find(currentState_);
        return it != statesConfig_.end() && it->second.Accepts(trigger);
    }

    // The configuration of `state`, created empty on the first call; later calls return the
    // same object, so several owners can add to one state.
    StateConfig& Configure(T state) { return statesConfig_[state]; }

    // Exit callbacks of the old state (seeing the old CurrentState), the change, then entry
    // callbacks of the new one. A callback may fire a trigger itself: the nested transition
    // completes first, and the outer call's remaining callbacks still run afterwards. A
    // transition back into the current state runs nothing.
    void SetTrigger(U trigger) {
        StateConfig& from = ConfigOf(currentState_);
        T target = from.SetTrigger(trigger);
        if (target == currentState_) return;
        StateConfig& to = ConfigOf(target);
        from.Exit();
        currentState_ = target;
        to.Enter();
    }

private:
    // std::map keeps configurations in place, so references held by a running trigger stay
    // valid while callbacks configure further states.
    StateConfig& ConfigOf(T state) {
        auto it = statesConfig_.find(state);
        if (it == statesConfig_.end())
            throw StateMachineError("State " + NameOf(state) + " is not configured");
        return it->second;
    }
    static std::string NameOf(T state) {
        if constexpr (requires { ToString(state); })
            return std::string(ToString(state));
        else
            return std::to_string(static_cast<long long>(state));
    }

    std::map<T, StateConfig> statesConfig_;
    T currentState_;
};
