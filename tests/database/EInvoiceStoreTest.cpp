// The e-invoice fields in the store: the upgrade of a file written before them, and the one
// read an export is made from.

#include "StoreFixture.h"

#include "common/PathText.h"
#include "database/SqliteConnection.h"

#include <gmock/gmock.h>

namespace corvanta::testing {
namespace {

using ::testing::ElementsAre;

class EInvoiceStoreTest : public StoreFixture {};

TEST_F(EInvoiceStoreTest, FileFromBeforeTheFieldsOpensWithItsDataAndTheDefaultUnit) {
    {
        // Builds the tables as they were without the postal and unit columns. The inner block
        // closes this connection before the store opens the same file.
        SqliteConnection old(dbPath());
        old.executeScript(
            "CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
            "phone TEXT, email TEXT, address TEXT, tax_pin TEXT, "
            "created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);"
            "CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
            "description TEXT, price REAL NOT NULL, "
            "created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);"
            "CREATE TABLE invoice_items (id INTEGER PRIMARY KEY AUTOINCREMENT, "
            "invoice_id INTEGER, product_name TEXT, quantity INTEGER, unit_price REAL, "
            "total_price REAL);"
            "INSERT INTO customers (name, address) VALUES ('Old Customer', 'Box 1, Nairobi');"
            "INSERT INTO products (name, description, price) VALUES ('Old Product', 'x', 5);"
            "INSERT INTO invoice_items (invoice_id, product_name, quantity, unit_price, "
            "total_price) VALUES (1, 'Old Product', 2, 5, 10);");
    }
    // The upgrade has to be silent: the connection message must be the one line printed.
    CaptureStdout out;
    DatabaseManager db(dbPath());
    EXPECT_THAT(out.lines(), ElementsAre("✅ Database connected: " + utf8Text(dbPath())));

    const auto customers = db.get_all_customers();
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0].name, "Old Customer");
    EXPECT_EQ(customers[0].address, "Box 1, Nairobi");
    // The old free-text address is kept as it is and not split up, so the new postal fields start
    // out empty.
    EXPECT_EQ(customers[0].postal, PostalAddress{});
    const auto products = db.get_all_products();
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].name, "Old Product");
    EXPECT_EQ(products[0].unit, "C62");
    // Read straight from the table, because items stored before the upgrade need the default unit
    // as well, not just the products.
    EXPECT_EQ(toText(db.cursor()
                         .execute("SELECT unit FROM invoice_items WHERE product_name = ?",
                                  {std::string("Old Product")})
                         .fetchone()
                         ->at(0)),
              "C62");

    // Opened again, nothing is added twice.
    CaptureStdout again;
    // SQLite refuses to add a column that already exists, so the upgrade has to look at the table
    // before it changes it.
    EXPECT_NO_THROW(open(dbPath()));
}

TEST_F(EInvoiceStoreTest, PostalAddressAndUnitsAreKept) {
    store().add_customer("Pwani Traders", "0711", "a@pwani.co.ke", "Kenyatta Road 5, Mombasa",
                         "A123456789B", {"Kenyatta Road 5", "Mombasa", "80100", "KE"});
    store().add_product("Consulting", "By the hour", 1500, "HUR");
    // No unit is given here, so the product must come back with C62.
    store().add_product("Widget", "", 10);
    EXPECT_EQ(store().get_all_customers().at(0).postal,
              (PostalAddress{"Kenyatta Road 5", "Mombasa", "80100", "KE"}));
    const auto products = store().get_all_products();
    EXPECT_EQ(products.at(0).unit, "HUR");
    EXPECT_EQ(products.at(1).unit, "C62");
}

