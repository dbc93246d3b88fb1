/*
 * Maps page names to small functions that construct the matching view on demand, so looking up a
 * page builds no widget until the returned factory is called.
 */
#include "app/PageRegistry.h"

#include "views/CustomerView.h"
#include "views/DashboardView.h"
#include "views/InvoiceView.h"
#include "views/ProductView.h"
#include "views/ReportsView.h"
#include "views/SettingsView.h"

namespace corvanta {

namespace {
template <class Page> PageRegistry::Factory build() {
    return [](QWidget* parent) -> QWidget* {
        return new Page(parent);
    };
}
} // namespace

const PageRegistry& PageRegistry::pages() {
    // Built on the first call and kept for the rest of the run, so the pointers find() returns
    // into it stay usable.
    static const PageRegistry registry({
        // One line per page; a name missing here shows the placeholder page.
        {"Dashboard", build<DashboardView>()},
        {"Customers", build<CustomerView>()},
        {"Products", build<ProductView>()},
        {"Invoices", build<InvoiceView>()},
        {"Reports", build<ReportsView>()},
        {"Settings", build<SettingsView>()},
    });
    return registry;
}

PageRegistry::PageRegistry(std::map<std::string, Factory> factories)
    : factories_(std::move(factories)) {}

const PageRegistry::Factory* PageRegistry::find(const std::string& page_name) const {
    auto it = factories_.find(page_name);
    // The match is exact, case included: among the program's pages "Reports" finds a factory and
    // "reports" gives nullptr.
    return it == factories_.end() ? nullptr : &it->second;
}

} // namespace corvanta
