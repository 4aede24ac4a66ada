/*
 * Writes a snapshot of the board as compact JSON by walking the three grids of DBSystem cell by
 * cell. Details of a piece come from the Board helpers, and writeScreensDump adds its part through
 * the same writer before the root object is closed.
 */
#include "BoardDump.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "EntityManager.h"
#include "UiDump.h"

bool boardIsStill() {
    return Board::isStill();
}

namespace {
// Writes null for -1, the mark of a cell that holds nothing in the layer asked for.
void writeKey(rapidjson::Writer<rapidjson::StringBuffer>& w, int64_t entity) {
    if (entity == -1) {
        w.Null();
        return;
    }
    const std::string& key = Board::keyOf(entity);
    w.String(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
}
}  // namespace

std::string boardDumpJson(long frame) {
    auto* db = DBSystem::getInstance();
    auto* em = Lumo::EntityManager::getEntityManager();
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("frame");
    w.Int64(frame);
    w.Key("rows");
    w.Int(db->rows);
    w.Key("cols");
    w.Int(db->cols);
    w.Key("entities");
    w.Uint(em->getEntitySize());
    w.Key("running");
    w.Bool(db->running);
    w.Key("still");
    w.Bool(boardIsStill());
    w.Key("cells");
    w.StartArray();
    for (int r = 0; r < db->rows; ++r) {
        w.StartArray();
        for (int c = 0; c < db->cols; ++c) {
            // A cell without a piece still gets its object, so each row array has cols entries.
            const int64_t piece = db->cell(db->objGrid, r, c);
            w.StartObject();
            w.Key("piece");
            if (piece == -1) {
                w.Null();
            } else {
                auto* sk = Board::skill(piece);
                w.StartObject();
                w.Key("key");
                writeKey(w, piece);
                w.Key("state");
                w.Int(Board::stateOf(piece));
                w.Key("skill");
                // A piece without a skill component is written as kSkillNone, so the member is
                // there either way.
                w.Int(sk ? sk->skillType : kSkillNone);
                w.Key("entity");
                w.Int64(piece);
                w.EndObject();
            }
            w.Key("tile");
            writeKey(w, db->cell(db->subGrid, r, c));
            w.Key("overlay");
            writeKey(w, db->cell(db->topGrid, r, c));
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndArray();
    // The root object is still open here, so this call has to add complete pairs of key and value.
    writeScreensDump(w);
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize()) + "\n";
}
