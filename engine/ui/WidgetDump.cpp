/*
 * Writes the state of a widget tree as one JSON object, with a member for each named widget it
 * reaches. dumpWidgets starts the walk, collect flattens the nesting into that object, and
 * dumpWidget describes a single widget by testing its type. List views differ: their items are
 * nested under them, and the walk stops there. New values and copied strings come from the
 * caller's allocator, which must live as long as the result.
 */
#include "engine/ui/WidgetDump.h"

#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/UI.h"

namespace engine::ui {

namespace {
using Allocator = rapidjson::Document::AllocatorType;

void addString(rapidjson::Value& out, const char* key, const std::string& text, Allocator& a) {
    // The key is stored by reference and must outlive the result, as a literal does; the text is
    // copied.
    out.AddMember(rapidjson::StringRef(key),
                  rapidjson::Value(text.c_str(), static_cast<unsigned>(text.size()), a), a);
}

// Children of list items that are not widgets still show what they hold.
bool dumpPlainNode(const Node& node, rapidjson::Value& out, Allocator& a) {
    if (auto* label = dynamic_cast<const Label*>(&node)) {
        out.SetObject();
        out.AddMember("visible", node.isVisibleInTree(), a);
        addString(out, "text", label->getString(), a);
        return true;
    }
    if (dynamic_cast<const Sprite*>(&node)) {
        out.SetObject();
        out.AddMember("visible", node.isVisibleInTree(), a);
        out.AddMember("scale", node.getScale(), a);
        return true;
    }
    return false;
}
}  // namespace

rapidjson::Value dumpWidget(const Widget& w, Allocator& a) {
    rapidjson::Value out(rapidjson::kObjectType);
    out.AddMember("visible", w.isVisibleInTree(), a);
    if (auto* t = dynamic_cast<const Text*>(&w)) addString(out, "text", t->getString(), a);
    if (auto* t = dynamic_cast<const TextBMFont*>(&w)) addString(out, "text", t->getString(), a);
    if (auto* b = dynamic_cast<const Button*>(&w)) {
        out.AddMember("enabled", b->isEnabled(), a);
        addString(out, "image", b->getShownFile(), a);
    }
    if (auto* c = dynamic_cast<const CheckBox*>(&w)) {
        out.AddMember("enabled", c->isEnabled(), a);
        out.AddMember("selected", c->isSelected(), a);
    }
    if (auto* bar = dynamic_cast<const LoadingBar*>(&w)) {
        out.AddMember("percent", bar->getPercent(), a);
        addString(out, "image", bar->getImageFile(), a);
    }
    if (auto* v = dynamic_cast<const ImageView*>(&w)) addString(out, "image", v->getImageFile(), a);
    auto* list = dynamic_cast<const ListView*>(&w);
    // A list view is a Layout too, so it can have an image as well as its items.
    if (auto* panel = dynamic_cast<const Layout*>(&w); panel && !panel->getBackGroundImageFile().empty())
        addString(out, "image", panel->getBackGroundImageFile(), a);
    out.AddMember("scale", w.getScale(), a);
    if (list) {
        rapidjson::Value items(rapidjson::kArrayType);
        for (const Widget* item : list->getItems()) {
            rapidjson::Value children(rapidjson::kArrayType);
            for (const Node* child : item->getChildren()) {
                if (auto* cw = dynamic_cast<const Widget*>(child)) {
                    // Goes in by position, without its name. Its own children are not written
                    // unless it is a list view.
                    children.PushBack(dumpWidget(*cw, a), a);
                } else {
                    rapidjson::Value plain;
                    // Nodes of other kinds are left out, so places in this array can differ from
                    // those in the child list.
                    if (dumpPlainNode(*child, plain, a)) children.PushBack(plain, a);
                }
            }
            // An item is written as the array of its children, without its own state; a childless
            // one gives an empty array, which keeps the indices equal to the list's.
            items.PushBack(children, a);
        }
        out.AddMember("items", items, a);
        // How far the list is scrolled down from its top, in points.
        out.AddMember("scroll", list->getScrollOffset(), a);
    }
    return out;
}

namespace {
void collect(const Node* node, rapidjson::Value& widgets, Allocator& a,
             const std::function<bool(const Node*)>& skip) {
    for (const Node* child : node->getChildren()) {
        // Leaves out the whole subtree; an empty function skips nothing.
        if (skip && skip(child)) continue;
        auto* w = dynamic_cast<const Widget*>(child);
        // The first widget met keeps the name, a parent before its descendants; AddMember itself
        // would accept a duplicate key.
        if (w && !w->getName().empty() && !widgets.HasMember(w->getName().c_str())) {
            const std::string& name = w->getName();
            widgets.AddMember(rapidjson::Value(name.c_str(), static_cast<unsigned>(name.size()), a),
                              dumpWidget(*w, a), a);
        }
        if (dynamic_cast<const ListView*>(child)) continue;  // its items are dumped under it
        collect(child, widgets, a, skip);
    }
}
}  // namespace

void dumpWidgets(const Node* root, rapidjson::Value& widgets, Allocator& a,
                 const std::function<bool(const Node*)>& skip) {
    // An object passed in keeps its members, so several roots can be gathered into one; any other
    // value is replaced.
    if (!widgets.IsObject()) widgets.SetObject();
    if (root) collect(root, widgets, a, skip);
}

}  // namespace engine::ui
