#pragma once

#include <string>
#include <vector>

// Text helpers; stateless.
class StringUtil {
public:
    static StringUtil* getInstance();

    // Cuts `text` at each delimiter. A delimiter at the end gives no empty last piece; one found at position
    // 0 of the remaining text (two delimiters in a row, or one at the start) ends the cutting, and the rest,
    // that delimiter included, becomes the last piece. The delimiter is taken to be one character long.
    std::vector<std::string> split(const std::string& text, const std::string& delimiter) const;
    // Piece `index` of split(text, delimiter), empty past the last, and the count of its pieces: neither
    // makes the other pieces.
    std::string piece(const std::string& text, const std::string& delimiter, size_t index) const;
    size_t pieceCount(const std::string& text, const std::string& delimiter) const;
};
