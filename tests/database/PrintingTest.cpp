// What the PDF writer reads: the branding settings and one document with its customer and
// items, from one state of the database.

#include "StoreFixture.h"

#include "database/SqliteConnection.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using testing::StoreFixture;

class PrintingTest : public StoreFixture {};

// Settings come back in three ways: a stored value unchanged, a currency saved as empty text
// replaced by KES, and any other setting checked here without a value as an empty string.
TEST_F(PrintingTest, SettingsReadAsStoredAndMissingOnesEmpty) {
    store().save_setting("company_name", "Savanna Traders");
    store().save_setting("currency", "");
    store().save_setting("logo_path", "/tmp/logo.png");
    store().save_setting("app_theme", "Dark");
    // The NULL is written with plain SQL, so that stamp_path has a row without a value while
    // company_address and signature_path have no row at all.
    store().cursor().execute("INSERT INTO settings (key, value) VALUES ('stamp_path', NULL)");
    store().conn().commit();

    const PrintingSettings settings = store().get_printing_settings();

    EXPECT_EQ(settings.company_name, "Savanna Traders");
    EXPECT_EQ(settings.currency, "KES") << "the store's own fallback";
    EXPECT_EQ(settings.logo_path, "/tmp/logo.png");
    EXPECT_EQ(settings.stamp_path, "");
    EXPECT_EQ(settings.company_address, "");
    EXPECT_EQ(settings.signature_path, "");
}

TEST_F(PrintingTest, ADocumentComesWithItsCustomerItemsTotalsAndTheSettings) {
    store().save_setting("company_email", "hello@savanna.co");
    store().add_customer("Jane Doe", "0712", "jane@example.com", "12 Moi Avenue", "P051");
    // The row id has to be read before the next insert replaces it.
    const std::int64_t customer = store().cursor().lastrowid();
    store().create_document(customer, {{"Widget", 3, 2.5, 7.5}, {"Gadget", 2.5, 4, 10}}, 16, 1,
                            "Receipt", "Paid");
    // The document just created is the only one, so the highest id is its own.
    const std::int64_t id = toInt(query("SELECT MAX(id) FROM invoices")[0][0]);

    const DocumentPrintout printout = store().get_printed_document(id);

    EXPECT_EQ(printout.settings.company_email, "hello@savanna.co");
    ASSERT_TRUE(printout.document);
    const PrintedDocument& doc = *printout.document;
    EXPECT_EQ(doc.document_type, "Receipt");
    // The number joins a prefix for the type, the year and month of the creation date, and a
    // counter that starts at 0001.
    EXPECT_EQ(doc.invoice_number, "RCT-202403-0001");
    EXPECT_EQ(doc.date_created, "2024-03-05");
    EXPECT_EQ(doc.status, "Paid");
    ASSERT_TRUE(doc.customer);
    EXPECT_EQ(doc.customer->name, "Jane Doe");
    EXPECT_EQ(doc.customer->address, "12 Moi Avenue");
    EXPECT_EQ(doc.customer->phone, "0712");
    EXPECT_EQ(doc.customer->email, "jane@example.com");
    // The PIN arrives in its stored form, so the reader of a printout has to pass it through
    // decrypt_data to get P051.
    EXPECT_EQ(store().decrypt_data(doc.customer->tax_pin), "P051");
    ASSERT_EQ(doc.items.size(), 2u);
    EXPECT_EQ(doc.items[0].product_name, "Widget");
    // A whole quantity is expected as an integer and a fractional one as a double, so 3 is not
    // printed as 3.0.
    EXPECT_EQ(doc.items[0].quantity, Value(std::int64_t{3}));
    EXPECT_EQ(doc.items[1].product_name, "Gadget");
    EXPECT_EQ(doc.items[1].quantity, Value(2.5));
    EXPECT_DOUBLE_EQ(doc.items[1].unit_price, 4);
    EXPECT_DOUBLE_EQ(doc.items[1].total_price, 10);
    // The lines add up to 7.5 + 10 = 17.5, 16 percent of that is 2.8, and taking off the discount
    // of 1 leaves 19.3.
    EXPECT_DOUBLE_EQ(doc.subtotal, 17.5);
    EXPECT_DOUBLE_EQ(doc.tax_rate, 16);
    EXPECT_DOUBLE_EQ(doc.tax_amount, 2.8);
    EXPECT_DOUBLE_EQ(doc.discount, 1);
    EXPECT_DOUBLE_EQ(doc.total_amount, 19.3);
    EXPECT_FALSE(store().conn().inTransaction()) << "the read transaction is over";
}

TEST_F(PrintingTest, AMissingDocumentOrCustomerIsReportedNotRaised) {
    store().save_setting("company_name", "Savanna Traders");
    const std::int64_t orphan = addDocument(addCustomer("Gone Ltd"), 10);
    // Deleting the customers with plain SQL leaves the document behind with a customer id that
    // leads nowhere.
    query("DELETE FROM customers");
    store().conn().commit();

    // Only one document exists, so the id after it is sure to be unused.
    const DocumentPrintout missing = store().get_printed_document(orphan + 1);
    const DocumentPrintout withoutCustomer = store().get_printed_document(orphan);

    EXPECT_FALSE(missing.document);
    EXPECT_EQ(missing.settings.company_name, "Savanna Traders");
    ASSERT_TRUE(withoutCustomer.document);
    EXPECT_FALSE(withoutCustomer.document->customer);
    EXPECT_EQ(withoutCustomer.document->items.size(), 1u);
}

TEST_F(PrintingTest, ATransactionTheCallerHoldsStaysOpenWithItsChanges) {
    const std::int64_t id = addDocument(addCustomer("Acme"), 10);
    // The update is deliberately left uncommitted: the printout must read inside this transaction
    // and neither commit it nor roll it back.
    query("UPDATE invoices SET status = 'Partial'");
    ASSERT_TRUE(store().conn().inTransaction());

    EXPECT_EQ(store().get_printed_document(id).document->status, "Partial");

    EXPECT_TRUE(store().conn().inTransaction());
    // The rollback takes back only the update. Had the read committed it, the status would still
    // be Partial below.
    store().conn().rollback();
    EXPECT_EQ(store().get_printed_document(id).document->status, "Unpaid");
}

} // namespace
} // namespace corvanta
