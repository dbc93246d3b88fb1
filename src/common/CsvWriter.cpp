/*
 * Turns lists of fields into CSV bytes and hands them to a sink. Both constructors end in the sink
 * one, which emits the byte order mark at once. writeRecord then builds a whole record in line_
 * and sends it through put, which calls the sink and counts the bytes.
 */
#include "common/CsvWriter.h"

namespace corvanta {

namespace {

bool needsQuotes(std::string_view text) {
    if (text.empty())
        return false;
    if (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t')
        return true;
    // The reader accepts semicolons and tabs as separators too: quoting them keeps a file
    // that is read with a guessed separator intact.
    return text.find_first_of(",;\t\"\r\n") != std::string_view::npos;
}

} // namespace

std::string csvField(std::string_view text) {
    if (!needsQuotes(text))
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        // The quote is added once here and once below, so a"b comes out as "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// The lambda holds the stream by reference, so the stream must outlive the writer.
CsvWriter::CsvWriter(std::ostream& out)
    : CsvWriter([&out](std::string_view bytes) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }) {}

CsvWriter::CsvWriter(Sink sink)
    : sink_(std::move(sink)) {
    put("\xEF\xBB\xBF");
}

void CsvWriter::writeRecord(const std::vector<std::string>& fields) {
    line_.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line_ += ',';
        line_ += csvField(fields[i]);
    }
    line_ += "\r\n";
    put(line_);
}

void CsvWriter::put(std::string_view text) {
    sink_(text);
    // Counted after the sink returns, so bytes whose sink call threw are not included.
    bytes_ += text.size();
}

} // namespace corvanta
