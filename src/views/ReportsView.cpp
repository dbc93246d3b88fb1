#include "views/ReportsView.h"

#include "common/CountText.h"
#include "common/Formatting.h"
#include "common/Money.h"
#include "kit/Button.h"
#include "kit/FailedAction.h"
#include "kit/Label.h"
#include "kit/Placement.h"
#include "kit/ScrollableFrame.h"
#include "kit/TextTint.h"
#include "views/AgedInvoicesDialog.h"
#include "views/CellLabel.h"
#include "views/QtText.h"
#include "views/SummaryCard.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include <array>
#include <charconv>

namespace corvanta {

namespace {

QString money(double amount, const std::string& currency) {
    return qs(formatMoney(amount, currency));
}

void setValue(Frame* card, const QString& text) {
    card->findChild<Label*>("value")->setText(text);
}

// A figure stands at its column's width in every row, so that the columns line up; the name
// takes what the figures leave, which is the same in every row.
void addCell(QHBoxLayout* row, QWidget* parent, const QString& text, const QString& color,
             int width, CellLabel::Give give = CellLabel::Figure) {
    auto* cell = new CellLabel(parent, text, width, color, give);
    if (give == CellLabel::Figure)
        cell->setFixedWidth(width);
    place(row, cell, Pad::xy(2, 0), Qt::AlignVCenter);
}

// The widths of a list's columns: the name column keeps its own as its most; every other
// is as wide as its widest text, so that no figure is cut and the name has the most room.
std::vector<int> fittedWidths(const std::vector<QStringList>& rows, std::vector<int> widths,
                              int nameColumn) {
    const QFontMetrics metrics(arial_font(10));
    for (int i = 0; i < int(widths.size()); ++i) {
        if (i == nameColumn)
            continue;
        int widest = 0;
        for (const QStringList& row : rows)
            widest = std::max(widest, metrics.horizontalAdvance(row.at(i)));
        // A pixel or two beyond the advance: the ellipsis test works on unrounded widths.
        widths[i] = widest + 2;
    }
    return widths;
}

QColor withOpacity(const QString& color, double opacity) {
    QColor c(color);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// Two panels side by side in the row, sharing its width leftShare to rightShare.
void placeSideBySide(QWidget* row, Frame* left, int leftShare, Frame* right, int rightShare) {
    QHBoxLayout* panels = hstack(row);
    place(panels, left, Pad::xy(5, 0), {}, leftShare);
    place(panels, right, Pad::xy(5, 0), {}, rightShare);
}

// Whole percent as the pie shows it, "67%": the share times 100, correctly rounded from
// its exact binary value as every amount of the program is, so that one document in eight
// reads 12% and the shares of 1 and 7 add up to 100%.
QString percentText(std::int64_t count, std::int64_t total) {
    const double percent = 100.0 * (double(count) / double(total));
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), percent,
                                      std::chars_format::fixed, 0);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data()) + "%";
}

} // namespace

ReportsView::ReportsView(QWidget* parent)
    : Page(parent)
    , db_(std::make_unique<DatabaseManager>()) {
    create_widgets();
    load_reports();
}

ReportsView::~ReportsView() = default;

void ReportsView::create_widgets() {
    main_scroll = new ScrollableFrame(this, colors["bg_primary"]);
    place(vstack(this), main_scroll, Pad::all(20), {}, 1);
    QWidget* body = main_scroll->body();
    QVBoxLayout* column = main_scroll->bodyLayout();

    place(column,
          new Label(body, "📊 Sales Reports & Analytics", arial_font(24, true),
                    colors["text-primary"]),
          Pad::xy(0, 20), Qt::AlignLeft);
    refresh_button =
        new Button(body, "🔄 Refresh Data", colors["bg_tertiary"], colors["text-primary"]);
    refresh_button->setFixedWidth(120);
    connect(refresh_button, &QAbstractButton::clicked, this, [this] {
        // A failing load ends at its step and leaves the rest as it was; the failure is
        // caught here, so that it never unwinds through Qt's own frames.
        runReportingFailure("Failed to refresh the reports", [this] { load_reports(); });
    });
    place(column, refresh_button, Pad::xy(0, 10), Qt::AlignRight);
    place(column, createCardRow(body), Pad::xy(0, 10));
    // Offers are no sales: their value stands on a line of its own, apart from the cards.
    open_quotations_line_ = new Label(
        body, "Open quotations: 0 worth " + money(0, DEFAULT_CURRENCY_SYMBOL), arial_font(12),
        text_tint(colors["text_muted"], colors["bg_primary"], arial_font(12)));
    open_quotations_line_->setObjectName("open_quotations");
    place(column, open_quotations_line_, Pad::xy(5, 0), Qt::AlignLeft);
    place(column, createChartRow(body), Pad::xy(0, 10), {}, 1);
    place(column, createListRow(body), Pad::xy(0, 10), {}, 1);
    place(column, createAgingRow(body), Pad::xy(0, 10));
}

