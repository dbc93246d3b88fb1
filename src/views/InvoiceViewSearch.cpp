// Searching, sorting and exporting the saved documents: the tool row above the list of the
// Invoices page, and the list of every document found.

#include "views/InvoiceView.h"

#include "kit/Button.h"
#include "kit/ColumnRow.h"
#include "kit/Entry.h"
#include "kit/FailedAction.h"
#include "kit/Label.h"
#include "kit/OptionMenu.h"
#include "kit/Palette.h"
#include "kit/Placement.h"
#include "kit/RowList.h"
#include "kit/TextVariable.h"
#include "views/BackgroundSearch.h"
#include "views/CsvActions.h"

#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>

namespace corvanta {

namespace {

// Both the size of one read and the divisor that turns a row index into a page, so row 250 lies on
// page 2 at offset 50. The first page of a search is stored under key 0 on the same terms.
constexpr std::int64_t pageRows = 100;
constexpr int rowHeight = 45;
constexpr int rowsInView = 10;

// The heading titles in order, and the order each sorts by.
constexpr DocumentSort titleSorts[] = {DocumentSort::Type,   DocumentSort::Number,
                                       DocumentSort::Date,   DocumentSort::Customer,
                                       DocumentSort::Status, DocumentSort::Amount};
// Matched by index with titleSorts and with the labels inside list_header_, so a new or moved
// column has to change in all three places alike.
constexpr const char* titleTexts[] = {"Type", "Doc #", "Date", "Customer", "Status", "Amount"};

// Shown in the menu and also compared with the chosen text to mean "no filter", so the menu's
// first value and the test in chosenFilter must share this constant.
constexpr const char* allTypes = "All types";
constexpr const char* allStatuses = "All statuses";

// A typed date bound counts only once it is a whole date.
std::optional<std::string> dateBound(const Entry* entry) {
    static const QRegularExpression iso("^\\d{4}-\\d{2}-\\d{2}$");
    // A missing entry reads as empty text, which fails the pattern and gives no bound, as a
    // half-typed "2024-0" does.
    const QString text = entry ? entry->text().trimmed() : QString();
    if (!iso.match(text).hasMatch())
        return std::nullopt;
    return text.toStdString();
}

// A filter's value, none while it shows its "All ..." choice.
std::optional<std::string> chosenFilter(const TextVariable* chosen, const char* all) {
    if (!chosen || chosen->get() == all)
        return std::nullopt;
    return chosen->get().toStdString();
}

} // namespace

// Has to run before any found documents are listed, since listFound writes to foundCount_ without
// a null check. The entries it stores are what documentSearch reads back.
QWidget* InvoiceView::createSearchRow(QWidget* parent) {
    auto* tools = new QWidget(parent);
    tools->setObjectName("document_tools");
    QVBoxLayout* lines = vstack(tools);
    lines->setSpacing(6);
    auto* textLine = new QWidget(tools);
    QHBoxLayout* row = hstack(textLine);
    const auto entry = [&](const char* name, const QString& placeholder, int width) {
        auto* e = new Entry(textLine, placeholder);
        e->setObjectName(name);
        e->setFixedWidth(width);
        e->setColors(colors["input_bg"], colors["text-primary"]);
        place(row, e, Pad::xy(0, 0), Qt::AlignVCenter);
        // Every key asks at once: a newer key stops the search still running.
        connect(e, &QLineEdit::textChanged, this, [this] { searchAsTyped(); });
        return e;
    };
    searchBox_ = entry("search_entry", "Search number, customer, amount...", 250);
    row->addSpacing(8);
    dateFrom_ = entry("date_from", "From YYYY-MM-DD", 130);
    row->addSpacing(4);
    dateTo_ = entry("date_to", "To YYYY-MM-DD", 130);
    foundCount_ = new Label(textLine, "", arial_font(11), colors["text_secondary"]);
    foundCount_->setObjectName("found_count");
    place(row, foundCount_, Pad::xy(10, 0), Qt::AlignVCenter);
    row->addStretch(1);
    lines->addWidget(textLine);
    lines->addWidget(createFilterLine(tools));
    return tools;
}

// The type and the status the list keeps to, each "All ..." at first; a second line, so
// that the tool row fits the window at its smallest.
QWidget* InvoiceView::createFilterLine(QWidget* parent) {
    auto* line = new QWidget(parent);
    QHBoxLayout* row = hstack(line);
    const auto filter = [&](const char* name, const QStringList& values) {
        // The first value is the starting choice, so it must be the "All ..." text; otherwise the
        // list would be filtered from the start.
        auto* chosen = new TextVariable(values.front(), this);
        auto* menu =
            new OptionMenu(line, values, chosen, [this](const QString&) { searchAsTyped(); });
        menu->setObjectName(name);
        menu->setFixedWidth(160);
        styleMenu(menu, colors["input_bg"]);
        place(row, menu, Pad::xy(0, 0), Qt::AlignVCenter);
        return chosen;
    };
    typeFilter_ = filter("type_filter", QStringList{allTypes} + documentTypes);
    row->addSpacing(8);
    statusFilter_ =
        filter("status_filter", {allStatuses, "Unpaid", "Partial", "Paid", "Credited", "Issued"});
    row->addStretch(1);
    return line;
}

// Gathers the state of all the tools into one value that can be compared. Controls not yet built
// count as unset, and without a chosen heading the sort keeps its default.
DocumentSearch InvoiceView::documentSearch() const {
    DocumentSearch search;
    if (searchBox_)
        search.text = searchBox_->text().trimmed().toStdString();
    search.dateFrom = dateBound(dateFrom_);
    search.dateTo = dateBound(dateTo_);
    search.documentType = chosenFilter(typeFilter_, allTypes);
    search.status = chosenFilter(statusFilter_, allStatuses);
    if (sort_)
        search.sort = *sort_;
    search.direction = sortDirection_;
    return search;
}

// A chosen heading alone counts as searching, even with all the entries empty and both menus at
// "All ...". The direction does not count, as it only matters along with a sort.
bool InvoiceView::searching() const {
    const DocumentSearch search = documentSearch();
    return !search.text.empty() || search.dateFrom || search.dateTo || search.documentType ||
           search.status || sort_;
}

// A new heading starts ascending and a repeated one flips: clicking Date, Date, Amount gives Date
// ▲, Date ▼, Amount ▲.
void InvoiceView::sortDocumentsBy(DocumentSort sort) {
    if (sort_ == sort)
        sortDirection_ = sortDirection_ == SortDirection::Ascending ? SortDirection::Descending
                                                                    : SortDirection::Ascending;
    else
        sortDirection_ = SortDirection::Ascending;
    // Set after the comparison above, which needs the previous heading, and before the next two
    // calls, which work from the new one.
    sort_ = sort;
    markSortedTitle();
    load_saved_invoices();
}

// Each text is rebuilt from its plain title, so the arrow on the previously sorted heading goes
// away by itself. The loop ends at the shorter of the labels and the table.
void InvoiceView::markSortedTitle() {
    const auto titles = list_header_->findChildren<Label*>(Qt::FindDirectChildrenOnly);
    for (std::size_t i = 0; i < std::size(titleSorts) && qsizetype(i) < titles.size(); ++i) {
        QString text = titleTexts[i];
        if (sort_ == titleSorts[i])
            text += sortDirection_ == SortDirection::Ascending ? " ▲" : " ▼";
        titles[qsizetype(i)]->setText(text);
    }
}

// Turns a left-button release on a heading label into a sort and consumes the event; everything
// else goes on to Page. The header may not exist yet when events arrive, hence the null test.
bool InvoiceView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && list_header_ &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const auto titles = list_header_->findChildren<Label*>(Qt::FindDirectChildrenOnly);
        for (std::size_t i = 0; i < std::size(titleSorts) && qsizetype(i) < titles.size(); ++i)
            if (titles[qsizetype(i)] == watched) {
                runReportingFailure("Sorting failed", [&] { sortDocumentsBy(titleSorts[i]); });
                return true;
            }
    }
    return Page::eventFilter(watched, event);
}

