// The saved list's payments: lateness and balances in the rows, the payment dialog behind
// "💳 Pay", and the status dialog asking before it records or removes payments.

#include "PageTestFixture.h"

#include "kit/Palette.h"
#include "kit/PaymentDialog.h"
#include "kit/StatusDialog.h"
#include "kit/TextTint.h"
#include "support/FixedClock.h"
#include "views/InvoiceView.h"

#include <QKeyEvent>
#include <QTest>

namespace corvanta::testing {
namespace {

// Checks how payments change an invoice's row, status and stored payment list, from the list's
// button, the payment dialog and the status dialog. Tests create invoices at chosen dates through
// the fixture, record earlier payments directly in the store and then build the page. Scripted
// responders act inside the dialogs, and yesNoAnswers settles the confirmation questions. The
// clock stands at 5 March 2024 whenever a page is used, so lateness and payment dates are fixed.
class InvoicePaymentsTest : public PageTest {
protected:
    // Creates the customer on the first call and shares it between later invoices. The new
    // invoice's id is the highest in the table, so it must be read before another document is
    // added.
    std::int64_t invoice(double total, LocalDateTime date = {2024, 3, 5, 9, 0, 0}) {
        if (!customer_) {
            store().add_customer("Ada", "0700", "", "", std::nullopt);
            customer_ = store().cursor().lastrowid();
        }
        // The document takes its date from the clock, so the clock is moved before the insert and
        // put back after it; otherwise the page would count lateness from the invoice's own date.
        clock_.set(date);
        store().create_document(customer_, {{"Item", 1, total, total}}, 0, 0);
        clock_.set({2024, 3, 5, 14, 7, 9});
        return toInt(store().cursor().execute("SELECT MAX(id) FROM invoices").fetchone()->at(0));
    }

    // Reads the stored status, not the text in the row. The id must exist, as the fetched row is
    // used without a check.
    std::string statusOf(std::int64_t id) {
        return toText(store()
                          .cursor()
                          .execute("SELECT status FROM invoices WHERE id = ?", {id})
                          .fetchone()
                          ->at(0));
    }

    // Looks at direct children only, so a frame nested inside a row is not mistaken for a row.
    static Frame* firstRow(const InvoiceView& page) {
        return page.list_body()->findChild<Frame*>(QString(), Qt::FindDirectChildrenOnly);
    }

    static Button* buttonIn(QWidget* parent, const QString& text) {
        // a button that shows its sign alone carries its name as its tooltip
        for (Button* button : parent->findChildren<Button*>())
            if (button->text() == text || button->toolTip() == text)
                return button;
        // Null lets a test assert that a button is absent.
        return nullptr;
    }

    FixedClock clock_{{2024, 3, 5, 14, 7, 9}};
    // 0 means that no customer has been created yet.
    std::int64_t customer_ = 0;
};

// Due 30 days after 10 January, on 9 February. From there to 5 March is 20 days to the end of a
// 29-day February plus 5, which makes 25 days late; the balance is 100 - 40 = 60.
TEST_F(InvoicePaymentsTest, ALateInvoiceSaysHowLateInTheDangerColour) {
    const std::int64_t id = invoice(100, {2024, 1, 10, 9, 0, 0}); // due 2024-02-09
    store().recordPayment(id, {40, "2024-02-01", "Cash", ""});
    auto page = build<InvoiceView>();
    // Cell 4 holds the status and cell 5 the total, with the balance beneath it when part has been
    // paid.
    const QList<Label*> cells = firstRow(*page)->findChildren<Label*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cells.size(), 6);
    EXPECT_EQ(cells[4]->text(), "Partial · 25 days late");
    // the danger colour, tinted to read on the row
    EXPECT_EQ(cells[4]->textColor(),
              text_tint(get_current_colors()["accent_red"], get_current_colors()["bg_tertiary"]));
    EXPECT_EQ(cells[5]->text(), "KES100.00\nKES60.00 due");
}

TEST_F(InvoicePaymentsTest, InvoicesNotYetDueAndOtherDocumentsShowTheirStatusAlone) {
    // Dated today, so it is not yet due: the status has no lateness after it, although its colour
    // is the same as for a late invoice.
    invoice(100);
    auto page = build<InvoiceView>();
    const QList<Label*> cells = firstRow(*page)->findChildren<Label*>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(cells[4]->text(), "Unpaid");
    // the danger colour, tinted to read on the row
    EXPECT_EQ(cells[4]->textColor(),
              text_tint(get_current_colors()["accent_red"], get_current_colors()["bg_tertiary"]));
    EXPECT_EQ(cells[5]->text(), "KES100.00");
    EXPECT_NE(buttonIn(firstRow(*page), "💳 Pay"), nullptr);
}

TEST_F(InvoicePaymentsTest, PayOffersTheBalanceAndTodayAndEnterRecords) {
    const std::int64_t id = invoice(100);
    store().recordPayment(id, {25, "2024-03-01", "Cash", ""});
    auto page = build<InvoiceView>();
    PaymentDialog::Values offered;
    QString heading;
    PaymentDialog::ScopedResponder answer([&](PaymentDialog& d) {
        // The offered values are copied before the lines below overwrite them.
        offered = {d.amountEntry()->get(), d.dateEntry()->get(),
                   d.methodMenu()->variable()->get().toStdString(), d.referenceEntry()->get()};
        heading = d.findChild<Label*>()->text();
        d.amountEntry()->set("40");
        d.methodMenu()->pick("M-Pesa");
        d.referenceEntry()->set("QK7Z");
        // Enter in the last field must record the payment without a click on the button.
        QTest::keyClick(d.referenceEntry(), Qt::Key_Return);
    });
    buttonIn(firstRow(*page), "💳 Pay")->click();
    // Needed before the row is read again: firstRow takes the first frame it finds, which could be
    // an old row still waiting to be deleted.
    flushDeletes();
    EXPECT_EQ(offered.amount, "75.00");
    EXPECT_EQ(offered.date, "2024-03-05");
    EXPECT_EQ(offered.method, "Cash");
    EXPECT_EQ(heading, "INV-202403-0001 · Balance KES75.00");
    const std::vector<Payment> payments = store().invoicePayments(id);
    ASSERT_EQ(payments.size(), 2u);
    // Amounts are stored in hundredths, so 40 becomes 4000. The payment's own id is copied from
    // the result, as its value does not matter here.
    EXPECT_EQ(payments[1], (Payment{payments[1].id, id, 4000, "2024-03-05", "M-Pesa", "QK7Z", {}}));
    EXPECT_EQ(statusOf(id), "Partial");
    // 100 - 25 - 40 leaves 35.
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "info|Success|Payment of KES40.00 recorded. Balance: KES35.00"});
    EXPECT_EQ(firstRow(*page)->findChildren<Label*>(Qt::FindDirectChildrenOnly)[5]->text(),
              "KES100.00\nKES35.00 due");
}

