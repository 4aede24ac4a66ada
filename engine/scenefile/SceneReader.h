#pragma once

#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace engine::ui {

class ActionTimeline;

// Reads scene files (*.csb, JSON; the format is written down in docs/scene-files.md), found through the
// file utilities' search paths. Each file is parsed once and kept. A missing file gives an empty node and
// an empty timeline; a malformed one gives one log line naming the file and its first fault, and what
// could be read of it: a node that cannot be built is left out with its subtree, a track that cannot be
// used is dropped.
class SceneReader {
public:
    // A new node tree (autoreleased), never nullptr.
    static Node* createNode(const std::string& file);
    // A new timeline (autoreleased) of the file, never nullptr; run it on the node createNode gave.
    static ActionTimeline* createTimeline(const std::string& file);
    // Forgets the parsed files (tests, fuzzing, asset reload).
    static void purgeCache();
};

// Checks a scene file for check-assets: it exists and parses, every node has a known kind and a sound
// size, every image and font it names exists, the timeline's keys are in order and name nodes of the
// tree. Appends one text per fault; true when there is none.
bool validateSceneFile(const std::string& file, std::vector<std::string>& faults);

}  // namespace engine::ui
