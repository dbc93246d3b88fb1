/*
 * Runs the same two delete tests on the Customers page and the Products page. Each page is
 * described by a struct that adds two records, names the row to delete and the question to expect,
 * and lists the contents before and after. The typed fixture clicks Delete with a prepared answer
 * and checks the question, then each test compares both the list and the store with the struct's
 * texts. To cover another page, write a struct with the same members and add it to Kinds.
 */
#include "PageTestFixture.h"

#include "views/CustomerView.h"
#include "views/ProductView.h"

#include <string>
#include <type_traits>
#include <vector>

namespace corvanta::testing {
namespace {

// What the delete test needs to know of each page built on the shared record list.
struct CustomerPage {
    using Page = CustomerView;
    static constexpr const char* question = "Are you sure you want to delete this customer?";
    // Must agree with leftListed and leftStored. Customers lose their first row and products their
    // second, so a page that deletes the same row whichever button is clicked fails one of the
    // two.
    static constexpr int deletedRow = 0;

    static void addTwo(DatabaseManager& db) {
        db.add_customer("Ada", "0700", "", "", std::nullopt);
        db.add_customer("Bob", "0700", "", "", std::nullopt);
    }
    static std::vector<std::string> stored(DatabaseManager& db) {
        std::vector<std::string> names;
        for (const Customer& c : db.get_all_customers())
            names.push_back(c.name);
        return names;
    }
    // The empty last cell is the email, which addTwo leaves blank.
    static std::vector<std::string> bothListed() { return {"Ada|0700|", "Bob|0700|"}; }
    static std::vector<std::string> leftListed() { return {"Bob|0700|"}; }
    static std::vector<std::string> bothStored() { return {"Ada", "Bob"}; }
    static std::vector<std::string> leftStored() { return {"Bob"}; }
};

struct ProductPage {
    using Page = ProductView;
    static constexpr const char* question = "Are you sure you want to delete this product?";
    static constexpr int deletedRow = 1;

    static void addTwo(DatabaseManager& db) {
        db.add_product("Consulting", "", 50);
        db.add_product("Design", "", 80);
    }
    static std::vector<std::string> stored(DatabaseManager& db) {
        std::vector<std::string> names;
        for (const Product& p : db.get_all_products())
            names.push_back(p.name);
        return names;
    }
    // addTwo passes no value for the last cell; "C62" is there without it.
    static std::vector<std::string> bothListed() {
        return {"Consulting|KES50.00|C62", "Design|KES80.00|C62"};
    }
    static std::vector<std::string> leftListed() { return {"Consulting|KES50.00|C62"}; }
    static std::vector<std::string> bothStored() { return {"Consulting", "Design"}; }
    static std::vector<std::string> leftStored() { return {"Consulting"}; }
};

template <class Kind> class RecordDeleteTest : public PageTest {
protected:
    // Adds two records, builds the page and clicks Delete on one row, answering the question.
    std::unique_ptr<typename Kind::Page> deleteAnswering(bool answer) {
        Kind::addTwo(store());
        auto page = this->template build<typename Kind::Page>();
        // Set before the click, as the question is asked and answered while the click is being
        // handled.
        services.yesNoAnswers = {answer};
        deleteButton(*page->scroll_frame(), Kind::deletedRow)->click();
        flushDeletes();
        EXPECT_EQ(shown(),
                  std::vector<std::string>{std::string("question|Confirm|") + Kind::question});
        // Handing over ownership keeps the page alive while the test reads its list.
        return page;
    }
};

// Numbered rather than named, as ctest's test discovery reads only numbered typed suites:
// <0> is the Customers page, <1> the Products page.
using Kinds = ::testing::Types<CustomerPage, ProductPage>;
TYPED_TEST_SUITE(RecordDeleteTest, Kinds);

TYPED_TEST(RecordDeleteTest, NoKeepsEveryRecord) {
    // A typed test's body is a template with a dependent base class, so names inherited from the
    // fixture need `this->` to be found.
    auto page = this->deleteAnswering(false);
    EXPECT_EQ(this->listed(*page->scroll_frame()), TypeParam::bothListed());
    EXPECT_EQ(TypeParam::stored(this->store()), TypeParam::bothStored());
}

TYPED_TEST(RecordDeleteTest, YesDeletesThatRecordOnlyAndRefillsTheList) {
    auto page = this->deleteAnswering(true);
    // List and store are checked separately: a row could vanish from the page while its record
    // stays stored, or the other way round.
    EXPECT_EQ(this->listed(*page->scroll_frame()), TypeParam::leftListed());
    EXPECT_EQ(TypeParam::stored(this->store()), TypeParam::leftStored());
}

} // namespace
} // namespace corvanta::testing
