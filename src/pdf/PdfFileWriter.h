#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

// The bytes of a PDF file, object by object: the header, numbered objects in any order, and
// at the end the cross-reference table and the trailer that readers find them by. Numbers
// are handed out by allocate(), so parts of the file can refer to each other before either
// is written.
//
//     PdfFileWriter file(4096);                     // about 4 KB
//     const std::size_t catalog = file.allocate();
//     const std::size_t pages = file.allocate();
//     file.object(catalog, "<< /Type /Catalog /Pages " + reference(pages) + " >>");
//     file.stream(content, "/Filter /FlateDecode", data); // /Length is added
//     std::vector<std::uint8_t> bytes = file.finish(catalog, info);
class PdfFileWriter {
public:
    // expectedBytes: about how large the file will be, to hold it without growing.
    explicit PdfFileWriter(std::size_t expectedBytes);

    // A new object number, to be written once before finish().
    std::size_t allocate();

    void object(std::size_t number, std::string_view dictionary);
    // A stream object; `entries` are the dictionary's entries other than /Length.
    void stream(std::size_t number, std::string_view entries, std::span<const std::uint8_t> data);
    void stream(std::size_t number, std::string_view entries, std::string_view data);
    // The same with the data Flate-compressed here; /Filter is added too.
    void compressedStream(std::size_t number, std::string_view entries,
                          std::span<const std::uint8_t> data);
    void compressedStream(std::size_t number, std::string_view entries, std::string_view data);

    // Ends the file with the given catalogue and document information dictionary, and an /ID
    // made from the file's bytes (archival readers require one). Throws PdfError when an
    // allocated object was never written.
    std::vector<std::uint8_t> finish(std::size_t root, std::size_t info);

    // "12 0 R"
    static std::string reference(std::size_t number);

private:
    void begin(std::size_t number);
    void append(std::string_view text);
    std::string fileIdentifier() const;

    std::vector<std::uint8_t> bytes_;
    std::vector<std::size_t> offsets_; // by object number; 0 until written
};

} // namespace corvanta
