#pragma once

#include <filesystem>
#include <string>

namespace corvanta {

// What writing one document's PDF gave, for the caller to tell the user.
struct DocumentPdfResult {
    std::filesystem::path path;
    // The characters no installed font holds (UTF-8, each once, in the order printed); they
    // are drawn as empty boxes. Empty when every character printed.
    std::string missing_characters;
    // The invoice's Factur-X XML went into the file.
    bool einvoice_attached = false;

    // "Some characters cannot be printed with the installed fonts and show as boxes: ...",
    // or empty when there is nothing to say.
    std::string message() const;
};

} // namespace corvanta
