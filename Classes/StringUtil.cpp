#include "StringUtil.h"

StringUtil* StringUtil::getInstance() {
    static StringUtil* util = new StringUtil();  // never destroyed: safe to use during exit
    return util;
}

std::vector<std::string> StringUtil::split(const std::string& text, const std::string& delimiter) const {
    std::vector<std::string> pieces;
    size_t from = 0;  // the remaining text starts here
    size_t found = text.find(delimiter, from);
    while (found != std::string::npos && found > from) {
        pieces.push_back(text.substr(from, found - from));
        from = found + 1;
        found = text.find(delimiter, from);
    }
    if (from < text.size()) pieces.push_back(text.substr(from));
    return pieces;
}
