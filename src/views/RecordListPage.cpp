/*
 * Builds a list page from a Design and fills it with records read in pages of 100. Two paths lead
 * to showFound: refresh counts at once on the interface thread, while typing has finder_ count and
 * read the first rows in the background. After that the list asks createRow for a row, and rowAt
 * reads a missing page from the store and keeps it in pages_. The query in shown_ ties the count
 * and the rows together, while asked_ stops a key from asking the same thing twice. The widgets
 * must exist before the first refresh.
 */
#include "views/RecordListPage.h"

#include "kit/Button.h"
#include "kit/ColumnRow.h"
#include "kit/Entry.h"
#include "kit/FailedAction.h"
#include "kit/HeaderStrip.h"
#include "kit/Label.h"
#include "kit/Placement.h"
#include "kit/RowList.h"
#include "views/BackgroundSearch.h"

#include <QCheckBox>
#include <QLocale>
#include <QMouseEvent>

namespace corvanta {

namespace {

// The "Actions" column over a row's buttons, each 80 wide and 20 apart.
constexpr int buttonWidth = 80;
constexpr int buttonGap = 20;
// A page's own row action ("📄 Statement") is wider, for its word.
constexpr int rowActionWidth = 100;

// Gives 2 * 80 + 20 = 180 without a row action and 180 + 100 + 20 = 300 with one. Header and rows
// both take their width from here, so a new button in createRow has to be counted here too.
int actionsWidthFor(bool rowAction) {
    return 2 * buttonWidth + buttonGap + (rowAction ? rowActionWidth + buttonGap : 0);
}
constexpr int rowHeight = 50;
constexpr int frameRadius = PANEL_RADIUS;
// Rows read from the store in one go. The background search reads its first rows with this size
// too, because rowAt works out a row's page by dividing by it.
constexpr std::int64_t pageRows = 100;

// A row's cells stand side by side from the left, 10 px apart from their neighbours.
constexpr int cellPad = 10;

} // namespace

RecordListPage::RecordListPage(QWidget* parent, Design design)
    : Page(parent)
    , design_(std::move(design))
    , finder_(new BackgroundSearch(this, db_)) {
    // After a failed search the same text may be asked again; otherwise searchAsTyped would take
    // it as already answered.
    connect(finder_, &BackgroundSearch::failed, this, [this] { asked_.reset(); });
}

// Call once, before refresh. The header is created ahead of the list because each row follows the
// header's columns.
void RecordListPage::create_widgets() {
    QVBoxLayout* column = vstack(this);
    auto* title = new Label(this, design_.title, arial_font(24, true), colors["text-primary"]);
    place(column, title, Pad::xy(0, 20), Qt::AlignHCenter);

    auto* add =
        new Button(this, design_.addText, colors["accent_green"], fixed_colors::BUTTON_TEXT);
    connect(add, &QAbstractButton::clicked, this, [this] { addRecord(); });
    place(column, add, Pad::xy(0, 10), Qt::AlignHCenter);

    place(column, createTools(), {20, 0, 20, 0});
    place(column, createHeader(), {20, 10, 20, 0});

    scroll_frame_ =
        new RowList(this, rowHeight, Pad::xy(0, 2), colors["bg_secondary"], frameRadius);
    scroll_frame_->setMinimumHeight(300);
    scroll_frame_->setRowFactory(
        [this](int index, QWidget* parent) { return createRow(index, parent); });
    place(column, scroll_frame_, Pad::xy(20, 10), {}, 1);
}

// Creates search_, count_ and, if the design wants it, taxPins_. Until then they are null, which
// currentQuery, showFound and taxPinsChosen allow for.
QWidget* RecordListPage::createTools() {
    auto* tools = new QWidget(this);
    tools->setObjectName("tools");
    QHBoxLayout* row = hstack(tools);
    search_ = new Entry(tools, "Search...");
    search_->setObjectName("search_entry"); // Ctrl+F comes here
    search_->setFixedWidth(180);
    search_->setColors(colors["input_bg"], colors["text-primary"]);
    place(row, search_, Pad::xy(0, 0), Qt::AlignVCenter);
    // Every key asks at once: a newer key stops the search still running.
    connect(search_, &QLineEdit::textChanged, this, [this] { searchAsTyped(); });

    count_ = new Label(tools, "", arial_font(11), colors["text_secondary"]);
    count_->setObjectName("count");
    place(row, count_, Pad::xy(12, 0), Qt::AlignVCenter);
    row->addStretch(1);

    if (design_.taxPinChoice) {
        taxPins_ = new QCheckBox("Include tax PINs (plain text)", tools);
        taxPins_->setObjectName("include_tax_pins");
        taxPins_->setStyleSheet("color: " + colors["text-primary"]);
        taxPins_->setMinimumWidth(taxPins_->sizeHint().width());
        place(row, taxPins_, Pad::xy(8, 0), Qt::AlignVCenter);
    }
    auto* exportButton =
        new Button(tools, "Export CSV", colors["accent_blue"], fixed_colors::BUTTON_TEXT);
    exportButton->setObjectName("export_csv");
    exportButton->setMinimumWidth(90);
    connect(exportButton, &QAbstractButton::clicked, this, [this] { exportRecords(); });
    place(row, exportButton, Pad::xy(4, 0), Qt::AlignVCenter);
    auto* importButton =
        new Button(tools, "Import CSV", colors["accent_blue"], fixed_colors::BUTTON_TEXT);
    importButton->setObjectName("import_csv");
    importButton->setMinimumWidth(90);
    connect(importButton, &QAbstractButton::clicked, this, [this] { importRecords(); });
    place(row, importButton, Pad::xy(4, 0), Qt::AlignVCenter);
    return tools;
}

// The rows take the strip's column widths, so that every cell stands under its heading
// however wide the list is; on a narrow window the texts shrink alike and end in "…",
// while the "Actions" column keeps its buttons whole. A title whose column the store can
// sort by is clicked to sort, and again for the other way.
Frame* RecordListPage::createHeader() {
    std::vector<HeaderStrip::Column> columns;
    for (const Column& c : design_.columns)
        columns.push_back({c.title, c.width});
    columns.push_back({"Actions", actionsWidthFor(design_.rowActionText != nullptr)});
    header_ = new HeaderStrip(this, colors, columns, cellPad);
    clip_to_width(header_);
    // "Actions" was added last, so the number of record columns is its index: 3 on a page with
    // three columns.
    header_->keepWidth(design_.columns.size());
    // Taken in column order, so that title i belongs to design column i.
    const QList<Label*> titles = header_->findChildren<Label*>(Qt::FindDirectChildrenOnly);
    for (std::size_t i = 0; i < design_.columns.size(); ++i) {
        Label* label = titles.at(qsizetype(i));
        if (design_.columns[i].sortKey >= 0) {
            label->setCursor(Qt::PointingHandCursor);
            label->setToolTip("Click to sort; again for the other way");
            // A Label is no button, so its clicks are picked up in eventFilter.
            label->installEventFilter(this);
        }
        // Titles that do not sort are kept as well, so that an index into titles_ is also one into
        // design_.columns.
        titles_.push_back(label);
    }
    return header_;
}

QWidget* RecordListPage::createRow(int index, QWidget* parent) {
    // A copy, as rowAt returns a reference into pages_, which the next showFound clears.
    const ListedRow listed = rowAt(index);
    std::vector<int> widths;
    for (const Column& c : design_.columns)
        widths.push_back(c.width);
    widths.push_back(actionsWidthFor(design_.rowActionText != nullptr));
    auto* row = new ColumnRow(parent, widths, cellPad, colors["bg_tertiary"], frameRadius);
    row->followColumnsOf(header_);
    for (qsizetype i = 0; i < listed.cells.size(); ++i) {
        auto* label = new Label(row, listed.cells[i], arial_font(10), colors["text-primary"]);
        label->setElided(true);
        row->addCell(label);
    }
    auto* actions = new Frame(row);
    QHBoxLayout* buttons = hstack(actions);
    auto* edit =
        new Button(actions, "✏️ Edit", colors["accent_blue"], fixed_colors::BUTTON_TEXT);
    edit->setFixedWidth(buttonWidth);
    // The button remembers the record's id rather than the row's index, which could mean another
    // record after a new sort or search.
    connect(edit, &QAbstractButton::clicked, this, [this, id = listed.id] {
        runReportingFailure(design_.editFailure, [&] { editRecord(id); });
    });
    place(buttons, edit, {}, Qt::AlignVCenter);
    buttons->addSpacing(buttonGap);
    if (design_.rowActionText) {
        auto* action = new Button(actions, design_.rowActionText, colors["accent_blue"],
                                  fixed_colors::BUTTON_TEXT);
        action->setFixedWidth(rowActionWidth);
        connect(action, &QAbstractButton::clicked, this, [this, id = listed.id] {
            runReportingFailure(design_.rowActionText, [&] { rowAction(id); });
        });
        place(buttons, action, {}, Qt::AlignVCenter);
        buttons->addSpacing(buttonGap);
    }
    auto* remove = new Button(actions, "Delete", colors["accent_red"], fixed_colors::BUTTON_TEXT);
    remove->setFixedWidth(buttonWidth);
    connect(remove, &QAbstractButton::clicked, this, [this, id = listed.id] {
        // Caught here already, so that the failure never unwinds through Qt's own frames.
        runReportingFailure(design_.deleteFailure, [&] { deleteRecord(id); });
    });
    place(buttons, remove, {}, Qt::AlignVCenter);
    buttons->addStretch(1);
    row->addCell(actions);
    return row;
}

void RecordListPage::rowAction(std::int64_t) {}

// Turns a left button release on a sortable title into a sort and consumes the event; anything
// else goes on to Page. Titles without a sort key never get here, as they have no filter
// installed.
bool RecordListPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        for (std::size_t i = 0; i < design_.columns.size(); ++i)
            if (titles_.at(i) == watched) {
                runReportingFailure("Sorting failed", [&] { sortByColumn(i); });
                return true;
            }
    return Page::eventFilter(watched, event);
}

