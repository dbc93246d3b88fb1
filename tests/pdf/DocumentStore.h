#pragma once

#include "database/DatabaseManager.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvanta::testing {

// A fresh store in a file of its own, with shortcuts for the records the PDF tests need.
class DocumentStore {
public:
    explicit DocumentStore(const std::filesystem::path& file);

    DatabaseManager& db() { return *db_; }

    struct CustomerFields {
        std::string name = "Acme Ltd";
        std::string phone;
        std::string email;
        std::string address;
        std::optional<std::string> tax_pin;
    };
    std::int64_t addCustomer(const CustomerFields& fields);

    struct DocumentFields {
        std::vector<LineRecord> items;
        double tax_rate = 16;
        double discount = 0;
        std::string type = "Invoice";
        std::string status = "Unpaid";
    };
    std::int64_t addDocument(std::int64_t customer_id, const DocumentFields& fields);

    // n items "Item 1".."Item n", quantity 1, price 10.
    static std::vector<LineRecord> numberedItems(int n);

private:
    std::unique_ptr<DatabaseManager> db_;
};

} // namespace corvanta::testing