QWidget* ReportsView::createCardRow(QWidget* parent) {
    auto* row = new Frame(parent);
    QHBoxLayout* cards = hstack(row);
    const auto addCard = [&](const char* title, const QString& value, const char* color) {
        Frame* card = _create_card(row, title, value, colors[color]);
        place(cards, card, Pad::xy(5, 0), {}, 1);
        return card;
    };
    // until the figures are read, in the symbol used where none is stored
    const QString zero = money(0, DEFAULT_CURRENCY_SYMBOL);
    card_revenue = addCard("Total Revenue", zero, "accent_blue");
    card_paid = addCard("Paid Invoices", "0", "accent_green");
    card_outstanding = addCard("Outstanding", zero, "accent_red");
    return row;
}

Frame* ReportsView::_create_card(QWidget* parent, const QString& title, const QString& value,
                                 const QString& color) {
    return create_summary_card(parent, colors, title, value, color);
}

Frame* ReportsView::createPanel(QWidget* parent, const QString& title) {
    auto* panel = new Frame(parent, colors["bg_secondary"], 10);
    place(panel->column(), new Label(panel, title, arial_font(14, true), colors["text-primary"]),
          Pad::xy(0, 10), Qt::AlignHCenter);
    return panel;
}

Label* ReportsView::addMessageLabel(Frame* panel) {
    auto* message = new Label(panel, "Chart loading...", arial_font(10), colors["text_muted"]);
    message->setAlignment(Qt::AlignCenter);
    // Room around a message that stands alone, clear of the rounded corners.
    message->setMinimumHeight(60);
    place(panel->column(), message, {0, 0, 0, 10}, {}, 1);
    return message;
}

ScrollableFrame* ReportsView::addPanelList(Frame* panel) {
    auto* list = new ScrollableFrame(panel, colors["bg_secondary"]);
    list->setMinimumHeight(200);
    place(panel->column(), list, Pad::xy(10, 0), {}, 1);
    // The rounded corners of the panel stay clear below the list.
    panel->column()->addSpacing(10);
    return list;
}

QWidget* ReportsView::createChartRow(QWidget* parent) {
    auto* row = new Frame(parent);
    monthly_frame = createPanel(row, "📈 Monthly Sales");
    monthly_canvas = addMessageLabel(monthly_frame);
    status_frame = createPanel(row, "💳 Payment Status");
    status_canvas = addMessageLabel(status_frame);
    // Shared as the figures' own widths are, 4 to 3: at the smallest window the bar chart
    // then has room for all six month labels, which the charting library would otherwise
    // drop at the edges.
    placeSideBySide(row, monthly_frame, 4, status_frame, 3);
    return row;
}

QWidget* ReportsView::createListRow(QWidget* parent) {
    auto* row = new Frame(parent);
    top_customers_frame = createPanel(row, "🏆 Top Customers");
    top_customers_scroll = addPanelList(top_customers_frame);
    outstanding_frame = createPanel(row, "⚠️ Outstanding Invoices");
    outstanding_scroll = addPanelList(outstanding_frame);
    // The outstanding rows have five cells to the customers' four: shared 7 to 11, both keep
    // their figures whole down to the smallest window.
    placeSideBySide(row, top_customers_frame, 7, outstanding_frame, 11);
    return row;
}

