/*
 * Gives the e-invoice tests a real store in a temporary directory, with settings complete enough
 * to export from. The constructor opens the database and saves the seller settings; a test then
 * turns a DocumentSpec into a stored document and exports it by the returned id. Tests of
 * incomplete data overwrite single settings or pass a poorer customer address.
 */
#pragma once

#include "database/DatabaseManager.h"
#include "einvoice/EInvoiceExport.h"
#include "support/CaptureStdout.h"
#include "support/FixedClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvanta::testing {

// One stored document as a test case describes it.
struct DocumentSpec {
    std::vector<LineRecord> items;
    double tax_rate = 16;
    double discount = 0;
    std::string status = "Unpaid";
    bool buyer_tax_pin = true;
};

// A store whose seller settings and customer are complete, with the clock fixed at
// 2024-03-05 14:07.
class EInvoiceFixture : public ::testing::Test {
protected:
    EInvoiceFixture() {
        CaptureStdout quiet;
        store_ = std::make_unique<DatabaseManager>(dir / "Corvanta.db");
        store().save_settings(sellerSettings());
    }

    DatabaseManager& store() { return *store_; }

    static std::vector<std::pair<std::string, std::string>> sellerSettings() {
        return {{"company_name", "Duka Bora Ltd"},
                {"company_address", "Moi Avenue 12, Nairobi"},
                {"company_phone", "+254 700 000 001"},
                {"company_email", "sales@dukabora.co.ke"},
                {einvoice_keys::taxNumber, "P051234567X"},
                {einvoice_keys::street, "Moi Avenue 12"},
                {einvoice_keys::city, "Nairobi"},
                {einvoice_keys::postCode, "00100"},
                {einvoice_keys::country, "KE"},
                {einvoice_keys::currencyCode, "KES"},
                {einvoice_keys::iban, "DE89 3704 0044 0532 0130 00"},
                {einvoice_keys::bic, "COBADEFFXXX"},
                {einvoice_keys::bankName, "Commerzbank"}};
    }

    std::int64_t addCustomer(bool withTaxPin = true,
                             PostalAddress postal = {"Kenyatta Road 5", "Mombasa", "80100", "KE"}) {
        store().add_customer(
            "Pwani Traders", "+254 711 222 333", "accounts@pwani.co.ke", "Kenyatta Road 5, Mombasa",
            withTaxPin ? std::optional<std::string>("A123456789B") : std::nullopt, postal);
        // The id belongs to the insert just made, so no other insert may come in between.
        return store().cursor().lastrowid();
    }

    std::int64_t addDocument(const DocumentSpec& wanted,
                             std::optional<std::int64_t> customer = std::nullopt,
                             const std::string& type = "Invoice") {
        // Each call without a customer adds another one, so a test that stores many documents
        // passes in one id.
        if (!customer)
            customer = addCustomer(wanted.buyer_tax_pin);
        store().create_document(customer, wanted.items, wanted.tax_rate, wanted.discount, type,
                                wanted.status);
        // Takes the highest id as the new row, which holds while nothing else adds documents to
        // this store.
        return toInt(store().cursor().execute("SELECT MAX(id) FROM invoices").fetchone()->at(0));
    }

    TempDir dir;
    FixedClock clock;

private:
    // Declared last and so destroyed first: the database closes while its directory and the fixed
    // clock still exist.
    std::unique_ptr<DatabaseManager> store_;
};

} // namespace corvanta::testing
