/*
 * Checks the notification centre's contract by registering handlers that append a tag to one
 * shared log string, posting, and comparing the string. Delivery is synchronous, so the log can be
 * read as soon as a post returns. The tests all use the centre that getInstance() gives, and each
 * test has notification names of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Ref.h"
#include "engine/services/NotificationCenter.h"

namespace {

using engine::NotificationCenter;
using engine::Payload;

class NotificationTest : public testsupport::Test {
protected:
    // The tag is copied into the handler because the caller's string is a temporary. The fixture
    // is held by bare pointer, so a handler must not be called once its test object is gone.
    NotificationCenter::Handler logAs(const std::string& tag) {
        return [this, tag](const Payload&) { log_ += tag; };
    }
    NotificationCenter* center_ = NotificationCenter::getInstance();
    // Only the addresses are used, as observer identities; the values are never read.
    int a_ = 0, b_ = 0, c_ = 0;
    std::string log_;
};

TEST_F(NotificationTest, DeliversInRegistrationOrder) {
    // Registered as c, a, b so that "cab" can come neither from sorting by name nor from sorting
    // by the observers' addresses, which rise from a_ to c_.
    center_->addObserver(&c_, "t.order", logAs("c"));
    center_->addObserver(&a_, "t.order", logAs("a"));
    center_->addObserver(&b_, "t.order", logAs("b"));
    center_->postNotification("t.order");
    EXPECT_EQ(log_, "cab");

    log_.clear();
    center_->removeObserver(&a_, "t.order");
    center_->addObserver(&a_, "t.order", logAs("a"));  // back at the end
    center_->postNotification("t.order");
    EXPECT_EQ(log_, "cba");
}

TEST_F(NotificationTest, OneRegistrationPerObjectAndName) {
    EXPECT_TRUE(center_->addObserver(&a_, "t.once", logAs("1")));
    EXPECT_FALSE(center_->addObserver(&a_, "t.once", logAs("2")));
    // Uniqueness is per pair of object and name, so the same object is accepted under a second
    // name.
    EXPECT_TRUE(center_->addObserver(&a_, "t.other", logAs("o")));
    center_->postNotification("t.once");
    EXPECT_EQ(log_, "1") << "the first handler stays and is called once";

    center_->removeAllObservers(&a_);
    EXPECT_FALSE(center_->isObserving(&a_, "t.once"));
    center_->postNotification("t.once");
    center_->postNotification("t.other");
    EXPECT_EQ(log_, "1");
}

// Removing everything an object observes must find every name still left, whatever was added, refused and
// removed before; a node that goes would otherwise leave a handler behind.
TEST_F(NotificationTest, RemovingAllFindsWhatIsLeftAfterSingleRemovals) {
    center_->addObserver(&a_, "t.x", logAs("x"));
    center_->addObserver(&a_, "t.y", logAs("y"));
    center_->addObserver(&a_, "t.z", logAs("z"));
    center_->addObserver(&a_, "t.x", logAs("refused"));
    center_->addObserver(&b_, "t.x", logAs("b"));
    center_->removeObserver(&a_, "t.x");
    center_->removeObserver(&a_, "t.x");  // again: nothing left to remove
    center_->addObserver(&b_, "t.w", logAs("w"));
    center_->removeObserver(&a_, "t.w");     // a name only another observes
    center_->removeObserver(&a_, "t.none");  // a name nobody observes
    center_->removeAllObservers(&c_);        // an object that observes nothing
    center_->removeAllObservers(&a_);
    // Only b_ still observes t.x, and t.y and t.z have nobody left. t.w is not posted, so its
    // handler adds nothing.
    for (const char* name : {"t.x", "t.y", "t.z"}) center_->postNotification(name);
    EXPECT_EQ(log_, "b");

    // Observing again after everything was removed, and removing that too.
    log_.clear();
    center_->addObserver(&a_, "t.y", logAs("y"));
    center_->postNotification("t.y");
    center_->removeAllObservers(&a_);
    center_->postNotification("t.y");
    EXPECT_EQ(log_, "y");
}

TEST_F(NotificationTest, PostFromAHandlerIsDeliveredAtOnce) {
    center_->addObserver(&a_, "t.outer", [this](const Payload&) {
        log_ += "a(";
        // The inner post returns only after its handlers ran, which puts "i" between the brackets.
        // A queued post would give "a()bi".
        center_->postNotification("t.inner");
        log_ += ")";
    });
    center_->addObserver(&b_, "t.outer", logAs("b"));
    center_->addObserver(&c_, "t.inner", logAs("i"));
    center_->postNotification("t.outer");
    EXPECT_EQ(log_, "a(i)b");
}

TEST_F(NotificationTest, ChangesDuringADeliveryApplyAsTheyHappen) {
    // a removes b (not yet called) and adds c (joins from the next post on).
    center_->addObserver(&a_, "t.change", [this](const Payload&) {
        log_ += "a";
        center_->removeObserver(&b_, "t.change");
        center_->addObserver(&c_, "t.change", logAs("c"));
    });
    center_->addObserver(&b_, "t.change", logAs("b"));
    center_->postNotification("t.change");
    EXPECT_EQ(log_, "a");
    // On this second post a's handler runs again: b is already gone, and adding c is refused
    // because c is registered. So c is called once and the log grows from "a" to "aac".
    center_->postNotification("t.change");
    EXPECT_EQ(log_, "aac");
}

TEST_F(NotificationTest, PayloadForms) {
    auto* object = new engine::Ref();
    const char* text = "A";
    struct Case {
        const char* label;
        Payload payload;
        Payload::Kind kind;
        // The accessors are read on every kind: one that does not match the payload's kind must
        // give 0 or null.
        intptr_t integer;
        const char* text;
        engine::Ref* object;
    };
    const Case cases[] = {
        {"none", Payload(), Payload::Kind::None, 0, nullptr, nullptr},
        {"integer", Payload::integer(42), Payload::Kind::Integer, 42, nullptr, nullptr},
        {"negative integer", Payload::integer(-3), Payload::Kind::Integer, -3, nullptr, nullptr},
        {"text", Payload::text(text), Payload::Kind::Text, 0, text, nullptr},
        {"object", Payload::object(object), Payload::Kind::Object, 0, nullptr, object},
        {"null object", Payload::object(nullptr), Payload::Kind::None, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Payload> got;
        center_->addObserver(&a_, "t.payload", [&](const Payload& p) { got.push_back(p); });
        center_->postNotification("t.payload", c.payload);
        // The handler refers to this round's vector, so it must go before the round ends. If it
        // stayed, the next round's registration would also be refused.
        center_->removeObserver(&a_, "t.payload");
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind(), c.kind);
        EXPECT_EQ(got[0].asInteger(), c.integer);
        EXPECT_EQ(got[0].asText(), c.text);
        EXPECT_EQ(got[0].asObject(), c.object);
    }
    // The case table still holds payloads pointing at the object here, so a count of 1 also shows
    // that storing a payload takes no reference.
    EXPECT_EQ(object->getReferenceCount(), 1u) << "delivery takes no reference";
    object->release();
}

TEST_F(NotificationTest, PostWithoutObserversIsDropped) {
    std::vector<std::string> seen;
    center_->setMonitor([&](const std::string& name, const Payload&) { seen.push_back(name); });
    center_->addObserver(&a_, "t.elsewhere", logAs("a"));
    center_->postNotification("t.nobody", Payload::integer(1));
    center_->addObserver(&b_, "t.gone", logAs("b"));
    // A name whose last observer has left must behave like one that was never observed.
    center_->removeObserver(&b_, "t.gone");
    center_->postNotification("t.gone");
    EXPECT_EQ(log_, "");
    EXPECT_EQ(seen, std::vector<std::string>({"t.nobody", "t.gone"})) << "the monitor still sees every post";
}

}  // namespace
