/*
 * Turns a JSON scene file into plain descriptions, and those into live nodes. Both SceneReader
 * creators and validateSceneFile go through load, which finds the path, reads the text, runs a
 * Parser over it and keeps the outcome in a cache shared by all callers. Parsing creates no nodes:
 * it fills a SceneData with a NodeDesc tree, the timeline and a list of faults in words, and build
 * later walks that tree to make a fresh set of nodes per call. Problems in a file are collected
 * rather than thrown, so one bad value costs only its node, track or field.
 */
#include "engine/scenefile/SceneReader.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/services/FileUtils.h"
#include "engine/services/JsonUtil.h"
#include "engine/ui/UI.h"

namespace engine::ui {

namespace {

using Value = rapidjson::Value;

// Deeper nodes are left out: no screen needs more, and it keeps building off a deep stack.
constexpr int kMaxDepth = 64;
// Frames beyond this are taken for a fault (about five hours at 60 frames per second).
constexpr int kMaxFrame = 1000000;
// A file of more nodes is refused whole (the size cap of the file itself is FileUtils'): the shipped
// game's largest screen has 38, and a list of thousands of items costs seconds to build.
constexpr int kMaxNodes = 10000;

enum class Kind { Node, Layout, Button, CheckBox, Text, TextBMFont, ImageView, Sprite, LoadingBar, ListView };

// The strings are the "type" values of the file format and are matched exactly, case included. A
// new kind needs a row here as well as a case in build.
const std::pair<const char*, Kind> kKinds[] = {
    {"Node", Kind::Node},           {"Layout", Kind::Layout}, {"Button", Kind::Button},
    {"CheckBox", Kind::CheckBox},   {"Text", Kind::Text},     {"TextBMFont", Kind::TextBMFont},
    {"ImageView", Kind::ImageView}, {"Sprite", Kind::Sprite}, {"LoadingBar", Kind::LoadingBar},
    {"ListView", Kind::ListView},
};

// One node as the file describes it, with the defaults for whatever the file leaves out. It holds
// no engine object, so one description can serve any number of builds.
struct NodeDesc {
    Kind kind = Kind::Node;
    std::string name;
    int tag = -1;
    int z = 0;
    // These tell a value the file gave from a default. Without hasPos, for example, build could
    // not tell a position of 0,0 from none, and would override what the node's class sets up
    // itself.
    bool hasPos = false, hasSize = false, hasAnchor = false, hasRect = false, hasColor = false,
         hasText = false;
    Vec2 pos, anchor;
    Size size;
    Rect rect;
    Color color;
    float scaleX = 1, scaleY = 1, rotation = 0;
    int opacity = 255;
    bool visible = true;
    bool enabled = true;
    int touchEnabled = -1;  // -1: the kind's default
    std::string image, pressed, disabled, cross, font, text;
    int clip = -1;  // -1: the kind's default
    bool selected = false;
    float margin = 0, percent = 0, fontSize = 20;
    std::vector<NodeDesc> children;
};

// The outcome of one file, good or bad. While hasRoot is false the root must not be built, even if
// parts of it were filled in.
struct SceneData {
    bool found = false;
    bool hasRoot = false;
    NodeDesc root;
    // Made up front, so that a missing or refused file still has an empty timeline to hand to
    // createTimeline.
    std::shared_ptr<TimelineData> timeline = std::make_shared<TimelineData>();
    std::vector<std::string> faults;
};

// Fills one SceneData from one text. The node count runs on for the life of the object, so each
// file needs a new Parser.
class Parser {
public:
    explicit Parser(SceneData& out) : out_(out) {}

