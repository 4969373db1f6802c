// The base of a scene component with one instance per type, found or created on first use.
// T derives from MonoSingleton<T> and names itself with `static constexpr const char*
// kTypeName`, the name of the object that `ins` creates for it.
#pragma once

#include "engine/GameObject.h"
#include "engine/World.h"

template <class T>
class MonoSingleton : public engine::Component {
public:
    // The instance in `world`: a live one registered before, else the first active T in the
    // scene, else a T on a new object named T::kTypeName. A destroyed instance is replaced.
    static T& ins(engine::World& world) {
        T* current = instance.Get();
        if (current && &current->world() == &world) return *current;
        instance = {};
        if (T* found = world.FindObjectOfType<T>()) {
            instance = found;
            return *found;
        }
        T& created = world.CreateObject(T::kTypeName).template AddComponent<T>();
        instance = &created;  // already so, unless a build scope holds its creation step back
        return created;
    }

protected:
    // The creation step: a second instance removes its whole object (at the end of the frame);
    // the first registers, survives scene changes and calls Init. A subclass may replace it.
    void Awake() override {
        T* current = instance.Get();
        if (current && current != this && &current->world() == &world()) {
            world().Destroy(gameObject());
            return;
        }
        instance = static_cast<T*>(this);
        gameObject().KeepAcrossScenes();
        Init();
    }
    // Called at the end of the creation step; empty here.
    virtual void Init() {}

    // Tells a destroyed instance (or one of a world that is gone) from a live one.
    static inline engine::WeakRef<T> instance;
};
