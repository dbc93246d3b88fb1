/*
 * Fills a store with documents, loads the Reports page and reads back what its cards, charts and
 * lists show. ReportsPage opens up the page's widgets and can make either chart step throw, while
 * ReportsViewTest turns panels into strings and slices that compare easily. The page shows the
 * figures of its last load, so documents are added before build() or followed by a click on
 * Refresh. Most expected amounts are small sums of the totals added just above them. The later
 * tests cover repeated refreshes, failures while loading and the smallest window.
 */
#include "views/ReportsView.h"

#include "FiguresPageFixture.h"
#include "RegisteredPage.h"

#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "kit/Appearance.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ScrollableFrame.h"
#include "kit/TextTint.h"
#include "support/CaptureStdout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QValueAxis>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvanta {
namespace {

using testing::CaptureStdout;

constexpr LocalDateTime today = testing::figuresToday;

// The time of day is fixed at ten; the expected texts show dates without a time.
LocalDateTime day(int year, int month, int d) {
    return {year, month, d, 10, 0, 0};
}

// The page with its widgets in reach, and chart steps that can be told to fail.
class ReportsPage : public ReportsView {
public:
    using ReportsView::card_outstanding;
    using ReportsView::card_paid;
    using ReportsView::card_revenue;
    using ReportsView::monthly_canvas;
    using ReportsView::monthly_frame;
    using ReportsView::outstanding_scroll;
    using ReportsView::refresh_button;
    using ReportsView::ReportsView;
    using ReportsView::status_canvas;
    using ReportsView::status_frame;
    using ReportsView::top_customers_scroll;

    // Both flags are read each time a chart is built, so a test can load a good page first, break
    // one chart for the next refresh and mend it again.
    bool breakMonthly = false;
    bool breakPayment = false;

protected:
    // Throws in place of drawing. The exception's text is what the panel is later expected to show
    // after "Error: ".
    QChart* build_monthly_chart(const std::vector<MonthlySales>& series) override {
        if (breakMonthly)
            throw std::runtime_error("bars would not draw");
        return ReportsView::build_monthly_chart(series);
    }
    QChart* build_payment_chart(const PaymentStatusBreakdown& breakdown) override {
        if (breakPayment)
            throw std::runtime_error("pie would not draw");
        return ReportsView::build_payment_chart(breakdown);
    }
};

// One slice of the payment pie as drawn. `share` is the percentage text, which comes from a second
// series. In the expected cases `color` holds a palette key such as "accent_red" instead of a
// colour, and the test looks it up.
struct Slice {
    std::string label;
    double value;
    QString color;
    std::string share;
};

class ReportsViewTest : public testing::FiguresPageTest<ReportsPage> {
protected:
    // Returns the document's number, which is the first cell of its row in the outstanding list.
    std::string addDocument(std::optional<std::int64_t> customer, double total,
                            const std::string& status = "Unpaid", LocalDateTime date = today,
                            const std::string& type = "Invoice") {
        return addDatedDocument(customer, total, type, status, date);
    }

    // Finds the label by its object name, so a card's other labels do not matter. A card without a
    // "value" label would crash here.
    static std::string value(Frame* card) {
        return card->findChild<Label*>("value")->text().toStdString();
    }
    std::vector<std::string> cardTexts() const {
        return {value(page->card_revenue), value(page->card_paid), value(page->card_outstanding)};
    }

    // Looks at direct children whether they are visible or not, so an old chart left hidden in the
    // panel is counted as well.
    static std::vector<QChartView*> charts(Frame* panel) {
        const auto views = panel->findChildren<QChartView*>(Qt::FindDirectChildrenOnly);
        return {views.begin(), views.end()};
    }
    // Returns null for two charts as well as for none, so a chart left behind by an earlier load
    // does not pass for the current one.
    static QChart* chartIn(Frame* panel) {
        const auto views = charts(panel);
        return views.size() == 1 ? views[0]->chart() : nullptr;
    }

