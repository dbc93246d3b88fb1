// The Reports page's aging panel: the owing invoices counted and summed by how late they
// are, each band's "View" listing its invoices.

#include "views/ReportsView.h"

#include "FiguresPageFixture.h"

#include "common/CalendarDate.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "views/AgedInvoicesDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvanta {
namespace {

// Adds invoices with a chosen lateness and reads the aging cards back as text. Lateness is counted
// from 5 March 2024, the date the due dates are worked out from.
class ReportsAgingTest : public testing::FiguresPageTest<ReportsView> {
protected:
    // An invoice of `total` due `late` days before today.
    std::int64_t owing(double total, long late) {
        addDatedDocument(addCustomer("Asha"), total, "Invoice", "Unpaid", testing::figuresToday);
        // addDatedDocument gives back the document's number, not its id. The invoice just added
        // has the highest id.
        const std::int64_t id =
            toInt(store->cursor().execute("SELECT MAX(id) FROM invoices").fetchone()->at(0));
        // Counted back from today: 5 days late gives 2024-02-29, as 2024 is a leap year, and 0
        // gives an invoice due today, which is not late yet.
        store->setDueDate(id, CalendarDate::of(2024, 3, 5).plusDays(-late).text());
        return id;
    }

    std::vector<std::string> cards() const {
        std::vector<std::string> texts;
        for (Frame* card : page->agingCards())
            texts.push_back(card->findChild<Label*>("value")->text().toStdString());
        return texts;
    }
};

// The days sit on the edges of the bands: 0 is not late, 30 is the last day of the first late
// band, 31 the first of the next, and 91 falls in the last. The paid 999 shows up in no card.
TEST_F(ReportsAgingTest, CountsAndSumsEachBand) {
    store->save_setting("currency", "KES");
    owing(100, 0);
    owing(50, 30);
    const std::int64_t part = owing(80, 31);
    // Leaves 80 - 30 = 50 owing, so the card must sum what is still owed and not the invoice
    // totals.
    store->recordPayment(part, {30, "2024-03-01", "Cash", ""});
    owing(10, 91);
    addDatedDocument(addCustomer("Baraka"), 999, "Invoice", "Paid", testing::figuresToday);
    build();
    EXPECT_EQ(cards(), (std::vector<std::string>{"1 invoice\nKES100.00", "1 invoice\nKES50.00",
                                                 "1 invoice\nKES50.00", "0 invoices\nKES0.00",
                                                 "1 invoice\nKES10.00"}));
}

TEST_F(ReportsAgingTest, ViewListsTheBandsInvoicesWithHowLateTheyAre) {
    store->save_setting("currency", "KES");
    owing(100, 5);
    owing(40, 12);
    // Belongs to the next band, so it must be missing from the rows of the 1–30 days card.
    owing(70, 45);
    build();
    QString title;
    std::vector<std::string> rows;
    // `title` and `rows` are captured by reference and declared first, so they outlive the
    // responder.
    AgedInvoicesDialog::ScopedResponder answer([&](AgedInvoicesDialog& d) {
        title = d.windowTitle();
        for (QWidget* row : d.rows()) {
            QStringList cells;
            for (Label* label : row->findChildren<Label*>())
                cells << label->text();
            rows.push_back(cells.join("|").toStdString());
        }
        d.closeButton()->click();
    });
    // Index 1 is the first late band, because card 0 holds the invoices that are not late.
    page->agingCards()[1]->findChild<Button*>()->click();
    EXPECT_EQ(title, "Unpaid invoices: 1–30 days");
    EXPECT_EQ(rows,
              (std::vector<std::string>{"INV-202403-0001|Asha|2024-02-29|5 days late|KES100.00",
                                        "INV-202403-0002|Asha|2024-02-22|12 days late|KES40.00"}));
}

} // namespace
} // namespace corvanta
