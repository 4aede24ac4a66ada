/*
 * Turns a text script into timed input for the running game. load and parse check every line and
 * build the command list before anything is played; tick then takes the current frame and works
 * through the list in order, running as many commands in one call as are due. run carries out one
 * command, but for a drag it only fills in drag_, which stepDrag then plays over the following
 * ticks. A finished wait-idle moves base_, the frame that later "at" numbers count from.
 */
#include "Script.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "BoardDump.h"
#include "DBSystem.h"
#include "GameCodes.h"
#include "Options.h"
#include "Trace.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/ui/ListView.h"

namespace {

bool number(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtod reports a range error only through errno and leaves it alone on success, so an old
    // value must be cleared first. "1e999" is refused that way, while "inf" and "nan" parse well
    // and are caught by isfinite.
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // The whole word, also past a NUL byte inside it ("5\0garbage" is no number).
    return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out);
}

// Base 10 reads "010" as ten, and "3.5" fails because parsing stops at the dot. A minus sign
// passes, so callers check the range themselves.
bool wholeNumber(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && end == s.c_str() + s.size();
}

// Touch coordinates far beyond any screen are a mistake, and would overflow the conversions after them.
constexpr double kMaxCoordinate = 1e6;

// The widget a finger aiming at NAME would touch: the first visible one of that name, searched layer by
// layer from the topmost visible layer down (a layer's own layers before its widgets).
engine::ui::Widget* findTapTarget(engine::Node* node, const std::string& name) {
    // A hidden node ends the search for its whole subtree, so nothing under it can be tapped.
    if (!node || !node->isVisible()) return nullptr;
    const auto& children = node->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Widgets are left to findVisibleWidget below; a layer without a match returns null and
        // the loop goes on to the next one down.
        if (dynamic_cast<engine::ui::Widget*>(*it)) continue;
        if (engine::ui::Widget* found = findTapTarget(*it, name)) return found;
    }
    return engine::ui::findVisibleWidget(node, name);
}

void tapAt(const engine::Vec2& point) {
    auto* touch = engine::TouchDispatcher::getInstance();
    touch->touchBegan(point);
    touch->touchEnded(point);
}

}  // namespace

// Each row holds the name, the fewest and most arguments, and whether all arguments are numbers.
// tap-item mixes a name with an index, so its flag is false and parse checks the index separately.
// A new verb needs a row here and a branch in run, or in tick as wait-idle has.
const std::vector<ScriptRunner::Verb>& ScriptRunner::verbs() {
    static const std::vector<Verb> table = {
        {"tap", 1, 1, false},  {"tap-item", 2, 2, false},   {"drag", 5, 5, true},
        {"swap", 4, 4, true},  {"down", 2, 2, true},        {"move", 2, 2, true},
        {"up", 2, 2, true},    {"background", 0, 0, false}, {"foreground", 0, 0, false},
        {"back", 0, 0, false}, {"wait-idle", 0, 0, false},  {"expect-event", 1, 2, false}};
    return table;
}

bool ScriptRunner::load(const std::string& path, std::string& error) {
    struct stat st;
    // The comma operator sets the message and still returns false from one statement.
    if (::stat(path.c_str(), &st) != 0) return error = "cannot read script " + path, false;
    if (!S_ISREG(st.st_mode)) return error = "script " + path + " is not a regular file", false;
    if (st.st_size > kMaxScriptBytes)
        return error = "script " + path + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes",
               false;
    std::string text;
    if (!engine::FileUtils::readWholeFile(path, text)) {
        error = "cannot read script " + path;
        return false;
    }
    return parse(text, error);
}

