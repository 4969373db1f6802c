// Multicast callbacks with the semantics the game relies on: handlers run in subscription
// order, a raise calls the handlers subscribed when it began, subscribing twice runs twice,
// and removing takes away the most recent matching subscription.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace engine {

// Identifies a handler so that it can be removed again: an object together with one of its
// member functions, or a token handed out for an anonymous handler.
struct HandlerKey {
    const void* object = nullptr;
    const std::type_info* type = nullptr;
    unsigned char method[2 * sizeof(void*)] = {};
    std::uint64_t token = 0;

    bool operator==(const HandlerKey& o) const {
        return object == o.object && token == o.token && type == o.type &&
               std::memcmp(method, o.method, sizeof method) == 0;
    }

    template <class C, class M>
    static HandlerKey Of(const C* obj, M method) {
        static_assert(sizeof(M) <= sizeof(HandlerKey::method), "member pointer too large");
        HandlerKey key;
        key.object = obj;
        key.type = &typeid(M);
        std::memcpy(key.method, &method, sizeof(M));
        return key;
    }
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Subscribes obj->method.
    template <class C>
    void Add(C* obj, void (C::*method)(Args...)) {
        Push(HandlerKey::Of(obj, method), [obj, method](Args... a) { (obj->*method)(a...); });
    }
    template <class C>
    void Remove(C* obj, void (C::*method)(Args...)) {
        RemoveKey(HandlerKey::Of(obj, method));
    }
    // Subscribes an anonymous handler; the returned key removes it.
    HandlerKey Add(Handler handler) {
        HandlerKey key;
        key.token = ++nextToken_;
        Push(key, std::move(handler));
        return key;
    }
    void Remove(const HandlerKey& key) { RemoveKey(key); }

    void Invoke(Args... args) const {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        for (auto& entry : snapshot) (*entry.handler)(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }
    // Like Invoke, but each handler runs through `wrap(call)`, so a caller can keep one failing
    // handler from stopping the others.
    template <class Wrap>
    void InvokeEach(Wrap&& wrap, Args... args) const {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        for (auto& entry : snapshot) wrap([&] { (*entry.handler)(args...); });
    }

    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }
    std::size_t Count() const { return entries_.size(); }
    bool Contains(const HandlerKey& key) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.key == key; });
    }
    template <class C>
    bool Contains(C* obj, void (C::*method)(Args...)) const {
        return Contains(HandlerKey::Of(obj, method));
    }

private:
    struct Entry {
        HandlerKey key;
        std::shared_ptr<Handler> handler;
    };
    void Push(HandlerKey key, Handler handler) {
        entries_.push_back({key, std::make_shared<Handler>(std::move(handler))});
    }
    void RemoveKey(const HandlerKey& key) {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->key == key) {
                entries_.erase(std::next(it).base());
                return;
            }
        }
    }

    std::vector<Entry> entries_;
    inline static std::uint64_t nextToken_ = 0;
};

}  // namespace engine