QWidget* ReportsView::createAgingRow(QWidget* parent) {
    auto* row = new Frame(parent);
    auto* panel = createPanel(row, "⏰ Unpaid Invoices by Days Late");
    place(hstack(row), panel, Pad::xy(5, 0), {}, 1);
    auto* bands = new Frame(panel);
    QHBoxLayout* cards = hstack(bands);
    for (int band = 0; band < agingBandCount; ++band) {
        auto* card = new Frame(bands, colors["bg_tertiary"], 10);
        card->setObjectName(QString("aging_%1").arg(band));
        QVBoxLayout* lines = card->column();
        const AgingBand which = AgingBand(band);
        const bool late = which != AgingBand::Current;
        place(lines,
              new Label(card, agingBandLabel(which), arial_font(11, true),
                        late ? text_tint(colors["accent_red"], colors["bg_tertiary"],
                                         arial_font(11, true))
                             : colors["text-primary"]),
              Pad::xy(10, 8), Qt::AlignHCenter);
        auto* figures = new Label(card, "0 invoices\n", arial_font(10), colors["text-primary"]);
        figures->setObjectName("value");
        figures->setAlignment(Qt::AlignCenter);
        place(lines, figures, Pad::xy(10, 2), Qt::AlignHCenter);
        auto* view = new Button(card, "View", colors["accent_blue"], fixed_colors::BUTTON_TEXT);
        view->setFixedWidth(80);
        connect(view, &QAbstractButton::clicked, this, [this, which] {
            runReportingFailure("Failed to list the invoices", [&] { showAgedInvoices(which); });
        });
        place(lines, view, Pad::xy(10, 8), Qt::AlignHCenter);
        place(cards, card, Pad::xy(5, 0), {}, 1);
        aging_cards_.push_back(card);
    }
    place(panel->column(), bands, {10, 0, 10, 10});
    return row;
}

void ReportsView::fillAging(const std::string& currency) {
    const AgingSummary summary = db_->agingSummary();
    for (int band = 0; band < agingBandCount; ++band) {
        const AgingTotal& total = summary[std::size_t(band)];
        const QString count =
            QString::number(total.count) + (total.count == 1 ? " invoice" : " invoices");
        setValue(aging_cards_[std::size_t(band)],
                 count + "\n" + money(amountFromCents(total.balance_cents), currency));
    }
}

void ReportsView::showAgedInvoices(AgingBand band) {
    const auto setting = db_->get_setting("currency");
    const std::string currency = setting && !setting->empty() ? *setting : "$";
    AgedInvoicesDialog::showInvoices(this, QString("Unpaid invoices: ") + agingBandLabel(band),
                                     db_->agedInvoices(band), currency);
}

void ReportsView::load_reports() {
    colors = get_current_colors();
    const std::string currency = db_->get_currency_symbol();
    currency_ = currency;
    clear_charts();

    const SalesSummary summary = db_->get_sales_summary();
    const OutstandingSummary outstanding = db_->get_outstanding_summary();
    setValue(card_revenue, money(summary.total_revenue, currency));
    const PaymentStatusBreakdown breakdown = db_->get_payment_status_breakdown();
    setValue(card_paid, QString::number(breakdown.front().second.count));
    setValue(card_outstanding, money(outstanding.total, currency));
    const OpenQuotations quotations = db_->get_open_quotations();
    open_quotations_line_->setText("Open quotations: " + QString::number(quotations.count) +
                                   " worth " + money(quotations.total, currency));

    _load_monthly_chart();
    // The pie and the outstanding panel take the figures this load has just read rather
    // than reading them a second time. A failure of either read has already ended the load
    // above.
    drawPaymentChart([&breakdown]() -> const PaymentStatusBreakdown& { return breakdown; });
    _load_top_customers(currency);
    outstanding_scroll->clear();
    fillOutstanding(outstanding, currency);
    fillAging(currency);
}

