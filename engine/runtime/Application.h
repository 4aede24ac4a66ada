#pragma once

#include <functional>

namespace engine {

// The game's application object receives the life-cycle calls and the requests of a desk's keys and
// wheel. Platforms, scripts and replays make them through enterBackground, enterForeground, backPressed,
// focusLost and scroll, so that a recording sees each call in the order the game does.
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
    // The window lost the keyboard focus while the game stays on the screen (another window came in
    // front). The default posts "focusLost" (no payload).
    virtual void applicationFocusLost();
    // The player asked to scroll by one line (a wheel's notch) or one page (Page Up / Page Down);
    // direction 1 is further down, towards the end of a list, -1 back up. The default posts
    // "scrollLines" or "scrollPages" with the direction as its integer payload.
    enum class ScrollUnit { Line, Page };
    virtual void applicationScrolled(ScrollUnit unit, int direction);

    enum class Call { Background, Foreground, Back, FocusLost, LineUp, LineDown, PageUp, PageDown };
    void enterBackground() { make(Call::Background); }
    void enterForeground() { make(Call::Foreground); }
    void backPressed() { make(Call::Back); }
    void focusLost() { make(Call::FocusLost); }
    // |steps| calls of one line or page each, down the list for positive steps.
    void scroll(ScrollUnit unit, int steps);
    // Any one of the calls above, by its name (a replay's).
    void call(Call c) { make(c); }

    // Sees every call made through the three above, before the game does (one observer; {} removes it).
    using Observer = std::function<void(Call)>;
    static void setObserver(Observer observer);

private:
    void make(Call call);
};

// The names of the notifications that the default handlers post.
constexpr const char* kKeyBackNotification = "keyBack";
constexpr const char* kFocusLostNotification = "focusLost";
constexpr const char* kScrollLinesNotification = "scrollLines";
constexpr const char* kScrollPagesNotification = "scrollPages";

}  // namespace engine