void InvoiceView::searchAsTyped() {
    DocumentSearch search = documentSearch();
    // A typed space or a date not yet whole leaves the search as it was.
    if (asked_ == search)
        return;
    if (!searching()) {
        // Cancelled before the plain list loads, or a late answer could replace it with found
        // documents.
        finder_->cancel();
        runReportingFailure("Search failed", [&] { load_saved_invoices(); });
        return;
    }
    // Copied here because the capture below moves search away.
    asked_ = search;
    // The search's thread reads through its own store only; the page's address goes along
    // untouched, into what shows the answer here.
    finder_->ask([this, search = std::move(search)](DatabaseManager& reader) {
        // The count sizes the whole list while only the first page is fetched; later pages are
        // read as their rows are needed.
        const std::int64_t count = reader.countDocuments(search);
        std::vector<ListedDocument> first;
        if (count > 0)
            first = reader.searchDocuments(search, {0, pageRows});
        // Needs mutable, since captures are otherwise const and the moves would turn into copies.
        return [this, search, count, first = std::move(first)]() mutable {
            showFound(std::move(search), count, std::move(first));
        };
    });
}

bool InvoiceView::waitForSearch(int timeoutMs) {
    return finder_->waitForAnswer(timeoutMs);
}

void InvoiceView::showFound(DocumentSearch search, std::int64_t count,
                            std::vector<ListedDocument> firstPage) {
    QVBoxLayout* column = clearList();
    // Must be the very search the first page came from, because foundDocument reads the further
    // pages with it.
    foundSearch_ = std::move(search);
    foundPages_.clear();
    if (!firstPage.empty())
        foundPages_.emplace(0, std::move(firstPage));
    listFound(column, count);
}