    // What a panel's message label says, or "(hidden)" while a chart stands in its place.
    static std::string message(Label* label) {
        // isHidden reports the label's own state. isVisible would also be false whenever the
        // window around it has not been shown.
        return label->isHidden() ? "(hidden)" : label->text().toStdString();
    }

    // One line per row of a list, cells joined by "|".
    static std::vector<std::string> rows(ScrollableFrame* list) {
        std::vector<std::string> lines;
        for (QWidget* child : list->body()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QStringList cells;
            // A child that is itself a label, such as "No customer data yet", gives its own text;
            // a row gives the texts of the labels inside it.
            if (auto* label = qobject_cast<Label*>(child))
                cells << label->text();
            for (Label* label : child->findChildren<Label*>())
                cells << label->text();
            lines.push_back(cells.join("|").toStdString());
        }
        return lines;
    }

    // Pairs the two pie series by index: the first carries label, count and colour, the second the
    // percentage. Without exactly one chart in the panel the result is empty.
    std::vector<Slice> slices() const {
        QChart* chart = chartIn(page->status_frame);
        if (!chart)
            return {};
        const auto series = chart->series();
        // The casts rely on the order in which the series were added to the chart. Swapping them
        // would exchange names and percentages.
        auto* named = static_cast<QPieSeries*>(series.at(0));
        auto* shares = static_cast<QPieSeries*>(series.at(1));
        std::vector<Slice> all;
        for (int i = 0; i < named->count(); ++i)
            all.push_back({named->slices()[i]->label().toStdString(), named->slices()[i]->value(),
                           named->slices()[i]->color().name(),
                           shares->slices()[i]->label().toStdString()});
        return all;
    }
};

TEST_F(ReportsViewTest, NoDocumentsFillsEveryPanelWithItsNote) {
    build();
    EXPECT_EQ(cardTexts(), (std::vector<std::string>{"KES0.00", "0", "KES0.00"}));
    EXPECT_EQ(message(page->monthly_canvas), "No sales data yet");
    EXPECT_EQ(message(page->status_canvas), "No invoice data yet");
    EXPECT_TRUE(charts(page->monthly_frame).empty());
    EXPECT_TRUE(charts(page->status_frame).empty());
    EXPECT_EQ(rows(page->top_customers_scroll), std::vector<std::string>{"No customer data yet"});
    // The summary is a row of its own and stands there even when nothing is owed, so invoice rows
    // start at index 1.
    EXPECT_EQ(rows(page->outstanding_scroll),
              (std::vector<std::string>{"Total Outstanding: KES0.00|0 invoices awaiting payment",
                                        "✅ No outstanding invoices!"}));
}

TEST_F(ReportsViewTest, BuildingPrintsOnlyItsOwnConnectionLine) {
    CaptureStdout out;
    // Built directly and not through build(), with the capture already running. The view is
    // destroyed before `host` and drops out of its parent's children, so it is not deleted twice.
    ReportsView view(&host);
    EXPECT_EQ(out.lines(), std::vector<std::string>{"✅ Database connected: " + DB_PATH().string()});
}

TEST_F(ReportsViewTest, DocumentsButNonePaidDrawOnlyThePie) {
    const std::int64_t ada = addCustomer("Ada");
    addDocument(ada, 100, "Unpaid");
    addDocument(ada, 50, "Partial", today, "Quotation"); // no sale, nothing owed
    build();
    EXPECT_EQ(cardTexts(), (std::vector<std::string>{"KES100.00", "0", "KES100.00"}));
    EXPECT_EQ(message(page->monthly_canvas), "No sales data yet");
    EXPECT_TRUE(charts(page->monthly_frame).empty());
    EXPECT_EQ(message(page->status_canvas), "(hidden)");
    // The hidden label keeps its loading text. That is what shows again if the chart is removed
    // and no new one takes its place.
    EXPECT_EQ(page->status_canvas->text(), "Chart loading...");
    EXPECT_EQ(charts(page->status_frame).size(), 1u);
    // Ada has an invoice of 100, but the ranking counts paid invoices and she has none.
    EXPECT_EQ(rows(page->top_customers_scroll), std::vector<std::string>{"No customer data yet"});
}

// Quotations count in no card; those no invoice was made from yet stand on their own line,
// in the currency of the page, and leave it once an invoice is made from them.
TEST_F(ReportsViewTest, OpenQuotationsStandOnALineOfTheirOwn) {
    store->save_setting("currency", "KES");
    const std::int64_t ada = addCustomer("Ada");
    build();
    // Looks the label up through `page` on each call, so it keeps working after the page has been
    // deleted and built anew.
    const auto line = [this] {
        return page->findChild<Label*>("open_quotations")->text().toStdString();
    };
    EXPECT_EQ(line(), "Open quotations: 0 worth KES0.00");
    delete page;

    addDocument(ada, 1200, "Unpaid", today, "Quotation");
    addDocument(ada, 34.5, "Unpaid", day(2023, 5, 1), "Quotation");
    // The id of the 34.50 quotation, the last one added. The invoice below names it as its source.
    const std::int64_t accepted =
        toInt(store->cursor().execute("SELECT MAX(id) FROM invoices").fetchone()->at(0));
    build();
    // 1200 + 34.50. The quotation from May 2023 counts as well, so the line is not limited to
    // recent months.
    EXPECT_EQ(line(), "Open quotations: 2 worth KES1,234.50");
    EXPECT_EQ(cardTexts(), (std::vector<std::string>{"KES0.00", "0", "KES0.00"}));
    delete page;

    // Passing the quotation's id and type links the two documents. The quotation then leaves the
    // line, from 2 to 1, and its 34.50 appears in the cards as an invoice.
    store->create_document(ada, {{"Item", 1, 34.5, 34.5}}, 0, 0, "Invoice", "Unpaid", accepted,
                           std::string("QUOTATION"));
    build();
    EXPECT_EQ(line(), "Open quotations: 1 worth KES1,200.00");
    EXPECT_EQ(cardTexts(), (std::vector<std::string>{"KES34.50", "0", "KES34.50"}));
}

// The slices keep the order Paid, Partial, Unpaid, leave out empty statuses and take their
// status's colour whichever remain.
struct PieCase {
    // Becomes the end of the test's name, so it may hold letters, digits and underscores but no
    // spaces, and must differ from case to case.
    const char* name;
    std::vector<const char*> statuses;
    std::vector<Slice> expected;
};

// Combines the page fixture with gtest's parameter support, so the readers above can be used in
// tests that run once per case.
class ReportsPieTest : public ReportsViewTest, public ::testing::WithParamInterface<PieCase> {};

TEST_P(ReportsPieTest, SlicesShowTheirStatusCountColourAndWholePercent) {
    const std::int64_t ada = addCustomer("Ada");
    for (const char* status : GetParam().statuses)
        addDocument(ada, 10, status);
    build();
    const auto shown = slices();
    const auto& expected = GetParam().expected;
    // Stops the test on a different count, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(shown[i].label, expected[i].label);
        // The slice's value is the number of documents and not their amount: two paid documents of
        // 10 give 2.
        EXPECT_EQ(shown[i].value, expected[i].value);
        // QColor::name() writes lower-case hex, so the palette's text is lowered to match. The key
        // is looked up here, at run time.
        EXPECT_EQ(shown[i].color, LIGHT_COLORS[expected[i].color.toStdString()].toLower());
        EXPECT_EQ(shown[i].share, expected[i].share);
    }
    auto* named = static_cast<QPieSeries*>(chartIn(page->status_frame)->series().at(0));
    // From the top, counter-clockwise.
    EXPECT_EQ(named->pieStartAngle(), 0);
    EXPECT_EQ(named->pieEndAngle(), -360);
    EXPECT_EQ(chartIn(page->status_frame)->title(), "Payment Status");
}

