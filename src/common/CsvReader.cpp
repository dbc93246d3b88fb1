/*
 * Reads CSV text into a table of records, from a stream or a C file. Both readCsv() forms wrap
 * their input in a read function and pass it to readTable(), which pulls bytes through ByteSource
 * and records through RecordParser. The header is read first as raw text, because the separator is
 * guessed from it; later records are split as they are read. Malformed or oversized input ends in
 * a CsvError, with no partial table returned.
 */
#include "common/CsvReader.h"

#include <array>
#include <functional>
#include <optional>

namespace corvanta {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Uses a larger unit only when it divides evenly: 1048576 gives 1 MB, 1572864 gives 1536 KB and
// 1500 gives 1500 bytes.
std::string limitText(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

// Reads in blocks, one byte at a time for the parser.
class ByteSource {
public:
    // Fills the buffer with up to its size in bytes, returning how many; 0 at the end.
    using Read = std::function<std::size_t(char* buffer, std::size_t size)>;

    explicit ByteSource(Read read)
        : read_(std::move(read)) {}

    std::optional<char> next() {
        if (pos_ == size_ && !refill())
            return std::nullopt;
        return buffer_[pos_++];
    }
    // Looks at the next byte without taking it. It may load a new block, so a pair such as CR LF
    // is recognised even when split between two blocks.
    std::optional<char> peek() {
        if (pos_ == size_ && !refill())
            return std::nullopt;
        return buffer_[pos_];
    }

private:
    bool refill() {
        size_ = read_(buffer_.data(), buffer_.size());
        pos_ = 0;
        // Text in UTF-8 has no use for zero bytes here, while UTF-16 files usually hold many, so
        // those are refused as well.
        for (std::size_t i = 0; i < size_; ++i)
            if (buffer_[i] == '\0')
                throw CsvError("The file holds binary data, not CSV text.");
        return size_ > 0;
    }

    Read read_;
    std::array<char, 65536> buffer_{};
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
};

// Records taken one by one from the bytes, split at the separator once it is known.
class RecordParser {
public:
    RecordParser(ByteSource& source, const CsvLimits& limits)
        : source_(source)
        , limits_(limits) {}

    // The next record split at `separator`; nothing at the end. A raw record is one field
    // that keeps its quotes, for finding the separator.
    std::optional<CsvRecord> next(char separator, bool raw = false) {
        CsvRecord record;
        // The line the record starts on, kept for messages; line_ moves on when a quoted field
        // spans lines.
        record.line = line_;
        std::string field;
        std::size_t bytes = 0;
        bool quoted = false;   // inside a quoted part
        bool anything = false; // the record has a byte
        for (;;) {
            const auto c = source_.next();
            if (!c) {
                if (quoted)
                    throw CsvError("Line " + std::to_string(record.line) +
                                   ": a quoted field is never closed.");
                // Input that ends right after a line break gives no extra empty record, while a
                // last line without a break is still returned.
                if (!anything)
                    return std::nullopt;
                break;
            }
            anything = true;
            // Checked before the byte is stored, so a quote that is never closed cannot pull a
            // huge file into memory.
            if (++bytes > limits_.maxRecordBytes)
                throw CsvError("Line " + std::to_string(record.line) + " is longer than " +
                               limitText(limits_.maxRecordBytes) +
                               ": this does not look like a CSV file.");
            if (raw && *c == '"') {
                // A doubled quote flips the state twice and so leaves it unchanged, which is
                // enough to tell whether a line break ends the record.
                quoted = !quoted;
                field += '"';
            } else if (quoted) {
                // Two quotes inside a quoted part stand for one; the second is taken here so that
                // it does not close the part.
                if (*c == '"' && source_.peek() == '"') {
                    source_.next();
                    field += '"';
                } else if (*c == '"') {
                    quoted = false;
                } else {
                    // Counts CR LF once: the CR is passed over when LF follows, and the LF then
                    // counts.
                    if (*c == '\n' || (*c == '\r' && source_.peek() != '\n'))
                        ++line_;
                    field += *c;
                }
            } else if (*c == '"' && field.empty()) {
                // A quote opens a quoted part only at the start of a field; in 5" pipe it is an
                // ordinary character.
                quoted = true;
            } else if (*c == separator && !raw) {
                record.fields.push_back(std::move(field));
                field.clear();
            } else if (*c == '\n' || *c == '\r') {
                if (*c == '\r' && source_.peek() == '\n')
                    source_.next();
                ++line_;
                break;
            } else {
                field += *c;
            }
        }
        // The last field has no separator after it, so it is added here: a,, gives three fields,
        // the last two empty.
        record.fields.push_back(std::move(field));
        return record;
    }

private:
    // Both references must outlive the parser.
    ByteSource& source_;
    const CsvLimits& limits_;
    std::size_t line_ = 1;
};

// The separator the header record uses: read as one field per line (no separator byte), the
// header's text shows which of the three candidates it holds outside quotes.
char guessSeparator(const std::string& header) {
    std::size_t comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (char c : header) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',')
            ++comma;
        else if (!quoted && c == ';')
            ++semicolon;
        else if (!quoted && c == '\t')
            ++tab;
    }
    // A tie with the comma goes to the comma, and one between semicolon and tab to the semicolon.
    // The header a;b;c,d has two semicolons and one comma, so it gives the semicolon.
    if (semicolon > comma && semicolon >= tab)
        return ';';
    if (tab > comma && tab > semicolon)
        return '\t';
    return ',';
}