// Trimming makes "ab" and "ab " equal queries, which is what lets searchAsTyped ignore a typed
// space.
RecordListPage::Query RecordListPage::currentQuery() const {
    return {search_ ? search_->text().trimmed().toStdString() : std::string(), sortKey_,
            direction_};
}

bool RecordListPage::taxPinsChosen() const {
    return taxPins_ && taxPins_->isChecked();
}

void RecordListPage::refresh() {
    // Dropped first, so that the answer to an older search cannot replace what is shown below.
    finder_->cancel();
    asked_.reset(); // until it shows: the next key asks again after a count that failed
    Query query = currentQuery();
    // If the count throws, shown_ and pages_ are still untouched and the old list stays
    // consistent.
    const std::int64_t count = design_.rows.count(db_, query);
    // No rows are handed over, so rowAt reads the first page when the list asks for it. The query
    // is copied here because the next line still needs it.
    showFound(query, count, {});
    asked_ = std::move(query);
}

bool RecordListPage::waitForSearch(int timeoutMs) {
    return finder_->waitForAnswer(timeoutMs);
}

void RecordListPage::searchAsTyped() {
    Query query = currentQuery();
    if (asked_ == query)
        return; // a typed space leaves the search as it was
    // Set before the answer arrives, so that an equal query does not start the same search again;
    // the failed signal clears it.
    asked_ = query;
    // The search's thread reads through its own store only; the page's address goes along
    // untouched, into what shows the answer here.
    finder_->ask([this, query = std::move(query), rows = design_.rows](DatabaseManager& reader) {
        // A count of zero saves the second read, and the empty rows then leave pages_ empty.
        const std::int64_t count = rows.count(reader, query);
        std::vector<ListedRow> first =
            count > 0 ? rows.fetch(reader, query, {0, pageRows}) : std::vector<ListedRow>{};
        // Carries the results by value out of the search's thread. It is mutable because the query
        // and rows are moved on into showFound.
        return [this, query, count, first = std::move(first)]() mutable {
            showFound(std::move(query), count, std::move(first));
        };
    });
}

