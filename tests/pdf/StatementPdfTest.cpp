// A customer's statement read back as a reader sees it: every invoice and payment of the
// period, the running balance and the totals at the foot.

#include "PdfTestFixture.h"

#include "pdf/StatementPdf.h"

#include <gtest/gtest.h>

namespace corvanta::testing {
namespace {

// Runs each test against one customer in a fresh setup. The company name, phone and currency set
// here are the strings the first test looks for in the PDF.
class StatementPdfTest : public PdfTest {
protected:
    void SetUp() override {
        setting("company_name", "Savanna Traders");
        setting("company_phone", "020 123");
        setting("currency", "KES");
        customer_ = customerWithEverything();
    }

    // addDocument takes no date, so the clock is moved to the invoice's day first. It then goes
    // back to 5 March 2024, the day the statement is expected to print as its own date.
    std::int64_t invoiceOn(LocalDateTime date, double total) {
        fixedClock.set(date);
        const std::int64_t id = store.addDocument(customer_, {{{"Work", 1, total, total}}, 0});
        fixedClock.set({2024, 3, 5, 14, 7, 0});
        return id;
    }

    // The payment's date is passed in, so the clock plays no part. The reference shows in the
    // row's text: with "QK7Z" it reads "Payment, M-Pesa QK7Z", without one "Payment, M-Pesa".
    void pay(std::int64_t invoice_id, double amount, const std::string& date,
             const std::string& reference = "") {
        store.db().recordPayment(invoice_id, {amount, date, "M-Pesa", reference});
    }

    // Reads the finished file back, so the checks see the PDF itself and not the state of the
    // object that wrote it.
    PdfInspector write(const std::string& from, const std::string& to) {
        StatementPdf(store.db()).write(customer_, from, to, dir / "statement.pdf");
        return PdfInspector(dir / "statement.pdf");
    }

    std::int64_t customer_ = 0;
};

TEST_F(StatementPdfTest, ListsThePeriodWithItsRunningBalanceAndTotals) {
    // January's 1000 less the 400 paid before the period opens the statement at 600. Then 600 +
    // 2031.60 = 2631.60, less 100 = 2531.60, less 31.60 = 2500.00. Of that, 500 is left on
    // January's invoice and counts as overdue; the 2000 left on February's does not.
    const std::int64_t january = invoiceOn({2024, 1, 5}, 1000);
    const std::int64_t february = invoiceOn({2024, 2, 10}, 2031.6);
    invoiceOn({2024, 3, 1}, 50); // after the period
    pay(january, 400, "2024-01-20");
    pay(january, 100, "2024-02-12", "QK7Z");
    pay(february, 31.6, "2024-02-20");

    const PdfInspector pdf = write("2024-02-01", "2024-02-29");
    ASSERT_EQ(pdf.pageCount(), 1);
    for (const char* text : {"Savanna Traders",
                             "Phone: 020 123",
                             "STATEMENT",
                             "Statement For:",
                             "Jane Doe",
                             "Period: 2024-02-01 to 2024-02-29",
                             "Date: 2024-03-05",
                             "Opening balance",
                             "KES600.00",
                             "INV-202402-0002",
                             "2024-02-10",
                             "KES2,031.60",
                             "KES2,631.60",
                             "Payment, M-Pesa QK7Z",
                             "KES100.00",
                             "KES2,531.60",
                             "Payment, M-Pesa",
                             "KES31.60",
                             "KES2,500.00",
                             "Total owed: KES2,500.00",
                             "Amount overdue: KES500.00"})
        EXPECT_TRUE(pdf.contains(text)) << text;
    EXPECT_FALSE(pdf.contains("INV-202403-0003")) << "after the period";
    EXPECT_FALSE(pdf.contains("KES400.00")) << "a payment before the period is in the opening";

    // The balance after each line, top to bottom.
    std::vector<std::string> balances;
    // Balances are picked out by position: text ending within 0.5 of 8 units inside the right
    // margin. The KES prefix leaves out anything else in that column, such as its heading.
    for (const PdfTextLine& line : pdf.lines())
        if (std::abs(line.right - (kRightMargin - 8)) < 0.5 && line.text.rfind("KES", 0) == 0)
            balances.push_back(line.text);
    EXPECT_EQ(balances,
              (std::vector<std::string>{"KES600.00", "KES2,631.60", "KES2,531.60", "KES2,500.00"}));
}

TEST_F(StatementPdfTest, ALongStatementContinuesWithItsHeadingRepeated) {
    // Twenty invoices and twenty payments overflow one page. Each day leaves 10 - 4 = 6 unpaid, so
    // the total is 20 * 6 = 120.
    for (int day = 1; day <= 20; ++day) {
        const std::int64_t id = invoiceOn({2024, 2, day}, 10);
        pay(id, 4, "2024-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day));
    }
    const PdfInspector pdf = write("2024-02-01", "2024-02-29");
    ASSERT_EQ(pdf.pageCount(), 2);
    // One "Balance" heading for each of the two pages.
    EXPECT_EQ(pdf.find("Balance").size(), 2u);
    EXPECT_TRUE(pdf.contains("INV-202402-0020"));
    EXPECT_TRUE(pdf.contains("Total owed: KES120.00"));
    EXPECT_EQ(pdf.find("Total owed: KES120.00").front().page, 2);
}

TEST_F(StatementPdfTest, AnUnknownCustomerWritesNoFile) {
    // The id after the fixture's customer stands for one that does not exist.
    EXPECT_THROW(StatementPdf(store.db())
                     .write(customer_ + 1, "2024-01-01", "2024-01-31", dir / "statement.pdf"),
                 std::invalid_argument);
    // The refusal must not leave an empty or partial file at the target path.
    EXPECT_FALSE(std::filesystem::exists(dir / "statement.pdf"));
}

} // namespace
} // namespace corvanta::testing
