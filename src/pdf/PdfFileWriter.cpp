/*
 * Builds a PDF in one growing byte buffer, beside a table of where each numbered object starts. A
 * number is allocated first; object() or one of the stream functions then writes it through
 * begin(), which records the offset. The compressed variants deflate their data and hand it on to
 * stream(). Last, finish() turns the recorded offsets into the cross-reference table and gives the
 * buffer away, so it ends the writer's use.
 */
#include "pdf/PdfFileWriter.h"

#include "pdf/Deflate.h"
#include "pdf/PdfError.h"

#include <openssl/evp.h>

#include <cstdio>
#include <string>

namespace corvanta {

namespace {

// PDF 1.7, the base of PDF/A-3. The second line's bytes above 127 tell transfer programs that
// the file is binary.
constexpr std::string_view kHeader = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";

} // namespace

// Slot 0 stands for the table's reserved object 0, so the first allocate() returns 1. The 15
// header bytes go in at once, which keeps every object's offset above zero and lets 0 mean not yet
// written.
PdfFileWriter::PdfFileWriter(std::size_t expectedBytes)
    : offsets_(1, 0) {
    bytes_.reserve(expectedBytes);
    append(kHeader);
}

std::string PdfFileWriter::reference(std::size_t number) {
    return std::to_string(number) + " 0 R";
}

std::size_t PdfFileWriter::allocate() {
    offsets_.push_back(0);
    return offsets_.size() - 1;
}

void PdfFileWriter::append(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void PdfFileWriter::begin(std::size_t number) {
    // Refuses object 0, a number allocate() never gave out, and a second write, which would leave
    // two bodies for one number.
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
    // /Length counts the data alone, not the line break added before endstream.
    append(std::to_string(data.size()));
    append(" >>\nstream\n");
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    append("\nendstream\nendobj\n");
}

void PdfFileWriter::stream(std::size_t number, std::string_view entries, std::string_view data) {
    stream(number, entries,
           std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

void PdfFileWriter::compressedStream(std::size_t number, std::string_view entries,
                                     std::span<const std::uint8_t> data) {
    std::string all = "/Filter /FlateDecode";
    if (!entries.empty())
        all = std::string(entries) + " " + all;
    stream(number, all, deflateBytes(data));
}

void PdfFileWriter::compressedStream(std::size_t number, std::string_view entries,
                                     std::string_view data) {
    compressedStream(number, entries,
                     std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

// The MD5 of everything written so far, which holds the creation date: two files share an
// identifier only when they are the same document written at the same second.
std::string PdfFileWriter::fileIdentifier() const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes_.data(), bytes_.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw PdfError("PDF file identifier cannot be computed");
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex = "<";
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex + ">";
}

std::vector<std::uint8_t> PdfFileWriter::finish(std::size_t root, std::size_t info) {
    // Taken before the table is appended, because the trailer has to hold the identifier.
    const std::string id = fileIdentifier();
    const std::size_t table = bytes_.size();
    append("xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n");
    for (std::size_t number = 1; number < offsets_.size(); ++number) {
        if (offsets_[number] == 0)
            throw PdfError("PDF object " + std::to_string(number) + " was never written");
        // Ten digits are all a cross-reference entry has room for.
        if (offsets_[number] > 9'999'999'999u)
            throw PdfError("PDF file too large");
        // An entry is exactly 20 bytes, since readers find entry n by multiplying: an object at
        // offset 15 gives 0000000015 00000 n, then a space and a line feed.
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[number]);
        append(entry);
    }
    append("trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + reference(root) +
           " /Info " + reference(info) + " /ID [ " + id + " " + id + " ] >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n");
    // bytes_ is a member, so without the move the whole file would be copied.
    return std::move(bytes_);
}

} // namespace corvanta
