#pragma once

// Which class the main window builds for each page name. A page joins the program with one
// line in PageRegistry.cpp:
//
//     {"Customers", build<CustomerView>()},
//
// Every page is built with the content area as its parent and takes no other argument.

#include <QWidget>

#include <functional>
#include <map>
#include <string>

namespace corvanta {

class PageRegistry {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    // The program's own pages, by page name.
    static const PageRegistry& pages();

    explicit PageRegistry(std::map<std::string, Factory> factories);

    // nullptr for a name without a page of its own.
    const Factory* find(const std::string& page_name) const;

private:
    std::map<std::string, Factory> factories_;
};

} // namespace corvanta