// The direct way to fill the list, counting through db_ at once instead of waiting for an answer.
// No page is read yet, so the first row shown fetches its own.
void InvoiceView::loadFoundDocuments(QVBoxLayout* column) {
    finder_->cancel(); // what it would show is older than this
    foundSearch_ = documentSearch();
    foundPages_.clear();
    listFound(column, db_.countDocuments(foundSearch_));
}

// Expects foundSearch_ and foundPages_ to be set already and count to belong to that search, as
// the rows are built from them on demand.
void InvoiceView::listFound(QVBoxLayout* column, std::int64_t count) {
    // English grouping whatever the system's locale: 1234 shows as "1,234 documents".
    foundCount_->setText(QLocale(QLocale::English).toString(static_cast<qlonglong>(count)) +
                         (count == 1 ? " document" : " documents"));
    if (count == 0) {
        place(column,
              new Label(list_body_, "No documents found.", arial_font(12), colors["text_muted"]),
              Pad::xy(0, 20), Qt::AlignHCenter);
        return;
    }
    auto* rows = new RowList(list_body_, rowHeight, Pad::xy(0, 2));
    rows->setObjectName("found_documents");
    // Grows with the result up to ten rows: 3 found give 3 * 49 = 147 pixels, 500 found give 490.
    rows->setFixedHeight(int(std::min<std::int64_t>(count, rowsInView)) * (rowHeight + 4));
    rows->setRowFactory([this](int index, QWidget* parent) -> QWidget* {
        const ListedDocument* document = foundDocument(index);
        // with what it owes, read as the row comes into view
        const std::optional<DocumentBalance> owed =
            document ? db_.documentBalance(document->id) : std::nullopt;
        if (!owed) // the store changed under the list: an empty row until a refill
            return new QWidget(parent);
        return createListRow(*owed, parent);
    });
    rows->setRowCount(static_cast<int>(count));
    place(column, rows);
}

// Finds a row's document, reading its page on first use and keeping it until the next search.
// Index 250 gives page 2, the range from 200 for 100 rows, and position 50. The pointer leads into
// foundPages_, so it must not be kept past a clear of that map.
const ListedDocument* InvoiceView::foundDocument(int index) {
    const std::int64_t page = index / pageRows;
    auto found = foundPages_.find(page);
    if (found == foundPages_.end()) {
        const RowRange range{page * pageRows, pageRows};
        // When this gives no result, the same range is read through db_ instead.
        auto read = finder_->readNow(
            [&](DatabaseManager& reader) { return reader.searchDocuments(foundSearch_, range); });
        found =
            foundPages_
                .emplace(page, read ? std::move(*read) : db_.searchDocuments(foundSearch_, range))
                .first;
    }
    // A page can hold fewer rows than the count promised, if documents went away in between; the
    // null result then becomes an empty row.
    const auto at = static_cast<std::size_t>(index - page * pageRows);
    return at < found->second.size() ? &found->second[at] : nullptr;
}

void InvoiceView::addExportButtons(QWidget* parent, QHBoxLayout* row) {
    const auto exportButton = [&](const char* name, const char* text, CsvExportKind kind) {
        auto* b = new Button(parent, text, colors["accent_blue"], fixed_colors::BUTTON_TEXT);
        b->setObjectName(name);
        b->setFixedWidth(150);
        // The kind is captured by value, as the click comes long after this function has returned.
        connect(b, &QAbstractButton::clicked, this, [this, kind] { exportDocuments(kind); });
        place(row, b, Pad::xy(10, 0));
    };
    exportButton("export_documents", "Export Documents CSV", CsvExportKind::Documents);
    exportButton("export_items", "Export Items CSV", CsvExportKind::LineItems);
}

// Only the store, the kind and a suggested file name are passed on, so the page's search and
// filters do not narrow the export.
void InvoiceView::exportDocuments(CsvExportKind kind) {
    exportCsvThroughDialog(db_, kind,
                           kind == CsvExportKind::LineItems ? "line_items.csv" : "documents.csv");
}

} // namespace corvanta
