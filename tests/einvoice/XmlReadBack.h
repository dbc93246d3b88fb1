#pragma once

#include <memory>
#include <string>
#include <vector>

namespace corvanta::testing {

// A written e-invoice parsed again by libxml2, asked with XPath (prefixes rsm, ram, udt, qdt
// for CII; inv, cn, cac, cbc for UBL).
class XmlReadBack {
public:
    explicit XmlReadBack(const std::string& bytes);
    ~XmlReadBack();
    XmlReadBack(const XmlReadBack&) = delete;
    XmlReadBack& operator=(const XmlReadBack&) = delete;

    // The text of every node the path selects, in document order.
    std::vector<std::string> all(const std::string& xpath) const;
    // The text of the one node the path selects; fails the test otherwise and gives "".
    std::string one(const std::string& xpath) const;
    std::size_t count(const std::string& xpath) const { return all(xpath).size(); }
    std::string rootName() const;

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

// "12.30" -> 1230; fails the test for any text that is not an amount with two decimals.
long long centsOf(const std::string& text);

} // namespace corvanta::testing