    // The root and the timeline are read independently: a file without a usable root still gets
    // its timeline. Only text that is not a JSON object, or too many nodes, ends the work early.
    void parse(const std::string& text) {
        rapidjson::Document doc;
        std::string error;
        if (!parseJson(text, doc, &error)) return fault("not JSON (" + error + ")");
        if (!doc.IsObject()) return fault("not a JSON object");
        Size sceneSize;
        bool hasSceneSize = readSize(doc, "size", sceneSize, "scene");
        const Value* root = jsonMember(doc, "root");
        if (!root || !root->IsObject()) {
            fault("no root node");
        } else if (parseNode(*root, out_.root, "root", 0)) {
            if (nodes_ > kMaxNodes) {
                // Faults met on the way to the cap are dropped, so that the cap is the one
                // reported. Returning before hasRoot is set keeps the half-read tree from being
                // built, and the timeline is not read either.
                out_.faults.clear();
                return fault("more than " + std::to_string(kMaxNodes) + " nodes (the cap of a scene file)");
            }
            out_.hasRoot = true;
            // The scene's own size is only a fallback: a root that states a size keeps it.
            if (!out_.root.hasSize && hasSceneSize) {
                out_.root.size = sceneSize;
                out_.root.hasSize = true;
            }
        }
        if (const Value* tl = jsonMember(doc, "timeline")) {
            if (tl->IsObject())
                parseTimeline(*tl);
            else
                fault("timeline is not an object");
        }
    }

private:
    void fault(const std::string& what) { out_.faults.push_back(what); }

    // Wants exactly n finite numbers, each within 1e7 either way. On failure some of out may
    // already be written or none at all, so callers pass a local array and use it only after true.
    bool readNumbers(const Value& v, float* out, unsigned n) {
        if (!v.IsArray() || v.Size() != n) return false;
        for (unsigned i = 0; i < n; ++i) {
            if (!v[i].IsNumber()) return false;
            double d = v[i].GetDouble();
            if (!std::isfinite(d) || std::fabs(d) > 1e7) return false;
            out[i] = static_cast<float>(d);
        }
        return true;
    }

    // False means absent or malformed, and only the second adds a fault. A caller that must tell
    // the two apart has to look for the member itself, as readSize does.
    bool readVec2(const Value& node, const char* key, Vec2& out, const std::string& where) {
        const Value* v = jsonMember(node, key);
        if (!v) return false;
        float xy[2];
        if (!readNumbers(*v, xy, 2)) {
            fault(where + ": \"" + key + "\" is not two numbers");
            return false;
        }
        out = Vec2(xy[0], xy[1]);
        return true;
    }

    // False without a fault when absent; a fault (and the node left out) when negative.
    bool readSize(const Value& node, const char* key, Size& out, const std::string& where,
                  bool* bad = nullptr) {
        Vec2 v;
        const Value* m = jsonMember(node, key);
        if (!m) return false;
        // The member is known to be there, so false can only mean a malformed value. The scene's
        // size is read without bad, which makes a malformed one a fault and nothing more.
        if (!readVec2(node, key, v, where)) {
            if (bad) *bad = true;
            return false;
        }
        if (v.x < 0 || v.y < 0) {
            fault(where + ": negative size");
            if (bad) *bad = true;
            return false;
        }
        out = Size(v.x, v.y);
        return true;
    }

    // This and the three readers below share one rule: an absent member leaves out as it was, and
    // one of the wrong type does too but adds a fault. The defaults in NodeDesc survive that way.
    void readString(const Value& node, const char* key, std::string& out, const std::string& where) {
        const Value* v = jsonMember(node, key);
        if (!v) return;
        if (!v->IsString()) return fault(where + ": \"" + key + "\" is not a string");
        out = v->GetString();
    }

    void readBool(const Value& node, const char* key, bool& out, const std::string& where) {
        const Value* v = jsonMember(node, key);
        if (!v) return;
        if (!v->IsBool()) return fault(where + ": \"" + key + "\" is not true or false");
        out = v->GetBool();
    }

    void readFloat(const Value& node, const char* key, float& out, const std::string& where) {
        const Value* v = jsonMember(node, key);
        if (!v) return;
        float f;
        // Tested after the narrowing to float: 1e300 is finite as a double but not as a float.
        if (!v->IsNumber() || !std::isfinite(f = static_cast<float>(v->GetDouble())))
            return fault(where + ": \"" + key + "\" is not a number");
        out = f;
    }