TEST_F(EInvoiceStoreTest, AddressAndUnitCanBeFilledInLater) {
    const std::int64_t first = addCustomer("First");
    const std::int64_t second = addCustomer("Second");
    // The second customer is there to show that the update touches the given id alone.
    store().update_customer_postal_address(first, {"Road 5", "Mombasa", "80100", "KE"});
    const auto customers = store().get_all_customers();
    EXPECT_EQ(customers.at(0).postal, (PostalAddress{"Road 5", "Mombasa", "80100", "KE"}));
    EXPECT_EQ(customers.at(1).postal, PostalAddress{});
    EXPECT_EQ(customers.at(1).id, second);

    store().add_product("Consulting", "", 1500);
    const std::int64_t product = store().get_all_products().at(0).id;
    store().update_product_unit(product, "HUR");
    EXPECT_EQ(store().get_all_products().at(0).unit, "HUR");
    // An empty unit does not clear the field but puts the default C62 back, so a product is never
    // left without a unit.
    store().update_product_unit(product, "");
    EXPECT_EQ(store().get_all_products().at(0).unit, "C62");
}

TEST_F(EInvoiceStoreTest, OneReadGivesTheDocumentItsBuyerItemsLinkAndSeller) {
    store().save_settings({{"company_name", "Duka Bora"}, {einvoice_keys::taxNumber, "P0512"}});
    store().add_customer("Pwani Traders", "0711", "a@pwani.co.ke", "Road 5", "A123",
                         {"Road 5", "Mombasa", "80100", "KE"});
    // Read right after the customer is added, since the inserts that follow would move the last
    // row id on.
    const std::int64_t customer = store().cursor().lastrowid();
    const std::int64_t quotation = addDocument(customer, 100, "Quotation");
    // The first item names its unit and the second leaves it out, which the read must show as C62.
    // The link points to the quotation made just before, so its number and type can be looked up.
    store().create_document(customer,
                            {{"Consulting", 1.5, 1500, 2250, "HUR"}, {"Widget", 2, 5, 10}}, 16, 10,
                            "Invoice", "Unpaid", quotation, std::string("QUOTATION"));
    // create_document returns the number and not the id, so the id is taken from the newest
    // document, which is the invoice and not the quotation.
    const std::int64_t invoice = store().get_latest_documents(1).at(0).id;

    const EInvoiceSource source = store().get_einvoice_source(invoice);
    EXPECT_EQ(source.seller.name, "Duka Bora");
    EXPECT_EQ(source.seller.tax_number, "P0512");
    EXPECT_EQ(source.seller.postal.country, "KE"); // the defaults of a missing setting
    EXPECT_EQ(source.seller.currency_code, "KES");
    ASSERT_TRUE(source.document);
    const auto& doc = *source.document;
    EXPECT_EQ(doc.invoice_number, "INV-202403-0001");
    EXPECT_EQ(doc.date_created, "2024-03-05");
    // 1.5 hours at 1500 make 2250, and two widgets at 5 make 10, together 2260. The tax of 16
    // percent is 361.6, and after the discount of 10 the total is 2611.6.
    EXPECT_EQ(doc.subtotal, 2260);
    EXPECT_EQ(doc.tax_amount, 2260 * 0.16);
    EXPECT_EQ(doc.discount, 10);
    EXPECT_EQ(doc.total_amount, 2260 + 2260 * 0.16 - 10);
    EXPECT_THAT(doc.items, ElementsAre(EInvoiceSource::Item{"Consulting", 1.5, 1500, 2250, "HUR"},
                                       EInvoiceSource::Item{"Widget", 2, 5, 10, "C62"}));
    ASSERT_TRUE(doc.buyer);
    EXPECT_EQ(doc.buyer->id, customer);
    EXPECT_EQ(doc.buyer->postal, (PostalAddress{"Road 5", "Mombasa", "80100", "KE"}));
    // The pin comes out of the read in its encrypted form, so whoever makes the export has to
    // decrypt it first.
    EXPECT_EQ(store().decrypt_data(doc.buyer->tax_pin), "A123"); // still sealed at rest
    ASSERT_TRUE(doc.linked_from);
    EXPECT_EQ(doc.linked_from->invoice_number, "QUO-202403-0001");
    EXPECT_EQ(doc.linked_from->document_type, "Quotation");

    store().delete_customer(customer);
    // The invoice outlives its customer: the document is still read, but with an empty buyer.
    EXPECT_FALSE(store().get_einvoice_source(invoice).document->buyer);
    // An id that does not exist gives a source with an empty document instead of an exception, so
    // callers have to test it before use.
    EXPECT_FALSE(store().get_einvoice_source(invoice + 100).document);
}

} // namespace
} // namespace corvanta::testing