void ReportsView::clear_charts() {
    // Deleted at once rather than later: a load that follows straight away must find
    // exactly one chart per panel, and each view takes its figure with it.
    for (Frame* panel : {monthly_frame, status_frame})
        for (QChartView* view : panel->findChildren<QChartView*>(Qt::FindDirectChildrenOnly))
            delete view;
    // Each message takes the place of its chart again, with the text it had, so that a load
    // that fails before the charts are drawn leaves no panel blank.
    monthly_canvas->show();
    status_canvas->show();
}

void ReportsView::_load_monthly_chart() {
    drawChart(monthly_frame, monthly_canvas, {400, 300}, "No sales data yet", [this]() -> QChart* {
        const std::vector<MonthlySales> series = db_->get_monthly_sales();
        const bool anySales =
            std::any_of(series.begin(), series.end(), [](const auto& m) { return m.sales != 0; });
        return anySales ? build_monthly_chart(series) : nullptr;
    });
}

void ReportsView::_load_payment_chart() {
    drawPaymentChart([this] { return db_->get_payment_status_breakdown(); });
}

void ReportsView::drawPaymentChart(const std::function<PaymentStatusBreakdown()>& read) {
    drawChart(status_frame, status_canvas, {300, 300}, "No invoice data yet", [&]() -> QChart* {
        const PaymentStatusBreakdown breakdown = read();
        const bool anyDocument = std::any_of(breakdown.begin(), breakdown.end(),
                                             [](const auto& s) { return s.second.count > 0; });
        return anyDocument ? build_payment_chart(breakdown) : nullptr;
    });
}

void ReportsView::drawChart(Frame* panel, Label* message, QSize size, const QString& empty,
                            const std::function<QChart*()>& build) {
    try {
        QChart* chart = build();
        if (!chart) {
            showMessage(message, empty);
            return;
        }
        showChart(panel, message, chart, size.width(), size.height());
    } catch (const std::exception& e) {
        showMessage(message, QString("Error: ") + QString::fromUtf8(e.what()));
    }
}

void ReportsView::showMessage(Label* message, const QString& text) {
    message->setText(text);
    message->show();
}

void ReportsView::showChart(Frame* panel, Label* message, QChart* chart, int width, int height) {
    auto* view = new QChartView(chart, panel); // the view owns the figure from here on
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(QColor(colors["bg_secondary"]));
    view->setRenderHint(QPainter::Antialiasing);
    // The figure's own size is its height; it takes the panel's width, down to what keeps
    // its labels readable at the smallest window.
    view->setMinimumSize(std::min(width, 260), height);
    view->resize(width, height);
    // The chart takes the message's place; the message keeps its text for the next load.
    message->hide();
    place(panel->column(), view, {0, 0, 0, 10}, {}, 1);
}

void ReportsView::styleChart(QChart& chart, const QString& title) const {
    // Drawn at once and never moved: no animation, no drop shadow, no rounded backdrop.
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.setDropShadowEnabled(false);
    chart.setBackgroundRoundness(0);
    chart.setBackgroundBrush(QColor(colors["bg_secondary"]));
    chart.setBackgroundPen(Qt::NoPen);
    chart.setPlotAreaBackgroundBrush(QColor(colors["bg_secondary"]));
    chart.setPlotAreaBackgroundVisible(true);
    chart.setTitle(title);
    chart.setTitleFont(arial_font(10));
    chart.setTitleBrush(QColor(colors["text-primary"]));
    chart.legend()->hide();
    chart.layout()->setContentsMargins(0, 0, 0, 0);
    chart.setMargins(QMargins(4, 4, 4, 4));
}