    void readInt(const Value& node, const char* key, int& out, const std::string& where) {
        const Value* v = jsonMember(node, key);
        if (!v) return;
        // RapidJSON counts only numbers written without a fraction or exponent as ints, so 5 is
        // taken and 5.0 is a fault.
        if (!v->IsInt()) return fault(where + ": \"" + key + "\" is not a whole number");
        out = v->GetInt();
    }

    // Fills d from v and calls itself for the children. False means the node must be dropped with
    // its subtree, which happens for a missing or unknown type, a bad size or the node cap. Other
    // bad values only add a fault.
    bool parseNode(const Value& v, NodeDesc& d, const std::string& parentWhere, int depth) {
        // Past the cap the rest is only counted, not read: the whole file is refused.
        if (++nodes_ > kMaxNodes) return false;
        std::string type;
        // Read before the type, so that a fault about the type can already name the node.
        jsonString(v, "name", d.name);
        // Builds the trail shown in faults. A child "ok" of a root named "main" is reported as:
        // root "main" > "ok".
        const std::string where = parentWhere + (d.name.empty() ? "" : " \"" + d.name + "\"");
        if (!jsonString(v, "type", type)) {
            fault(where + ": no node type");
            return false;
        }
        bool known = false;
        for (const auto& k : kKinds)
            if (type == k.first) d.kind = k.second, known = true;
        if (!known) {
            fault(where + ": unknown node type \"" + type + "\"");
            return false;
        }
        bool bad = false;
        d.hasSize = readSize(v, "size", d.size, where, &bad);
        if (bad) return false;
        d.hasPos = readVec2(v, "pos", d.pos, where);
        d.hasAnchor = readVec2(v, "anchor", d.anchor, where);
        // One number scales both axes, so 2 gives 2 and 2, while [1, 0.5] sets them apart.
        if (const Value* s = jsonMember(v, "scale")) {
            float xy[2];
            if (s->IsNumber() && std::isfinite(s->GetDouble()))
                d.scaleX = d.scaleY = static_cast<float>(s->GetDouble());
            else if (readNumbers(*s, xy, 2))
                d.scaleX = xy[0], d.scaleY = xy[1];
            else
                fault(where + ": \"scale\" is not a number or two numbers");
        }
        readFloat(v, "rotation", d.rotation, where);
        readInt(v, "opacity", d.opacity, where);
        // Clamped here because build casts the value to uint8_t, where 300 would wrap to 44
        // instead of staying opaque.
        d.opacity = d.opacity < 0 ? 0 : d.opacity > 255 ? 255 : d.opacity;
        readBool(v, "visible", d.visible, where);
        readInt(v, "z", d.z, where);
        readInt(v, "tag", d.tag, where);
        readBool(v, "enabled", d.enabled, where);
        if (jsonMember(v, "touchEnabled")) {
            bool on = false;
            readBool(v, "touchEnabled", on, where);
            d.touchEnabled = on ? 1 : 0;
        }
        readString(v, "image", d.image, where);
        readString(v, "pressed", d.pressed, where);
        readString(v, "disabled", d.disabled, where);
        readString(v, "cross", d.cross, where);
        readString(v, "font", d.font, where);
        d.hasText = jsonMember(v, "text") != nullptr;
        readString(v, "text", d.text, where);
        if (jsonMember(v, "clip")) {
            bool on = d.kind == Kind::ListView;  // a value that is not true or false keeps the default
            readBool(v, "clip", on, where);
            d.clip = on ? 1 : 0;
        }
        readBool(v, "selected", d.selected, where);
        readFloat(v, "margin", d.margin, where);
        readFloat(v, "percent", d.percent, where);
        readFloat(v, "fontSize", d.fontSize, where);
        if (const Value* c = jsonMember(v, "bgColor")) {
            if (c->IsArray() && (c->Size() == 3 || c->Size() == 4)) {
                // Alpha starts at 255, so a color of three channels is opaque. The color is taken
                // only if all its channels are valid, never in part.
                uint8_t rgba[4] = {255, 255, 255, 255};
                bool ok = true;
                for (unsigned i = 0; i < c->Size(); ++i) {
                    if (!(*c)[i].IsInt() || (*c)[i].GetInt() < 0 || (*c)[i].GetInt() > 255)
                        ok = false;
                    else
                        rgba[i] = static_cast<uint8_t>((*c)[i].GetInt());
                }
                if (ok)
                    d.color = Color(rgba[0], rgba[1], rgba[2], rgba[3]), d.hasColor = true;
                else
                    fault(where + ": \"bgColor\" is not 0 to 255 per channel");
            } else {
                fault(where + ": \"bgColor\" is not [r,g,b] or [r,g,b,a]");
            }
        }
        if (const Value* r = jsonMember(v, "rect")) {
            float xywh[4];
            // The order of the tests matters: xywh holds no defined values unless readNumbers
            // succeeded.
            if (readNumbers(*r, xywh, 4) && xywh[2] >= 0 && xywh[3] >= 0)
                d.rect = Rect(xywh[0], xywh[1], xywh[2], xywh[3]), d.hasRect = true;
            else
                fault(where + ": \"rect\" is not [x,y,w,h] with a size of 0 or more");
        }
        if (const Value* children = jsonMember(v, "children")) {
            if (!children->IsArray()) {
                fault(where + ": \"children\" is not a list");
            } else if (depth + 1 >= kMaxDepth) {
                fault(where + ": nodes nested too deep");
            } else {
                for (const Value& c : children->GetArray()) {
                    if (!c.IsObject()) {
                        fault(where + ": a child is not an object");
                        continue;
                    }
                    NodeDesc child;
                    // The child is parsed into a local and moved in only on success, so a refused
                    // one leaves no trace but its fault, and its siblings are still read.
                    if (parseNode(c, child, where + " >", depth + 1)) d.children.push_back(std::move(child));
                }
            }
        }
        return true;
    }

