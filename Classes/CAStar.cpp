/*
 * Finds a path between two grid cells by taking the open cell with the lowest f, closing it and
 * opening its neighbours until the end is discovered. Each opened cell records the direction of
 * the step that reached it, and the path is read by undoing those steps from the end. Set the
 * range first, then start and end, then run the search. The tables and the open list are shared by
 * all steps and hold one search at a time.
 */
#include "CAStar.h"

#include <algorithm>

CAStar::CAStar() {
    path_.reserve(2000);
    ClearAll();
}

CAStar::~CAStar() = default;

int CAStar::GetGValueByXY(int, int) {
    return 0;
}
int CAStar::GetHValueByXY(int, int, int, int) {
    return 0;
}
bool CAStar::InBarrier(int, int) {
    return false;
}

// Sizes beyond the tables are cut: 50 x 10 becomes 44 x 10.
void CAStar::SetRange(int width, int height) {
    width_ = std::min(width, kMaxWidth);
    height_ = std::min(height, kMaxHeight);
}

// Clears the last search, so it must come before each run. The list given through GetPosPathList
// is not cleared and keeps its earlier entries.
void CAStar::SetStartAndEnd(const _NODE& start, const _NODE& end) {
    start_ = start;
    end_ = end;
    ClearAll();
    CalcValue(start_);
    openList_.emplace(start_.f, start_);
}

void CAStar::ClearAll() {
    found_ = false;
    openList_.clear();
    path_.clear();
    _NODE none;
    none.x = -1;
    none.y = -1;
    for (int x = 0; x < kMaxWidth; ++x) {
        for (int y = 0; y < kMaxHeight; ++y) closeTable_[x][y] = openTable_[x][y] = none;
    }
}

void CAStar::CalcValue(_NODE& node) {
    node.g = GetGValueByXY(node.x, node.y);
    node.h = GetHValueByXY(node.x, node.y, end_.x, end_.y);
    node.f = node.g + node.h;
}

bool CAStar::CalculateAStartPath() {
    if (start_ == end_) return false;
    while (!found_ && !openList_.empty()) {
        auto first = openList_.begin();
        // Copied, because the erase below destroys the list's own node.
        const _NODE node = first->second;
        openList_.erase(first);
        PushCloseTable(node);
        DoNeighbors(node);
    }
    if (found_) GetFinalShortestPath();
    return found_;
}

// The order matters: cells of equal f are taken in the order they were opened, so straight steps
// come before diagonal ones.
void CAStar::DoNeighbors(const _NODE& node) {
    const int x = node.x, y = node.y, g = node.g;
    DoNeighborNode(g, 3, x - 1, y);
    DoNeighborNode(g, 4, x + 1, y);
    DoNeighborNode(g, 1, x, y + 1);
    DoNeighborNode(g, 2, x, y - 1);
    DoNeighborNode(g, 5, x - 1, y + 1);
    DoNeighborNode(g, 6, x - 1, y - 1);
    DoNeighborNode(g, 7, x + 1, y + 1);
    DoNeighborNode(g, 8, x + 1, y - 1);
}

void CAStar::DoNeighborNode(int parentG, int direction, int x, int y) {
    const bool isEnd = x == end_.x && y == end_.y;
    // The end is taken even when it is a barrier; cells outside the tables never are.
    if (!inTable(x, y) || (!IsValid(x, y) && !isEnd)) return;
    // This also keeps the start out, which is closed before its neighbours are opened.
    if (InClose(x, y)) return;
    _NODE node;
    node.x = x;
    node.y = y;
    node.direction = direction;
    node.g = GetGValueByXY(x, y) + parentG;
    node.h = GetHValueByXY(x, y, end_.x, end_.y);
    node.f = node.g + node.h;
    // A cell keeps the values of its first discovery.
    if (InOpen(x, y)) return;
    openList_.emplace(node.f, node);
    PushOpenTable(node);
    // The search ends when the end is discovered, not when it is taken from the open list.
    if (isEnd) {
        reached_ = node;
        found_ = true;
    }
}

bool CAStar::IsValid(int x, int y) {
    return x >= 0 && x < width_ && y >= 0 && y < height_ && !InBarrier(x, y);
}

bool CAStar::InClose(int x, int y) const {
    return inTable(x, y) && closeTable_[x][y].x == x && closeTable_[x][y].y == y;
}

void CAStar::PushCloseTable(const _NODE& node) {
    if (inTable(node.x, node.y)) closeTable_[node.x][node.y] = node;
}

bool CAStar::InOpen(int x, int y) const {
    return inTable(x, y) && openTable_[x][y].x == x && openTable_[x][y].y == y;
}

void CAStar::PushOpenTable(const _NODE& node) {
    if (inTable(node.x, node.y)) openTable_[node.x][node.y] = node;
}

void CAStar::GetFinalShortestPath() {
    _NODE node = reached_;
    auto append = [this](const _NODE& n) {
        path_.push_back(n);
        if (posPathList_) posPathList_->emplace_back(static_cast<float>(n.x), static_cast<float>(n.y));
    };
    append(node);
    // Every step back leads to a closed cell; the bound only guards against a table that was tampered with.
    for (int steps = 0; steps < kMaxWidth * kMaxHeight; ++steps) {
        // Undoes the step that reached the cell. Cell (3, 4) with direction 5 was opened from (4,
        // 3), since 5 means x - 1, y + 1; so x goes up and y goes down by one.
        int x = node.x, y = node.y;
        switch (node.direction) {
            case 3:
                x += 1;
                break;
            case 4:
                x -= 1;
                break;
            case 1:
                y -= 1;
                break;
            case 2:
                y += 1;
                break;
            case 5:
                x += 1, y -= 1;
                break;
            case 6:
                x += 1, y += 1;
                break;
            case 7:
                x -= 1, y -= 1;
                break;
            case 8:
                x -= 1, y += 1;
                break;
            default:
                return;
        }
        if (!InClose(x, y)) return;
        node = closeTable_[x][y];
        // The start is recognised by its coordinates and left out: from (2, 2) to (3, 3) the path
        // holds (3, 3) alone.
        if (node == start_) return;
        append(node);
    }
}
