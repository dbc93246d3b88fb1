/*
 * Builds an XML document in a memory buffer through libxml2's text writer. The constructor opens
 * the document, start(), attribute(), text() and end() add to it in document order, and finish()
 * closes it and copies the bytes out. Values and texts pass through xmlText() first, and check()
 * turns a negative libxml2 result into an exception. An attribute must follow its start() before
 * any text or child, while the start tag is still open.
 */
#include "einvoice/XmlWriter.h"

#include <libxml/xmlwriter.h>

#include <stdexcept>

namespace corvanta::einvoice {

namespace {

// libxml2 takes its texts as NUL-terminated unsigned chars.
const xmlChar* xml(const std::string& text) {
    // The pointer is good only while the string lives; a temporary argument lasts until the end of
    // the full expression with the libxml2 call.
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// XML 1.0 has no place for most control characters nor for broken UTF-8: each broken
// sequence becomes U+FFFD, each control character other than tab and line breaks a space.
std::string xmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
        // The lead byte gives the top bits and each following byte adds six: E2 82 AC goes 0x2,
        // 0x82, 0x20AC, the euro sign.
        char32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        for (std::size_t k = 1; k < length; ++k) {
            // Past the end a 0 stands in, which is no continuation byte, so a sequence cut off
            // there counts as broken.
            const auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
            if ((next & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        const bool outside = code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
                             code == 0xFFFE || code == 0xFFFF;
        if (length == 0 || overlong || outside) {
            out += "\xEF\xBF\xBD";
            // A broken sequence gives up its first byte alone, so that the next one is read
            // afresh: C3 41 becomes U+FFFD and "A". An overlong or disallowed code is skipped
            // whole and leaves one U+FFFD.
            i += length == 0 ? 1 : length;
        } else if (code < 0x20 && code != '\t' && code != '\n' && code != '\r') {
            // This covers NUL as well, which would otherwise end the text early when it is passed
            // on as a C string.
            out += ' ';
            i += 1;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

} // namespace

struct XmlWriter::Handles {
    xmlBufferPtr buffer = nullptr;
    xmlTextWriterPtr writer = nullptr;
    ~Handles() {
        // The writer goes first, because freeing it can still flush output into the buffer.
        if (writer)
            xmlFreeTextWriter(writer);
        if (buffer)
            xmlBufferFree(buffer);
    }
};

XmlWriter::XmlWriter()
    : handles_(std::make_unique<Handles>()) {
    // handles_ already owns the struct, so a throw from here on still frees whatever was created.
    handles_->buffer = xmlBufferCreate();
    if (!handles_->buffer)
        throw std::runtime_error("Cannot start the XML document: out of memory");
    handles_->writer = xmlNewTextWriterMemory(handles_->buffer, 0);
    if (!handles_->writer)
        throw std::runtime_error("Cannot start the XML document: out of memory");
    check(xmlTextWriterSetIndent(handles_->writer, 1), "indent");
    check(xmlTextWriterSetIndentString(handles_->writer, BAD_CAST "  "), "indent");
    check(xmlTextWriterStartDocument(handles_->writer, "1.0", "UTF-8", nullptr), "start");
}

// Defaulted here, where Handles is a complete type that unique_ptr can delete.
XmlWriter::~XmlWriter() = default;

void XmlWriter::check(int result, const char* what) const {
    if (result < 0)
        throw std::runtime_error(std::string("Cannot write the XML document (") + what + ")");
}

void XmlWriter::start(std::string_view name) {
    check(xmlTextWriterStartElement(handles_->writer, xml(std::string(name))), "element");
}

void XmlWriter::attribute(std::string_view name, std::string_view value) {
    check(
        xmlTextWriterWriteAttribute(handles_->writer, xml(std::string(name)), xml(xmlText(value))),
        "attribute");
}

void XmlWriter::text(std::string_view text) {
    check(xmlTextWriterWriteString(handles_->writer, xml(xmlText(text))), "text");
}

void XmlWriter::end() {
    check(xmlTextWriterEndElement(handles_->writer), "end of element");
}

void XmlWriter::element(std::string_view name, std::string_view text) {
    start(name);
    this->text(text);
    end();
}

void XmlWriter::element(std::string_view name, std::string_view text,
                        std::string_view attributeName, std::string_view attributeValue) {
    start(name);
    attribute(attributeName, attributeValue);
    this->text(text);
    end();
}

std::string XmlWriter::finish() {
    check(xmlTextWriterEndDocument(handles_->writer), "end");
    // The writer holds output back, so the buffer is complete only after the flush.
    check(xmlTextWriterFlush(handles_->writer), "flush");
    const xmlBufferPtr buffer = handles_->buffer;
    return {reinterpret_cast<const char*>(xmlBufferContent(buffer)),
            static_cast<std::size_t>(xmlBufferLength(buffer))};
}

} // namespace corvanta::einvoice
