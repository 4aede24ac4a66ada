#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Intrusive reference count. Objects start with one reference owned by their creator;
// autorelease() hands that reference to the pool, which drops it at the end of the frame.
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Inline: every frame retains and releases each running action, and many nodes.
    void retain() {
        assert(refCount_ > 0 && "retain of a released object");
        ++refCount_;
    }
    void release() {
        assert(refCount_ > 0 && "release of a released object");
        if (--refCount_ == 0) delete this;
    }
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

private:
    unsigned refCount_ = 1;
};

class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    void add(Ref* object) { objects_.push_back(object); }
    // Releases every object added since the last drain; objects autoreleased during the drain wait for
    // the next one.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }
    // Drains until empty (tests).
    void resetForTesting();

private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> spare_;
};

// Keeps one reference for as long as it lives.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit on purpose
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    ~RefPtr() { reset(nullptr); }
    void reset(T* p) {
        if (p) p->retain();
        if (p_) p_->release();
        p_ = p;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace engine
