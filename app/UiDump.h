#pragma once

#include <string>

namespace engine {
class Node;
}

// The screens' part of the runner's dump. A screen or dialog layer is a node named by its class name
// (the screen flow names the layers it makes); a scene shown alone with --scene is named by its file.

// Marks `node` as a layer of the dump under `name`.
void nameDumpLayer(engine::Node* node, const std::string& name);
// True for a node that the dump lists as a layer of its own.
bool isDumpLayer(const engine::Node* node);

// `"ui":{"layers":{CLASS:{"visible":B,"widgets":{NAME:{...}}}}},"audio":{"playing":B,"paused":B,"file":F}`,
// to be placed inside the dump's object.
std::string screensDumpJson();
