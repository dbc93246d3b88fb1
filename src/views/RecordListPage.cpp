#include "views/RecordListPage.h"

#include "kit/Button.h"
#include "kit/FailedAction.h"
#include "kit/HeaderStrip.h"
#include "kit/Label.h"
#include "kit/Placement.h"
#include "kit/RowList.h"

namespace corvanta {

namespace {

// Over the two buttons of a row: each 80 wide with 10 on either side.
constexpr RecordListPage::Column actionsColumn = {"Actions", 180};
constexpr int buttonWidth = 80;
constexpr int rowHeight = 50;
constexpr int frameRadius = PANEL_RADIUS;

// A row's cells stand side by side from the left, 10 px apart from their neighbours.
void addCell(QHBoxLayout* cells, QWidget* cell, int width) {
    cell->setFixedWidth(width);
    place(cells, cell, Pad::xy(10, 0), Qt::AlignVCenter);
}

} // namespace

RecordListPage::RecordListPage(QWidget* parent, Design design)
    : Page(parent)
    , design_(std::move(design)) {}

void RecordListPage::create_widgets() {
    QVBoxLayout* column = vstack(this);
    auto* title = new Label(this, design_.title, arial_font(24, true), colors["text-primary"]);
    place(column, title, Pad::xy(0, 20), Qt::AlignHCenter);

    auto* add =
        new Button(this, design_.addText, colors["accent_green"], fixed_colors::BUTTON_TEXT);
    connect(add, &QAbstractButton::clicked, this, [this] { addRecord(); });
    place(column, add, Pad::xy(0, 10), Qt::AlignHCenter);

    place(column, createHeader(), {20, 10, 20, 0});

    scroll_frame_ =
        new RowList(this, rowHeight, Pad::xy(0, 2), colors["bg_secondary"], frameRadius);
    scroll_frame_->setMinimumHeight(300);
    scroll_frame_->setRowFactory(
        [this](int index, QWidget* parent) { return createRow(index, parent); });
    place(column, scroll_frame_, Pad::xy(20, 10), {}, 1);
}

Frame* RecordListPage::createHeader() {
    auto* header = new Frame(this, colors["header_bg"], frameRadius);
    header->setFixedHeight(HeaderStrip::HEIGHT);
    HeaderStrip::keepApartFromList(header, colors);
    QHBoxLayout* row = hstack(header);
    auto addTitle = [&](const Column& c) {
        auto* label = new Label(header, c.title, arial_font(12, true), colors["text-primary"]);
        label->setFixedWidth(c.width);
        place(row, label, Pad::all(10), Qt::AlignVCenter);
    };
    for (const Column& c : design_.columns)
        addTitle(c);
    addTitle(actionsColumn);
    row->addStretch(1);
    return header;
}

QWidget* RecordListPage::createRow(int index, QWidget* parent) {
    const ListedRow listed = listedRow(index);
    auto* row = new Frame(parent, colors["bg_tertiary"], frameRadius);
    QHBoxLayout* cells = hstack(row);
    for (qsizetype i = 0; i < listed.cells.size(); ++i) {
        auto* label = new Label(row, listed.cells[i], arial_font(10), colors["text-primary"]);
        addCell(cells, label, design_.columns.at(i).width);
    }
    auto* edit = new Button(row, "✏️ Edit", colors["accent_blue"], fixed_colors::BUTTON_TEXT);
    connect(edit, &QAbstractButton::clicked, this, [this, id = listed.id] {
        runReportingFailure(design_.editFailure, [&] { editRecord(id); });
    });
    addCell(cells, edit, buttonWidth);
    auto* remove = new Button(row, "Delete", colors["accent_red"], fixed_colors::BUTTON_TEXT);
    connect(remove, &QAbstractButton::clicked, this, [this, id = listed.id] {
        // Caught here already, so that the failure never unwinds through Qt's own frames.
        runReportingFailure(design_.deleteFailure, [&] { deleteRecord(id); });
    });
    addCell(cells, remove, buttonWidth);
    cells->addStretch(1);
    return row;
}

} // namespace corvanta