TEST_F(InvoicePaymentsTest, ARefusedPaymentIsExplainedInTheDialogAndEscapeCancels) {
    const std::int64_t id = invoice(100);
    auto page = build<InvoiceView>();
    std::vector<QString> refusals;
    PaymentDialog::ScopedResponder answer([&](PaymentDialog& d) {
        // All three are tried in the same dialog, which has to stay open after each refusal: more
        // than the balance, not a number, and negative.
        for (const char* typed : {"120", "ten", "-5"}) {
            d.amountEntry()->set(typed);
            d.recordButton()->click();
            refusals.push_back(d.refusal()->text());
        }
        EXPECT_TRUE(d.isVisible());
        // Closes the dialog with "-5" still typed in; the checks below prove that nothing was
        // recorded or announced.
        QTest::keyClick(d.amountEntry(), Qt::Key_Escape);
    });
    page->recordPayment(id);
    ASSERT_EQ(refusals.size(), 3u);
    EXPECT_TRUE(refusals[0].contains("balance of KES100.00")) << refusals[0].toStdString();
    EXPECT_EQ(refusals[1], "Amount must be a number (e.g., 600.00)");
    EXPECT_EQ(refusals[2], "A payment cannot be negative");
    EXPECT_TRUE(store().invoicePayments(id).empty());
    EXPECT_TRUE(shown().empty());
}

TEST_F(InvoicePaymentsTest, PaidInvoicesAndOtherDocumentsHaveNoPayButton) {
    const std::int64_t id = invoice(100);
    store().recordPayment(id, {100, "2024-03-05", "Cash", ""});
    store().create_document(customer_, {{"Item", 1, 5, 5}}, 0, 0, "Quotation");
    auto page = build<InvoiceView>();
    // Searches the whole list, since both the paid invoice and the quotation have to be without
    // the button.
    EXPECT_EQ(buttonIn(page->list_body(), "💳 Pay"), nullptr);
}

TEST_F(InvoicePaymentsTest, MarkingPaidAsksBeforeRecordingTheBalance) {
    const std::int64_t id = invoice(100);
    store().recordPayment(id, {30, "2024-03-01", "Cash", ""});
    auto page = build<InvoiceView>();
    StatusDialog::ScopedResponder paid([](StatusDialog& d) {
        // The first choice is Paid, the third Unpaid.
        d.radioButtons()[0]->click();
        d.updateButton()->click();
    });
    // Answering No must leave both the status and the single payment as they were.
    services.yesNoAnswers = {false};
    page->change_status(id);
    EXPECT_EQ(statusOf(id), "Partial");
    EXPECT_EQ(store().invoicePayments(id).size(), 1u);

    // Yes records the remaining 100 - 30 = 70 as a second payment, which is what turns the status
    // to Paid.
    services.yesNoAnswers = {true};
    page->change_status(id);
    flushDeletes();
    EXPECT_EQ(statusOf(id), "Paid");
    EXPECT_EQ(store().invoicePayments(id).size(), 2u);
    // Two questions but one success message: the declined attempt ends silently.
    EXPECT_EQ(shown(),
              (std::vector<std::string>{
                  "question|Confirm|Record a payment of KES70.00 dated today for the remaining "
                  "balance?",
                  "question|Confirm|Record a payment of KES70.00 dated today for the remaining "
                  "balance?",
                  "info|Success|Invoice status updated to Paid!"}));
}

TEST_F(InvoicePaymentsTest, MarkingUnpaidAsksBeforeRemovingPayments) {
    const std::int64_t id = invoice(100);
    store().recordPayment(id, {30, "2024-03-01", "Cash", ""});
    store().recordPayment(id, {20, "2024-03-02", "Cash", ""});
    auto page = build<InvoiceView>();
    StatusDialog::ScopedResponder unpaid([](StatusDialog& d) {
        d.radioButtons()[2]->click();
        d.updateButton()->click();
    });
    services.yesNoAnswers = {true};
    page->change_status(id);
    EXPECT_EQ(statusOf(id), "Unpaid");
    EXPECT_TRUE(store().invoicePayments(id).empty());
    // The question gives the number of payments and their sum, 30 + 20 = 50. Only the first
    // message is compared, as others may follow once the answer is Yes.
    EXPECT_EQ(shown().front(), "question|Confirm|This removes the 2 payments recorded for this "
                               "invoice (KES50.00). Continue?");
}

} // namespace
} // namespace corvanta::testing
