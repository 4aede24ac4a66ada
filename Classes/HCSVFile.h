#pragma once

#include <string>
#include <vector>

// One CSV file, held as records of text fields. Empty lines are dropped, a carriage return stays in the last
// field of its line, and a field may be quoted with double quotes.
class HCSVFile {
public:
    explicit HCSVFile(const std::string& separator = ",");
    // The shared reader, with the separator ",".
    static HCSVFile* getInstance();

    // Reads the file through the engine's file utilities. False (and nothing changes) when there is no data;
    // on success the records read before are replaced.
    bool openFile(const std::string& path);
    // "" for a row or column outside the records.
    std::string getData(unsigned row, unsigned col) const;
    int getRows() const { return static_cast<int>(rows_.size()); }
    int getCols() const { return cols_; }
    // The first record whose field `col` equals `value`, or -1.
    int findColsData(int col, const std::string& value) const;
    // Forgets the records read (tests).
    void resetForTesting() {
        rows_.clear();
        cols_ = 0;
    }

private:
    void StringSplit(const std::string& text, std::vector<std::string>& lines, char separatorChar) const;
    void split(std::vector<std::string>& fields, const std::string& line) const;
    // Each reads one field starting at `start` and returns where it stopped: at a separator or the end.
    size_t advplain(const std::string& line, std::string& field, size_t start) const;
    size_t advquoted(const std::string& line, std::string& field, size_t start) const;

    std::vector<std::vector<std::string>> rows_;
    std::string separator_;
    int cols_ = 0;
};
