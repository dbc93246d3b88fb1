// The "📄 Statement" of a customer's row: the period asked for, a file chosen, the PDF
// written and opened.

#include "PageTestFixture.h"

#include "common/PathText.h"
#include "support/FixedClock.h"
#include "views/CustomerView.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace corvanta::testing {
namespace {

// Starts with one customer who has one document of 250 and a payment of 100 against it, on a clock
// fixed at 5 March 2024.
class CustomerStatementTest : public PageTest {
protected:
    void SetUp() override {
        store().add_customer("Ada", "0700", "", "", std::nullopt);
        // Read straight after the insert, because the next insert on this connection changes it.
        const std::int64_t ada = store().cursor().lastrowid();
        store().create_document(ada, {{"Work", 1, 250, 250}}, 0, 0);
        // The literal 1 relies on an empty store, where the first document gets that id.
        store().recordPayment(1, {100, "2024-03-05", "Cash", ""});
    }

    static Button* statementButton(const CustomerView& page) {
        return rowButton(*page.scroll_frame(), 0, "📄 Statement");
    }

    // The end of the offered period and the date in the file name both come from this day.
    FixedClock clock_{{2024, 3, 5, 14, 7, 9}};
};

TEST_F(CustomerStatementTest, AsksThePeriodAndWritesAndOpensThePdf) {
    auto page = build<CustomerView>();
    std::vector<std::string> offered;
    EntryDialog::ScopedResponder answer([&](EntryDialog& d) {
        // Read before the click, so these are the dialog's own proposals: 1 January of the clock's
        // year up to its day.
        for (Entry* entry : d.entries())
            offered.push_back(entry->get());
        d.saveButton()->click();
    });
    services.fileAnswers = {dir / "statement.pdf"};
    statementButton(*page)->click();

    EXPECT_EQ(offered, (std::vector<std::string>{"2024-01-01", "2024-03-05"}));
    ASSERT_EQ(services.dialogs.size(), 1u);
    EXPECT_EQ(services.dialogs[0].options.initialFileName, "Statement-2024-03-05.pdf");
    EXPECT_EQ(services.openedFiles, std::vector<std::filesystem::path>{dir / "statement.pdf"});
    std::ifstream pdf(dir / "statement.pdf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(pdf)), {});
    // Searching backwards from position 0 can match at the start alone, so this checks the PDF
    // signature.
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    EXPECT_EQ(shown(), std::vector<std::string>{"info|Success|Statement saved to:\n" +
                                                utf8Text(dir / "statement.pdf")});
}

TEST_F(CustomerStatementTest, APeriodThatIsNoDateIsRefusedAndACancelWritesNothing) {
    auto page = build<CustomerView>();
    {
        // The block ends this responder before the next one is installed.
        EntryDialog::ScopedResponder answer(typing({"March", "2024-03-05"}));
        page->statement(1);
    }
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "error|Error|Failed to create statement:\nDates must be written as "
                           "YYYY-MM-DD"});
    EntryDialog::ScopedResponder answer(typing({"2024-01-01", "2024-03-05"}));
    page->statement(1); // the file dialog is cancelled
    EXPECT_TRUE(services.openedFiles.empty());
    // The one message is still the refusal from above, so the cancel added none.
    EXPECT_EQ(shown().size(), 1u);
}

} // namespace
} // namespace corvanta::testing