// With a single slice the name moves to the legend, written on one line without the <br> that the
// slice's own label has.
TEST_F(ReportsViewTest, TheOnlySliceIsNamedUnderThePieWithoutALeaderLine) {
    addDocument(addCustomer("Ada"), 10, "Unpaid");
    build();
    QChart* chart = chartIn(page->status_frame);
    ASSERT_NE(chart, nullptr);
    auto* named = static_cast<QPieSeries*>(chart->series().at(0));
    auto* shares = static_cast<QPieSeries*>(chart->series().at(1));
    EXPECT_FALSE(named->slices()[0]->isLabelVisible()); // no label, so no arm to it
    EXPECT_TRUE(shares->slices()[0]->isLabelVisible()); // "100%" inside
    EXPECT_TRUE(chart->legend()->isVisible());
    EXPECT_EQ(chart->legend()->alignment(), Qt::AlignBottom);
    QStringList legend;
    for (QLegendMarker* marker : chart->legend()->markers(named))
        legend << marker->label();
    // The second series would otherwise add an entry to the legend for its percentage.
    for (QLegendMarker* marker : chart->legend()->markers(shares))
        EXPECT_FALSE(marker->isVisible());
    EXPECT_EQ(legend, QStringList{"Unpaid (1)"});

    // With two slices each label leads from its own slice; no legend.
    addDocument(addCustomer("Bob"), 10, "Paid");
    build();
    chart = chartIn(page->status_frame);
    EXPECT_FALSE(chart->legend()->isVisible());
    // The new paid document makes the second slice, and Paid comes first, so this checks the label
    // of the Paid slice.
    EXPECT_TRUE(static_cast<QPieSeries*>(chart->series().at(0))->slices()[0]->isLabelVisible());
}

