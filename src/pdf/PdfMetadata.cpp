/*
 * Builds the two descriptions a PDF carries of itself, an information dictionary and an XMP
 * packet, as plain strings without any shared state. infoDictionary() and xmpPacket() start from
 * the same PdfDocumentInfo, but each writes the creation time in its own notation and escapes the
 * title in its own way. A change to the title, tool or dates in one of them needs the matching
 * change in the other.
 */
#include "pdf/PdfMetadata.h"

#include "pdf/Utf8.h"

#include <cstdio>

namespace corvanta::pdf_metadata {

// The header declares both names extern; without that, const pointers at namespace scope would be
// visible in this file only.
const char* const kCreatorTool = "Corvanta Offline";
const char* const kFacturXFileName = "factur-x.xml";

namespace {

// Works byte by byte, which leaves UTF-8 whole: every byte of a multi-byte character is above 127
// and falls to the default. An apostrophe passes unchanged, as element text allows.
std::string xmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The properties of the Factur-X extension schema as the standard declares them.
constexpr const char* kFacturXProperties[][2] = {
    {"DocumentFileName", "The name of the embedded XML document"},
    {"DocumentType", "The type of the hybrid document in capital letters, e.g. INVOICE or ORDER"},
    {"Version", "The actual version of the standard applying to the embedded XML document"},
    {"ConformanceLevel", "The conformance level of the embedded XML document"},
};

// PDF/A accepts XMP properties outside its predefined schemas only when the file describes them.
// So the first block declares the fx properties and the second gives their values; the namespace
// URI must be identical in both, and a property added to the second needs an entry in
// kFacturXProperties.
std::string facturXSchema() {
    std::string xmp =
        "<rdf:Description rdf:about=\"\""
        " xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\""
        " xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\""
        " xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">\n"
        "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\">\n"
        "<pdfaSchema:schema>Factur-X PDFA Extension Schema</pdfaSchema:schema>\n"
        "<pdfaSchema:namespaceURI>urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#"
        "</pdfaSchema:namespaceURI>\n"
        "<pdfaSchema:prefix>fx</pdfaSchema:prefix>\n"
        "<pdfaSchema:property><rdf:Seq>\n";
    for (const auto& [name, description] : kFacturXProperties) {
        xmp += "<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>" + std::string(name) +
               "</pdfaProperty:name><pdfaProperty:valueType>Text</pdfaProperty:valueType>"
               "<pdfaProperty:category>external</pdfaProperty:category>"
               "<pdfaProperty:description>" +
               description + "</pdfaProperty:description></rdf:li>\n";
    }
    xmp += "</rdf:Seq></pdfaSchema:property>\n</rdf:li></rdf:Bag></pdfaExtension:schemas>\n"
           "</rdf:Description>\n"
           "<rdf:Description rdf:about=\"\""
           " xmlns:fx=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\">\n"
           "<fx:DocumentType>INVOICE</fx:DocumentType>\n"
           "<fx:DocumentFileName>" +
           std::string(kFacturXFileName) +
           "</fx:DocumentFileName>\n"
           "<fx:Version>1.0</fx:Version>\n"
           "<fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>\n"
           "</rdf:Description>\n";
    return xmp;
}

} // namespace

// Zero padding keeps each field at its fixed width, which matters because no separators divide
// them; a four-digit year gives 16 characters.
std::string pdfDate(const LocalDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

std::string xmpDate(const LocalDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

// Chooses one form for the whole string: a single character outside 0x20 to 0x7E sends all of it
// to UTF-16. An empty string counts as plain and gives ().
std::string textString(std::string_view utf8) {
    const std::u32string characters = decodeUtf8(utf8);
    bool plain = true;
    for (const char32_t c : characters)
        plain = plain && c >= 0x20 && c < 0x7F;
    if (plain) {
        std::string out = "(";
        for (const char32_t c : characters) {
            // A bare parenthesis or backslash could end or alter the literal, so No (2) is written
            // as (No \(2\)).
            if (c == '(' || c == ')' || c == '\\')
                out += '\\';
            out += static_cast<char>(c);
        }
        return out + ")";
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    const auto unit = [&out](unsigned value) {
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(value >> shift) & 15];
    };
    for (const char32_t c : characters) {
        if (c < 0x10000) {
            unit(c);
        } else {
            // U+10348 leaves 0x348 after the subtraction: its upper ten bits are 0 and its lower
            // ten 0x348, which gives D800 and DF48.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out + ">";
}

std::string infoDictionary(const PdfDocumentInfo& info) {
    const std::string date = textString(pdfDate(info.created));
    std::string entries = "<<";
    // An empty title is left out altogether, here and in the packet.
    if (!info.title.empty())
        entries += " /Title " + textString(info.title);
    entries += " /Creator " + textString(kCreatorTool) + " /Producer " + textString(kCreatorTool);
    return entries + " /CreationDate " + date + " /ModDate " + date + " >>";
}

std::string xmpPacket(const PdfDocumentInfo& info) {
    const std::string date = xmpDate(info.created);
    // Readers look for the packet by its fixed id; the byte order mark says it is UTF-8.
    std::string xmp =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\""
        " xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
        "<pdfaid:part>3</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"
        "</rdf:Description>\n"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "<dc:format>application/pdf</dc:format>\n";
    if (!info.title.empty()) {
        xmp += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xmlEscaped(info.title) +
               "</rdf:li></rdf:Alt></dc:title>\n";
    }
    // Closes the block opened before the title, so it is needed with or without one.
    xmp += "</rdf:Description>\n"
           "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
           "<xmp:CreatorTool>" +
           std::string(kCreatorTool) + "</xmp:CreatorTool>\n<xmp:CreateDate>" + date +
           "</xmp:CreateDate>\n<xmp:ModifyDate>" + date + "</xmp:ModifyDate>\n<xmp:MetadataDate>" +
           date +
           "</xmp:MetadataDate>\n</rdf:Description>\n"
           "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
           "<pdf:Producer>" +
           std::string(kCreatorTool) + "</pdf:Producer>\n</rdf:Description>\n";
    // These blocks belong inside rdf:RDF, so they have to come before its closing tag.
    if (info.facturX)
        xmp += facturXSchema();
    return xmp + "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

} // namespace corvanta::pdf_metadata