    // The length of the timeline is the largest of the stated duration, the animation ends and the
    // last keys. A duration of 60 with an animation ending at 90 and a last key at 75 gives 90.
    void parseTimeline(const Value& tl) {
        TimelineData& t = *out_.timeline;
        if (const Value* fps = jsonMember(tl, "fps")) {
            if (fps->IsNumber() && fps->GetDouble() > 0 && fps->GetDouble() <= 1000)
                t.fps = static_cast<float>(fps->GetDouble());
            else
                fault("timeline: \"fps\" is not a number from above 0 to 1000");
        }
        int duration = 0;
        if (const Value* dur = jsonMember(tl, "duration")) {
            if (dur->IsInt() && dur->GetInt() >= 0 && dur->GetInt() <= kMaxFrame)
                duration = dur->GetInt();
            else
                fault("timeline: \"duration\" is not a frame number");
        }
        if (const Value* anims = jsonMember(tl, "animations")) {
            if (!anims->IsArray()) fault("timeline: \"animations\" is not a list");
            // An empty list to loop over when the member is not a list. It has to be a named
            // object: both arms of the choice below are then references, and RapidJSON values
            // cannot be copied.
            static const Value kNone(rapidjson::kArrayType);
            for (const Value& a : (anims->IsArray() ? *anims : kNone).GetArray()) {
                TimelineData::Animation anim;
                if (!a.IsObject() || !jsonString(a, "name", anim.name) || !jsonInt(a, "start", anim.start) ||
                    !jsonInt(a, "end", anim.end)) {
                    fault("timeline: an animation without name, start and end");
                    continue;
                }
                // An animation of a single frame, with start equal to end, is allowed.
                if (anim.start < 0 || anim.end < anim.start || anim.end > kMaxFrame) {
                    fault("timeline: animation \"" + anim.name + "\" has a bad frame range");
                    continue;
                }
                // Reached only by animations that passed the checks, so a refused one cannot
                // stretch the timeline.
                duration = std::max(duration, anim.end);
                t.animations.push_back(anim);
            }
        }
        if (const Value* tracks = jsonMember(tl, "tracks")) {
            if (!tracks->IsArray()) fault("timeline: \"tracks\" is not a list");
            static const Value kNone(rapidjson::kArrayType);
            for (const Value& tr : (tracks->IsArray() ? *tracks : kNone).GetArray()) {
                TimelineData::Track track;
                if (parseTrack(tr, track)) {
                    // back() is valid because parseTrack returns true only with at least one key,
                    // and it is the latest frame because keys must ascend.
                    duration = std::max(duration, track.keys.back().frame);
                    t.tracks.push_back(std::move(track));
                }
            }
        }
        t.duration = duration;
    }

