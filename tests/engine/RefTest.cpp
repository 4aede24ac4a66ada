/*
 * Checks the counting rules of Ref, AutoreleasePool and RefPtr by counting destructor runs. Each
 * test creates probes with new, which start at a count of 1, and gives them a counter on its own
 * stack that must outlive them. The pool is one shared instance, so the fixture drains it before
 * each test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "engine/core/Ref.h"

namespace {

using engine::AutoreleasePool;
using engine::Ref;

// Counts its own destruction; an optional hook runs inside the destructor.
class Probe : public Ref {
public:
    explicit Probe(int* deaths, std::function<void()> onDeath = nullptr)
        : deaths_(deaths), onDeath_(std::move(onDeath)) {}
    ~Probe() override {
        ++*deaths_;
        // Calling an empty std::function throws, so the hook is tested first.
        if (onDeath_) onDeath_();
    }

private:
    int* deaths_;
    std::function<void()> onDeath_;
};

class RefTest : public testsupport::Test {
protected:
    void SetUp() override { AutoreleasePool::getInstance()->clear(); }
};

TEST_F(RefTest, RetainAndReleaseCountAndDeleteAtZero) {
    int deaths = 0;
    auto* p = new Probe(&deaths);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->retain();
    EXPECT_EQ(p->getReferenceCount(), 2u);
    p->release();
    EXPECT_EQ(deaths, 0);
    p->release();
    EXPECT_EQ(deaths, 1);
}

TEST_F(RefTest, AutoreleasedObjectLivesUntilTheDrainAndARetainedOneAfterIt) {
    int deaths = 0;
    auto* dropped = new Probe(&deaths);
    auto* kept = new Probe(&deaths);
    dropped->autorelease();
    kept->autorelease();
    // Raises the count from 1 to 2; the drain then takes back the one autorelease() deferred,
    // leaving 1, while dropped falls to 0 and dies.
    kept->retain();
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(dropped));
    EXPECT_EQ(deaths, 0);

    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 0u);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    // A second drain must not release it again.
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(deaths, 2);
}

TEST_F(RefTest, ObjectsAutoreleasedDuringADrainWaitForTheNext) {
    int deaths = 0;
    int lateDeaths = 0;
    Probe* late = nullptr;
    // The hook runs inside clear(), as first dies, so late joins the pool in the middle of the
    // drain.
    auto* first = new Probe(&deaths, [&] {
        late = new Probe(&lateDeaths);
        late->autorelease();
    });
    first->autorelease();

    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(deaths, 1);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(lateDeaths, 0);
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(late));

    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(lateDeaths, 1);
}

TEST_F(RefTest, RefPtrHoldsOneReferenceWhileItLives) {
    int deaths = 0;
    auto* p = new Probe(&deaths);
    {
        engine::RefPtr<Probe> a(p);
        // The reference from new plus one each for a and b make 3; resetting b leaves 2.
        engine::RefPtr<Probe> b = a;
        EXPECT_EQ(p->getReferenceCount(), 3u);
        b.reset(nullptr);
        engine::RefPtr<Probe>& same = a;  // through a reference: clang warns on a plain `a = a`
        a = same;                         // self-assignment keeps the reference
        EXPECT_EQ(p->getReferenceCount(), 2u);
    }
    // Leaving the block destroyed a; the reference from new remains and must be released by hand.
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
    EXPECT_EQ(deaths, 1);
}

}  // namespace
