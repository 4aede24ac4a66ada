#include "StringUtil.h"

StringUtil* StringUtil::getInstance() {
    static StringUtil* util = new StringUtil();  // never destroyed: safe to use during exit
    return util;
}

namespace {

// Calls cut(from, length) for each piece of the split, in order, until it returns false.
template <class Cut>
void cutPieces(const std::string& text, const std::string& delimiter, Cut cut) {
    size_t from = 0;  // the remaining text starts here
    size_t found = text.find(delimiter, from);
    while (found != std::string::npos && found > from) {
        if (!cut(from, found - from)) return;
        from = found + 1;
        found = text.find(delimiter, from);
    }
    if (from < text.size()) cut(from, text.size() - from);
}

}  // namespace

std::vector<std::string> StringUtil::split(const std::string& text, const std::string& delimiter) const {
    std::vector<std::string> pieces;
    cutPieces(text, delimiter, [&](size_t from, size_t length) {
        pieces.push_back(text.substr(from, length));
        return true;
    });
    return pieces;
}

std::string StringUtil::piece(const std::string& text, const std::string& delimiter, size_t index) const {
    std::string out;
    cutPieces(text, delimiter, [&](size_t from, size_t length) {
        if (index-- > 0) return true;
        out.assign(text, from, length);
        return false;
    });
    return out;
}

size_t StringUtil::pieceCount(const std::string& text, const std::string& delimiter) const {
    size_t n = 0;
    cutPieces(text, delimiter, [&n](size_t, size_t) { return ++n, true; });
    return n;
}
