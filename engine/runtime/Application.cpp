#include "engine/runtime/Application.h"

#include "engine/services/NotificationCenter.h"

namespace engine {

namespace {
Application* current = nullptr;
Application::Observer& observer() {
    static Application::Observer o;
    return o;
}
}  // namespace

Application::Application() {
    current = this;
}
Application::~Application() {
    if (current == this) current = nullptr;
}
Application* Application::getInstance() {
    return current;
}

void Application::applicationBackPressed() {
    NotificationCenter::getInstance()->postNotification(kKeyBackNotification);
}

void Application::setObserver(Observer o) {
    observer() = std::move(o);
}

void Application::make(Call call) {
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
    }
}

}  // namespace engine