QChart* ReportsView::build_monthly_chart(const std::vector<MonthlySales>& series) {
    auto chart = std::make_unique<QChart>();
    styleChart(*chart, "Monthly Sales (Paid)");
    const QColor text(colors["text-primary"]);

    auto* bars = new QBarSet("Sales");
    bars->setColor(QColor(colors["accent_blue"]));
    bars->setBorderColor(Qt::white);
    QStringList months;
    for (const MonthlySales& m : series) {
        *bars << m.sales;
        months << qs(m.month);
    }
    auto* barSeries = new QBarSeries;
    barSeries->append(bars);
    chart->addSeries(barSeries);

    auto* x = new QBarCategoryAxis;
    x->append(months);
    x->setTitleText("Month");
    x->setLabelsAngle(-45);
    x->setLabelsFont(arial_font(8));
    x->setTruncateLabels(false); // turned, the whole "Mar 2024" fits
    x->setGridLineVisible(false);
    auto* y = new QValueAxis;
    y->setTitleText(qs("Sales (" + currency_ + ")"));
    y->setMin(0);
    y->setGridLineColor(withOpacity(colors["text-primary"], 0.3));
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(x), static_cast<QAbstractAxis*>(y)}) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setTitleFont(arial_font(9));
        axis->setLinePenColor(text);
    }
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    barSeries->attachAxis(x);
    barSeries->attachAxis(y);
    y->applyNiceNumbers();
    return chart.release();
}

QChart* ReportsView::build_payment_chart(const PaymentStatusBreakdown& breakdown) {
    auto chart = std::make_unique<QChart>();
    styleChart(*chart, "Payment Status");
    std::int64_t counted = 0;
    for (const auto& [status, entry] : breakdown)
        counted += entry.count;

    // Two rings of the same size: the slices with their names outside, and see-through
    // slices on top that carry the percentages inside, since a slice has one label only.
    auto* slices = new QPieSeries;
    auto* shares = new QPieSeries;
    for (auto* series : {slices, shares}) {
        // From the top, counter-clockwise.
        series->setPieStartAngle(0);
        series->setPieEndAngle(-360);
        series->setPieSize(0.62);
    }
    for (const auto& [status, entry] : breakdown) {
        if (entry.count <= 0)
            continue;
        QPieSlice* slice = slices->append(qs(status) + "<br>(" + QString::number(entry.count) + ")",
                                          static_cast<qreal>(entry.count));
        slice->setColor(status_color(colors, status));
        slice->setBorderColor(status_color(colors, status));
        slice->setLabelVisible(true);
        slice->setLabelPosition(QPieSlice::LabelOutside);
        slice->setLabelFont(arial_font(9));
        slice->setLabelColor(QColor(colors["text-primary"]));
        slice->setLabelArmLengthFactor(0.08);

        QPieSlice* share =
            shares->append(percentText(entry.count, counted), static_cast<qreal>(entry.count));
        share->setColor(Qt::transparent);
        share->setBorderColor(Qt::transparent);
        share->setLabelVisible(true);
        share->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        share->setLabelFont(arial_font(9, true));
        share->setLabelColor(QColor(fixed_colors::BUTTON_TEXT));
    }
    chart->addSeries(slices);
    chart->addSeries(shares);
    if (slices->count() == 1)
        nameTheOnlySlice(*chart, *slices, *shares);
    return chart.release();
}

// A slice that is the whole pie has no edge to lead its label from: Qt puts the label over
// the pie's rim with a stray line. Its name goes into the legend under the pie instead.
void ReportsView::nameTheOnlySlice(QChart& chart, QPieSeries& slices, QPieSeries& shares) const {
    QPieSlice* only = slices.slices().front();
    only->setLabelVisible(false);
    QLegend* legend = chart.legend();
    legend->setAlignment(Qt::AlignBottom);
    legend->setFont(arial_font(9));
    legend->setLabelColor(QColor(colors["text-primary"]));
    for (QLegendMarker* marker : legend->markers(&shares))
        marker->setVisible(false);
    for (QLegendMarker* marker : legend->markers(&slices))
        marker->setLabel(QString(only->label()).replace("<br>", " "));
    legend->show();
}

void ReportsView::_load_top_customers(const std::string& currency) {
    top_customers_scroll->clear();
    const std::vector<TopCustomer> customers = db_->get_top_customers(5);
    QVBoxLayout* list = top_customers_scroll->bodyLayout();
    if (customers.empty()) {
        place(list,
              new Label(top_customers_scroll->body(), "No customer data yet", arial_font(10),
                        colors["text_muted"]),
              Pad::xy(0, 20), Qt::AlignHCenter);
        return;
    }
    std::vector<QStringList> rows;
    for (std::size_t i = 0; i < customers.size(); ++i)
        rows.push_back({"#" + QString::number(i + 1), qs(customers[i].name),
                        money(customers[i].total, currency),
                        qs(countText(customers[i].count, "invoice"))});
    const std::vector<int> widths = fittedWidths(rows, {40, 180, 120, 100}, 1);
    for (const QStringList& texts : rows)
        place(list, createCustomerRow(texts, widths), Pad::xy(0, 2));
}

