#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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

// Writes the members `"ui":{"layers":{CLASS:{"visible":B,"widgets":{NAME:{...}}}}}` and
// `"audio":{"playing":B,"paused":B,"file":F}` into the dump's object that `writer` is in.
void writeScreensDump(rapidjson::Writer<rapidjson::StringBuffer>& writer);
