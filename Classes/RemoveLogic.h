#pragma once

#include <cstdint>

#include "RemoveSystem.h"

// The per-entity steps of the frame logic: look for a match through a piece, and start the removal of a
// marked piece, tile or overlay.
class RemoveLogic {
public:
    static RemoveLogic* getInstance();

    bool UpEntity(int64_t p);
    // The match search of UpEntity without marking: the straight run through p that decides the match
    // (`line`) and the pieces it would remove (`group`, the line or a larger crossing shape).
    bool findMatch(int64_t p, EntityList& line, EntityList& group);
    // The same, with RemoveSystem::runStart(p) already known; `hold`: the shapes it walks are held for the
    // CreateSkill that follows (RemoveSystem::holdShapes).
    bool findMatch(int64_t p, bool start, EntityList& line, EntityList& group, bool hold = false);
    void markRemove(int64_t p, int index);
    bool CheckEntity(int64_t p);
    // True when the piece may go; false when an overlay on its cell took the hit instead.
    bool CheckTopEntity(int64_t p);
    void CheckSubEntity(int64_t t);

    // The cell of a disappearing piece is freed once its animation reached "fall" (state 3 -> 5).
    static void freeCellAtFall(int64_t e);
};
