/*
 * Checks edits of customers and products through the store: a saved edit changes its own row in
 * place, and an edit of a row that is gone throws. The tests write through store() and read back
 * with its getters, or with plain SQL where the raw column matters. The tax PIN goes in as text
 * and comes back as a sealed token, which decrypt_data opens.
 */
#include "StoreFixture.h"

#include "database/DatabaseError.h"

#include <stdexcept>

namespace corvanta {
namespace {

using testing::StoreFixture;

class EditingTest : public StoreFixture {
protected:
    // Reads the tax_pin column by SQL, past the store's customer methods. The row must exist,
    // since the fetched row is dereferenced at once.
    std::string storedToken(std::int64_t id) {
        return toText(store()
                          .cursor()
                          .execute("SELECT tax_pin FROM customers WHERE id = ?", {id})
                          .fetchone()
                          ->at(0));
    }
};

TEST_F(EditingTest, UpdatesTheCustomerInPlaceAndSealsANewPin) {
    const std::int64_t ada = addCustomer("Ada");
    const std::int64_t bob = addCustomer("Bob");
    const Customer before = *store().get_customer(ada);
    store().update_customer(ada, "Ada L.", "0711", "ada@l.org", "Mombasa", "P051");
    const Customer after = *store().get_customer(ada);
    EXPECT_EQ(after.id, ada);
    EXPECT_EQ(after.created_at, before.created_at); // the same row, not a new one
    EXPECT_EQ(after.name, "Ada L.");
    EXPECT_EQ(after.phone, "0711");
    EXPECT_EQ(after.email, "ada@l.org");
    EXPECT_EQ(after.address, "Mombasa");
    ASSERT_TRUE(after.tax_pin);
    EXPECT_NE(*after.tax_pin, "P051");
    EXPECT_EQ(store().decrypt_data(after.tax_pin), "P051");
    EXPECT_EQ(store().get_customer(bob)->name, "Bob");
    EXPECT_EQ(store().get_all_customers().size(), 2u);
}

TEST_F(EditingTest, NoPinKeepsTheStoredTokenEvenOneThisKeyCannotOpen) {
    const std::int64_t ada = addCustomer("Ada");
    // Ada is the only customer here, so no WHERE is needed. A save that opened and sealed this
    // text again would throw or change it.
    store().cursor().execute("UPDATE customers SET tax_pin = 'gAAAAA-sealed-elsewhere'");
    store().update_customer(ada, "Ada", "0700", "", "", std::nullopt);
    EXPECT_EQ(storedToken(ada), "gAAAAA-sealed-elsewhere");
    EXPECT_THROW(store().decrypt_data(storedToken(ada)), UnreadableField);
}

TEST_F(EditingTest, UpdatesTheProductAndLeavesIssuedDocumentsAlone) {
    store().add_product("Consulting", "Hourly", 50);
    const std::int64_t product = store().cursor().lastrowid();
    addDocument(addCustomer("Ada"), 50);
    store().update_product(product, "Advice", "Daily", 400);
    const Product after = *store().get_product(product);
    EXPECT_EQ(after.name, "Advice");
    EXPECT_EQ(after.description, "Daily");
    EXPECT_EQ(after.price, 400);
    // The document was made at 50 before the product went to 400, so its line must still read 50.
    const std::vector<LineItem> items = store().debug_get_invoice_items(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].unit_price, 50);
    EXPECT_THROW(store().update_product(product, "Advice", "", 1.0 / 0.0), std::invalid_argument);
}

TEST_F(EditingTest, ARecordDeletedMeanwhileIsNamedNotReportedSaved) {
    const std::int64_t ada = addCustomer("Ada");
    store().delete_customer(ada);
    EXPECT_EQ(store().get_customer(ada), std::nullopt);
    EXPECT_EQ(store().get_product(7), std::nullopt);
    // Reading a missing row gives nullopt, but writing one throws, so a caller cannot take a lost
    // edit for a saved one.
    EXPECT_THROW(store().update_customer(ada, "Ada", "", "", "", std::nullopt), std::out_of_range);
    EXPECT_THROW(store().update_product(7, "X", "", 1), std::out_of_range);
    EXPECT_TRUE(store().get_all_customers().empty());
}

} // namespace
} // namespace corvanta