QWidget* ReportsView::createCustomerRow(const QStringList& texts, const std::vector<int>& widths) {
    auto* row = new Frame(top_customers_scroll->body(), colors["bg_tertiary"]);
    row->setFixedHeight(50);
    QHBoxLayout* cells = hstack(row);
    const QString& text = colors["text-primary"];
    for (int i = 0; i < texts.size(); ++i)
        addCell(cells, row, texts[i], text, widths[i],
                i == 1 ? CellLabel::Name : CellLabel::Figure);
    cells->addStretch(1);
    return row;
}

void ReportsView::_load_outstanding_list(const std::string& currency) {
    outstanding_scroll->clear();
    fillOutstanding(db_->get_outstanding_summary(), currency);
}

void ReportsView::fillOutstanding(const OutstandingSummary& summary, const std::string& currency) {
    QVBoxLayout* list = outstanding_scroll->bodyLayout();
    place(list, createOutstandingCard(summary, currency), Pad::xy(0, 5));

    const std::vector<OutstandingDocument> documents = db_->get_oldest_outstanding(10);
    if (documents.empty()) {
        place(list,
              new Label(
                  outstanding_scroll->body(), "✅ No outstanding invoices!", arial_font(12, true),
                  text_tint(colors["accent_green"], colors["bg_secondary"], arial_font(12, true))),
              Pad::xy(0, 20), Qt::AlignHCenter);
        return;
    }
    std::vector<QStringList> rows;
    rows.reserve(documents.size());
    for (const OutstandingDocument& document : documents)
        rows.push_back({qs(document.invoice_number), qs(document.customer_name),
                        money(document.balance, currency), qs(document.date_created),
                        qs(document.status)});
    const std::vector<int> widths = fittedWidths(rows, {120, 150, 100, 80, 70}, 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString statusColor = text_tint(
            documents[i].status == "Unpaid" ? colors["accent_red"] : colors["accent_orange"],
            colors["bg_tertiary"]);
        place(list, createOutstandingRow(rows[i], statusColor, widths), Pad::xy(0, 2));
    }
}

QWidget* ReportsView::createOutstandingCard(const OutstandingSummary& summary,
                                            const std::string& currency) {
    auto* card = new Frame(outstanding_scroll->body(), colors["bg_tertiary"], 10);
    QVBoxLayout* lines = vstack(card);
    place(lines,
          new Label(card, "Total Outstanding: " + money(summary.total, currency),
                    arial_font(14, true),
                    text_tint(colors["accent_red"], colors["bg_tertiary"], arial_font(14, true))),
          Pad::xy(0, 10), Qt::AlignHCenter);
    place(lines,
          new Label(card, qs(countText(summary.count, "invoice") + " awaiting payment"),
                    arial_font(10), text_tint(colors["text_muted"], colors["bg_tertiary"])),
          Pad::xy(0, 5), Qt::AlignHCenter);
    return card;
}

QWidget* ReportsView::createOutstandingRow(const QStringList& texts, const QString& statusColor,
                                           const std::vector<int>& widths) {
    auto* row = new Frame(outstanding_scroll->body(), colors["bg_tertiary"]);
    row->setFixedHeight(45);
    QHBoxLayout* cells = hstack(row);
    const QString& text = colors["text-primary"];
    for (int i = 0; i < texts.size(); ++i)
        addCell(cells, row, texts[i], i == 4 ? statusColor : text, widths[i],
                i == 1 ? CellLabel::Name : CellLabel::Figure);
    cells->addStretch(1);
    return row;
}

void ReportsView::refresh_colors() {
    Page::refresh_colors();
    load_reports();
}

} // namespace corvanta