// Splits the header already read, with the quote rules next() uses for other records: "Name,
// full",Town gives the fields Name, full and Town. Line breaks need no care, as the record's end
// is already known.
CsvRecord splitRaw(const std::string& raw, char separator, std::size_t line) {
    CsvRecord record{line, {}};
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (quoted) {
            if (c == '"' && i + 1 < raw.size() && raw[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == separator) {
            record.fields.push_back(std::move(field));
            field.clear();
        } else {
            field += c;
        }
    }
    record.fields.push_back(std::move(field));
    return record;
}

// Declared ahead because the readCsv() functions, which stand outside the unnamed namespace, call
// it before its definition.
CsvTable readTable(const ByteSource::Read& read, const CsvLimits& limits);

// A line of separators alone is not blank, since it has several fields.
bool blank(const CsvRecord& record) {
    return record.fields.size() == 1 && record.fields.front().empty();
}

// Checking after the split is sound, because separators and quotes are ASCII bytes, which never
// occur inside a longer UTF-8 character.
void requireUtf8(const CsvRecord& record) {
    for (const auto& field : record.fields)
        if (!isValidUtf8(field))
            throw CsvError("Line " + std::to_string(record.line) +
                           " is not UTF-8 text: save the file as CSV in UTF-8.");
}

} // namespace

// Decodes each character to check its value as well as its byte pattern. The lead byte sets how
// many bytes follow and the smallest value that needs that length.
bool isValidUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int extra = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // The character needs extra + 1 bytes; E2 82 at the end of the text has 2 where 3 are
        // needed.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Refuses values written longer than needed (C0 80 decodes to 0, below 0x80), values past
        // the Unicode range and surrogates.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

CsvTable readCsv(std::istream& in, const CsvLimits& limits) {
    return readTable(
        [&in](char* buffer, std::size_t size) {
            in.read(buffer, static_cast<std::streamsize>(size));
            // gcount() gives the bytes of a short last block too, though read() then marks the
            // stream as failed.
            return static_cast<std::size_t>(in.gcount());
        },
        limits);
}

CsvTable readCsv(std::FILE* file, const CsvLimits& limits) {
    return readTable(
        [file](char* buffer, std::size_t size) {
            const std::size_t n = std::fread(buffer, 1, size, file);
            // A count of 0 means the end or an error, and ferror() tells them apart. The file
            // stays open for the caller.
            if (n == 0 && std::ferror(file))
                throw CsvError("The file cannot be read.");
            return n;
        },
        limits);
}

namespace {

CsvTable readTable(const ByteSource::Read& read, const CsvLimits& limits) {
    ByteSource source(read);
    // Skips the mark at the start, which would otherwise become part of the first column's name.
    // Peeking leaves a first byte that does not match for the parser.
    for (char expected : byteOrderMark) {
        if (source.peek() != expected)
            break;
        source.next();
    }
    // The first record is read whole, quotes kept, to find the separator, then split.
    RecordParser parser(source, limits);
    CsvTable table;
    std::optional<CsvRecord> header;
    // Passes over blank lines before the header. The comma has no effect here, since a raw record
    // is not split.
    while ((header = parser.next(',', true)) && blank(*header)) {
    }
    // Empty input, or nothing but blank lines, gives a table without records, not an error.
    if (!header)
        return table;
    const std::string& raw = header->fields.front();
    table.separator = guessSeparator(raw);
    CsvRecord first = splitRaw(raw, table.separator, header->line);
    requireUtf8(first);
    table.records.push_back(std::move(first));
    // Records are kept with however many fields they have; nothing here compares that number with
    // the header's.
    while (auto record = parser.next(table.separator)) {
        if (blank(*record))
            continue;
        requireUtf8(*record);
        table.records.push_back(std::move(*record));
    }
    return table;
}

} // namespace

} // namespace corvanta
