#pragma once

#include <cstdint>

#include "engine/services/NotificationCenter.h"

// Every game event, by name. Payloads: none; an integer; a text valid during delivery; a level record.
namespace GameEvents {

// screen flow
constexpr const char* kEnterLevels = "enterLevels";                  // none
constexpr const char* kGamePlay = "game_play";                       // level record
constexpr const char* kEnterPuased = "enterPuased";                  // none
constexpr const char* kExitPuased = "exitPuased";                    // none
constexpr const char* kReloadCurrentLevel = "reloadCurrentLevel";    // none
constexpr const char* kStopAllExcuteAction = "stopAllExcuteAction";  // none
constexpr const char* kRetartGame = "retartGame";                    // level record
constexpr const char* kEndPlay = "end_play";                         // none
constexpr const char* kEnterWinLayer = "enterWinLayer";              // level record with its total score
constexpr const char* kLoadNextLevel = "loadNextLevel";              // level record
constexpr const char* kEnterLoseLayer = "enterLoseLayer";            // integer: 1 moves level, 2 timed level
constexpr const char* kExitLoseLayer = "exitLoseLayer";              // none
constexpr const char* kReviveLife = "REVIVELIFE";                    // none
constexpr const char* kCloseLoseLayer = "CLOSELOSELAYER";            // none

// play
constexpr const char* kObjTouchTrue = "objTouchTrue";            // none
constexpr const char* kObjTouchFalse = "objTouchFalse";          // none
constexpr const char* kUsedSkill = "USEDSKILL";                  // integer: 0 none, 1 wave, 2 bomb, 3 ball
constexpr const char* kSkillFinished = "SKILLFINISHED";          // none
constexpr const char* kSetBtnEnableFalse = "SETBTNENABLEFALSE";  // none
constexpr const char* kMoveObjectNotify = "moveObjectNotify";    // none
constexpr const char* kRemoveObjectAddScore = "removeObjectAddScore";  // integer: points
constexpr const char* kRemoveSingleObject = "removeSingleObject";      // text: the removed entity's key

inline void post(const char* name) {
    engine::NotificationCenter::getInstance()->postNotification(name);
}
inline void postInteger(const char* name, intptr_t value) {
    engine::NotificationCenter::getInstance()->postNotification(name, engine::Payload::integer(value));
}
inline void postText(const char* name, const char* text) {
    engine::NotificationCenter::getInstance()->postNotification(name, engine::Payload::text(text));
}
inline void postRecord(const char* name, engine::Ref* record) {
    engine::NotificationCenter::getInstance()->postNotification(name, engine::Payload::object(record));
}

}  // namespace GameEvents
