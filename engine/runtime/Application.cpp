/*
 * Turns life-cycle, back, focus and scroll requests into calls on the game's application object.
 * Requests funnel through make, which tells the observer first and then runs the matching virtual
 * handler. The default handlers post notifications, so a game can either override them or listen.
 */
#include "engine/runtime/Application.h"

#include <cstdlib>

#include "engine/services/NotificationCenter.h"

namespace engine {

namespace {
Application* current = nullptr;
// Built on first use, so it can be set even during another file's static initialisation.
Application::Observer& observer() {
    static Application::Observer o;
    return o;
}
}  // namespace

Application::Application() {
    current = this;
}
Application::~Application() {
    // An older object destroyed after a newer one was constructed must not clear the newer one's
    // registration.
    if (current == this) current = nullptr;
}
Application* Application::getInstance() {
    return current;
}

void Application::applicationBackPressed() {
    NotificationCenter::getInstance()->postNotification(kKeyBackNotification);
}

void Application::applicationFocusLost() {
    NotificationCenter::getInstance()->postNotification(kFocusLostNotification);
}

void Application::applicationScrolled(ScrollUnit unit, int direction) {
    NotificationCenter::getInstance()->postNotification(
        unit == ScrollUnit::Line ? kScrollLinesNotification : kScrollPagesNotification,
        Payload::integer(direction));
}

void Application::scroll(ScrollUnit unit, int steps) {
    const bool line = unit == ScrollUnit::Line;
    const Call call =
        steps < 0 ? (line ? Call::LineUp : Call::PageUp) : (line ? Call::LineDown : Call::PageDown);
    // Each step is a call of its own: Line with -3 makes LineUp three times, and 0 makes none.
    for (int i = 0; i < std::abs(steps); ++i) make(call);
}

void Application::setObserver(Observer o) {
    observer() = std::move(o);
}

void Application::make(Call call) {
    // An empty std::function throws when called, hence the test.
    if (observer()) observer()(call);
    switch (call) {
        case Call::Background:
            onEnterBackground();
            break;
        case Call::Foreground:
            onEnterForeground();
            break;
        case Call::Back:
            applicationBackPressed();
            break;
        case Call::FocusLost:
            applicationFocusLost();
            break;
        case Call::LineUp:
        case Call::LineDown:
            // The direction travels in the call's name, so a replayed LineUp gives -1 again
            // without extra data.
            applicationScrolled(ScrollUnit::Line, call == Call::LineUp ? -1 : 1);
            break;
        case Call::PageUp:
        case Call::PageDown:
            applicationScrolled(ScrollUnit::Page, call == Call::PageUp ? -1 : 1);
            break;
    }
}

}  // namespace engine