// Commands are appended as their lines pass, so when this returns false those before the bad line
// are already in commands_.
bool ScriptRunner::parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // The rest of the line goes wherever the '#' stands, so no argument can contain one.
        if (size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (w.empty()) continue;
        Command c;
        c.line = lineNo;
        size_t i = 0;
        if (w[0] == "at") {
            // The size test comes first so that w[1] exists. "at 120 tap Play" gives at = 120, i =
            // 2, the verb "tap" and the single argument "Play".
            if (w.size() < 3 || !wholeNumber(w[1], c.at) || c.at < 0 || c.at > kMaxRunFrames) {
                error = "script line " + std::to_string(lineNo) + ": 'at' needs a frame number from 0 to " +
                        std::to_string(kMaxRunFrames) + " and a command";
                return false;
            }
            i = 2;
        }
        c.verb = w[i];
        c.args.assign(w.begin() + static_cast<long>(i) + 1, w.end());
        const Verb* shape = nullptr;
        for (const Verb& v : verbs())
            if (c.verb == v.name) shape = &v;
        if (!shape) {
            error = "script line " + std::to_string(lineNo) + ": unknown command '" + c.verb + "'";
            return false;
        }
        if (c.args.size() < shape->minArgs || c.args.size() > shape->maxArgs) {
            error =
                "script line " + std::to_string(lineNo) + ": wrong number of arguments for '" + c.verb + "'";
            return false;
        }
        if (shape->numeric) {
            for (const std::string& a : c.args) {
                double d;
                long cell;
                const bool cells = c.verb == "swap";
                // Only the form of a cell number is checked here; run compares it with the board's
                // size, which is read when the swap is played. d is looked at only after number
                // has filled it.
                if (cells ? !wholeNumber(a, cell) : !number(a, d) || std::fabs(d) > kMaxCoordinate) {
                    error = "script line " + std::to_string(lineNo) + ": '" + a + "' is not " +
                            (cells ? "a cell number" : "a coordinate from -1e6 to 1e6");
                    return false;
                }
            }
        }
        long whole = 0;
        // The argument counts checked above make these indexes valid. A drag's fifth argument has
        // passed as a number already, but "30.5" is refused here because frames must be whole.
        if ((c.verb == "tap-item" && (!wholeNumber(c.args[1], whole) || whole < 0)) ||
            (c.verb == "drag" && (!wholeNumber(c.args[4], whole) || whole < 0 || whole > kWaitLimitFrames))) {
            error = "script line " + std::to_string(lineNo) + ": '" + c.args.back() + "' is not " +
                    (c.verb == "drag" ? "a frame count from 0 to " + std::to_string(kWaitLimitFrames)
                                      : std::string("an item index"));
            return false;
        }
        commands_.push_back(std::move(c));
    }
    return true;
}

ScriptRunner::Status ScriptRunner::tick(long frame, const Trace& trace) {
    // An unfinished drag holds back every later command; on the tick that ends it, the commands
    // after it may run in the same frame.
    if (drag_.active && !stepDrag(frame)) return Status::Running;
    while (next_ < commands_.size()) {
        // An application that has ended runs nothing more.
        if (engine::Director::getInstance()->isEnded()) return Status::Running;
        const Command& c = commands_[next_];
        // With base_ at 300, "at 60" is held until frame 360. A command whose frame has already
        // passed runs at once.
        if (c.at >= 0 && frame < base_ + c.at) return Status::Running;
        if (c.verb == "wait-idle") {
            if (!waiting_) {
                waiting_ = true;
                waitStart_ = frame;
                still_ = 0;
            }
            // Any movement sets the count back to 0, so the still frames must be consecutive. The
            // first look counts too: on a still board ticked once a frame, a wait begun at frame
            // 100 ends at 100 + kStillFrames - 1.
            still_ = boardIsStill() ? still_ + 1 : 0;
            if (still_ < kStillFrames) {
                if (frame - waitStart_ > kWaitLimitFrames) {
                    error_ = "script line " + std::to_string(c.line) +
                             ": wait-idle: the board was not still after 20 s";
                    return Status::Failed;
                }
                return Status::Running;
            }
            waiting_ = false;
            base_ = frame;
            ++next_;
            continue;
        }
        if (!run(c, trace)) return Status::Failed;
        // Moving on before the drag check matters: otherwise the tick after the drag's end would
        // start the same drag again.
        ++next_;
        if (drag_.active && !stepDrag(frame)) return Status::Running;
    }
    return Status::Done;
}

// A drag begins at the frame of its command and moves once a frame along its line; at its last frame the
// finger is at the end point and lifts. True once it has ended.
bool ScriptRunner::stepDrag(long frame) {
    auto* touch = engine::TouchDispatcher::getInstance();
    // run sets start to -1 to mark a drag whose finger is not down yet.
    if (drag_.start < 0) {
        drag_.start = frame;
        touch->touchBegan(drag_.from);
    }
    const long done = frame - drag_.start;
    // With 4 frames from x 0 to x 100, the finger goes down at 0, then moves to 25, 50, 75 and 100
    // on the next four ticks and lifts on the last. With 0 frames it goes down, moves to the end
    // and lifts in one call, and the fixed t of 1 avoids dividing by zero.
    if (done > 0 || drag_.frames == 0) {
        const float t =
            drag_.frames == 0 ? 1.0f : static_cast<float>(done) / static_cast<float>(drag_.frames);
        touch->touchMoved(drag_.from + (drag_.to - drag_.from) * t);
    }
    if (done < drag_.frames) return false;
    touch->touchEnded(drag_.to);
    drag_.active = false;
    return true;
}

