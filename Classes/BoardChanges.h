#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "MyComponent.h"

namespace Lumo {

// A count of the writes to what the board rules read: the grids, the entity store's entities and
// component sets, and the fields of states and cells below. A logic pass that changed nothing, run again
// on an unchanged count, would change nothing again; so it need not run.
struct BoardChanges {
    static inline uint64_t count = 0;
    static void bump() { ++count; }

    // When each cell of the first kLines rows and columns last changed (its grid entry written, or an
    // entity standing in it changed, as the logic system learns it), on a count of its own: the match
    // search through a piece reads only the cells its two walks reach.
    static constexpr int kLines = 16;
    static inline uint64_t touches = 0;
    static inline uint64_t cellTouched[kLines][kLines] = {};
    static void touch(int row, int col) {
        ++touches;
        if (static_cast<unsigned>(row) < kLines && static_cast<unsigned>(col) < kLines)
            cellTouched[row][col] = touches;
    }
    static void touchAll() {
        ++touches;
        for (auto& row : cellTouched)
            for (uint64_t& cell : row) cell = touches;
    }
};

// A field whose every write that changes it counts as a change of the board and, in a component, as a
// change of its entity (the entity store's change lists). Reads like the value.
template <class T>
class Tracked {
public:
    Tracked() = default;
    Tracked(const T& v) : v_(v) {}  // NOLINT(google-explicit-constructor): a field initialised as its value
    // A field of the component `owner`.
    Tracked(const MyComponent* owner, const T& v) : v_(v), owner_(owner) {}
    // A copy keeps its own owner: only the value is copied.
    Tracked(const Tracked& o) : v_(o.v_) {}
    Tracked& operator=(const Tracked& o) { return *this = o.v_; }
    Tracked& operator=(const T& v) {
        if (!(v_ == v)) {
            v_ = v;
            BoardChanges::bump();
            if (owner_) noteComponentChanged(owner_);
        }
        return *this;
    }
    operator const T&() const { return v_; }  // NOLINT(google-explicit-constructor)
    const T& get() const { return v_; }
    // A write that is not a change: for a caller that puts the value back before anyone reads it.
    T& uncounted() { return v_; }

private:
    T v_{};
    const MyComponent* owner_ = nullptr;
};

// A tracked text (the kind key), with the text operations its readers use.
class TrackedText : public Tracked<std::string> {
public:
    using Tracked<std::string>::Tracked;
    using Tracked<std::string>::operator=;
    explicit TrackedText(const MyComponent* owner) : Tracked<std::string>(owner, std::string()) {}
    TrackedText& operator=(const char* s) {
        Tracked<std::string>::operator=(std::string(s));
        return *this;
    }
    const char* c_str() const { return get().c_str(); }
    size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    char operator[](size_t i) const { return get()[i]; }
    void clear() { *this = std::string(); }

    friend bool operator==(const TrackedText& a, const TrackedText& b) { return a.get() == b.get(); }
    friend bool operator==(const TrackedText& a, const std::string& b) { return a.get() == b; }
    friend bool operator==(const std::string& a, const TrackedText& b) { return a == b.get(); }
    friend bool operator==(const TrackedText& a, const char* b) { return a.get() == b; }
    friend bool operator==(const char* a, const TrackedText& b) { return a == b.get(); }
    friend bool operator!=(const TrackedText& a, const TrackedText& b) { return !(a == b); }
    friend bool operator!=(const TrackedText& a, const std::string& b) { return !(a == b); }
    friend bool operator!=(const std::string& a, const TrackedText& b) { return !(a == b); }
    friend bool operator!=(const TrackedText& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const TrackedText& b) { return !(a == b); }
};

}  // namespace Lumo