// Both search paths end here. The query and the cached pages are replaced before the row count is
// set, so that rows built for the new count never come from the old search.
void RecordListPage::showFound(Query query, std::int64_t count, std::vector<ListedRow> firstRows) {
    shown_ = std::move(query);
    pages_.clear();
    if (!firstRows.empty())
        pages_.emplace(0, std::move(firstRows));
    if (count_)
        count_->setText(QLocale(QLocale::English).toString(static_cast<qlonglong>(count)) + " " +
                        design_.recordsWord);
    scroll_frame_->setRowCount(static_cast<int>(count));
}

// With the list unsorted, clicking "Name" sorts ascending, clicking it again descending, and
// clicking "Price" then starts ascending again. Columns without a sort key are ignored.
void RecordListPage::sortByColumn(std::size_t index) {
    const int key = design_.columns.at(index).sortKey;
    if (key < 0)
        return;
    if (key == sortKey_)
        direction_ = direction_ == SortDirection::Ascending ? SortDirection::Descending
                                                            : SortDirection::Ascending;
    else
        direction_ = SortDirection::Ascending;
    sortKey_ = key;
    markSortedColumn();
    refresh();
}

void RecordListPage::markSortedColumn() {
    for (std::size_t i = 0; i < design_.columns.size(); ++i) {
        // Starts from the design's title each time, so an earlier mark disappears instead of
        // piling up.
        QString title = design_.columns[i].title;
        // The test for >= 0 matters while nothing is sorted: sortKey_ is then -1, the same as in
        // the columns that cannot sort, and those would be marked.
        if (design_.columns[i].sortKey == sortKey_ && sortKey_ >= 0)
            title += direction_ == SortDirection::Ascending ? " ▲" : " ▼";
        titles_.at(i)->setText(title);
    }
}

// Finds a row through its page, reading that page on first use. For index 250 the page is 2, the
// range read is {200, 100} and the row is entry 50 of it. The reference holds until showFound
// clears pages_; adding further pages to the map does not disturb it.
const RecordListPage::ListedRow& RecordListPage::rowAt(int index) {
    const std::int64_t page = index / pageRows;
    auto found = pages_.find(page);
    // Reads with shown_ rather than the text now in the box, so that the rows fit the count on
    // display while a newer search is still running.
    if (found == pages_.end())
        found = pages_.emplace(page, design_.rows.fetch(db_, shown_, {page * pageRows, pageRows}))
                    .first;
    const auto& rows = found->second;
    const auto at = static_cast<std::size_t>(index - page * pageRows);
    // The store changed under the list (another program): an empty row until the next refresh.
    static const ListedRow gone{0, {}};
    return at < rows.size() ? rows[at] : gone;
}

} // namespace corvanta