// Palette keys: the palettes are not built yet while the cases are.
const QString green = "accent_green";
const QString orange = "accent_orange";
const QString red = "accent_red";

// Shares are whole percents of the documents in the pie: 2 of 3 is 66.7, shown as 67%. They need
// not add up to 100, as three equal slices give 33% each. In AllThree the lower-case "paid"
// matches no status and is left out of the total too; counted in, it would turn each share into
// 25%.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ReportsPieTest,
    ::testing::Values(
        PieCase{"PaidAndUnpaid",
                {"Unpaid", "Paid", "Paid"},
                {{"Paid<br>(2)", 2, green, "67%"}, {"Unpaid<br>(1)", 1, red, "33%"}}},
        PieCase{"OnlyUnpaid", {"Unpaid", "Unpaid", "Unpaid"}, {{"Unpaid<br>(3)", 3, red, "100%"}}},
        // 12.5 and 87.5 are exact halves: to even.
        PieCase{"OneInEight",
                {"Paid", "Unpaid", "Unpaid", "Unpaid", "Unpaid", "Unpaid", "Unpaid", "Unpaid"},
                {{"Paid<br>(1)", 1, green, "12%"}, {"Unpaid<br>(7)", 7, red, "88%"}}},
        PieCase{"AllThree",
                {"Partial", "Unpaid", "Paid", "paid"},
                {{"Paid<br>(1)", 1, green, "33%"},
                 {"Partial<br>(1)", 1, orange, "33%"},
                 {"Unpaid<br>(1)", 1, red, "33%"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bar chart in both themes: the page's colours, not a white box on a dark page.
class ReportsBarsTest : public ReportsViewTest,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(ReportsBarsTest, BarsShowSixMonthsOfPaidSalesInThePagesColours) {
    // Set before build() so that the page is drawn in this theme, and before the palette is
    // fetched so that both belong to the same mode.
    set_appearance_mode(GetParam());
    const Palette& colors = get_current_colors();
    const std::int64_t ada = addCustomer("Ada");
    // October 2023 is the oldest of the six months that end with March 2024. The unpaid 999 falls
    // in March as well and must not raise that month's bar above 250.50.
    addDocument(ada, 100, "Paid", day(2023, 10, 3));
    addDocument(ada, 250.5, "Paid", day(2024, 3, 1));
    addDocument(ada, 999, "Unpaid", day(2024, 3, 2));
    build();
    EXPECT_EQ(message(page->monthly_canvas), "(hidden)");
    QChart* chart = chartIn(page->monthly_frame);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->title(), "Monthly Sales (Paid)");
    EXPECT_EQ(chart->titleFont().pointSize(), 10);
    EXPECT_EQ(chart->animationOptions(), QChart::NoAnimation);
    EXPECT_EQ(chart->backgroundBrush().color().name(), colors["bg_secondary"].toLower());
    EXPECT_EQ(chart->plotAreaBackgroundBrush().color().name(), colors["bg_secondary"].toLower());
    EXPECT_EQ(chart->titleBrush().color().name(), colors["text-primary"].toLower());

    auto* bars = static_cast<QBarSeries*>(chart->series().at(0));
    QBarSet* set = bars->barSets().at(0);
    ASSERT_EQ(set->count(), 6);
    // Months without sales stay in as zeros. Left out, the bars would no longer line up with the
    // six month labels below.
    const double sales[] = {100, 0, 0, 0, 0, 250.5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(set->at(i), sales[i]);
    EXPECT_EQ(set->color().name(), colors["accent_blue"].toLower());
    EXPECT_EQ(set->borderColor(), QColor(Qt::white));

    auto* x = static_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).at(0));
    EXPECT_EQ(x->categories(), (QStringList{"Oct 2023", "Nov 2023", "Dec 2023", "Jan 2024",
                                            "Feb 2024", "Mar 2024"}));
    EXPECT_EQ(x->titleText(), "Month");
    EXPECT_EQ(x->labelsAngle(), -45);
    EXPECT_EQ(x->labelsFont().pointSize(), 8);
    EXPECT_FALSE(x->isGridLineVisible());
    auto* y = static_cast<QValueAxis*>(chart->axes(Qt::Vertical).at(0));
    EXPECT_EQ(y->titleText(), "Sales (KES)");
    EXPECT_TRUE(y->isGridLineVisible());
    // QColor stores alpha in whole steps, so 0.3 does not come back exactly.
    EXPECT_NEAR(y->gridLineColor().alphaF(), 0.3, 0.01);
    EXPECT_EQ(y->labelsColor().name(), colors["text-primary"].toLower());
}

INSTANTIATE_TEST_SUITE_P(Themes, ReportsBarsTest, ::testing::Values("Light", "Dark"));

// Bob's two invoices add up to 1,300 and pass Ada's 950, although hers is the largest paid one.
// Her unpaid 5,000 would put her first if it counted.
TEST_F(ReportsViewTest, TopCustomersRankTheirPaidTotals) {
    const std::int64_t ada = addCustomer("Ada");
    const std::int64_t bob = addCustomer("Bob");
    addDocument(ada, 950, "Paid");
    addDocument(bob, 600, "Paid");
    addDocument(bob, 700, "Paid");
    addDocument(ada, 5000, "Unpaid");
    build();
    EXPECT_EQ(
        rows(page->top_customers_scroll),
        (std::vector<std::string>{"#1|Bob|KES1,300.00|2 invoices", "#2|Ada|KES950.00|1 invoice"}));
}

TEST_F(ReportsViewTest, TwelveOutstandingAreCountedAndTheTenOldestListed) {
    const std::int64_t ada = addCustomer("Ada");
    std::vector<std::string> numbers;
    // Each later document is a day older and 1 dearer: i = 0 is 10 on 20 February, i = 11 is 21 on
    // 9 February. Odd ones are Partial and even ones Unpaid. The twelve totals add up to (10 + 21)
    // * 6 = 186.
    for (int i = 0; i < 12; ++i)
        numbers.push_back(
            addDocument(ada, 10 + i, i % 2 ? "Partial" : "Unpaid", day(2024, 2, 20 - i)));
    addDocument(ada, 1000, "Paid", day(2023, 1, 1));
    // Only invoices are awaiting payment.
    addDocument(ada, 500, "Unpaid", day(2023, 1, 1), "Receipt");
    addDocument(ada, 700, "Partial", day(2023, 1, 1), "Delivery Note");
    build();
    const auto shown = rows(page->outstanding_scroll);
    // One summary row and ten invoices. The two newest, i = 0 and i = 1, are missing from the rows
    // but are part of the count and the sum.
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(shown[0], "Total Outstanding: KES186.00|12 invoices awaiting payment");
    EXPECT_EQ(cardTexts()[2], "KES186.00");
    // Oldest first: the document stored last carries the earliest date.
    EXPECT_EQ(shown[1], numbers[11] + "|Ada|KES21.00|2024-02-09|Partial");
    // The tenth oldest is i = 2: an amount of 10 + 2 and a date of 20 - 2 February.
    EXPECT_EQ(shown[10], numbers[2] + "|Ada|KES12.00|2024-02-18|Unpaid");
    // Row 0 is the summary, so the index matches `shown`. The status is the last label in its row.
    const auto statusCell = [this](int row) {
        auto frames =
            page->outstanding_scroll->body()->findChildren<Frame*>(Qt::FindDirectChildrenOnly);
        return frames.at(row)->findChildren<Label*>().back()->textColor();
    };
    const QString& row = LIGHT_COLORS["bg_tertiary"];
    // Row 1 is i = 11, a Partial one, and row 2 is i = 10, an Unpaid one. The tint is worked out
    // against the row's background, so a change to that background changes the expected colour.
    EXPECT_EQ(statusCell(1), text_tint(LIGHT_COLORS["accent_orange"], row));
    EXPECT_EQ(statusCell(2), text_tint(LIGHT_COLORS["accent_red"], row));
}

// One invoice loses its customer by deletion and the other never had one. Their 40 + 2.50 still
// counts as owed, but the list leaves both out and so shows its empty note under a summary of two
// invoices.
TEST_F(ReportsViewTest, OutstandingWithoutItsCustomerIsCountedButNotListed) {
    const std::int64_t gone = addCustomer("Gone");
    addDocument(gone, 40);
    addDocument(std::nullopt, 2.5, "Partial");
    store->delete_customer(gone);
    build();
    EXPECT_EQ(cardTexts()[2], "KES42.50");
    EXPECT_EQ(rows(page->outstanding_scroll),
              (std::vector<std::string>{"Total Outstanding: KES42.50|2 invoices awaiting payment",
                                        "✅ No outstanding invoices!"}));
}

TEST_F(ReportsViewTest, AmountsUseTheCurrencySettingWithTheDefaultForMissingOrEmpty) {
    struct Case {
        std::optional<std::string> setting;
        std::string amount;
    };
    // The missing setting has to come first: once a case has saved a currency, it stays in the
    // store for the cases after it.
    const Case cases[] = {{std::nullopt, "KES950.00"}, {"", "KES950.00"}, {"KES", "KES950.00"}};
    const std::int64_t ada = addCustomer("Ada");
    addDocument(ada, 950, "Paid");
    addDocument(ada, 950, "Unpaid", day(2024, 3, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.value_or("(missing)"));
        if (c.setting)
            store->save_setting("currency", *c.setting);
        build();
        // Cuts the six characters of "950.00" off the amount and keeps the currency in front,
        // giving "KES" + "1,900.00". That is the paid and the unpaid 950 together, as the revenue
        // card shows them.
        const std::string twice = c.amount.substr(0, c.amount.size() - 6) + "1,900.00";
        EXPECT_EQ(cardTexts(), (std::vector<std::string>{twice, "1", c.amount}));
        EXPECT_EQ(rows(page->top_customers_scroll).at(0), "#1|Ada|" + c.amount + "|1 invoice");
        const auto outstanding = rows(page->outstanding_scroll);
        EXPECT_EQ(outstanding.at(0),
                  "Total Outstanding: " + c.amount + "|1 invoice awaiting payment");
        // Searches for the amount between bars, as the row starts with a document number that the
        // test does not keep.
        EXPECT_NE(outstanding.at(1).find("|" + c.amount + "|"), std::string::npos);
        delete page;
    }
}

TEST_F(ReportsViewTest, RefreshTwiceLeavesOneChartPerPanelAndFreesTheOldOnes) {
    const std::int64_t ada = addCustomer("Ada");
    addDocument(ada, 100, "Paid");
    build();
    // A QPointer turns null when its object is deleted, so these three show below whether the old
    // charts were really freed and not just taken out of the panel.
    QPointer<QChartView> firstView = charts(page->monthly_frame).at(0);
    QPointer<QChart> firstBars = chartIn(page->monthly_frame);
    QPointer<QChart> firstPie = chartIn(page->status_frame);
    addDocument(ada, 30, "Unpaid");
    page->refresh_button->click();
    page->refresh_button->click();
    QApplication::processEvents();
    EXPECT_EQ(charts(page->monthly_frame).size(), 1u);
    EXPECT_EQ(charts(page->status_frame).size(), 1u);
    // Searches the whole page and not just the two panels, so a chart view left anywhere else in
    // it would be found.
    EXPECT_EQ(page->findChildren<QChartView*>().size(), 2);
    EXPECT_TRUE(firstView.isNull());
    EXPECT_TRUE(firstBars.isNull());
    EXPECT_TRUE(firstPie.isNull());
    EXPECT_EQ(slices().size(), 2u);
    // 100 paid and 30 unpaid make 130, and two refreshes of the same data must not add anything
    // twice.
    EXPECT_EQ(cardTexts(), (std::vector<std::string>{"KES130.00", "1", "KES30.00"}));
}

// A chart that cannot be drawn says why in its own panel; the rest of the page loads.
class ReportsChartFailureTest : public ReportsViewTest,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(ReportsChartFailureTest, FailingChartShowsItsErrorWhileTheRestLoads) {
    const bool monthly = GetParam();
    const std::int64_t ada = addCustomer("Ada");
    addDocument(ada, 100, "Paid");
    build();
    // Added after the first load, so the 125 and 25 expected below can only come from the refresh
    // in which a chart fails.
    addDocument(ada, 25, "Unpaid");
    (monthly ? page->breakMonthly : page->breakPayment) = true;
    page->refresh_button->click();

    // `broken` is the panel whose chart step throws and `drawn` the other one, which must still
    // get its chart.
    Frame* broken = monthly ? page->monthly_frame : page->status_frame;
    Label* brokenMessage = monthly ? page->monthly_canvas : page->status_canvas;
    Frame* drawn = monthly ? page->status_frame : page->monthly_frame;
    EXPECT_EQ(message(brokenMessage),
              monthly ? "Error: bars would not draw" : "Error: pie would not draw");
    EXPECT_TRUE(charts(broken).empty());
    EXPECT_EQ(charts(drawn).size(), 1u);
    EXPECT_EQ(cardTexts(), (std::vector<std::string>{"KES125.00", "1", "KES25.00"}));
    EXPECT_EQ(rows(page->top_customers_scroll).at(0), "#1|Ada|KES100.00|1 invoice");
    // The summary and the unpaid invoice of 25.
    EXPECT_EQ(rows(page->outstanding_scroll).size(), 2u);

    // Mended, the next load draws it again in place of the message.
    page->breakMonthly = page->breakPayment = false;
    page->refresh_button->click();
    EXPECT_EQ(message(brokenMessage), "(hidden)");
    EXPECT_EQ(charts(broken).size(), 1u);
}

// Names the two runs by the chart that fails: true breaks the monthly bars, false the payment pie.
INSTANTIATE_TEST_SUITE_P(Charts, ReportsChartFailureTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Monthly" : "Payment");
});

// On a closed store the chart steps show the engine's message; the list steps and the
// load itself pass the failure on.
TEST_F(ReportsViewTest, ClosedStoreFailsTheChartsQuietlyAndTheListsLoudly) {
    addDocument(addCustomer("Ada"), 100, "Paid");
    build();
    // Closes the page's own store after a good load, so every read from here on fails.
    page->store().close();
    page->_load_monthly_chart();
    page->_load_payment_chart();
    EXPECT_EQ(message(page->monthly_canvas), "Error: Cannot operate on a closed database.");
    EXPECT_EQ(message(page->status_canvas), "Error: Cannot operate on a closed database.");
    // The currency passed in does not matter, as the read of the figures fails.
    EXPECT_THROW(page->_load_top_customers("$"), std::exception);
    EXPECT_THROW(page->_load_outstanding_list("$"), std::exception);
    EXPECT_THROW(page->load_reports(), std::exception);

    ::testing::internal::CaptureStderr();
    // The click must not throw as load_reports does: the handler catches the failure and writes it
    // to stderr, since an exception must not travel through Qt's signal delivery.
    page->refresh_button->click();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to refresh the reports: Cannot operate on a closed database.\n");
}

// A refresh that fails before the charts are drawn again leaves each panel its message,
// not an empty box.
TEST_F(ReportsViewTest, FailedRefreshShowsTheMessagesInPlaceOfTheOldCharts) {
    addDocument(addCustomer("Ada"), 100, "Paid");
    build();
    // Makes sure a chart was there to begin with, so that the messages below are known to have
    // come back in its place.
    ASSERT_EQ(message(page->monthly_canvas), "(hidden)");
    // The currency still reads; the figures after the charts' removal do not.
    store->cursor().execute("DROP TABLE invoices");
    ::testing::internal::CaptureStderr();
    page->refresh_button->click();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no such table"), std::string::npos);
    // The old charts go before the new figures are read, so a failure in between leaves both
    // panels without a chart and the labels have to be visible again.
    EXPECT_TRUE(charts(page->monthly_frame).empty());
    EXPECT_TRUE(charts(page->status_frame).empty());
    EXPECT_EQ(message(page->monthly_canvas), "Chart loading...");
    EXPECT_EQ(message(page->status_canvas), "Chart loading...");
}

// The page's share of a 1000 x 600 window: the month labels and every figure of the lists
// stay whole; only names give way.
TEST_F(ReportsViewTest, SmallestWindowKeepsMonthsAndFiguresWhole) {
    const std::int64_t ada = addCustomer("Ada Lovelace-Byron Trading Company Limited");
    addDocument(ada, 10672, "Paid");
    addDocument(ada, 4756, "Partial");
    // The size is set before the page is built and the window is shown after, so the first layout
    // already happens in the small space.
    host.resize(720, 520);
    build();
    host.show();
    // Layouts get their final sizes while events are handled. Widths and positions read before
    // this would not be those on screen.
    QApplication::processEvents();

    QChart* bars = chartIn(page->monthly_frame);
    ASSERT_NE(bars, nullptr);
    const auto axis = bars->axes(Qt::Horizontal).at(0);
    // With truncation off, Qt does not shorten the month labels to "..." when space is tight.
    EXPECT_FALSE(axis->truncateLabels());
    EXPECT_GE(charts(page->monthly_frame).at(0)->width(), 300);

    for (ScrollableFrame* list : {page->top_customers_scroll, page->outstanding_scroll}) {
        const QRect view = list->scrollArea()->viewport()->rect();
        // Takes the frames alone, so a plain note label in a list is not measured as a row.
        for (auto* row : list->body()->findChildren<Frame*>(Qt::FindDirectChildrenOnly)) {
            for (Label* cell : row->findChildren<Label*>()) {
                SCOPED_TRACE(cell->text().toStdString());
                // The cell's rectangle in the viewport's coordinates. If it lies inside the
                // viewport, the cell is neither cut off at the side nor scrolled out of sight.
                const QRect at(cell->mapTo(list->scrollArea()->viewport(), QPoint()), cell->size());
                EXPECT_TRUE(view.contains(at));
                // The customer's name starts with "Ada" and may be narrower than its text. Every
                // other cell needs at least the width its text takes in the cell's font.
                if (!cell->text().startsWith("Ada")) {
                    EXPECT_GE(cell->width(), cell->fontMetrics().horizontalAdvance(cell->text()));
                }
            }
        }
    }
}

TEST_F(ReportsViewTest, MainWindowBuildsItForTheReportsName) {
    // Ties the name "Reports" to this page's type, so a missing or mixed-up registration fails
    // here.
    EXPECT_TRUE(testing::buildsPage<ReportsView>("Reports"));
}

} // namespace
} // namespace corvanta
