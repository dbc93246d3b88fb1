#pragma once

#include "database/DatabaseManager.h"
#include "support/CaptureStdout.h"
#include "support/FixedClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvanta::testing {

// A store on a database file of its own, with the clock fixed at 2024-03-05 14:07.
class StoreFixture : public ::testing::Test {
protected:
    std::filesystem::path dbPath() const { return dir / "Corvanta.db"; }

    // Another store object on the same file, opened quietly.
    std::unique_ptr<DatabaseManager> open(const std::optional<std::filesystem::path>& file) const {
        CaptureStdout quiet;
        return std::make_unique<DatabaseManager>(file);
    }
    DatabaseManager& store() {
        if (!store_)
            store_ = open(dbPath());
        return *store_;
    }

    std::int64_t addCustomer(const std::string& name) {
        store().add_customer(name, "0700", name + "@example.com", "Nairobi", std::nullopt);
        return store().cursor().lastrowid();
    }

    // One document with a single line whose total is `total`, dated `date`.
    std::int64_t addDocument(std::optional<std::int64_t> customer, double total,
                             const std::string& type = "Invoice",
                             const std::string& status = "Unpaid",
                             LocalDateTime date = {2024, 3, 5, 14, 7, 9}) {
        clock.set(date);
        store().create_document(customer, {{"Item", 1, total, total}}, 0, 0, type, status);
        clock.set({2024, 3, 5, 14, 7, 9});
        return toInt(store().cursor().execute("SELECT MAX(id) FROM invoices").fetchone()->at(0));
    }

    std::vector<Row> query(const std::string& sql, const std::vector<Value>& params = {}) {
        return store().cursor().execute(sql, params).fetchall();
    }

    TempDir dir;
    FixedClock clock;

private:
    std::unique_ptr<DatabaseManager> store_;
};

} // namespace corvanta::testing
