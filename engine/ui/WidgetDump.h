#pragma once

#include <rapidjson/document.h>

#include <functional>

namespace engine {
class Node;
}

namespace engine::ui {

class Widget;

// A widget's state as the headless runner's dump writes it: "visible" (itself and every ancestor), then
// what its kind has: "text" (Text, TextBMFont), "enabled" (Button, CheckBox), "selected" (CheckBox),
// "percent" (LoadingBar), "image" (the file shown: ImageView, Button, LoadingBar, Layout with an image),
// "scale" (every widget), and for a ListView "items": per item, the list of its children dumped the same
// way (children that are not widgets are left out).
rapidjson::Value dumpWidget(const Widget& widget, rapidjson::Document::AllocatorType& allocator);

// Adds {NAME: dumpWidget(...)} to `widgets` (an object) for every named widget below `root` (excluded),
// depth-first; where a name repeats, the first one found is kept. Subtrees for which `skip` returns true
// are not entered (e.g. a layer listed on its own). Widgets inside list views are listed under the list
// only.
void dumpWidgets(const Node* root, rapidjson::Value& widgets, rapidjson::Document::AllocatorType& allocator,
                 const std::function<bool(const Node*)>& skip = {});

}  // namespace engine::ui
