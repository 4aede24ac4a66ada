#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

// A level's goal and limit, as the level file gives them, plus the score of the current play.
class LevelJsonData : public engine::Ref {
public:
    // A new, empty record, autoreleased.
    static LevelJsonData* createData();

    int getLevelId() const { return levelId_; }
    std::vector<int> getStarNums() const { return starNums_; }
    int getLevelType() const { return levelType_; }
    int getLevelCondition() const { return levelCondition_; }
    int getTargetType() const { return targetType_; }
    std::map<std::string, int> getCollectionTarget() const { return collectionTarget_; }
    int getPassScore() const { return passScore_; }
    int getTotalScore() const { return totalScore_; }

    void setLevelId(int v) { levelId_ = v; }
    void setStarNums(const std::vector<int>& v) { starNums_ = v; }
    void setLevelType(int v) { levelType_ = v; }
    void setLevelCondition(int v) { levelCondition_ = v; }
    void setTargetType(int v) { targetType_ = v; }
    void setCollectionTarget(const std::map<std::string, int>& v) { collectionTarget_ = v; }
    void setPassScore(int v) { passScore_ = v; }
    void setTotalScore(int v) { totalScore_ = v; }

private:
    int levelId_ = 0;
    std::vector<int> starNums_;
    int levelType_ = 0;       // 1 moves, 2 seconds
    int levelCondition_ = 0;  // the number of moves or seconds
    int targetType_ = 0;      // 1 score, 2 collection, 3 tiles
    std::map<std::string, int> collectionTarget_;
    int passScore_ = 0;
    int totalScore_ = 0;
};
