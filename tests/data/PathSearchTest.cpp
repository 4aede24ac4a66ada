// The grid path search with its default (zero) costs.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "CAStar.h"

namespace {

_NODE at(int x, int y) {
    _NODE n;
    n.x = x;
    n.y = y;
    return n;
}

std::vector<std::pair<int, int>> cells(const std::vector<_NODE>& path) {
    std::vector<std::pair<int, int>> out;
    for (const _NODE& n : path) out.emplace_back(n.x, n.y);
    return out;
}

using Cells = std::vector<std::pair<int, int>>;

// Counts the cells whose costs are asked for, and blocks some.
class Probe : public CAStar {
public:
    int GetGValueByXY(int x, int y) override {
        asked.insert({x, y});
        return 0;
    }
    bool InBarrier(int x, int y) override { return barriers.count({x, y}) != 0; }
    std::set<std::pair<int, int>> asked, barriers;
};

TEST(CAStar, NodesCompareByCellOnly) {
    _NODE a = at(1, 2), b = at(1, 2);
    b.f = 9, b.direction = 3;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a != at(2, 1));
}

TEST(CAStar, Searches) {
    struct Case {
        const char* what;
        int width, height;
        _NODE start, end;
        bool found;
        Cells path;  // from the end back, without the start
    };
    const Case cases[] = {
        {"start equals end", 5, 5, at(2, 2), at(2, 2), false, {}},
        {"a row of three", 3, 1, at(0, 0), at(2, 0), true, {{2, 0}, {1, 0}}},
        {"a neighbour", 3, 3, at(1, 1), at(1, 2), true, {{1, 2}}},
        // Breadth first with the neighbour order left, right, y+1, y-1, then the diagonals.
        {"a diagonal step", 3, 3, at(0, 0), at(2, 2), true, {{2, 2}, {1, 1}}},
        {"back to (0, 0)", 4, 1, at(3, 0), at(0, 0), true, {{0, 0}, {1, 0}, {2, 0}}},
        {"end outside a too small range", 2, 1, at(0, 0), at(3, 0), false, {}},
    };
    for (const Case& c : cases) {
        CAStar search;
        search.SetRange(c.width, c.height);
        search.SetStartAndEnd(c.start, c.end);
        EXPECT_EQ(search.CalculateAStartPath(), c.found) << c.what;
        EXPECT_EQ(search.IsFindPath(), c.found) << c.what;
        EXPECT_EQ(cells(search.GetPath()), c.path) << c.what;
    }
}

TEST(CAStar, RangeIsClampedToTheTables) {
    CAStar search;
    search.SetRange(50, 30);
    EXPECT_EQ(search.GetWidth(), 44);
    EXPECT_EQ(search.GetHeight(), 18);
    search.SetStartAndEnd(at(0, 0), at(43, 17));  // corner to corner of the largest range
    ASSERT_TRUE(search.CalculateAStartPath());
    EXPECT_EQ(search.GetPath().size(), 43u);  // one diagonal step per column
    EXPECT_EQ(search.GetPath().front(), at(43, 17));
}

TEST(CAStar, CellZeroZeroIsExpandedAndBarriersAreAvoidedExceptTheEnd) {
    Probe search;
    search.SetRange(3, 2);
    search.SetStartAndEnd(at(1, 0), at(2, 1));
    ASSERT_TRUE(search.CalculateAStartPath());
    EXPECT_EQ(search.asked.count({0, 0}), 1u);  // an untouched table slot does not count as (0, 0)

    Probe walled;
    walled.SetRange(3, 3);
    walled.barriers = {{1, 0}, {1, 1}, {2, 2}};
    walled.SetStartAndEnd(at(0, 0), at(2, 2));  // the end itself is a barrier
    ASSERT_TRUE(walled.CalculateAStartPath());
    EXPECT_EQ(cells(walled.GetPath()), (Cells{{2, 2}, {1, 2}, {0, 1}}));

    Probe closed;
    closed.SetRange(3, 3);
    closed.barriers = {{1, 0}, {1, 1}, {1, 2}};
    closed.SetStartAndEnd(at(0, 0), at(2, 0));
    EXPECT_FALSE(closed.CalculateAStartPath());
    EXPECT_TRUE(closed.GetPath().empty());
}

TEST(CAStar, OptionalVectorListReceivesThePath) {
    std::vector<engine::Vec2> points;
    CAStar search;
    search.GetPosPathList() = &points;
    search.SetRange(3, 1);
    search.SetStartAndEnd(at(0, 0), at(2, 0));
    ASSERT_TRUE(search.CalculateAStartPath());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], engine::Vec2(2, 0));
    EXPECT_EQ(points[1], engine::Vec2(1, 0));

    // A new search starts from scratch.
    search.SetStartAndEnd(at(2, 0), at(1, 0));
    ASSERT_TRUE(search.CalculateAStartPath());
    EXPECT_EQ(cells(search.GetPath()), (Cells{{1, 0}}));
}

}  // namespace
