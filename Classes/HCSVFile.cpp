#include "HCSVFile.h"

#include "engine/services/FileUtils.h"

HCSVFile::HCSVFile(const std::string& separator) : separator_(separator) {}

HCSVFile* HCSVFile::getInstance() {
    static HCSVFile* shared = new HCSVFile(",");  // never destroyed: safe to use during exit
    return shared;
}

bool HCSVFile::openFile(const std::string& path) {
    // The full path may itself be relative (to a relative asset root), so it is read as it is rather than
    // looked up again.
    const std::string full = engine::FileUtils::getInstance()->fullPathForFilename(path);
    std::string text;
    if (full.empty() || !engine::FileUtils::readWholeFile(full, text) || text.empty()) return false;

    std::vector<std::string> lines;
    StringSplit(text, lines, '\n');
    rows_.clear();
    cols_ = 0;
    rows_.reserve(lines.size());
    for (const std::string& line : lines) {
        std::vector<std::string> fields;
        split(fields, line);
        if (static_cast<int>(fields.size()) > cols_) cols_ = static_cast<int>(fields.size());
        rows_.push_back(std::move(fields));
    }
    return true;
}

std::string HCSVFile::getData(unsigned row, unsigned col) const {
    if (row >= rows_.size()) return "";
    const std::vector<std::string>& record = rows_[row];
    if (col >= record.size()) return "";
    return record[col];
}

int HCSVFile::findColsData(int col, const std::string& value) const {
    if (col < 0) return -1;
    for (size_t r = 0; r < rows_.size(); ++r) {
        const std::vector<std::string>& record = rows_[r];
        if (static_cast<size_t>(col) < record.size() && record[static_cast<size_t>(col)] == value)
            return static_cast<int>(r);
    }
    return -1;
}

void HCSVFile::StringSplit(const std::string& text, std::vector<std::string>& lines,
                           char separatorChar) const {
    size_t pos = 0;
    const size_t n = text.size();
    while (pos < n) {
        while (pos < n && text[pos] == separatorChar) ++pos;
        if (pos >= n) break;
        size_t end = text.find(separatorChar, pos);
        if (end == std::string::npos) end = n;
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
}

void HCSVFile::split(std::vector<std::string>& fields, const std::string& line) const {
    if (line.empty()) return;
    size_t pos = 0;
    size_t stop = 0;
    do {
        std::string field;
        if (pos < line.size() && line[pos] == '"')
            stop = advquoted(line, field, pos + 1);
        else
            stop = advplain(line, field, pos);
        fields.push_back(std::move(field));
        pos = stop + 1;
    } while (stop < line.size());
}

size_t HCSVFile::advplain(const std::string& line, std::string& field, size_t start) const {
    size_t stop = line.find_first_of(separator_, start);
    if (stop == std::string::npos) stop = line.size();
    field.assign(line, start, stop - start);
    return stop;
}

size_t HCSVFile::advquoted(const std::string& line, std::string& field, size_t start) const {
    const size_t n = line.size();
    size_t i = start;
    while (i < n) {
        if (line[i] != '"') {
            field += line[i++];
            continue;
        }
        if (i + 1 < n && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
        }
        // The closing quote: whatever follows it up to the next separator belongs to the field as well.
        size_t stop = line.find_first_of(separator_, i + 1);
        if (stop == std::string::npos) stop = n;
        field.append(line, i + 1, stop - i - 1);
        return stop;
    }
    return n;
}
