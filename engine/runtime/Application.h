#pragma once

#include <functional>

namespace engine {

// The game's application object receives the life-cycle calls. Platforms, scripts and replays make them
// through enterBackground, enterForeground and backPressed, so that a recording sees each call in the
// order the game does.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    // Called once at start; returns false when the game cannot start.
    virtual bool onLaunch() = 0;
    virtual void onEnterBackground() = 0;
    virtual void onEnterForeground() = 0;
    // The player asked to go back (Escape on a desk, the back key on a phone). The default posts the
    // notification "keyBack" (no payload), for a game that would rather observe than override.
    virtual void applicationBackPressed();

    enum class Call { Background, Foreground, Back };
    void enterBackground() { make(Call::Background); }
    void enterForeground() { make(Call::Foreground); }
    void backPressed() { make(Call::Back); }

    // Sees every call made through the three above, before the game does (one observer; {} removes it).
    using Observer = std::function<void(Call)>;
    static void setObserver(Observer observer);

private:
    void make(Call call);
};

// The name of the notification that the default applicationBackPressed posts.
constexpr const char* kKeyBackNotification = "keyBack";

}  // namespace engine
