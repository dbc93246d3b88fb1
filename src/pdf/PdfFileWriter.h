#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace corvanta {

// The bytes of a PDF file, object by object: the header, numbered objects in any order, and
// at the end the cross-reference table and trailer that readers find them by.
//
//     PdfFileWriter file(3, 4096);                  // objects 1..3, about 4 KB
//     file.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
//     file.stream(3, "/Filter /FlateDecode", data); // /Length is added
//     std::vector<std::uint8_t> bytes = file.finish(1);
class PdfFileWriter {
public:
    // expectedBytes: about how large the file will be, to hold it without growing.
    PdfFileWriter(std::size_t objectCount, std::size_t expectedBytes);

    void object(std::size_t number, std::string_view dictionary);
    // A stream object; `entries` are the dictionary's entries other than /Length.
    void stream(std::size_t number, std::string_view entries, std::span<const std::uint8_t> data);
    void stream(std::size_t number, std::string_view entries, std::string_view data);

    // Ends the file with the given object as its catalogue. Throws PdfError when an object
    // was never written.
    std::vector<std::uint8_t> finish(std::size_t root);

private:
    void begin(std::size_t number);
    void append(std::string_view text);

    std::vector<std::uint8_t> bytes_;
    std::vector<std::size_t> offsets_; // by object number; 0 until written
};

} // namespace corvanta
