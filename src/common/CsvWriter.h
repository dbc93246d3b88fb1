#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

// Writes comma-separated records: a UTF-8 byte order mark first, so that spreadsheet programs
// read the text as UTF-8, then one record per call, each ended by CR LF. A field is quoted
// when it holds the separator, a quote, a line break or blanks at either end; quotes inside
// are doubled.
class CsvWriter {
public:
    // Where the bytes go; throws what it throws.
    using Sink = std::function<void(std::string_view bytes)>;

    explicit CsvWriter(std::ostream& out);
    explicit CsvWriter(Sink sink);

    void writeRecord(const std::vector<std::string>& fields);

    // Bytes written so far, for progress reports.
    std::uint64_t bytesWritten() const { return bytes_; }

private:
    void put(std::string_view text);

    Sink sink_;
    std::string line_;
    std::uint64_t bytes_ = 0;
};

// The field as it appears in a record.
std::string csvField(std::string_view text);

} // namespace corvanta
