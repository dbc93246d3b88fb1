#include "app/PageRegistry.h"

#include "views/CustomerView.h"
#include "views/DashboardView.h"
#include "views/ProductView.h"

namespace corvanta {

const PageRegistry& PageRegistry::pages() {
    static const PageRegistry registry({
        // One line per page; a name missing here shows the placeholder page.
        {"Dashboard",
         [](QWidget* parent) {
             return new DashboardView(parent);
         }},
        {"Customers",
         [](QWidget* parent) {
             return new CustomerView(parent);
         }},
        {"Products",
         [](QWidget* parent) {
             return new ProductView(parent);
         }},
    });
    return registry;
}

PageRegistry::PageRegistry(std::map<std::string, Factory> factories)
    : factories_(std::move(factories)) {}

const PageRegistry::Factory* PageRegistry::find(const std::string& page_name) const {
    auto it = factories_.find(page_name);
    return it == factories_.end() ? nullptr : &it->second;
}

} // namespace corvanta
