// A credit note's page as a reader sees it: its title, the invoice it credits, the reason
// and the credited amounts.

#include "PdfTestFixture.h"

#include <gtest/gtest.h>

namespace corvanta::testing {
namespace {

// The tests store an invoice first, credit part or all of it, and print the newest row.
class PdfCreditNote : public PdfTest {
protected:
    void SetUp() override { setting("currency", "KES"); }

    // The newest document: the credit note just stored.
    std::int64_t newest() {
        // This relies on later documents getting higher ids: the credit note is stored after its
        // invoice, so the maximum is the note.
        return toInt(store.db().cursor().execute("SELECT MAX(id) FROM invoices").fetchone()->at(0));
    }
};

TEST_F(PdfCreditNote, CarriesItsTitleTheInvoiceTheReasonAndTheCreditedAmounts) {
    // An item is its name, quantity, price and line total: 3 x 2.5 = 7.5 and 2 x 4 = 8.
    const auto invoiceId = invoice({{"Widget", 3, 2.5, 7.5}, {"Gadget", 2, 4, 8}});
    // The clock moves into April between the two documents, so the note is numbered CN-202404-0001
    // while the invoice it names keeps its March number and date.
    fixedClock.set({2024, 4, 2, 9, 0, 0});
    store.db().create_credit_note(invoiceId, {{"Widget", 2, 2.5, 5}}, "Two widgets returned");
    const PdfInspector pdf = print(newest());

    expectPlaced(pdf, {"CREDIT NOTE", Edge::Right, kRightMargin, kYStart, 26});
    expectPlaced(pdf,
                 {"Credit Note #: CN-202404-0001", Edge::Right, kRightMargin, kYStart - 25, 8});
    expectPlaced(pdf, {"Credit for invoice INV-202403-0001 of 2024-03-05", Edge::Right,
                       kRightMargin, kYStart - 55, 8});
    expectPlaced(pdf, {"Reason: Two widgets returned", Edge::Right, kRightMargin, kYStart - 67, 8});
    EXPECT_TRUE(pdf.contains("Widget"));
    // Gadget is on the invoice but was not credited, so it must not appear on the note.
    EXPECT_FALSE(pdf.contains("Gadget"));
    EXPECT_TRUE(pdf.contains("KES5.00"));
    // Two widgets at 2.50 give 5.00; 16% of that is 0.80, and the total is 5.80.
    EXPECT_TRUE(pdf.contains("Tax (16.0%): KES0.80"));
    EXPECT_TRUE(pdf.contains("Total Credited: KES5.80"));
    EXPECT_FALSE(pdf.contains("Status: Issued"));
}

TEST_F(PdfCreditNote, ALongReasonIsWrappedAndEndsBeforeTheTable) {
    const auto invoiceId = invoice({{"Widget", 1, 10, 10}});
    std::string reason;
    // Sixty words make 410 characters, more than the room above the table holds, so the text must
    // be cut as well as wrapped.
    for (int i = 0; i < 60; ++i)
        reason += "word" + std::to_string(i) + " ";
    store.db().create_credit_note(invoiceId, {{"Widget", 1, 10, 10}}, reason);
    const PdfInspector pdf = print(newest());
    std::vector<std::string> reasonLines;
    for (const PdfTextLine& line : pdf.lines()) {
        // Every line of the wrapped reason holds at least one of the numbered words, which tells
        // it from the rest of the page.
        if (line.text.find("word") == std::string::npos)
            continue;
        reasonLines.push_back(line.text);
        EXPECT_GT(line.baseline, kTableY + 32) << line.text;
        EXPECT_GT(line.left, kPageWidth / 2 - 60) << line.text; // clear of the customer block
    }
    // The assertion stops the test before front(), at(1) and back() are used on a list that is too
    // short.
    ASSERT_EQ(reasonLines.size(), 5u);
    // The label takes up room on the first line: it holds eight words, the second line nine.
    EXPECT_EQ(reasonLines.front(), "Reason: word0 word1 word2 word3 word4 word5 word6 word7");
    EXPECT_EQ(reasonLines.at(1), "word8 word9 word10 word11 word12 word13 word14 word15 word16");
    EXPECT_TRUE(reasonLines.back().ends_with(" …")) << reasonLines.back();
}

} // namespace
} // namespace corvanta::testing
