#pragma once

#include <cstdint>
#include <string>

namespace engine {
class SkeletonNode;
}

// Turns level cells into entities: pieces, tiles and overlays, and new pieces dropping in from above.
class EntityCreator {
public:
    static int64_t createVantrel(const std::string& id, int row, int col);
    static int64_t createSub(const std::string& id, int row, int col);
    static int64_t createTop(const std::string& id, int row, int col);
    // Puts a random piece into (row, col), dropping it from n cells above the top row.
    static void createAndDropObjByPoint(int n, int row, int col);
    // Piece e was parked: a later drop-in of its resource type may take it again.
    static void noteParked(int64_t e);

    // A skeleton of a kind: "<resource>.json" + "<resource>.atlas", showing `skin`, playing "static"
    // looping. Detached (autoreleased). Null for an empty resource.
    static engine::SkeletonNode* createSkeleton(const std::string& resource, const std::string& skin);
};
