#include "BoardDump.h"

#include "BoardAccess.h"
#include "DBSystem.h"
#include "EntityManager.h"
#include "JsonText.h"
#include "UiDump.h"

bool boardIsStill() {
    return Board::isStill();
}

std::string boardDumpJson(long frame) {
    auto* db = DBSystem::getInstance();
    auto* em = Lumo::EntityManager::getEntityManager();
    std::string out = "{\"frame\":" + std::to_string(frame) + ",\"rows\":" + std::to_string(db->rows) +
                      ",\"cols\":" + std::to_string(db->cols) +
                      ",\"entities\":" + std::to_string(em->getEntitySize()) +
                      ",\"running\":" + (db->running ? "true" : "false") +
                      ",\"still\":" + (boardIsStill() ? "true" : "false") + ",\"cells\":[";
    for (int r = 0; r < db->rows; ++r) {
        out += r ? ",[" : "[";
        for (int c = 0; c < db->cols; ++c) {
            if (c) out += ",";
            const int64_t piece = db->cell(db->objGrid, r, c);
            const int64_t tile = db->cell(db->subGrid, r, c);
            const int64_t top = db->cell(db->topGrid, r, c);
            out += "{\"piece\":";
            if (piece == -1) {
                out += "null";
            } else {
                auto* sk = Board::skill(piece);
                out += "{\"key\":" + jsonQuote(Board::keyOf(piece)) +
                       ",\"state\":" + std::to_string(Board::stateOf(piece)) +
                       ",\"skill\":" + std::to_string(sk ? sk->skillType : kSkillNone) +
                       ",\"entity\":" + std::to_string(piece) + "}";
            }
            out += ",\"tile\":" + (tile == -1 ? std::string("null") : jsonQuote(Board::keyOf(tile)));
            out += ",\"overlay\":" + (top == -1 ? std::string("null") : jsonQuote(Board::keyOf(top)));
            out += "}";
        }
        out += "]";
    }
    return out + "]," + screensDumpJson() + "}\n";
}