    // Reads one track whole or not at all: a single bad key returns false and the caller drops the
    // track, rather than play a motion with a gap in it.
    bool parseTrack(const Value& tr, TimelineData::Track& track) {
        std::string property;
        if (!tr.IsObject() || !jsonString(tr, "node", track.node) || !jsonString(tr, "property", property)) {
            fault("timeline: a track without node and property");
            return false;
        }
        const std::string where = "timeline: track \"" + track.node + "\" " + property;
        using P = TimelineData::Property;
        // How many numbers a key of this property carries, checked against each key below.
        unsigned values;
        if (property == "position")
            track.property = P::Position, values = 2;
        else if (property == "scale")
            track.property = P::Scale, values = 2;
        else if (property == "rotation")
            track.property = P::Rotation, values = 1;
        else if (property == "opacity")
            track.property = P::Opacity, values = 1;
        else if (property == "visible")
            track.property = P::Visible, values = 1;
        else {
            fault(where + ": unknown property");
            return false;
        }
        const Value* keys = jsonMember(tr, "keys");
        if (!keys || !keys->IsArray() || keys->Empty()) {
            fault(where + ": no keys");
            return false;
        }
        // A key is a list of the frame, the values and, if wanted, an easing name. For a position,
        // [30, 1.5, 2, "out"] has n = 3 after the frame; k[3] is a string, so it sets the easing
        // and n drops to 2, the count a position needs.
        for (const Value& k : keys->GetArray()) {
            TimelineData::Key key;
            if (!k.IsArray() || k.Empty() || !k[0].IsInt() || k[0].GetInt() < 0 ||
                k[0].GetInt() > kMaxFrame) {
                fault(where + ": a key without a frame number");
                return false;
            }
            key.frame = k[0].GetInt();
            // Counts what follows the frame, which also makes k[n] the last element. With n at 0
            // that would be the frame itself, hence the test below.
            unsigned n = k.Size() - 1;
            if (n > 0 && k[n].IsString()) {
                std::string e = k[n].GetString();
                using E = TimelineData::Easing;
                if (e == "linear")
                    key.easing = E::Linear;
                else if (e == "in")
                    key.easing = E::In;
                else if (e == "out")
                    key.easing = E::Out;
                else if (e == "inOut")
                    key.easing = E::InOut;
                else {
                    fault(where + ": unknown easing \"" + e + "\"");
                    return false;
                }
                --n;
            }
            bool ok = true;
            // Two short forms come before the general case: true or false for visible, and one
            // number for both axes of a scale. The scale form must be caught here, as its n of 1
            // would fail the count of 2.
            if (track.property == P::Visible && n == 1 && k[1].IsBool()) {
                key.v[0] = k[1].GetBool() ? 1.0f : 0.0f;
            } else if (track.property == P::Scale && n == 1 && k[1].IsNumber()) {
                key.v[0] = key.v[1] = static_cast<float>(k[1].GetDouble());
            } else if (n == values) {
                for (unsigned i = 0; i < n; ++i) {
                    if (!k[i + 1].IsNumber() || !std::isfinite(k[i + 1].GetDouble()))
                        ok = false;
                    else
                        key.v[i] = static_cast<float>(k[i + 1].GetDouble());
                }
            } else {
                ok = false;
            }
            // The values are tested once more as floats, since a large double can pass the first
            // test and become infinite when narrowed.
            if (!ok || !std::isfinite(key.v[0]) || !std::isfinite(key.v[1])) {
                fault(where + ": key at frame " + std::to_string(key.frame) + " has wrong values");
                return false;
            }
            // Frames must strictly ascend, so a repeated frame is refused too: 0, 10, 10 fails at
            // the second 10.
            if (!track.keys.empty() && key.frame <= track.keys.back().frame) {
                fault(where + ": keys out of order at frame " + std::to_string(key.frame));
                return false;
            }
            track.keys.push_back(key);
        }
        return true;
    }

