#pragma once

#include "common/Clock.h"

#include <string>
#include <string_view>

namespace corvanta {

// What a document's file says about itself, in its information dictionary and, the same
// again, in its XMP metadata, as PDF/A requires both to agree.
struct PdfDocumentInfo {
    std::string title; // UTF-8; the document's number
    LocalDateTime created;
    // Declares the attached Factur-X invoice (factur-x.xml, EN 16931) in the XMP.
    bool facturX = false;
};

namespace pdf_metadata {

// "Corvanta Offline": the creator tool and producer named in every file.
extern const char* const kCreatorTool;
// The name of the attached Factur-X file, fixed by that standard.
extern const char* const kFacturXFileName;

// "D:20240305140700", as PDF dates are written (the clock is local, its offset unknown).
std::string pdfDate(const LocalDateTime& t);
// "2024-03-05T14:07:00", the same moment as XMP writes it.
std::string xmpDate(const LocalDateTime& t);
// A PDF text string: a literal for printable ASCII, else UTF-16BE with its byte order mark.
std::string textString(std::string_view utf8);

// The entries of the information dictionary, "<< /Title ... >>".
std::string infoDictionary(const PdfDocumentInfo& info);
// The XMP packet: PDF/A-3 part and conformance B, title, creator tool, dates and, for a
// Factur-X invoice, that standard's extension schema and fields.
std::string xmpPacket(const PdfDocumentInfo& info);

} // namespace pdf_metadata
} // namespace corvanta
