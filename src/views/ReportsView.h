#pragma once

// The reports page: total revenue, paid documents and the amount outstanding on three
// cards, a bar chart of paid sales per month, a pie of the documents by payment status,
// the five best customers and the ten oldest documents awaiting payment; beneath the cards,
// the quotations no invoice was made from yet, on a line of their own. Built afresh on
// every visit; "🔄 Refresh Data" loads everything again in place.
//
//     auto* page = new ReportsView(content_area); // prints its store's connection line

#include "database/DatabaseManager.h"
#include "kit/Page.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QChart;
class QPieSeries;
class QChartView;

namespace corvanta {

class Button;
class Frame;
class Label;
class ScrollableFrame;

class ReportsView : public Page {
    Q_OBJECT
public:
    // Opens the page's own store object, builds the widgets and loads the reports; a
    // failing store call outside the two charts reaches the caller.
    explicit ReportsView(QWidget* parent);
    ~ReportsView() override;

    void create_widgets();
    // One summary card, the dashboard's form; its value label is the child named "value".
    Frame* _create_card(QWidget* parent, const QString& title, const QString& value,
                        const QString& color);
    // Re-reads the palette and the currency and refills every card, chart and list. Only
    // the two chart steps catch their failures; any other failure ends the load there.
    // The status breakdown and the outstanding summary are read once per load and serve
    // the cards, the pie and the outstanding panel alike.
    void load_reports();
    // Destroys the charts of the previous load, each with its figure.
    void clear_charts();
    void _load_monthly_chart();
    void _load_payment_chart();
    void _load_top_customers(const std::string& currency);
    void _load_outstanding_list(const std::string& currency);
    // The recolour walk, then a full load in the new colours.
    void refresh_colors() override;
    // The owing invoices of one aging band, in a dialog, as the band's "View" shows them.
    void showAgedInvoices(AgingBand band);
    // The aging panel's cards, Current first; each card's figures are its label "value".
    const std::vector<Frame*>& agingCards() const { return aging_cards_; }
    // The page's own store object; tests close it to make the page's calls fail.
    DatabaseManager& store() const { return *db_; }

protected:
    // The figures drawn from the store's numbers; a chart step shows "Error: {error}" in
    // its panel when one of these throws.
    virtual QChart* build_monthly_chart(const std::vector<MonthlySales>& series);
    virtual QChart* build_payment_chart(const PaymentStatusBreakdown& breakdown);

    std::unique_ptr<DatabaseManager> db_;
    ScrollableFrame* main_scroll = nullptr;
    Button* refresh_button = nullptr;
    Frame* card_revenue = nullptr;
    Frame* card_paid = nullptr;
    Frame* card_outstanding = nullptr;
    Frame* monthly_frame = nullptr;
    Label* monthly_canvas = nullptr;
    Frame* status_frame = nullptr;
    Label* status_canvas = nullptr;
    Frame* top_customers_frame = nullptr;
    ScrollableFrame* top_customers_scroll = nullptr;
    Frame* outstanding_frame = nullptr;
    ScrollableFrame* outstanding_scroll = nullptr;
    // The symbol of the last load, for the chart's axis.
    std::string currency_ = DEFAULT_CURRENCY_SYMBOL;

private:
    QWidget* createCardRow(QWidget* parent);
    QWidget* createChartRow(QWidget* parent);
    QWidget* createListRow(QWidget* parent);
    QWidget* createAgingRow(QWidget* parent);
    void fillAging(const std::string& currency);
    Frame* createPanel(QWidget* parent, const QString& title);
    Label* addMessageLabel(Frame* panel);
    ScrollableFrame* addPanelList(Frame* panel);
    // The pie from the figures `read` gives, or the message instead; catches every failure.
    void drawPaymentChart(const std::function<PaymentStatusBreakdown()>& read);
    // One chart step: the figure `build` draws, or the `empty` note where it finds nothing to
    // draw (nullptr); whatever fails shows "Error: {error}" in the panel instead.
    void drawChart(Frame* panel, Label* message, QSize size, const QString& empty,
                   const std::function<QChart*()>& build);
    // The summary card and the oldest outstanding documents, into the emptied panel.
    void fillOutstanding(const OutstandingSummary& summary, const std::string& currency);
    void showChart(Frame* panel, Label* message, QChart* chart, int width, int height);
    void showMessage(Label* message, const QString& text);
    void styleChart(QChart& chart, const QString& title) const;
    void nameTheOnlySlice(QChart& chart, QPieSeries& slices, QPieSeries& shares) const;
    QWidget* createCustomerRow(const QStringList& texts, const std::vector<int>& widths);
    QWidget* createOutstandingCard(const OutstandingSummary& summary, const std::string& currency);
    QWidget* createOutstandingRow(const QStringList& texts, const QString& statusColor,
                                  const std::vector<int>& widths);

    Label* open_quotations_line_ = nullptr;
    std::vector<Frame*> aging_cards_;
};

} // namespace corvanta
