/*
 * Parses a whole file into one text buffer plus two index arrays, and answers lookups by slicing
 * that buffer. openFile cuts the text into lines and lets advplain or advquoted append each field;
 * cell then finds a field from the end offsets. For the lines "a,b" and "c" the buffer is "abc",
 * cellEnd_ is 1, 2, 3 and rowStart_ is 0, 2, 3.
 */
#include "HCSVFile.h"

#include <limits>

#include "engine/services/FileUtils.h"

HCSVFile::HCSVFile(const std::string& separator) : separator_(separator) {}

HCSVFile* HCSVFile::getInstance() {
    static HCSVFile* shared = new HCSVFile(",");  // never destroyed: safe to use during exit
    return shared;
}

bool HCSVFile::openFile(const std::string& path, std::string* fault) {
    // The full path may itself be relative (to a relative asset root), so it is read as it is rather than
    // looked up again.
    const std::string full = engine::FileUtils::getInstance()->fullPathForFilename(path);
    std::string text;
    // All refusals come before the first clear, which is what keeps the old records on failure.
    // The size limit also covers the field count, as a line of n separators holds n + 1 fields.
    if (full.empty() || !engine::FileUtils::readWholeFile(full, text, engine::FileKind::Table, fault) ||
        text.empty() || text.size() >= std::numeric_limits<uint32_t>::max())
        return false;

    opened_ = path;
    cells_.clear();
    cellEnd_.clear();
    rowStart_.clear();
    cols_ = 0;
    cells_.reserve(text.size());
    const std::string_view all(text);
    size_t pos = 0;
    const size_t n = all.size();
    while (pos < n) {
        while (pos < n && all[pos] == '\n') ++pos;
        // A file of nothing but line breaks ends here and still succeeds, with no records.
        if (pos >= n) break;
        size_t end = all.find('\n', pos);
        if (end == std::string_view::npos) end = n;
        const std::string_view line = all.substr(pos, end - pos);
        pos = end;
        rowStart_.push_back(static_cast<uint32_t>(cellEnd_.size()));
        size_t at = 0, stop = 0;
        // The body runs once more after a trailing separator, so "a," gives two fields, the second
        // empty.
        do {
            stop = at < line.size() && line[at] == '"' ? advquoted(line, at + 1) : advplain(line, at);
            cellEnd_.push_back(static_cast<uint32_t>(cells_.size()));
            at = stop + 1;
        } while (stop < line.size());
        const int fields = static_cast<int>(cellEnd_.size() - rowStart_.back());
        if (fields > cols_) cols_ = fields;
    }
    // This closing entry gives the last record an end, so that every record's length is the
    // difference of two neighbours.
    rowStart_.push_back(static_cast<uint32_t>(cellEnd_.size()));
    cells_.shrink_to_fit();
    cellEnd_.shrink_to_fit();
    rowStart_.shrink_to_fit();
    return true;
}

std::string_view HCSVFile::cell(size_t row, size_t col) const {
    // The added 1 skips the closing entry and also covers an empty rowStart_, before any file is
    // read.
    if (row + 1 >= rowStart_.size()) return {};
    const size_t first = rowStart_[row];
    // Records may differ in length, so the column is checked against this record and not against
    // cols_.
    if (col >= rowStart_[row + 1] - first) return {};
    const size_t i = first + col;
    const size_t begin = i ? cellEnd_[i - 1] : 0;
    return std::string_view(cells_).substr(begin, cellEnd_[i] - begin);
}

std::string HCSVFile::getData(unsigned row, unsigned col) const {
    return std::string(cell(row, col));
}

int HCSVFile::findColsData(int col, const std::string& value) const {
    if (col < 0) return -1;
    for (size_t r = 0; r + 1 < rowStart_.size(); ++r) {
        const size_t fields = rowStart_[r + 1] - rowStart_[r];
        // Without the length test, a record too short for the column would read as "" and match an
        // empty value.
        if (static_cast<size_t>(col) < fields && cell(r, static_cast<size_t>(col)) == value)
            return static_cast<int>(r);
    }
    return -1;
}

size_t HCSVFile::advplain(std::string_view line, size_t start) {
    // Each character of separator_ counts as a separator on its own. A quote inside a plain field
    // is ordinary text.
    size_t stop = line.find_first_of(separator_, start);
    if (stop == std::string_view::npos) stop = line.size();
    cells_.append(line.substr(start, stop - start));
    return stop;
}

// Expects start just past the opening quote. Separators are kept as text until the closing quote,
// and a doubled quote becomes one: "a,""b"""x yields a,"b"x.
size_t HCSVFile::advquoted(std::string_view line, size_t start) {
    const size_t n = line.size();
    size_t i = start;
    while (i < n) {
        if (line[i] != '"') {
            cells_ += line[i++];
            continue;
        }
        if (i + 1 < n && line[i + 1] == '"') {
            cells_ += '"';
            i += 2;
            continue;
        }
        // The closing quote: whatever follows it up to the next separator belongs to the field as well.
        size_t stop = line.find_first_of(separator_, i + 1);
        if (stop == std::string_view::npos) stop = n;
        cells_.append(line.substr(i + 1, stop - i - 1));
        return stop;
    }
    // With no closing quote the rest of the line is the field; it cannot run on, since lines were
    // cut beforehand.
    return n;
}
