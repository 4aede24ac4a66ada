#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

// What an event carries: nothing, a small integer, a text valid during delivery, or a reference-counted
// object.
class Payload {
public:
    enum class Kind { None, Integer, Text, Object };

    Payload() = default;
    static Payload integer(intptr_t v) { return Payload(Kind::Integer, v, nullptr, nullptr); }
    static Payload text(const char* s) { return Payload(Kind::Text, 0, s, nullptr); }
    static Payload object(Ref* r) { return r ? Payload(Kind::Object, 0, nullptr, r) : Payload(); }

    Kind kind() const { return kind_; }
    bool isNone() const { return kind_ == Kind::None; }
    // An absent payload reads as 0, as the integer slot of an empty notification would.
    intptr_t asInteger() const { return kind_ == Kind::Integer ? integer_ : 0; }
    const char* asText() const { return kind_ == Kind::Text ? text_ : nullptr; }
    Ref* asObject() const { return kind_ == Kind::Object ? object_ : nullptr; }

private:
    Payload(Kind k, intptr_t i, const char* t, Ref* o) : kind_(k), integer_(i), text_(t), object_(o) {}
    Kind kind_ = Kind::None;
    intptr_t integer_ = 0;
    const char* text_ = nullptr;
    Ref* object_ = nullptr;
};

// Named events delivered synchronously to the observers of that name, in order of registration. An
// object observes a name at most once. A post from inside a handler is delivered at once.
class NotificationCenter {
public:
    using Handler = std::function<void(const Payload&)>;
    // Watches every post (name and payload), before delivery; used by tracing.
    using Monitor = std::function<void(const std::string& name, const Payload&)>;

    static NotificationCenter* getInstance();

    // Returns false when the object already observes that name (nothing changes then).
    bool addObserver(const void* observer, const std::string& name, Handler handler);
    void removeObserver(const void* observer, const std::string& name);
    void removeAllObservers(const void* observer);
    bool isObserving(const void* observer, const std::string& name) const;
    void postNotification(const std::string& name, const Payload& payload = Payload());
    void setMonitor(Monitor monitor) { monitor_ = std::move(monitor); }
    // Back to the state of first use (tests): no observer, no monitor.
    void resetForTesting();

private:
    struct Observer {
        const void* object;
        Handler handler;
        bool removed;
    };
    // Drops `names` of the observer's entries from its count.
    void forget(const void* observer, size_t names);
    std::unordered_map<std::string, std::vector<std::shared_ptr<Observer>>> observers_;
    std::unordered_map<const void*, size_t> observing_;  // how many names each observer observes
    Monitor monitor_;
};

}  // namespace engine
