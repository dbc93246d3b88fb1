#pragma once

// The shape shared by the Customers and Products pages: a title, a green add button, a
// header strip of column titles and a list with one row per stored record, each row holding
// its cells, an "✏️ Edit" button and a red "Delete" button. A page names its texts and columns,
// says what a row shows and what adding and deleting do; the layout, sizes and colours live here.
//
//     CustomerView::CustomerView(QWidget* parent)
//         : RecordListPage(parent, {"👥 Customer Database", "+ Add Customer",
//                                   {{"Name", 200}, {"Phone", 150}, {"Email", 200}},
//                                   "Failed to delete customer", "Failed to edit customer"}) {
//         create_widgets();
//         load_data();
//     }

#include "database/DatabaseManager.h"
#include "kit/Page.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace corvanta {

class HeaderStrip;
class RowList;

class RecordListPage : public Page {
    Q_OBJECT
public:
    struct Column {
        const char* title;
        int width; // of the header label and of the row cell beneath it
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
    };

    // Builds the title, the add button, the header strip and the empty list.
    void create_widgets();

    // The list area; only the rows in view are built.
    RowList* scroll_frame() const { return scroll_frame_; }

protected:
    // What one row shows: the record's id for its Delete button and one text per column.
    struct ListedRow {
        std::int64_t id;
        QStringList cells;
    };

    RecordListPage(QWidget* parent, Design design);

    // Asked for each row as it comes into view, so only the rows in view cost anything.
    virtual ListedRow listedRow(int index) const = 0;
    virtual void addRecord() = 0;
    virtual void deleteRecord(std::int64_t id) = 0;
    // Opens the adding dialog filled with the record and stores what the user changed.
    virtual void editRecord(std::int64_t id) = 0;
    // What the design's row action does; pages without one never see it called.
    virtual void rowAction(std::int64_t id);

    DatabaseManager db_;

private:
    Frame* createHeader();
    QWidget* createRow(int index, QWidget* parent);

    Design design_;
    RowList* scroll_frame_ = nullptr;
    HeaderStrip* header_ = nullptr;
};

} // namespace corvanta
