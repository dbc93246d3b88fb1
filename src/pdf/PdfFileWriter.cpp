#include "pdf/PdfFileWriter.h"

#include "pdf/PdfError.h"

#include <cstdio>
#include <string>

namespace corvanta {

namespace {

// The second line's bytes above 127 tell transfer programs that the file is binary.
constexpr std::string_view kHeader = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

} // namespace

PdfFileWriter::PdfFileWriter(std::size_t objectCount, std::size_t expectedBytes)
    : offsets_(objectCount + 1, 0) {
    bytes_.reserve(expectedBytes);
    append(kHeader);
}

void PdfFileWriter::append(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void PdfFileWriter::begin(std::size_t number) {
    if (number == 0 || number >= offsets_.size() || offsets_[number] != 0)
        throw PdfError("PDF object " + std::to_string(number) + " cannot be written");
    offsets_[number] = bytes_.size();
    append(std::to_string(number));
    append(" 0 obj\n");
}

void PdfFileWriter::object(std::size_t number, std::string_view dictionary) {
    begin(number);
    append(dictionary);
    append("\nendobj\n");
}

void PdfFileWriter::stream(std::size_t number, std::string_view entries,
                           std::span<const std::uint8_t> data) {
    begin(number);
    append("<< ");
    append(entries);
    append(" /Length ");
    append(std::to_string(data.size()));
    append(" >>\nstream\n");
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    append("\nendstream\nendobj\n");
}

void PdfFileWriter::stream(std::size_t number, std::string_view entries, std::string_view data) {
    stream(number, entries,
           std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

std::vector<std::uint8_t> PdfFileWriter::finish(std::size_t root) {
    const std::size_t table = bytes_.size();
    append("xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n");
    for (std::size_t number = 1; number < offsets_.size(); ++number) {
        if (offsets_[number] == 0)
            throw PdfError("PDF object " + std::to_string(number) + " was never written");
        // Ten digits are all a cross-reference entry has room for.
        if (offsets_[number] > 9'999'999'999u)
            throw PdfError("PDF file too large");
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[number]);
        append(entry);
    }
    append("trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " +
           std::to_string(root) + " 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n");
    return std::move(bytes_);
}

} // namespace corvanta
