#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace corvanta::einvoice {

// An XML document written into memory through libxml2's text writer, indented, in UTF-8.
// Every call throws std::runtime_error with libxml2's word for it when the writer fails.
class XmlWriter {
public:
    XmlWriter();
    ~XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    void start(std::string_view name);
    void attribute(std::string_view name, std::string_view value);
    void text(std::string_view text);
    void end();
    // <name>text</name>
    void element(std::string_view name, std::string_view text);
    // <name attribute="value">text</name>
    void element(std::string_view name, std::string_view text, std::string_view attributeName,
                 std::string_view attributeValue);

    // Closes what is still open and hands out the document's bytes.
    std::string finish();

private:
    struct Handles;
    void check(int result, const char* what) const;

    std::unique_ptr<Handles> handles_;
};

} // namespace corvanta::einvoice
