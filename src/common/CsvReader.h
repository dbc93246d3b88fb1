#pragma once

#include <cstddef>
#include <cstdio>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvanta {

// Why a file could not be read as CSV, in words for the user.
class CsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CsvRecord {
    std::size_t line = 0; // the file's line the record starts on, from 1
    std::vector<std::string> fields;
};

struct CsvTable {
    char separator = ',';
    std::vector<CsvRecord> records; // the header first; empty lines are left out
};

struct CsvLimits {
    std::size_t maxRecordBytes = 1 << 20;
};

// Reads comma-, semicolon- or tab-separated text, as spreadsheet programs write it: the
// separator is the one of the three that occurs most often, outside quotes, in the first
// record (a comma when none does); a UTF-8 byte order mark is skipped; quoted fields may hold
// separators, doubled quotes and line breaks; records end with CR LF, LF or CR. Throws
// CsvError for a file with NUL bytes or text that is not UTF-8, a record longer than the
// limit (checked while reading, so a huge file of one line is not read whole) and a quoted
// field that is never closed.
CsvTable readCsv(std::istream& in, const CsvLimits& limits = {});
// The same from an open file; a read error is a CsvError too.
CsvTable readCsv(std::FILE* file, const CsvLimits& limits = {});

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(const std::string& text);

} // namespace corvanta
