#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One CSV file, held as records of text fields. Empty lines are dropped, a carriage return stays in the last
// field of its line, and a field may be quoted with double quotes.
class HCSVFile {
public:
    explicit HCSVFile(const std::string& separator = ",");
    // The shared reader, with the separator ",".
    static HCSVFile* getInstance();

    // Reads the file through the engine's file utilities. False (and nothing changes) when there is no data;
    // on success the records read before are replaced. A file refused for its size or kind says why in
    // `fault` when given, else in its own log line.
    bool openFile(const std::string& path, std::string* fault = nullptr);
    // "" for a row or column outside the records.
    std::string getData(unsigned row, unsigned col) const;
    int getRows() const { return static_cast<int>(rowStart_.empty() ? 0 : rowStart_.size() - 1); }
    int getCols() const { return cols_; }
    // The first record whose field `col` equals `value`, or -1.
    int findColsData(int col, const std::string& value) const;
    // The name the records were read from ("" before any), so that a caller can tell its table is still
    // the one held.
    const std::string& openedName() const { return opened_; }
    // Forgets the records read (tests).
    void resetForTesting() {
        opened_.clear();
        cells_.clear();
        cellEnd_.clear();
        rowStart_.clear();
        cols_ = 0;
    }

private:
    // Each reads one field of `line` starting at `start` into the cell buffer and returns where it
    // stopped: at a separator or the end.
    size_t advplain(std::string_view line, size_t start);
    size_t advquoted(std::string_view line, size_t start);
    std::string_view cell(size_t row, size_t col) const;

    // Every field's text one after the other, and where each ends: a few bytes per field beside the
    // file's own, where a string per field cost about 80 times the file. Offsets fit in 32 bits since a
    // table's file is capped far below that.
    std::string cells_;
    std::vector<uint32_t> cellEnd_;
    // The first field of each record, and one past the last record's.
    std::vector<uint32_t> rowStart_;
    std::string separator_;
    int cols_ = 0;
    std::string opened_;
};
