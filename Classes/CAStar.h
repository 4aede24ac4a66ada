#pragma once

#include <map>
#include <vector>

#include "engine/core/Types.h"

// One cell of a path search.
struct _NODE {
    int x = 0;
    int y = 0;
    int direction = 0;  // the step that reached the cell, 1 to 8
    int f = 0;
    int g = 0;
    int h = 0;

    bool operator==(const _NODE& o) const { return x == o.x && y == o.y; }
    bool operator!=(const _NODE& o) const { return !(*this == o); }
};

// A grid path search with eight neighbours per cell over a range of at most 44 x 18 cells. Costs and
// barriers come from the virtual operations; with the defaults every cost is 0 and the search runs
// breadth first.
class CAStar {
public:
    static constexpr int kMaxWidth = 44;
    static constexpr int kMaxHeight = 18;

    CAStar();
    virtual ~CAStar();
    virtual int GetGValueByXY(int x, int y);
    virtual int GetHValueByXY(int x, int y, int endX, int endY);
    virtual bool InBarrier(int x, int y);

    void SetRange(int width, int height);
    void SetStartAndEnd(const _NODE& start, const _NODE& end);
    // Runs the search; the found flag (false at once when start equals end).
    bool CalculateAStartPath();
    bool IsFindPath() const { return found_; }
    // An optional, caller-owned list that also receives the path as (x, y) vectors.
    std::vector<engine::Vec2>*& GetPosPathList() { return posPathList_; }
    // From the end back towards the start, the start left out.
    const std::vector<_NODE>& GetPath() const { return path_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

protected:
    void ClearAll();
    void CalcValue(_NODE& node);
    void DoNeighbors(const _NODE& node);
    void DoNeighborNode(int parentG, int direction, int x, int y);
    bool IsValid(int x, int y);
    bool InClose(int x, int y) const;
    void PushCloseTable(const _NODE& node);
    bool InOpen(int x, int y) const;
    void PushOpenTable(const _NODE& node);
    void GetFinalShortestPath();

private:
    static bool inTable(int x, int y) { return x >= 0 && x < kMaxWidth && y >= 0 && y < kMaxHeight; }

    int width_ = 0;
    int height_ = 0;
    _NODE start_;
    _NODE end_;
    std::multimap<int, _NODE> openList_;  // by f; equal f values in order of insertion
    std::vector<_NODE> path_;
    std::vector<engine::Vec2>* posPathList_ = nullptr;
    // A slot holds its cell only once that cell was put into it: an empty slot names no cell (x = -1).
    _NODE closeTable_[kMaxWidth][kMaxHeight];
    _NODE openTable_[kMaxWidth][kMaxHeight];
    _NODE reached_;
    bool found_ = false;
};
