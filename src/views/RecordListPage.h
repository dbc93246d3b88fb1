#pragma once

// The shape shared by the Customers and Products pages: a title, a green add button, a tool
// row with a search box, the count of what it finds and the CSV buttons, a header strip of
// column titles that sort the list when clicked (again: the other way, with a mark on the
// title), and a list with one row per record found, each row holding its cells, an
// "✏️ Edit" button and a red "Delete" button. The list asks the page for its rows a page at a
// time, so a store of any size scrolls. What the search box finds is counted and its first
// rows read on a thread of its own (BackgroundSearch), so that typing never waits for the
// store. A page names its texts and columns, says how records are counted, read, added,
// edited, deleted, exported and imported; the layout, sizes and colours live here.
//
//     CustomerView::CustomerView(QWidget* parent)
//         : RecordListPage(parent, {"👥 Customer Database", "+ Add Customer",
//                                   {{"Name", 200}, {"Phone", 150}, {"Email", 200}},
//                                   "Failed to delete customer", "Failed to edit customer",
//                                   ..., {countCustomers, listCustomers}}) {
//         create_widgets();
//         load_data();
//     }

#include "database/DatabaseManager.h"
#include "kit/Page.h"

#include <QString>
#include <QStringList>

class QCheckBox;

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

class BackgroundSearch;
class HeaderStrip;
class Entry;
class Label;
class RowList;

class RecordListPage : public Page {
    Q_OBJECT
public:
    struct Column {
        const char* title;
        int width;        // of the header label and of the row cell beneath it
        int sortKey = -1; // the Query's sortKey when the column sorts; -1: it does not
    };

    // What the list shows: the search box's text, trimmed (empty: every record), and the
    // chosen order, as they were when it was asked.
    struct Query {
        std::string text;
        int sortKey = -1; // -1: as added
        SortDirection direction = SortDirection::Ascending;

        // The store's search for this query: CustomerSearch or ProductSearch, whose sort
        // values are the columns' sort keys.
        template <class Search> Search as() const {
            Search search;
            search.text = text;
            if (sortKey >= 0)
                search.sort = static_cast<decltype(search.sort)>(sortKey);
            search.direction = direction;
            return search;
        }

        bool operator==(const Query&) const = default;
    };

    // What one row shows: the record's id for its Delete button and one text per column.
    struct ListedRow {
        std::int64_t id;
        QStringList cells;
    };

    // How the list reads its records, on the interface thread and on the search's own
    // alike: through the store it is given and nothing of the page.
    struct RowSource {
        std::int64_t (*count)(DatabaseManager& store, const Query& query);
        // The rows in `range` of what the query finds, in its order.
        std::vector<ListedRow> (*fetch)(DatabaseManager& store, const Query& query, RowRange range);
    };

    struct Design {
        const char* title;
        const char* addText;
        // The record's columns; the "Actions" column over the Delete buttons comes last
        // by itself.
        std::vector<Column> columns;
        // The lead of the line on standard error when a delete fails.
        const char* deleteFailure;
        // The same when an edit fails before its own error box.
        const char* editFailure;
        // A button of the page's own before "Delete" on every row (rowAction), or none.
        const char* rowActionText = nullptr;
        const char* recordsWord; // "customers", for "1,234 customers"
        // A tick box that lets the export write tax PINs in plain text.
        bool taxPinChoice = false;
        RowSource rows;
    };

    // Builds the title, the add button, the header strip and the empty list.
    void create_widgets();

    // The list area; only the rows in view are built.
    RowList* scroll_frame() const { return scroll_frame_; }

    // Counts what the search box finds again and rebuilds the list from the first row, at
    // once; a search still running is dropped.
    void refresh();
    // Waits until the search the last key asked for is shown (tests and benchmarks); false
    // after `timeoutMs` without it.
    bool waitForSearch(int timeoutMs = 10000);
    // Sorts by the column at `index` of the design, or the other way when it sorts already.
    void sortByColumn(std::size_t index);

protected:
    RecordListPage(QWidget* parent, Design design);

    bool taxPinsChosen() const;

    virtual void addRecord() = 0;
    virtual void deleteRecord(std::int64_t id) = 0;
    // Opens the adding dialog filled with the record and stores what the user changed.
    virtual void editRecord(std::int64_t id) = 0;
    // What the design's row action does; pages without one never see it called.
    virtual void rowAction(std::int64_t id);
    virtual void exportRecords() = 0;
    virtual void importRecords() = 0;

    DatabaseManager db_;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createTools();
    Frame* createHeader();
    QWidget* createRow(int index, QWidget* parent);
    const ListedRow& rowAt(int index);
    void markSortedColumn();
    Query currentQuery() const;
    // Asks the search's thread for the count and the first rows of what the box holds now.
    void searchAsTyped();
    // Shows a count and the list from its first rows, for `query`.
    void showFound(Query query, std::int64_t count, std::vector<ListedRow> firstRows);

    Design design_;
    RowList* scroll_frame_ = nullptr;
    HeaderStrip* header_ = nullptr;
    Entry* search_ = nullptr;
    Label* count_ = nullptr;
    QCheckBox* taxPins_ = nullptr;
    BackgroundSearch* finder_ = nullptr;
    std::vector<Label*> titles_;
    int sortKey_ = -1;
    SortDirection direction_ = SortDirection::Ascending;
    // What the list shows or the search's thread is reading; none after a read that failed.
    // A key that leaves it as it was asks nothing.
    std::optional<Query> asked_;
    // What the list shows now and its rows read so far, by page of the list.
    Query shown_;
    std::map<std::int64_t, std::vector<ListedRow>> pages_;
};

} // namespace corvanta