    SceneData& out_;
    // Nodes met so far at all depths, refused ones included.
    int nodes_ = 0;
};

// Parsed files by full path. The data is const because every later caller of the same file gets
// the same object.
std::map<std::string, std::shared_ptr<const SceneData>>& cache() {
    static std::map<std::string, std::shared_ptr<const SceneData>> c;
    return c;
}

// Finds, reads and parses a file once, and returns the kept result from then on, even if the file
// changes, until the cache is purged. Never returns null.
std::shared_ptr<const SceneData> load(const std::string& file) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    // A missing file is kept under its asked-for name with a "?" in front, so its fault is logged
    // once and not at each request. Should the file turn up later, it resolves to a path, which is
    // another key, and is read normally.
    const std::string key = path.empty() ? "?" + file : path;
    auto it = cache().find(key);
    if (it != cache().end()) return it->second;
    auto data = std::make_shared<SceneData>();
    if (path.empty()) {
        data->faults.push_back("not found");
    } else {
        data->found = true;
        std::string text, refused;
        if (FileUtils::readWholeFile(path, text, FileKind::Scene, &refused))
            Parser(*data).parse(text);
        else
            data->faults.push_back(refused.empty() ? "cannot be read" : refused);
    }
    if (!data->faults.empty()) {
        const size_t more = data->faults.size() - 1;
        // Only the first fault is spelled out: three faults print the first and "(and 2 more)".
        // The temporary string lives until the call ends, so its c_str() is valid for the log.
        log("scene: %s: %s%s", file.c_str(), data->faults.front().c_str(),
            more ? (" (and " + std::to_string(more) + " more)").c_str() : "");
    }
    cache()[key] = data;
    return data;
}

// Makes the node of one description, then its children by recursion. Each case sets node, and the
// widget kinds also set widget, which later decides whether enabled and touch settings apply.
Node* build(const NodeDesc& d) {
    Node* node = nullptr;
    Widget* widget = nullptr;
    switch (d.kind) {
        case Kind::Node:
            node = Node::create();
            break;
        case Kind::Sprite: {
            Sprite* s = d.image.empty() ? Sprite::create() : Sprite::create(d.image);
            // A rect selects part of a texture, so it is skipped when the sprite has none, as with
            // a sprite without an image.
            if (d.hasRect && s->getTexture()) s->setTextureRect(d.rect);
            node = s;
            break;
        }
        case Kind::Layout: {
            Layout* l = Layout::create();
            // Clipping is off for a Layout unless the file asks for it: -1 and 0 both give false.
            // A ListView below keeps its own default at -1.
            l->setClippingEnabled(d.clip == 1);
            node = widget = l;
            break;
        }
        case Kind::ListView: {
            ListView* l = ListView::create();
            l->setItemsMargin(d.margin);
            if (d.clip != -1) l->setClippingEnabled(d.clip == 1);
            node = widget = l;
            break;
        }
        case Kind::Button:
            node = widget = Button::create(d.image, d.pressed, d.disabled);
            break;
        case Kind::CheckBox: {
            CheckBox* c = CheckBox::create(d.image, d.cross);
            c->setSelected(d.selected);
            node = widget = c;
            break;
        }
        case Kind::Text: {
            Text* t = Text::create(d.text);
            t->setFontSize(d.fontSize);
            node = widget = t;
            break;
        }
        case Kind::TextBMFont:
            node = widget = TextBMFont::create(d.text, d.font);
            break;
        case Kind::ImageView: {
            ImageView* v = ImageView::create(d.image);
            if (d.hasRect && v->getTexture()) v->setTextureRect(d.rect);
            node = widget = v;
            break;
        }
        case Kind::LoadingBar: {
            LoadingBar* b = LoadingBar::create(d.image, d.percent);
            node = widget = b;
            break;
        }
    }
    // Asks for the class rather than the kind, so anything derived from Layout gets a background
    // as well. For these, image means the background image.
    if (auto* panel = dynamic_cast<Layout*>(node)) {
        if (d.hasColor) {
            panel->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
            panel->setBackGroundColor(d.color);
        }
        if (!d.image.empty()) panel->setBackGroundImage(d.image);
    }
    // Texts take their size from the text.
    if (d.hasSize && d.kind != Kind::Text && d.kind != Kind::TextBMFont) node->setContentSize(d.size);
    if (d.hasAnchor) node->setAnchorPoint(d.anchor);
    if (d.hasPos) node->setPosition(d.pos);
    node->setScale(d.scaleX, d.scaleY);
    node->setRotation(d.rotation);
    node->setOpacity(static_cast<uint8_t>(d.opacity));
    node->setVisible(d.visible);
    node->setName(d.name);
    node->setTag(d.tag);
    node->setLocalZOrder(d.z);
    if (widget) {
        widget->setEnabled(d.enabled);
        // At -1 the file said nothing, and the widget keeps the touch setting it was created with.
        if (d.touchEnabled >= 0) widget->setTouchEnabled(d.touchEnabled == 1);
    }
    auto* list = dynamic_cast<ListView*>(node);
    std::vector<Widget*> items;
    for (const NodeDesc& c : d.children) {
        Node* child = build(c);
        auto* item = dynamic_cast<Widget*>(child);
        // Widgets in a list become its items and are handed over in one call after the loop, in
        // file order. Children of a list that are not widgets are attached like those of any other
        // node.
        if (list && item)
            items.push_back(item);
        else
            node->addChild(child, c.z);
    }
    if (list) list->pushBackCustomItems(items);
    return node;
}

// Gathers the names of the whole tree, root included, for checking the timeline's targets. Names
// used twice count once.
void collectNames(const NodeDesc& d, std::set<std::string>& names) {
    names.insert(d.name);
    for (const NodeDesc& c : d.children) collectNames(c, names);
}

// Adds a fault for each named file that the search paths do not lead to, parents before children.
// An empty name means the file gave none and is passed over.
void checkFiles(const NodeDesc& d, std::vector<std::string>& faults) {
    auto need = [&](const std::string& file, const char* what) {
        if (!file.empty() && !FileUtils::getInstance()->isFileExist(file))
            faults.push_back(std::string(what) + " \"" + file + "\" not found (node \"" + d.name + "\")");
    };
    need(d.image, "image");
    need(d.pressed, "image");
    need(d.disabled, "image");
    need(d.cross, "image");
    need(d.font, "font");
    for (const NodeDesc& c : d.children) checkFiles(c, faults);
}

}  // namespace