bool ScriptRunner::run(const Command& c, const Trace& trace) {
    auto* touch = engine::TouchDispatcher::getInstance();
    // The result of strtod goes unchecked because parse has already accepted these words as
    // numbers.
    auto arg = [&](size_t i) { return std::strtod(c.args[i].c_str(), nullptr); };
    if (c.verb == "tap") {
        engine::ui::Widget* widget =
            findTapTarget(engine::Director::getInstance()->getRunningScene(), c.args[0]);
        if (!widget) {
            error_ =
                "script line " + std::to_string(c.line) + ": no visible widget named '" + c.args[0] + "'";
            return false;
        }
        tapAt(widget->getWorldCenter());
    } else if (c.verb == "tap-item") {
        auto* list = dynamic_cast<engine::ui::ListView*>(
            findTapTarget(engine::Director::getInstance()->getRunningScene(), c.args[0]));
        if (!list) {
            error_ =
                "script line " + std::to_string(c.line) + ": no visible list view named '" + c.args[0] + "'";
            return false;
        }
        const size_t index = std::strtoul(c.args[1].c_str(), nullptr, 10);
        if (index >= list->getItemCount()) {
            error_ = "script line " + std::to_string(c.line) + ": list view '" + c.args[0] + "' has " +
                     std::to_string(list->getItemCount()) + " items, no item " + c.args[1];
            return false;
        }
        // The item is brought into view first, because the tap goes to wherever its centre is at
        // that moment.
        list->scrollToItem(index);
        tapAt(list->getItem(index)->getWorldCenter());
    } else if (c.verb == "drag") {
        drag_.active = true;
        drag_.from = engine::Vec2(static_cast<float>(arg(0)), static_cast<float>(arg(1)));
        drag_.to = engine::Vec2(static_cast<float>(arg(2)), static_cast<float>(arg(3)));
        drag_.frames = std::strtol(c.args[4].c_str(), nullptr, 10);
        drag_.start = -1;
    } else if (c.verb == "swap") {
        auto* db = DBSystem::getInstance();
        // Takes the arguments as two row and column pairs, counted from 0, so a board of 8 rows
        // accepts 0 to 7. Both cells are checked before any touch is sent, so a bad second cell
        // cannot leave a finger down.
        for (size_t i = 0; i < 4; i += 2) {
            const double r = arg(i), col = arg(i + 1);
            if (r < 0 || r >= db->rows || col < 0 || col >= db->cols) {
                error_ = "script line " + std::to_string(c.line) + ": swap: cell (" + c.args[i] + ", " +
                         c.args[i + 1] + ") is off the board of " + std::to_string(db->rows) + " x " +
                         std::to_string(db->cols);
                return false;
            }
        }
        const engine::Vec2 from = db->getPosByRowCol(static_cast<int>(arg(0)), static_cast<int>(arg(1)));
        const engine::Vec2 to = db->getPosByRowCol(static_cast<int>(arg(2)), static_cast<int>(arg(3)));
        touch->touchBegan(from);
        touch->touchMoved(to);
        touch->touchEnded(to);
    } else if (c.verb == "down") {
        // down, move and up send one touch event each, so a script can hold the finger over many
        // frames by spacing them with "at".
        touch->touchBegan(engine::Vec2(static_cast<float>(arg(0)), static_cast<float>(arg(1))));
    } else if (c.verb == "move") {
        touch->touchMoved(engine::Vec2(static_cast<float>(arg(0)), static_cast<float>(arg(1))));
    } else if (c.verb == "up") {
        touch->touchEnded(engine::Vec2(static_cast<float>(arg(0)), static_cast<float>(arg(1))));
    } else if (c.verb == "background") {
        // Without an application object the command does nothing and still counts as done.
        if (auto* app = engine::Application::getInstance()) app->enterBackground();
    } else if (c.verb == "foreground") {
        if (auto* app = engine::Application::getInstance()) app->enterForeground();
    } else if (c.verb == "back") {
        if (auto* app = engine::Application::getInstance()) app->backPressed();
    } else if (c.verb == "expect-event") {
        // A null payload means the script gave only the event's name. The trace is asked once,
        // with no waiting, so the script must place this command after the event is due.
        const std::string* payload = c.args.size() > 1 ? &c.args[1] : nullptr;
        if (!trace.hasEvent(c.args[0], payload)) {
            error_ = "script line " + std::to_string(c.line) + ": expected event '" + c.args[0] + "'" +
                     (payload ? " with payload " + *payload : "") + " has not been posted";
            return false;
        }
    }
    return true;
}