// Builds a new tree on each call, so callers do not share nodes. The local pointer keeps the
// description alive during the build, whatever happens to the cache.
Node* SceneReader::createNode(const std::string& file) {
    std::shared_ptr<const SceneData> data = load(file);
    return data->hasRoot ? build(data->root) : Node::create();
}

ActionTimeline* SceneReader::createTimeline(const std::string& file) {
    return ActionTimeline::create(load(file)->timeline, file);
}

void SceneReader::purgeCache() {
    cache().clear();
}

// Joins the parser's faults with checks that need the disk or the whole tree. It goes through the
// cache, so an edited file needs purgeCache before it is checked again.
bool validateSceneFile(const std::string& file, std::vector<std::string>& faults) {
    std::shared_ptr<const SceneData> data = load(file);
    // The caller's list may already hold faults of other files, so the result depends on whether
    // it grew, not on whether it is empty.
    const size_t before = faults.size();
    for (const std::string& f : data->faults) faults.push_back(file + ": " + f);
    if (data->hasRoot) {
        std::vector<std::string> mine;
        checkFiles(data->root, mine);
        std::set<std::string> names;
        collectNames(data->root, names);
        // Tracks find their nodes by name, so a name absent from the tree would leave a track with
        // nothing to move. Nodes dropped in parsing are absent as well.
        for (const TimelineData::Track& t : data->timeline->tracks)
            if (!names.count(t.node)) mine.push_back("timeline names no node \"" + t.node + "\"");
        for (const std::string& f : mine) faults.push_back(file + ": " + f);
    }
    return faults.size() == before;
}

}  // namespace engine::ui
